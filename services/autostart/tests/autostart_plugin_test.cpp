/*
 * Checks the autostart plugin from its commands down to the file on disk: a call goes through the
 * plugin and LoginItem into a store that writes below a temporary home, and the test reads the
 * file back. The parameterised tests run once with the XDG store and once with the launch agent
 * store; the platform is chosen simply by which store is put in the plugin context. The plain
 * tests cover folder permissions, the fallback for an unset HOME, and finding the program.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>

#include "bridge/tests/run_command.h"
#include "bridge/plugin_context.h"
#include "services/autostart/autostart_plugin.h"
#include "services/autostart/login_item.h"
#include "shell/fake/fake_desktop.h"
#include "shell/fake/fake_shell.h"
#include "shell/macos/launch_agent.h"
#include "shell/xdg_autostart.h"
#include "base/testing/file_size_limit.h"
#include "base/testing/temp_home.h"

namespace tessik::services {
namespace {

namespace fs = std::filesystem;
using bridge::Json;
using base::testing_support::ScopedVariable;
using base::testing_support::TempHome;

// A profile is a store as the platform makes it (finding its folder from the
// environment at each call) and where, below the home, its file lies.
struct Profile {
    // Serves as the suffix of the test name, and is what the tests compare to pick the expectation
    // for a platform.
    const char* name;
    // Called from start(), once the temporary home exists, and not when the table below is built.
    std::function<std::shared_ptr<shell::AutostartStore>()> make;
    fs::path file;  // below the temporary home
};

const Profile profiles[] = {
    {"Xdg", [] { return std::make_shared<shell::XdgAutostartStore>("Tessik"); }, "config/autostart/Tessik.desktop"},
    {"LaunchAgent", [] { return std::make_shared<shell::macos::LaunchAgentStore>("Tessik"); },
     "Library/LaunchAgents/Tessik.plist"},
};

// GoogleTest finds this by argument-dependent lookup and prints the profile's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const Profile& profile, std::ostream* out) { *out << profile.name; }

class Autostart : public testing::TestWithParam<Profile> {
protected:
    void SetUp() override {
        // A program that exists, as the real one does.
        std::ofstream(m_program) << "#!/bin/sh\n";
        // Only the parent folder is made; the enable calls rely on the store to create
        // LaunchAgents below it.
        fs::create_directory(m_home.path() / "Library");
        start(m_program);
    }

    // Replaces the plugin and its store with new ones, so a test can call this again to start with
    // another program path.
    void start(const fs::path& program) {
        m_plugin = make_autostart_plugin({"Tessik", {"--at-login"}, [program] { return Expected<fs::path>(program); }});
        auto context = bridge::shell_only_context(m_shell);
        context.desktop.autostart = GetParam().make();
        // ASSERT returns from start() only, not from the test that called it, and needs a function
        // returning void.
        ASSERT_TRUE(m_plugin.initialise(context).has_value());
    }

    bridge::CommandResult call(const std::string& command) {
        bridge::InvokeRequest request;
        request.plugin = "autostart";
        request.command = command;
        bridge::CommandContext context(request, m_shell);
        // at() throws for a command the plugin did not register, where operator[] would quietly
        // add an empty one.
        return bridge::testing::run_where_declared(m_plugin.commands.at(command), context, m_shell);
    }

    // Gives a text for success too, so a command that wrongly succeeds shows up as "<ok>" against
    // the expected message.
    static std::string error_of(const bridge::CommandResult& result) {
        return result ? "<ok>" : result.error().message;
    }

    // A failed call is recorded and gives a null JSON. That equals neither true nor false, so the
    // caller's comparison fails as well.
    Json is_enabled() {
        auto result = call("is_enabled");
        EXPECT_TRUE(result) << error_of(result);
        return result ? std::get<Json>(*result) : Json();
    }

    fs::path file() const { return m_home.path() / GetParam().file; }

    // A file that cannot be opened reads as an empty text.
    std::string text_of(const fs::path& path) const {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Builds the expected text with the platform's entry function, so a comparison shows that the
    // name, program and arguments reach the file unchanged. The wording of the entry itself is
    // checked by the test that searches for the program line.
    std::string entry_text() const {
        const shell::LoginEntry entry{"Tessik", m_program, {"--at-login"}};
        // One side must be a std::string: comparing two char pointers would compare addresses, not
        // text.
        return GetParam().name == std::string("Xdg") ? shell::xdg_autostart_entry(entry)
                                                       : shell::macos::launch_agent_plist(entry);
    }

    TempHome m_home;
    // The initialiser reads m_home, so m_home must stay declared before this member.
    fs::path m_program = m_home.path() / "tessik";
    shell::fake::FakeShell m_shell;
    bridge::Plugin m_plugin;
};

// The name generator makes failures read as Xdg or LaunchAgent, not 0 or 1. GoogleTest accepts
// only letters, digits and underscores in such names.
INSTANTIATE_TEST_SUITE_P(Profiles, Autostart, testing::ValuesIn(profiles),
                         [](const auto& info) { return info.param.name; });

TEST_P(Autostart, EnableWritesTheEntryAndDisableTakesItAway) {
    EXPECT_EQ(is_enabled(), Json(false));
    auto enabled = call("enable");
    ASSERT_TRUE(enabled) << error_of(enabled);
    // Success carries a JSON null, the plugin's answer for commands with nothing to return.
    EXPECT_EQ(std::get<Json>(*enabled), Json(nullptr));
    EXPECT_EQ(text_of(file()), entry_text());
    EXPECT_EQ(is_enabled(), Json(true));

    // Again: the same one file, nothing else beside it.
    ASSERT_TRUE(call("enable"));
    EXPECT_EQ(text_of(file()), entry_text());
    EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), {}), 1);

    ASSERT_TRUE(call("disable"));
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(is_enabled(), Json(false));
    // Nothing left to disable is no error.
    auto again = call("disable");
    EXPECT_TRUE(again) << error_of(again);
}

TEST_P(Autostart, TheEntryNamesTheProgramWithTheLaunchArgumentsOnly) {
    ASSERT_TRUE(call("enable"));
    const std::string text = text_of(file());
    if (GetParam().name == std::string("Xdg")) {
        // The newlines on both sides make this match a whole line, so a further argument after
        // --at-login would fail the search. The array tags do the same for the property list
        // below.
        EXPECT_NE(text.find("\nExec=" + m_program.string() + " --at-login\n"), std::string::npos) << text;
    } else {
        EXPECT_NE(text.find("<array><string>" + m_program.string() + "</string><string>--at-login</string></array>"),
                  std::string::npos)
            << text;
    }
}

TEST_P(Autostart, AnyFileThereCountsUnlessTheDesktopSwitchedItOff) {
    struct Case {
        const char* text;
        bool enabled_on_linux;
    };
    const Case cases[] = {
        {"whatever it holds", true},
        {"[Desktop Entry]\nType=Application\nExec=/bin/true\n", true},
        {"[Desktop Entry]\nType=Application\nHidden=true\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
    };
    // These files are written by hand, without a call to enable, so their folder has to be made
    // first.
    fs::create_directories(file().parent_path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Opening truncates, so each case replaces the text of the one before. The temporary
        // stream closes at the end of the statement, and the text is on disk before is_enabled
        // reads it.
        std::ofstream(file()) << c.text;
        // A launch agent has no switch: being there is all.
        const bool expected = GetParam().name == std::string("Xdg") ? c.enabled_on_linux : true;
        EXPECT_EQ(is_enabled(), Json(expected));
    }
}

TEST_P(Autostart, TheProgramMustStillBeThereAndAbsolute) {
    struct Case {
        fs::path program;
        std::string error;
    };
    const Case cases[] = {
        {"/nonexistent/tessik", "app path doesn't exist: /nonexistent/tessik"},
        // Found relative to the working folder, but no use to the desktop.
        {".", "app path is not absolute: ."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        // Starting succeeds even with an unusable path, because initialise only stores what
        // program_path returns. The checks run when enable is called.
        start(c.program);
        EXPECT_EQ(error_of(call("enable")), c.error);
        EXPECT_FALSE(fs::exists(file()));
    }
}

TEST_P(Autostart, AProgramPathWithAControlCharacterIsRefused) {
    // The file exists and its path is absolute, so both checks in LoginItem::enable pass and the
    // refusal has to come from the store.
    const fs::path awkward = m_home.path() / "tes\nsik";
    std::ofstream(awkward) << "";
    start(awkward);
    EXPECT_NE(error_of(call("enable")).find("control character"), std::string::npos);
    EXPECT_FALSE(fs::exists(file()));
}

// A write cut short (here by the file size limit, as a full disk would) must
// leave no entry that reads as enabled, and no temporary file either.
TEST_P(Autostart, AFailedWriteLeavesNoEntry) {
    // The lambda confines the limit to this one call. It is lifted before the assertions run, and
    // the later enable can write in full.
    auto result = [&] {
        base::testing_support::FileSizeLimit limit(40);
        return call("enable");
    }();

    EXPECT_FALSE(result);
    EXPECT_EQ(is_enabled(), Json(false));
    // The iterator throws if the folder is missing, so this also needs the failed write to have
    // left the folder in place.
    EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), {}), 0);
    // The limit was what failed it.
    ASSERT_TRUE(call("enable"));
    EXPECT_EQ(is_enabled(), Json(true));
}

TEST(AutostartXdg, MissingFoldersAreCreatedPrivate) {
    TempHome home;
    // Neither "deep" nor "config" exists, so enabling has to create three levels, counting the
    // autostart folder.
    const fs::path config = home.path() / "deep" / "config";
    ScopedVariable variable("XDG_CONFIG_HOME", config.string());
    std::ofstream(home.path() / "tessik") << "";
    shell::fake::FakeShell shell;
    auto plugin = make_autostart_plugin({"Tessik", {"--at-login"}, [&] { return Expected<fs::path>(home.path() / "tessik"); }});
    auto context = bridge::shell_only_context(shell);
    context.desktop.autostart = std::make_shared<shell::XdgAutostartStore>("Tessik");
    ASSERT_TRUE(plugin.initialise(context));
    bridge::InvokeRequest request;
    // The enable handler ignores its context, so an empty request is enough and the command can be
    // called directly.
    bridge::CommandContext command(request, shell);
    auto enabled = plugin.commands.at("enable")(command);
    ASSERT_TRUE(enabled) << enabled.error().message;
    for (const auto& folder : {home.path() / "deep", config, config / "autostart"}) {
        SCOPED_TRACE(folder);
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        // The mask keeps the permission bits and drops the file type; 0700 leaves access to the
        // owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    EXPECT_TRUE(fs::is_regular_file(config / "autostart" / "Tessik.desktop"));
}

// With HOME unset or empty the user database names the home; the real one
// is only looked at, never written.
TEST(AutostartHome, WithoutHOMETheUserDatabaseGivesTheFolder) {
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    // Copied at once, because getpwuid returns static storage that a later lookup, such as one
    // made by the stores below, may overwrite.
    const fs::path database_home = user->pw_dir;
    for (std::optional<std::string> value : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        SCOPED_TRACE(value ? "empty" : "unset");
        ScopedVariable home("HOME", value);
        // Must be unset as well, or the XDG store would take its folder from this variable and
        // never need the home.
        ScopedVariable config("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(shell::XdgAutostartStore("Tessik").path().value(),
                  database_home / ".config" / "autostart" / "Tessik.desktop");
        EXPECT_EQ(shell::macos::LaunchAgentStore("Tessik").path().value(),
                  database_home / "Library" / "LaunchAgents" / "Tessik.plist");
    }
}

TEST(AutostartPlugin, ARunningProgramHasACanonicalPath) {
    auto path = canonical_program_path();
    ASSERT_TRUE(path) << path.error().message;
    EXPECT_TRUE(path->is_absolute());
    EXPECT_EQ(*path, fs::canonical(*path));
    // On Linux this link leads to the running binary, which gives an answer independent of the
    // function under test.
    EXPECT_EQ(*path, fs::canonical("/proc/self/exe"));
}

TEST(AutostartPlugin, AStartWhoseProgramCannotBeFoundFails) {
    shell::fake::FakeShell shell;
    auto plugin = make_autostart_plugin({"Tessik", {"--at-login"}, [] { return Expected<fs::path>(fail("gone")); }});
    auto context = bridge::shell_only_context(shell);
    // With a store present, the failing path lookup is the only reason for the start to fail.
    context.desktop.autostart = std::make_shared<shell::fake::FakeAutostartStore>();
    auto started = plugin.initialise(context);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().message, "gone");
}

}  // namespace
}  // namespace tessik::services
