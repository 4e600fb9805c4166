/*
 * Runs the download policy against a real temporary folder, because its answers depend on what
 * lstat and create_directories find there. Each test gets a fresh HOME, builds a Requested event
 * whose destination equals its suggestion, and passes it to place_download(). A placed download is
 * recognised by its new destination, a cancelled one by the untouched old one. The policy only
 * chooses a path and may create the folder, so files exist only where a test puts them. The last
 * test calls downloads_folder() directly with various homes and desktop answers.
 */
#include "main_window/policy/download_policy.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace tessik::main_window {
namespace {

namespace fs = std::filesystem;
using shell::DownloadEvent;

// A temporary HOME with real files, and the HOME of before put back after.
class DownloadPolicyTest : public testing::Test {
protected:
    void SetUp() override {
        // Copied into a string, since the text getenv points to may not survive the setenv below.
        if (const char* home = std::getenv("HOME")) m_saved_home = home;
        std::string pattern = (fs::temp_directory_path() / "tessik-downloads-XXXXXX").string();
        // mkdtemp replaces the X's inside the buffer, so the root path is taken from pattern only
        // after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_home = m_root / "home";
        m_downloads = m_home / "Downloads";
        // Downloads itself is not created, so tests can tell whether the policy made it.
        fs::create_directories(m_home);
        // m_policy already exists by now, but it looks the home folder up on each request and so
        // sees this value.
        setenv("HOME", m_home.c_str(), 1);
    }
    void TearDown() override {
        if (m_saved_home) {
            setenv("HOME", m_saved_home->c_str(), 1);
        } else {
            // A HOME that was not set has to be unset again; an empty value would not restore the
            // earlier state.
            unsetenv("HOME");
        }
        // remove_all deletes symbolic links themselves and does not follow them, so the links some
        // tests make are no danger to their targets.
        fs::remove_all(m_root);
    }

    void put(const fs::path& path) {
        // Creates the missing parents too, so putting a file into Downloads also makes that
        // folder.
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "already here";
    }

    // The destination starts out as the suggestion too, so that a request
    // the policy cancels can be seen to keep it. Started by the
    // application's page unless said otherwise.
    static DownloadEvent requested(std::string proposed, std::string initiator = "https://app.tessik.test/home",
                                   bool user_gesture = false, std::string url = "https://app.tessik.test/file") {
        return {.kind = DownloadEvent::Kind::Requested,
                .url = std::move(url),
                .suggested_file_name = proposed,
                .user_gesture = user_gesture,
                .initiator = std::move(initiator),
                .destination = proposed};
    }

    std::optional<std::string> m_saved_home;
    fs::path m_root;
    fs::path m_home;
    fs::path m_downloads;
    // With no desktop function, downloads_folder() falls back to Downloads under HOME.
    DownloadPolicy m_policy{"app.tessik.test", nullptr};
};

TEST_F(DownloadPolicyTest, NumbersANameUntilItIsFree) {
    struct Case {
        std::vector<std::string> present;
        std::string proposed;
        std::string stored;
    };
    // Each number is applied to the original name, not to the last candidate. With "report.pdf"
    // and "report (1).pdf" present, n = 1 gives a taken name and n = 2 gives "report (2).pdf",
    // never "report (1) (1).pdf".
    const Case cases[] = {
        {{}, "/elsewhere/report.pdf", "report.pdf"},
        {{"report.pdf"}, "/elsewhere/report.pdf", "report (1).pdf"},
        {{"report.pdf", "report (1).pdf"}, "/elsewhere/report.pdf", "report (2).pdf"},
        {{"archive.tar.gz"}, "archive.tar.gz", "archive (1).tar.gz"},
        {{"README"}, "README", "README (1)"},
        // Leading dots go, and a dot file of that name is no obstacle.
        {{".profile"}, ".profile", "profile"},
        {{"profile"}, "..profile", "profile (1)"},
        // A partial download of the web view's holds its name.
        {{"report.pdf.wkdownload"}, "report.pdf", "report (1).pdf"},
        {{"report.pdf", "report (1).pdf.wkdownload"}, "report.pdf", "report (2).pdf"},
        // Only the file name of the proposal counts, never its folder.
        {{}, "../../escape.txt", "escape.txt"},
        // A name that is not UTF-8 is kept while free, and numbered as text.
        {{}, "caf\xE9.txt", "caf\xE9.txt"},
        {{"caf\xE9.txt"}, "caf\xE9.txt", "caf\xEF\xBF\xBD (1).txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proposed);
        // Files left by the previous case would take names and shift the numbers. A case with
        // nothing present also starts without the folder, which the policy then has to create.
        fs::remove_all(m_downloads);
        for (const auto& name : c.present) put(m_downloads / name);
        auto event = requested(c.proposed);
        ASSERT_TRUE(m_policy.place_download(event));
        EXPECT_EQ(event.destination, (m_downloads / c.stored).string());
    }
}

// A frame of another site the application shows stores nothing on its
// own; the application's pages, and anyone after the user's click, may.
TEST_F(DownloadPolicyTest, TakesOnlyDownloadsTheUserOrTheApplicationStarted) {
    struct Case {
        const char* initiator;
        bool user_gesture;
        bool placed;
        // Lies on another host, so a case that does not give its own URL passes only by its
        // initiator or its gesture.
        const char* url = "https://127.0.0.1:47443/file";
    };
    // The host is compared whole and the port is ignored: "app.tessik.test:8443" passes, while
    // "app.tessik.test.evil.test" fails although it begins with the right name. Plain http fails
    // on the scheme. The data URL names no origin, so without an initiator or a gesture nothing
    // speaks for it.
    const Case cases[] = {
        {"https://app.tessik.test/", false, true},
        {"https://app.tessik.test:8443/frame?x", false, true},
        {"https://127.0.0.1:47443/frame.html", false, false},
        {"https://127.0.0.1:47443/frame.html", true, true},
        {"http://app.tessik.test/", false, false},
        {"https://app.tessik.test.evil.test/", false, false},
        {"", false, false},
        {"", true, true},
        {"not a url", false, false},
        // A blob names the origin that made it.
        {"", false, true, "blob:https://app.tessik.test/6b1d1c6e"},
        {"", false, false, "blob:https://127.0.0.1:47443/6b1d1c6e"},
        {"", false, false, "data:text/plain,alias"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.initiator) + (c.user_gesture ? " with" : " without") + " a gesture, " + c.url);
        fs::remove_all(m_downloads);
        // The leading dot makes the outcome visible: a placed download ends in "bash_aliases",
        // while a refused one keeps ".bash_aliases".
        auto event = requested(".bash_aliases", c.initiator, c.user_gesture, c.url);
        EXPECT_EQ(m_policy.place_download(event), c.placed);
        if (c.placed) {
            EXPECT_EQ(event.destination, (m_downloads / "bash_aliases").string());
        } else {
            EXPECT_EQ(event.destination, ".bash_aliases");
            // The refusal comes before the folder is looked up or created, so it leaves no trace
            // on disk.
            EXPECT_FALSE(fs::exists(m_downloads));
        }
    }
}

TEST_F(DownloadPolicyTest, AnythingAtTheNameTakesIt) {
    fs::create_directories(m_downloads);
    // Never created, which is what makes the link below dangle. stat would report its name as
    // free, lstat reports the link itself.
    const auto outside = m_root / "outside.txt";
    // A dangling link: writing "through" it would create a file elsewhere.
    fs::create_symlink(outside, m_downloads / "notes.txt");
    // Directories, and links to them, take a name just as files do.
    fs::create_directory(m_downloads / "notes (1).txt");
    fs::create_symlink(m_home, m_downloads / "notes (2).txt");

    auto event = requested("notes.txt");
    ASSERT_TRUE(m_policy.place_download(event));
    // "notes.txt" and the numbers 1 and 2 are occupied by the link, the directory and the second
    // link, so n = 3 is the first free one.
    EXPECT_EQ(event.destination, (m_downloads / "notes (3).txt").string());
    EXPECT_FALSE(fs::exists(outside));
}

TEST_F(DownloadPolicyTest, CancelsWhenThereIsNoUsableName) {
    // The explicit length 3 keeps the NUL and the "b" after it; built from the literal alone, the
    // string would end at "a".
    const std::string proposals[] = {"", ".", "..", "...", "/tmp/..", "/tmp/dir/", std::string("a\0b", 3)};
    for (const auto& proposed : proposals) {
        SCOPED_TRACE(proposed);
        auto event = requested(proposed);
        EXPECT_FALSE(m_policy.place_download(event));
        EXPECT_EQ(event.destination, proposed);
    }
    // The name is checked before create_directories, so a hopeless suggestion does not leave an
    // empty folder behind.
    EXPECT_FALSE(fs::exists(m_downloads));
}

TEST_F(DownloadPolicyTest, CreatesAMissingFolderUnderTheFileCreationMask) {
    // The mask belongs to the whole process, so it is put back right after the call and before the
    // first ASSERT, which would leave the test on failure.
    const mode_t saved_mask = umask(027);
    auto event = requested("report.pdf");
    const bool placed = m_policy.place_download(event);
    umask(saved_mask);
    ASSERT_TRUE(placed);
    EXPECT_EQ(event.destination, (m_downloads / "report.pdf").string());
    struct stat status {};
    ASSERT_EQ(stat(m_downloads.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // A new directory asks for 0777, and the mask 027 takes away group write and all rights of
    // others: 0750.
    EXPECT_EQ(status.st_mode & 0777, 0750u);
}

TEST_F(DownloadPolicyTest, CancelsWhenTheFolderCannotBeMade) {
    put(m_downloads);  // a file where the folder should be
    auto event = requested("report.pdf");
    // create_directories reports an error when a regular file holds the path, and the policy gives
    // up before trying any candidate.
    EXPECT_FALSE(m_policy.place_download(event));
    EXPECT_EQ(event.destination, "report.pdf");
}

TEST_F(DownloadPolicyTest, PrefersTheDesktopsFolder) {
    const auto fetched = m_root / "Fetched";
    DownloadPolicy policy("app.tessik.test", [&] { return std::optional<fs::path>(fetched); });
    // Also creates the folder, and takes the name there, so the number in the result shows that
    // the desktop's folder was the one searched.
    put(fetched / "report.pdf");
    auto event = requested("report.pdf");
    ASSERT_TRUE(policy.place_download(event));
    EXPECT_EQ(event.destination, (fetched / "report (1).pdf").string());
}

TEST_F(DownloadPolicyTest, TheHomeFolderAsTheDesktopsFolderMeansDownloadsInIt) {
    // The trailing slash makes the path differ from HOME as text; it is recognised as the home
    // folder only after normalising.
    DownloadPolicy policy("app.tessik.test", [&] { return std::optional<fs::path>(m_home.string() + "/"); });
    auto event = requested(".bash_aliases");
    ASSERT_TRUE(policy.place_download(event));
    EXPECT_EQ(event.destination, (m_downloads / "bash_aliases").string());
    EXPECT_TRUE(fs::is_directory(m_downloads));
}

TEST_F(DownloadPolicyTest, AnswersAFinishedDownloadWithTrueAndChangesNothing) {
    // A failed download is answered like a successful one, since there is nothing left to cancel.
    for (bool success : {true, false}) {
        DownloadEvent event{.kind = DownloadEvent::Kind::Finished,
                            .url = "https://app.tessik.test/f",
                            .destination = "/somewhere/f.bin",
                            .success = success};
        EXPECT_TRUE(m_policy.place_download(event));
        EXPECT_EQ(event.destination, "/somewhere/f.bin");
    }
    // Finished is handled first, so neither the check of who asked nor the creation of the folder
    // is reached.
    EXPECT_FALSE(fs::exists(m_downloads));
}

TEST_F(DownloadPolicyTest, FindsTheFolderThroughHomeOrTheUserDatabase) {
    // getpwuid returns storage that a later lookup may overwrite, so the directory is copied into
    // a path at once.
    const fs::path from_database = getpwuid(getuid())->pw_dir;
    // Kept as text so that the cases can append "/", "/." and "//" exactly as written.
    const std::string home = m_home.string();
    // The inner function holds its own copy of the folder, so it stays valid after the temporary
    // path passed in is gone.
    const auto desktop_says = [](fs::path folder) { return [folder] { return std::optional<fs::path>(folder); }; };
    fs::create_directories(m_root / "real");
    // The link and the home folder differ as text even when normalised, so this case is decided by
    // fs::equivalent, which needs both to exist.
    fs::create_directory_symlink(m_home, m_root / "home-link");
    struct Case {
        const char* why;
        std::optional<std::string> home;
        DesktopDownloadsFolder desktop;
        std::optional<fs::path> folder;
    };
    // Paths such as "/srv/someone" need not exist, because downloads_folder() only chooses a path
    // and creates nothing. "home//" normalises to "home/" and then loses its separator, which
    // makes it equal to HOME. A folder inside home is accepted, since only the home folder itself
    // is turned down.
    const Case cases[] = {
        {"HOME", "/srv/someone", nullptr, fs::path("/srv/someone/Downloads")},
        {"HOME empty", "", nullptr, from_database / "Downloads"},
        {"HOME unset", std::nullopt, nullptr, from_database / "Downloads"},
        {"desktop says nothing", "/srv/someone", [] { return std::optional<fs::path>(); },
         fs::path("/srv/someone/Downloads")},
        {"desktop folder", "/srv/someone", [] { return std::optional<fs::path>("/data/dl"); }, fs::path("/data/dl")},
        {"relative desktop folder", "/srv/someone", [] { return std::optional<fs::path>("dl"); },
         fs::path("/srv/someone/Downloads")},
        {"relative HOME", "somewhere", nullptr, std::nullopt},
        // The home folder itself, however written, counts as no folder:
        // what xdg-user-dirs-update writes once ~/Downloads is gone.
        {"desktop names home", home, desktop_says(m_home), m_home / "Downloads"},
        {"desktop names home/", home, desktop_says(home + "/"), m_home / "Downloads"},
        {"desktop names home/.", home, desktop_says(home + "/."), m_home / "Downloads"},
        {"desktop names home//", home, desktop_says(home + "//"), m_home / "Downloads"},
        {"desktop names home by a link", home, desktop_says(m_root / "home-link"), m_home / "Downloads"},
        {"desktop names a folder in home", home, desktop_says(m_home / "Fetched"), m_home / "Fetched"},
        {"desktop names a real folder", home, desktop_says(m_root / "real"), m_root / "real"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Empty and unset are separate cases, and both are expected to fall back to the user
        // database. TearDown puts the real HOME back afterwards.
        if (c.home) {
            setenv("HOME", c.home->c_str(), 1);
        } else {
            unsetenv("HOME");
        }
        EXPECT_EQ(downloads_folder(c.desktop), c.folder);
    }
}

}  // namespace
}  // namespace tessik::main_window
