/*
 * Checks read_file on real files in a temporary folder: whole contents, missing paths, and the
 * exact message for each kind of refusal.
 */
#include "base/read_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace tessik::base {

namespace {

// Gives each test an empty folder of its own and removes it afterwards. As a member initialiser,
// dir is set before the constructor body uses it.
class ReadFile : public testing::Test {
protected:
    ReadFile() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~ReadFile() override { std::filesystem::remove_all(dir); }

    std::filesystem::path write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tessik-read-file-" + std::to_string(getpid()));
};

}  // namespace

TEST_F(ReadFile, GivesTheWholeFileAndNothingForAMissingOne) {
    // The explicit length keeps the text from ending at the null byte inside it: 10 + 1 + 1 + 11 =
    // 23.
    const std::string text("first line\n\0second line", 23);
    auto good = read_file(write("good", text), 64);
    ASSERT_TRUE(good) << good.error().message;
    EXPECT_EQ(*good, text);

    // The limit is inclusive: five bytes pass with a maximum of five.
    auto exactly = read_file(write("exactly", "12345"), 5);
    ASSERT_TRUE(exactly) << exactly.error().message;
    EXPECT_EQ(*exactly, "12345");

    // The last path goes through the regular file "good", so open fails with ENOTDIR rather than
    // ENOENT.
    for (auto missing : {dir / "missing", dir / "missing-folder" / "file", dir / "good" / "file"}) {
        auto absent = read_file(missing, 64);
        // The outer value says that no error occurred, the inner one whether a file was there.
        ASSERT_TRUE(absent) << missing << ": " << absent.error().message;
        EXPECT_FALSE(absent->has_value()) << missing;
    }
}

// None of these may block, throw or give contents; each says what is wrong.
TEST_F(ReadFile, RefusesWhatIsNotASmallReadableRegularFile) {
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    // A link to itself, which makes open fail with ELOOP.
    ASSERT_EQ(symlink("loop", (dir / "loop").c_str()), 0);
    // One byte over the limit of 64 used below.
    write("large", std::string(65, 'x'));

    struct Case {
        std::filesystem::path path;
        std::string error;
    };
    const Case cases[] = {
        {dir / "folder", (dir / "folder").string() + " is not a regular file"},
        // A FIFO with no writer: a plain open would wait forever.
        {dir / "fifo", (dir / "fifo").string() + " is not a regular file"},
        {dir / "large", (dir / "large").string() + " is larger than 64 bytes"},
        {dir / "loop", "cannot read " + (dir / "loop").string() + ": " + std::strerror(ELOOP)},
        // Opens as a regular file, but reading its first page fails.
        {"/proc/self/mem", "cannot read /proc/self/mem: " + std::string(std::strerror(EIO))},
    };
    for (const auto& c : cases) {
        auto result = read_file(c.path, 64);
        ASSERT_FALSE(result) << c.path;
        EXPECT_EQ(result.error().message, c.error);
    }
}

}  // namespace tessik::base
