#include "base/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace tessik::base {

namespace {

std::filesystem::path fresh_dir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("tessik-atomic-" + std::string(name) + "-" +
                                                         std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(AtomicFile, ReplacesContentsAndLeavesNoTemporaryFile) {
    auto dir = fresh_dir("replace");
    auto file = dir / "state.json";
    ASSERT_TRUE(write_file_atomically(file, "first version, longer"));
    ASSERT_TRUE(write_file_atomically(file, "second"));
    EXPECT_EQ(read(file), "second");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST(AtomicFile, NewFileGetsDefaultPermissionsUnderTheMask) {
    auto dir = fresh_dir("mode");
    mode_t old = umask(022);
    ASSERT_TRUE(write_file_atomically(dir / "f", "x"));
    umask(old);
    struct stat info {};
    ASSERT_EQ(stat((dir / "f").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(AtomicFile, FailureKeepsTheOldFile) {
    auto dir = fresh_dir("fail");
    auto file = dir / "state.json";
    ASSERT_TRUE(write_file_atomically(file, "old"));
    // A folder without write permission lets no temporary file be made. Root
    // ignores permissions, so make the target a folder the rename cannot replace.
    auto blocked = dir / "blocked";
    std::filesystem::create_directories(blocked / "inner");
    auto status = write_file_atomically(blocked, "new");
    EXPECT_FALSE(status);
    EXPECT_EQ(read(file), "old");
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inner"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
}

}  // namespace tessik::base
