#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bridge/image/image_module.h"
#include "bridge/image/image_source.h"
#include "module_call.h"

namespace tessik::bridge {

namespace {

namespace fs = std::filesystem;
using testing::ModuleCall;

// A picture in the fake shell's own format.
std::vector<std::uint8_t> fake_picture(std::uint8_t width, std::uint8_t height, std::uint8_t shade) {
    std::vector<std::uint8_t> bytes{'F', 'A', 'K', 'E', 'I', 'M', 'G', width, height};
    for (int i = 0; i < width * height * 4; ++i) bytes.push_back(static_cast<std::uint8_t>(shade + i));
    return bytes;
}

struct Folders {
    Folders() {
        root = fs::temp_directory_path() / ("tessik-image-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "data/com.example.app/icons");
        fs::create_directories(root / "cache/com.example.app");
        fs::create_directories(root / "data/other");
        folders.data = (root / "data").string();
        folders.cache = (root / "cache").string();
    }
    ~Folders() { fs::remove_all(root); }
    void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    fs::path root;
    shell::KnownFolders folders;
};

}  // namespace

TEST(ImageModule, PixelsRoundTripThroughAResource) {
    ModuleCall call;
    std::vector<int> rgba{1, 2, 3, 4, 5, 6, 7, 8};
    Json rid = call.value("image", "new", {{"rgba", rgba}, {"width", 2}, {"height", 1}});
    ASSERT_TRUE(rid.is_number_unsigned());
    EXPECT_EQ(call.value("image", "size", {{"rid", rid}}), (Json{{"width", 2}, {"height", 1}}));
    auto pixels = call.run("image", "rgba", {{"rid", rid}});
    ASSERT_TRUE(pixels);
    EXPECT_EQ(std::get<Bytes>(*pixels), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

    EXPECT_EQ(call.value("resources", "close", {{"rid", rid}}), nullptr);
    EXPECT_EQ(call.error("image", "size", {{"rid", rid}}), "no image with resource id " + rid.dump());
    EXPECT_EQ(call.error("resources", "close", {{"rid", rid}}), "no resource with id " + rid.dump());
}

TEST(ImageModule, BadPixelsAndSizesAreRefused) {
    ModuleCall call;
    struct Case {
        Json body;
        const char* error;
    };
    const Case cases[] = {
        {{{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}},
         "the RGBA data holds 3 bytes, but 1x1 pixels need 4"},
        {{{"rgba", {1, 2, 3, 256}}, {"width", 1}, {"height", 1}},
         "invalid args `rgba` for command `new`: expected an array of bytes, found 256"},
        {{{"rgba", {1, 2, 3, -1}}, {"width", 1}, {"height", 1}},
         "invalid args `rgba` for command `new`: expected an array of bytes, found -1"},
        {{{"rgba", "abcd"}, {"width", 1}, {"height", 1}}, "invalid args `rgba` for command `new`: expected an array of bytes"},
        {{{"rgba", Json::array()}, {"width", 65536}, {"height", 1025}},
         "the image is larger than the limit of 67108864 pixels"},
        {{{"rgba", {1, 2, 3, 4}}, {"width", -1}, {"height", 1}},
         "invalid args `width` for command `new`: the number -1 is out of range"},
        {{{"rgba", {1, 2, 3, 4}}, {"width", 1}}, "command new missing required key height"},
    };
    for (const auto& c : cases) EXPECT_EQ(call.error("image", "new", c.body), c.error) << c.body.dump();
}

TEST(ImageModule, FromBytesDecodesWithTheShellsDecoder) {
    ModuleCall call;
    Json rid = call.value("image", "from_bytes", {{"bytes", fake_picture(2, 2, 10)}});
    EXPECT_EQ(call.value("image", "size", {{"rid", rid}}), (Json{{"width", 2}, {"height", 2}}));
    auto pixels = call.run("image", "rgba", {{"rid", rid}});
    ASSERT_TRUE(pixels);
    EXPECT_EQ(std::get<Bytes>(*pixels).size(), 16u);
    EXPECT_EQ(std::get<Bytes>(*pixels)[0], 10);
    EXPECT_EQ(call.error("image", "from_bytes", {{"bytes", {1, 2, 3}}}), "unrecognised image format");
}

TEST(ImageModule, FromPathReadsOnlyTheApplicationsOwnFolders) {
    ModuleCall call;
    Folders files;
    call.shell.folders = files.folders;
    const auto inside = files.root / "data/com.example.app/icons/a.img";
    const auto cached = files.root / "cache/com.example.app/b.img";
    const auto outside = files.root / "data/other/c.img";
    files.write(inside, fake_picture(1, 1, 0));
    files.write(cached, fake_picture(1, 2, 0));
    files.write(outside, fake_picture(1, 1, 0));
    fs::create_symlink(outside, files.root / "data/com.example.app/link.img");

    EXPECT_EQ(call.value("image", "size", {{"rid", call.value("image", "from_path", {{"path", inside.string()}})}}),
              (Json{{"width", 1}, {"height", 1}}));
    EXPECT_EQ(call.value("image", "size", {{"rid", call.value("image", "from_path", {{"path", cached.string()}})}}),
              (Json{{"width", 1}, {"height", 2}}));
    // Every refusal reads the same, so the answer tells nothing about the file.
    const std::string refused[] = {
        "/etc/passwd",
        outside.string(),
        (files.root / "data/com.example.app/missing.img").string(),
        (files.root / "data/com.example.app/link.img").string(),  // a link out of the folder
        (files.root / "data/com.example.app/icons/../../other/c.img").string(),
        (files.root / "data/com.example.app").string(),  // the folder itself
        "icons/a.img",
        "",
    };
    for (const auto& path : refused) {
        EXPECT_EQ(call.error("image", "from_path", {{"path", path}}), image_path_refused) << path;
    }
}

TEST(ImageSource, AFileLargerThanTheLimitIsNotRead) {
    Folders files;
    const auto path = files.root / "data/com.example.app/big.img";
    files.write(path, std::vector<std::uint8_t>(100, 1));
    auto folders = own_folders(files.folders, "com.example.app");
    EXPECT_TRUE(read_own_file(path.string(), folders, 100));
    EXPECT_FALSE(read_own_file(path.string(), folders, 99));
    // Without an identifier there are no own folders at all.
    EXPECT_TRUE(own_folders(files.folders, "").empty());
}

}  // namespace tessik::bridge
