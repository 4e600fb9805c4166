/*
 * Runs the XDG and launch agent stores against real files in a temporary folder that is deleted
 * afterwards. A Profile tells the parameterised fixture how to build one store below that folder,
 * where its file lies and what text it must hold, so the same TEST_P bodies check both. The plain
 * TESTs after them cover the folder lookup and the rules of a single store: modes, percent signs
 * and which folders it makes. Stores find their folder through a callback, which is how the tests
 * point them away from the user's real home.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

#include "shell/macos/launch_agent.h"
#include "shell/xdg_autostart.h"

namespace tessik::shell {
namespace {

namespace fs = std::filesystem;

const LoginEntry entry{"Tessik", "/opt/Tessik/tessik", {"--at-login"}};

// Owns one uniquely named folder and deletes it with all it holds at the end of the scope, so a
// test that stops at a failed ASSERT leaves nothing behind.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "tessik-autostart-XXXXXX").string();
        // mkdtemp replaces the X's in place, hence the writable buffer. If it fails, m_path stays
        // empty, which SetUp checks for.
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing; a filesystem_error
        // leaving a destructor would end the program.
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// Drops the file type bits and keeps the permission bits: a regular file's 0100644 becomes 0644. A
// path that cannot be examined gives 0, so a missing file fails a comparison with 0644 or 0700.
mode_t mode_of(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Both stores keep one whole file; they differ in where it lies, what it
// holds and which folders they make.
struct Profile {
    // Shown in test output through PrintTo, and compared with "xdg" when the suite is
    // instantiated, so renaming that profile changes the test names.
    const char* name;
    // The store for a user whose home (and XDG config home) is `root`.
    std::function<std::unique_ptr<AutostartStore>(const fs::path& root)> make;
    fs::path file;  // below root
    // The formatter whose result the stored file must equal. The store tests use it as the
    // expected value, so they check that the text arrives whole, not that the format is right.
    std::function<std::string(const LoginEntry&)> text;
};

const Profile profiles[] = {
    {"xdg",
     [](const fs::path& root) {
         // The root is copied into the lookup, because the store calls it long after make has
         // returned. The config folder does not exist yet, so the first write has to make it.
         return std::make_unique<XdgAutostartStore>("Tessik", [root] { return root / "config"; });
     },
     "config/autostart/Tessik.desktop", xdg_autostart_entry},
    {"launch agent",
     [](const fs::path& root) {
         return std::make_unique<macos::LaunchAgentStore>("Tessik", [root] { return root; });
     },
     "Library/LaunchAgents/Tessik.plist", macos::launch_agent_plist},
};

// googletest finds this by argument-dependent lookup; without it a failing parameter would be
// printed as raw bytes.
void PrintTo(const Profile& profile, std::ostream* out) { *out << profile.name; }

class AutostartStoreTest : public testing::TestWithParam<Profile> {
protected:
    void SetUp() override {
        // With an empty path the next line would make a Library folder in the working directory,
        // so the test has to stop here.
        ASSERT_FALSE(m_root.path().empty());
        // The launch agent store fails without an existing Library folder; the XDG store does not
        // use it.
        fs::create_directory(m_root.path() / "Library");
        m_store = GetParam().make(m_root.path());
    }
    fs::path file() const { return m_root.path() / GetParam().file; }

    // Declared before the store so that it is destroyed after it.
    TempFolder m_root;
    std::unique_ptr<AutostartStore> m_store;
};

TEST_P(AutostartStoreTest, WritesReadsAndRemovesTheWholeEntry) {
    // A missing entry is an ordinary answer: exists gives false, read gives an empty optional
    // inside a successful result, and remove succeeds.
    EXPECT_EQ(m_store->exists().value(), false);
    EXPECT_EQ(m_store->read().value(), std::nullopt);
    EXPECT_TRUE(m_store->remove().has_value());

    ASSERT_TRUE(m_store->write(entry).has_value());
    EXPECT_TRUE(fs::is_regular_file(file()));
    EXPECT_EQ(m_store->exists().value(), true);
    EXPECT_EQ(m_store->read().value(), GetParam().text(entry));

    // Again: one file, same text, no temporary left beside it.
    ASSERT_TRUE(m_store->write(entry).has_value());
    EXPECT_EQ(m_store->read().value(), GetParam().text(entry));
    EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), fs::directory_iterator()), 1);

    ASSERT_TRUE(m_store->remove().has_value());
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(m_store->exists().value(), false);
}

// Presence alone decides exists, and read hands back the text as it stands, without checking that
// it is an entry.
TEST_P(AutostartStoreTest, AnyFileThereCounts) {
    fs::create_directories(file().parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // store looks.
    std::ofstream(file()) << "not an entry at all";
    EXPECT_EQ(m_store->exists().value(), true);
    EXPECT_EQ(m_store->read().value(), "not an entry at all");
}

TEST_P(AutostartStoreTest, RefusesWhatTheFileCannotHoldAndWritesNothing) {
    struct Case {
        LoginEntry entry;
        // Looked for as a part of the error message, so the rest of the wording may change.
        const char* why;
    };
    // The UTF-8 cases break different rules: a lead byte with nothing after it, an overlong form
    // and an encoded surrogate. Literals are split after an escape such as \xfc because the
    // following "c" would otherwise be read as another hex digit.
    const Case cases[] = {
        {{"Tessik", "/opt/Tes\nsik/tessik", {"--at-login"}}, "control character"},
        {{"Tessik", "/opt/Tessik/tessik", {"--at-login\r"}}, "control character"},
        {{"Tes\tsik", "/opt/Tessik/tessik", {}}, "control character"},
        {{"Tessik", "/opt/Tessik/tes\x7fsik", {}}, "control character"},
        // Readers of either format refuse a value that is not UTF-8.
        {{"T\x9b\x8c\x96\x84k", "/opt/tessik/tessik", {}}, "name is not UTF-8"},
        {{"Tessik", "/opt/B\xfc" "cher/tessik", {}}, "program path is not UTF-8"},
        {{"Tessik", "/opt/Tessik/tessik", {"caf\xc3"}}, "argument is not UTF-8"},
        {{"Tessik", "/opt/Tessik/tessik", {"\xc0\xaf"}}, "argument is not UTF-8"},
        {{"Tessik", "/opt/Tessik/tessik", {"\xed\xa0\x80"}}, "argument is not UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.program.string() + " " + c.entry.name);
        auto written = m_store->write(c.entry);
        ASSERT_FALSE(written.has_value());
        EXPECT_NE(written.error().message.find(c.why), std::string::npos) << written.error().message;
        // No valid entry has been written yet in this test, so a file here could only come from a
        // refused write.
        EXPECT_FALSE(fs::exists(file()));
    }
    // Text in any script is UTF-8, and taken.
    EXPECT_TRUE(m_store->write({"B\xc3\xbc" "cher", "/opt/B\xc3\xbc" "cher/tessik", {"\xe2\x98\x83"}}).has_value());
}

TEST_P(AutostartStoreTest, ReportsWhatTheFileSystemRefuses) {
    // A file where the folder should be.
    fs::create_directories(file().parent_path().parent_path());
    // Opening the stream is what creates the file. For the XDG profile, config is then a folder
    // and config/autostart a plain file.
    std::ofstream(file().parent_path()) << "";
    EXPECT_FALSE(m_store->write(entry).has_value());
    // Nothing can lie below a file: that is no entry, not a failure.
    EXPECT_EQ(m_store->exists().value(), false);
    EXPECT_EQ(m_store->read().value(), std::nullopt);
    EXPECT_TRUE(m_store->remove().has_value());
}

// Test names cannot hold the space in "launch agent", so names are chosen here. A third profile
// needs a branch of its own, or it would share the name LaunchAgent, and googletest refuses
// duplicates.
INSTANTIATE_TEST_SUITE_P(Profiles, AutostartStoreTest, testing::ValuesIn(profiles),
                         [](const auto& info) { return info.param.name == std::string("xdg") ? "Xdg" : "LaunchAgent"; });

TEST(AutostartStores, WithoutAHomeDirectoryNothingCanBeWrittenOrAsked) {
    // An empty optional from the lookup means that no home is known.
    const FolderLookup nowhere = [] { return std::optional<fs::path>{}; };
    std::unique_ptr<AutostartStore> stores[] = {std::make_unique<XdgAutostartStore>("Tessik", nowhere),
                                                std::make_unique<macos::LaunchAgentStore>("Tessik", nowhere)};
    for (auto& store : stores) {
        EXPECT_EQ(store->write(entry).error().message, "Failed to find home directory");
        EXPECT_EQ(store->exists().error().message, "Failed to find home directory");
        EXPECT_EQ(store->enabled().error().message, "Failed to find home directory");
        // Nothing to remove where there is no home.
        EXPECT_TRUE(store->remove().has_value());
    }
}

TEST(AutostartStores, FollowTheHomeDirectoryFromCallToCall) {
    TempFolder first;
    TempFolder second;
    fs::path home = first.path();
    // The lookup captures home by reference, so the assignment below changes its answer. A store
    // that kept the first folder would still find the entry written there.
    XdgAutostartStore store("Tessik", [&] { return home; });
    ASSERT_TRUE(store.write(entry).has_value());
    home = second.path();
    EXPECT_EQ(store.exists().value(), false);
    EXPECT_EQ(store.path().value(), second.path() / "autostart" / "Tessik.desktop");
}

// The session runs what the entry names: nobody else may change it, whatever
// the file-creation mask or the mode of the entry it replaces.
TEST(XdgAutostartStore, WritesTheEntryReadableByAllWritableByTheOwnerOnly) {
    TempFolder root;
    XdgAutostartStore store("Tessik", [&] { return root.path(); });
    const fs::path file = root.path() / "autostart" / "Tessik.desktop";
    // Creating a file with 0644 under mask 077 would leave 0600, and asking for 0666 under mask 0
    // would leave 0666. Getting 0644 in all three rounds takes a mode set regardless of the mask.
    for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        const mode_t old_mask = umask(mask);
        auto written = store.write(entry);
        // The mask belongs to the whole process, so it is put back before an ASSERT can leave the
        // test.
        umask(old_mask);
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(mode_of(file), 0644u);
        // Loosens the entry so that the next round also shows that its mode is not carried over to
        // the replacement.
        chmod(file.c_str(), 0666);
    }
}

TEST(XdgAutostartStore, RefusesAProgramPathWithAPercentSignAndKeepsTheEntryThere) {
    TempFolder root;
    XdgAutostartStore store("Tessik", [&] { return root.path(); });
    const fs::path file = root.path() / "autostart" / "Tessik.desktop";
    const LoginEntry percent{"Tessik", "/opt/100%/tessik", {"--at-login"}};
    // The order matters: the first round needs an empty folder, and the second writes the valid
    // entry that the refused write must leave intact.
    for (bool entry_there : {false, true}) {
        SCOPED_TRACE(entry_there);
        if (entry_there) {
            ASSERT_TRUE(store.write(entry).has_value());
        }
        const std::string before = entry_there ? xdg_autostart_entry(entry) : "";
        auto written = store.write(percent);
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error().message, "a login entry cannot start a program whose path holds a '%': /opt/100%/tessik");
        EXPECT_EQ(fs::exists(file), entry_there);
        if (entry_there) {
            EXPECT_EQ(store.read().value(), before);
        }
    }
    // An argument may hold one: GIO expands "%%" there before it runs it.
    ASSERT_TRUE(store.write({"Tessik", "/opt/Tessik/tessik", {"--rate=100%"}}).has_value());
    EXPECT_NE(store.read().value()->find("--rate=100%%"), std::string::npos);
}

TEST(XdgAutostartStore, MakesMissingFoldersPrivate) {
    TempFolder root;
    XdgAutostartStore store("Tessik", [&] { return root.path() / "a" / "config"; });
    ASSERT_TRUE(store.write(entry).has_value());
    // Under a common mask of 022 a plain mkdir would give 0755, so 0700 has to be asked for at
    // each level, not just the last.
    for (const auto& folder : {root.path() / "a", root.path() / "a" / "config", root.path() / "a" / "config" / "autostart"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(mode_of(folder), 0700u);
    }
}

TEST(LaunchAgentStore, MakesOnlyTheLaunchAgentsFolder) {
    TempFolder root;
    macos::LaunchAgentStore store("Tessik", [&] { return root.path(); });
    // Library is missing, so the write must fail and must not make it. Once it is there, the store
    // adds LaunchAgents below it by itself.
    EXPECT_FALSE(store.write(entry).has_value());
    EXPECT_FALSE(fs::exists(root.path() / "Library"));

    fs::create_directory(root.path() / "Library");
    ASSERT_TRUE(store.write(entry).has_value());
    EXPECT_EQ(store.path().value(), root.path() / "Library" / "LaunchAgents" / "Tessik.plist");
}

}  // namespace
}  // namespace tessik::shell
