/*
 * Runs the open_path command against real folders and links in the temp directory, and tests how
 * "$NAME" patterns resolve. The OpenPath cases go through the plugin: a body and a scope go in,
 * and the fake launcher's list or the error text shows the outcome. The BaseDirectories cases skip
 * the plugin and call resolve_path_pattern directly. Both depend on environment variables, which
 * are set for the length of one test and then put back, so tests in one process must not run at
 * the same time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/opener/path_scope.h"
#include "services/opener/tests/opener_fixture.h"

namespace tessik::services::opener {
namespace {

using bridge::Json;
using testing_support::OpenerFixture;
using testing_support::ScopedVariable;
using testing_support::TempFolder;
using Open = shell::fake::FakeLauncher::Open;

// HOME is a fresh folder, with a name a glob would read as a class, so the
// test shows the folder's own characters match only themselves.
class OpenPath : public OpenerFixture {
protected:
    // The members exist by the time this body runs, so both folders can be filled. The link sits
    // inside HOME but points at the other folder, which gives a path that looks allowed and
    // resolves outside.
    OpenPath() {
        m_home.file("docs/a.txt");
        m_home.file("pics/b.png");
        m_home.file("secret/key");
        m_outside.file("c.txt");
        std::filesystem::create_directory_symlink(m_outside.path(), m_home.path() / "link");
    }

    // An empty relative path appends just a separator, so home("") ends in "/". The "home itself"
    // row uses this: the path goes in with the slash and must be opened without it.
    std::string home(const std::string& relative) const { return (m_home.path() / relative).string(); }
    std::string outside() const { return (m_outside.path() / "c.txt").string(); }

    // Takes the two scope lists as JSON array text, so that a row reads like the configuration it
    // stands for. Text that is not valid JSON throws and fails the test.
    bridge::CommandResult open(const std::string& path, const std::optional<std::string>& with,
                               const char* allowed, const char* denied = "[]") {
        Json body{{"path", path}};
        // Without a program the key is left out altogether, not sent as null.
        if (with) body["with"] = *with;
        return invoke("open_path", body,
                      {Json::parse(allowed).get<std::vector<Json>>(), Json::parse(denied).get<std::vector<Json>>()});
    }

    TempFolder m_home{"tessik-home[1]-"};
    TempFolder m_outside;
    // Declared after m_home because it reads that folder's path, and destroyed before it, so HOME
    // is put back before the folder goes. The base fixture calls standard_base_directories before
    // this member exists, so the HOME rows can pass only if HOME is read later than that call.
    ScopedVariable m_home_variable{"HOME", m_home.path().string()};
};

TEST_F(OpenPath, FollowsTheScopeUnderHome) {
    const struct {
        const char* name;
        std::string path;
        std::optional<std::string> with;
        const char* allowed;
        const char* denied;
        // What reaches the launcher, or nothing when refused.
        std::optional<std::string> opened;
    } rows[] = {
        {"under home", home("docs/a.txt"), std::nullopt, R"([{"path": "$HOME/*"}])", "[]", home("docs/a.txt")},
        {"home itself", home(""), std::nullopt, R"([{"path": "$HOME"}])", "[]", m_home.path().string()},
        {"outside home", outside(), std::nullopt, R"([{"path": "$HOME/*"}])", "[]", std::nullopt},
        {"no entries", home("docs/a.txt"), std::nullopt, "[]", "[]", std::nullopt},
        {"url entries play no part", home("docs/a.txt"), std::nullopt, R"([{"url": "*"}])", "[]", std::nullopt},
        // The path is made canonical before it is matched, and opened so.
        {"dot dot leads out", home("docs/../../") + m_outside.path().filename().string() + "/c.txt", std::nullopt,
         R"([{"path": "$HOME/*"}])", "[]", std::nullopt},
        {"dot dot stays in", home("pics/../docs/a.txt"), std::nullopt, R"([{"path": "$HOME/*"}])", "[]",
         home("docs/a.txt")},
        {"link leads out", home("link/c.txt"), std::nullopt, R"([{"path": "$HOME/*"}])", "[]", std::nullopt},
        {"deny beats allow", home("secret/key"), std::nullopt, R"([{"path": "$HOME/*"}])",
         R"([{"path": "$HOME/secret/*"}])", std::nullopt},
        {"deny leaves the rest", home("docs/a.txt"), std::nullopt, R"([{"path": "$HOME/*"}])",
         R"([{"path": "$HOME/secret/*"}])", home("docs/a.txt")},
        {"default rule refuses a program", home("docs/a.txt"), "gimp", R"([{"path": "$HOME/*"}])", "[]",
         std::nullopt},
        {"named program", home("pics/b.png"), "gimp", R"([{"path": "$HOME/pics/*", "app": "gimp"}])", "[]",
         home("pics/b.png")},
        // The entry that allows the path must also allow the program.
        {"program of another entry", home("docs/a.txt"), "gimp",
         R"([{"path": "$HOME/docs/*"}, {"path": "$HOME/pics/*", "app": "gimp"}])", "[]", std::nullopt},
        {"unknown variable allows nothing", home("docs/a.txt"), std::nullopt,
         R"([{"path": "$NOWHERE/*"}, {"path": "$HOMEX/*"}])", "[]", std::nullopt},
        {"unknown variable in a deny refuses all", home("docs/a.txt"), std::nullopt, R"([{"path": "$HOME/*"}])",
         R"([{"path": "$NOWHERE/*"}])", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // One fixture serves all the rows, so what an earlier row opened must be cleared or the
        // comparisons below would see it.
        launcher->opened.clear();
        auto result = open(row.path, row.with, row.allowed, row.denied);
        if (row.opened) {
            EXPECT_TRUE(result) << error_of(result);
            // Comparing the whole list also proves that the launcher was called just once.
            EXPECT_EQ(launcher->opened, (std::vector<Open>{{*row.opened, row.with}}));
        } else {
            // Built from the row's own path, so the "dot dot" and link rows expect the text as
            // sent, not the resolved path.
            std::string expected = "Not allowed to open path " + row.path;
            if (row.with) expected += " with " + *row.with;
            EXPECT_EQ(error_of(result), expected);
            EXPECT_TRUE(launcher->opened.empty());
        }
    }
}

// The same request is made under two rules. With `true` the scope accepts the name and the
// launcher then gets no program. With no `app` the name still counts as a program and is refused;
// if it were dropped before the check, this second request would pass.
TEST_F(OpenPath, DropsInAppBrowserOnceTheScopeHasSeenIt) {
    auto result = open(home("docs/a.txt"), "inAppBrowser", R"([{"path": "$HOME/*", "app": true}])");
    ASSERT_TRUE(result) << error_of(result);
    EXPECT_EQ(launcher->opened, (std::vector<Open>{{home("docs/a.txt"), std::nullopt}}));
    EXPECT_EQ(error_of(open(home("docs/a.txt"), "inAppBrowser", R"([{"path": "$HOME/*"}])")),
              "Not allowed to open path " + home("docs/a.txt") + " with inAppBrowser");
}

TEST(BaseDirectories, ResolveThePlatformsFolders) {
    TempFolder home;
    ScopedVariable home_variable("HOME", home.path().string() + "/");
    // Neither this folder nor "share" is created, so a pattern must resolve even when its folder
    // does not exist.
    ScopedVariable config("XDG_CONFIG_HOME", (home.path() / "cfg").string());
    ScopedVariable data("XDG_DATA_HOME", (home.path() / "share").string());
    const BaseDirectories folders = standard_base_directories(shell::Platform::Linux, "com.example.app");
    const std::string root = home.path().string();
    const struct {
        const char* pattern;
        std::optional<std::string> resolved;
    } rows[] = {
        {"$HOME/*", root + "/*"},
        {"$HOME", root},
        {"$CONFIG/x", root + "/cfg/x"},
        {"$DATA/x", root + "/share/x"},
        {"$APPCONFIG/*", root + "/cfg/com.example.app/*"},
        {"$APPDATA/*", root + "/share/com.example.app/*"},
        {"$APPLOCALDATA/*", root + "/share/com.example.app/*"},
        {"/etc/*", "/etc/*"},
        {"$NOWHERE/*", std::nullopt},
        {"$home/*", std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(resolve_path_pattern(row.pattern, folders), row.resolved) << row.pattern;
    }
}

TEST(BaseDirectories, MacOSKeepsTheApplicationsFoldersInApplicationSupport) {
    TempFolder home;
    ScopedVariable home_variable("HOME", home.path().string());
    // Set to a folder that no row expects, to show that the macOS layout ignores this variable.
    ScopedVariable config("XDG_CONFIG_HOME", (home.path() / "cfg").string());
    const BaseDirectories folders = standard_base_directories(shell::Platform::MacOS, "com.example.app");
    const std::string support = home.path().string() + "/Library/Application Support";
    const struct {
        const char* pattern;
        std::optional<std::string> resolved;
    } rows[] = {
        {"$HOME", home.path().string()},
        {"$CONFIG/x", support + "/x"},
        {"$DATA/x", support + "/x"},
        {"$APPCONFIG/*", support + "/com.example.app/*"},
        {"$APPLOCALDATA/*", support + "/com.example.app/*"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(resolve_path_pattern(row.pattern, folders), row.resolved) << row.pattern;
    }
}

}  // namespace
}  // namespace tessik::services::opener
