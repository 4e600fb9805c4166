#include "base/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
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

TEST(AtomicFile, KeepsThePermissionsOfTheFileItReplaces) {
    auto dir = fresh_dir("kept-mode");
    mode_t old = umask(022);
    for (mode_t mode : {0600, 0640, 0444}) {
        SCOPED_TRACE(mode);
        auto file = dir / ("state-" + std::to_string(mode));
        ASSERT_TRUE(write_file_atomically(file, "first"));
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        ASSERT_TRUE(write_file_atomically(file, "second"));
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(read(file), "second");
    }
    umask(old);
}

TEST(AtomicFile, RemovesOnlyTheStaleTemporaryFilesOfItsFile) {
    auto dir = fresh_dir("stale");
    auto file = dir / "state.json";
    const std::set<std::string> stale{"state.json.tmp-a1B2c3", "state.json.tmp-ZZZZZZ"};
    const std::set<std::string> kept{
        "state.json",
        "state.json.tmp-held00",   // a write in progress holds its lock
        "state.json.tmp-abc12",    // not what mkstemp makes
        "state.json.tmp-abc1234",
        "state.json.tmp-ab_123",
        "state.json.backup",
        "other.json.tmp-a1B2c3",   // another file's
        "state.json.tmp-link00",   // not a plain file
        "state.json.tmp-dir000",
    };
    for (const auto& name : stale) std::ofstream(dir / name) << "half";
    for (const auto& name : kept) {
        if (name == "state.json.tmp-link00") {
            std::filesystem::create_symlink(dir / "state.json", dir / name);
        } else if (name == "state.json.tmp-dir000") {
            std::filesystem::create_directory(dir / name);
        } else {
            std::ofstream(dir / name) << "keep";
        }
    }
    int writer = open((dir / "state.json.tmp-held00").c_str(), O_RDONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(flock(writer, LOCK_EX), 0);

    remove_stale_temporary_files(file);
    close(writer);

    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, kept);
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
