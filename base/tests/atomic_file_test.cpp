#include "base/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "base/testing/file_size_limit.h"

namespace tessik::base {

namespace {

std::filesystem::path fresh_dir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("tessik-atomic-" + std::string(name) + "-" +
                                                         std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

constexpr int not_found = -2;
volatile sig_atomic_t temporary_descriptor_flags = not_found;

// A signal handler: only calls that are safe there.
void look_at_the_temporary_descriptor(int) {
    for (int fd = 3; fd < 1024; ++fd) {
        char digits[8];
        int count = 0;
        for (int rest = fd; rest > 0; rest /= 10) digits[count++] = static_cast<char>('0' + rest % 10);
        char link[32] = "/proc/self/fd/";
        char* end = link + strlen(link);
        while (count > 0) *end++ = digits[--count];
        *end = 0;
        char target[4096];
        ssize_t length = readlink(link, target, sizeof target - 1);
        if (length <= 0) continue;
        target[length] = 0;
        if (strstr(target, "state.json.tmp-") != nullptr) temporary_descriptor_flags = fcntl(fd, F_GETFD);
    }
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

// A full disk mid-write: the temporary file goes, the old file stays.
TEST(AtomicFile, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    auto dir = fresh_dir("full");
    auto file = dir / "state.json";
    ASSERT_TRUE(write_file_atomically(file, "old"));
    {
        testing_support::FileSizeLimit limit(4);
        EXPECT_FALSE(write_file_atomically(file, "new and much longer than the limit"));
    }
    EXPECT_EQ(read(file), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// Someone else's FIFO or folder where the file should be stays theirs.
TEST(AtomicFile, LeavesWhatIsNotARegularFileAsItIs) {
    auto dir = fresh_dir("special");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    for (const auto* name : {"fifo", "folder"}) {
        auto status = write_file_atomically(dir / name, "new");
        ASSERT_FALSE(status) << name;
        EXPECT_EQ(status.error().message, (dir / name).string() + " is not a regular file; it is left as it is");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
    // Positive control: a regular file there is replaced.
    ASSERT_TRUE(write_file_atomically(dir / "plain", "old"));
    ASSERT_TRUE(write_file_atomically(dir / "plain", "new"));
    EXPECT_EQ(read(dir / "plain"), "new");
}

// A program started while a save is under way must not inherit the
// temporary file or its lock: a child holding the lock would keep a later
// start from cleaning the file up after a crash.
TEST(AtomicFile, TheTemporaryFileIsNotInheritedByStartedPrograms) {
    auto dir = fresh_dir("cloexec");
    temporary_descriptor_flags = not_found;
    {
        // The write overruns the size limit, and the signal for that comes
        // while the temporary file is open and locked.
        testing_support::FileSizeLimit limit(4);
        signal(SIGXFSZ, look_at_the_temporary_descriptor);
        EXPECT_FALSE(write_file_atomically(dir / "state.json", "longer than the limit"));
    }
    const int flags = temporary_descriptor_flags;
    ASSERT_NE(flags, not_found) << "the temporary file was not open when the write failed";
    EXPECT_TRUE(flags & FD_CLOEXEC);
}

}  // namespace tessik::base
