/*
 * Exercises the picture commands of the bridge, the scaling behind menu icons and the reading of
 * picture files. Most cases go through ModuleCall, which takes a module name, a command and a JSON
 * body, and the resource id one command returns is fed to the next. ImageScale calls the shrinking
 * function directly, and ImageSource calls the file reader directly. Tests that need files build a
 * Folders tree first and hand its paths to the code under test. The budget tests depend on the
 * order of their calls, since each new picture or menu uses up what the earlier ones left.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bridge/image/image_module.h"
#include "bridge/image/image_scale.h"
#include "bridge/menu/menu_node.h"
#include "bridge/image/image_source.h"
#include "module_call.h"

namespace tessik::bridge {

namespace {

namespace fs = std::filesystem;
using testing::ModuleCall;

// A picture in the fake shell's own format.
std::vector<std::uint8_t> fake_picture(std::uint8_t width, std::uint8_t height, std::uint8_t shade) {
    // Seven letters, then one byte each for width and height, so no fake picture can be larger
    // than 255 on a side.
    std::vector<std::uint8_t> bytes{'F', 'A', 'K', 'E', 'I', 'M', 'G', width, height};
    // Pixel bytes count up from the shade and wrap at 256. With shade 10 the first byte is 10,
    // which lets a test tell decoded pixels from the nine header bytes.
    for (int i = 0; i < width * height * 4; ++i) bytes.push_back(static_cast<std::uint8_t>(shade + i));
    return bytes;
}

// A temporary folder tree that lives as long as the object. The path is built from the process id
// and the running test's name, so parallel processes do not collide. Two objects in one test would
// share a path, and the second would wipe the first one's files.
struct Folders {
    Folders() {
        root = fs::temp_directory_path() / ("tessik-image-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run that ended early may have left under the same name; old files
        // would otherwise mix with the new ones.
        fs::remove_all(root);
        fs::create_directories(root / "data/com.example.app/icons");
        fs::create_directories(root / "cache/com.example.app");
        fs::create_directories(root / "data/other");
        folders.data = (root / "data").string();
        folders.cache = (root / "cache").string();
    }
    ~Folders() { fs::remove_all(root); }
    void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when write returns. The parent folder must exist already, as the
        // stream creates only the file.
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
    // Pixels come back as raw bytes and not as JSON, hence run and std::get where the other calls
    // use value.
    auto pixels = call.run("image", "rgba", {{"rid", rid}});
    ASSERT_TRUE(pixels);
    EXPECT_EQ(std::get<Bytes>(*pixels), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

    EXPECT_EQ(call.value("resources", "close", {{"rid", rid}}), nullptr);
    // Once closed, the id is unknown to the image commands and to a second close alike, and each
    // words its error in its own way.
    EXPECT_EQ(call.error("image", "size", {{"rid", rid}}), "no image with resource id " + rid.dump());
    EXPECT_EQ(call.error("resources", "close", {{"rid", rid}}), "no resource with id " + rid.dump());
}

TEST(ImageModule, BadPixelsAndSizesAreRefused) {
    ModuleCall call;
    struct Case {
        Json body;
        const char* error;
    };
    // The rows also pin which check speaks first. 65536 x 1025 is 67174400 pixels, just past 65536
    // x 1024 = 67108864, and its empty data gets the limit error, so the limit is judged before
    // the byte count. 256 and -1 are refused, not wrapped into a byte.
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
    // 2 x 2 pixels of four bytes make 16, so the header is not part of the result.
    EXPECT_EQ(std::get<Bytes>(*pixels).size(), 16u);
    EXPECT_EQ(std::get<Bytes>(*pixels)[0], 10);
    EXPECT_EQ(call.error("image", "from_bytes", {{"bytes", {1, 2, 3}}}), "unrecognised image format");
}

TEST(ImageModule, FromPathReadsOnlyTheApplicationsOwnFolders) {
    ModuleCall call;
    Folders files;
    // Has to come before the first from_path call, which is judged against these folders.
    call.shell.folders = files.folders;
    const auto inside = files.root / "data/com.example.app/icons/a.img";
    const auto cached = files.root / "cache/com.example.app/b.img";
    const auto outside = files.root / "data/other/c.img";
    files.write(inside, fake_picture(1, 1, 0));
    files.write(cached, fake_picture(1, 2, 0));
    files.write(outside, fake_picture(1, 1, 0));
    // The link's own path lies inside the application's folder while its target does not. A check
    // that compared only the text of the path would accept it.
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

TEST(ImageScale, ShrinksToTheLongerSideKeepingTheShape) {
    struct Case {
        std::uint32_t width, height, max_side;
        std::uint32_t expected_width, expected_height;
    };
    // The shorter side scales with the longer one and is rounded: 300x1000 at 64 gives 300 * 64 /
    // 1000 = 19.2, so 19. For 1x1000 the same sum gives 0.064, which is raised to 1.
    const Case cases[] = {
        {1024, 1024, 64, 64, 64},
        {1024, 512, 64, 64, 32},
        {300, 1000, 64, 19, 64},
        {1, 1000, 64, 1, 64},   // never thinner than a pixel
        {1000, 1, 64, 64, 1},
        {40, 20, 64, 40, 20},   // small enough already: as it was
        {64, 64, 64, 64, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Widening the first factor makes the whole product std::size_t, so the byte count is not
        // worked out in 32 bits.
        shell::RgbaImage image{c.width, c.height, std::vector<std::uint8_t>(std::size_t{c.width} * c.height * 4, 200)};
        auto shrunk = shrunk_to_fit(std::move(image), c.max_side);
        EXPECT_EQ(std::pair(shrunk.width, shrunk.height), std::pair(c.expected_width, c.expected_height));
        EXPECT_EQ(shrunk.rgba.size(), std::size_t{c.expected_width} * c.expected_height * 4);
        // A picture of one colour stays that colour.
        EXPECT_EQ(shrunk.rgba.front(), 200);
        EXPECT_EQ(shrunk.rgba.back(), 200);
    }
}

TEST(ImageScale, AveragesThePixelsEachNewPixelCovers) {
    // Opaque red, see-through green, opaque blue, half-clear white, in a
    // square that becomes one pixel: green lends no colour, as it shows none.
    shell::RgbaImage image{2, 2, {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 128}};
    // Alpha is a plain average over the four pixels: (255 + 0 + 255 + 128) / 4 = 159.5, rounded to
    // 160.
    auto shrunk = shrunk_to_fit(image, 1);
    ASSERT_EQ(shrunk.rgba.size(), 4u);
    // Red (255*255 + 255*128) / 638 = 153, blue the same, green 128*255/638 = 51.
    EXPECT_EQ(shrunk.rgba, (std::vector<std::uint8_t>{153, 51, 153, 160}));
    // All see-through: stays see-through.
    shell::RgbaImage clear{4, 4, std::vector<std::uint8_t>(64, 0)};
    // Here the alpha weights of each group add up to zero, so a weighted colour average has
    // nothing to divide by. The result has to be zeros, four pixels of four bytes.
    EXPECT_EQ(shrunk_to_fit(clear, 2).rgba, std::vector<std::uint8_t>(16, 0));
}

// The page's pictures, images and menu icons together, stay within a
// budget; what goes back frees its share.
TEST(ImageModule, ThePagesPicturesStayWithinTheirBudget) {
    // The budget of 3072 bytes is three pictures of 16 x 16 x 4 = 1024 bytes. The steps below fill
    // it to the last byte, so changing the order or size of one step changes what the later ones
    // expect.
    ModuleCall call(DevTools::Off, 3 * 1024);
    const std::string over =
        "the pictures the page holds would pass their limit of 3072 bytes; close images or menus it no longer needs";
    std::vector<int> kilobyte(1024, 7);
    Json first = call.value("image", "new", {{"rgba", kilobyte}, {"width", 16}, {"height", 16}});
    Json second = call.value("image", "new", {{"rgba", kilobyte}, {"width", 16}, {"height", 16}});
    // 2048 bytes are held already and this asks for 2048 more, 4096 in all.
    EXPECT_EQ(call.error("image", "new", {{"rgba", std::vector<int>(2048, 7)}, {"width", 32}, {"height", 16}}), over);
    // What the page holds is untouched.
    EXPECT_EQ(call.value("image", "size", {{"rid", second}}), (Json{{"width", 16}, {"height", 16}}));
    // A menu icon counts too, at the size it is kept: a 255x255 picture
    // kept at 64x64 takes 16 KiB, which does not fit; 16x16 does.
    EXPECT_EQ(call.error("menu", "new",
                         {{"kind", "Icon"}, {"options", {{"text", "a"}, {"icon", fake_picture(255, 255, 1)}}}}),
              "invalid args `options.icon` for command `new`: " + over);
    // An icon taken from an image resource is counted again beside that image. The total becomes
    // exactly 3072, which is still allowed, and the next kilobyte is refused.
    EXPECT_TRUE(call.value("menu", "new", {{"kind", "Icon"}, {"options", {{"text", "a"}, {"icon", first}}}}).is_array());
    EXPECT_EQ(call.error("image", "new", {{"rgba", kilobyte}, {"width", 16}, {"height", 16}}), over);
    // Closing an image gives its share back.
    EXPECT_EQ(call.value("resources", "close", {{"rid", second}}), nullptr);
    // Closing brought the total down to 2048, so one more kilobyte reaches the limit without
    // passing it.
    EXPECT_TRUE(call.value("image", "new", {{"rgba", kilobyte}, {"width", 16}, {"height", 16}}).is_number());
}

// The attack of a thousand menu items, each with a large picture as its
// icon: each is kept at the size a menu shows.
TEST(ImageModule, MenuIconsAreKeptAtTheSizeAMenuShows) {
    // One picture as sent is 255 * 128 * 4 = 130560 bytes, and twenty make 2611200, more than the
    // 2097152 allowed. Kept at 64x32 each takes 8192 bytes, 163840 together.
    ModuleCall call(DevTools::Off, 2 * 1024 * 1024);
    const auto big = fake_picture(255, 128, 3);
    Json items = Json::array();
    // Twenty of them as sent would pass the budget; as kept, far from it.
    for (int i = 0; i < 20; ++i) items.push_back({{"text", "item"}, {"icon", big}});
    Json menu = call.value("menu", "new", {{"kind", "Menu"}, {"options", {{"items", items}}}});
    ASSERT_TRUE(menu.is_array()) << menu.dump();
    call.value("menu", "set_as_window_menu", {{"rid", menu[0]}, {"kind", "Menu"}});
    const auto& bar = call.window().menu_bar;
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->items.size(), 20u);
    for (const auto& item : bar->items) {
        ASSERT_TRUE(item.icon);
        // The longer side comes down to the limit of 64, and 128 * 64 / 255 = 32.1 gives 32.
        EXPECT_EQ(std::pair(item.icon->width, item.icon->height), std::pair(menu::max_icon_side, 32u));
    }
}

TEST(ImageSource, AFileLargerThanTheLimitIsNotRead) {
    Folders files;
    const auto path = files.root / "data/com.example.app/big.img";
    files.write(path, std::vector<std::uint8_t>(100, 1));
    auto folders = own_folders(files.folders, "com.example.app");
    // The limit is inclusive: a file of 100 bytes passes a limit of 100 and is refused at 99.
    EXPECT_TRUE(read_own_file(path.string(), folders, 100));
    EXPECT_FALSE(read_own_file(path.string(), folders, 99));
    // Without an identifier there are no own folders at all.
    EXPECT_TRUE(own_folders(files.folders, "").empty());
}

}  // namespace tessik::bridge
