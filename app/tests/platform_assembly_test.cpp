// The whole program assembled for each desktop on the fake shell, driven
// through the page's own transport: every place where macOS differs from
// Linux shows up in the files, folders, arguments and menus it produces.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/build_settings.h"
#include "app/platform_services.h"
#include "app/startup.h"
#include "base/testing/temp_home.h"
#include "bridge/command.h"
#include "services/process/relaunch.h"
#include "services/process/tests/fake_process_files.h"
#include "shell/fake/fake_desktop.h"
#include "shell/fake/fake_shell.h"
#include "shell/macos/bundle_relaunch.h"
#include "shell/macos/launch_agent.h"
#include "shell/macos/open_tool.h"
#include "shell/xdg_autostart.h"

namespace tessik::app {

namespace {

namespace fs = std::filesystem;
using bridge::Json;

constexpr const char* kIdentifier = "com.example.tessik";
constexpr const char* kAppOrigin = "https://app.example.com";

BuildSettings settings() { return {kIdentifier, "https://app.example.com/", "challenges.cloudflare.com", "Example"}; }

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What differs between the desktops, relative to the home folder.
struct PlatformCase {
    const char* name;
    shell::Platform platform;
    fs::path config_folder;
    fs::path login_entry;
    const char* os_name;
    // The path module's answers, by the page's folder number.
    std::vector<std::pair<int, fs::path>> folders;
    bool has_services_menu;
};

void PrintTo(const PlatformCase& c, std::ostream* out) { *out << c.name; }

// Folder numbers as the page's client library gives them.
constexpr int kConfig = 3, kCache = 2, kAppConfig = 13, kAppData = 14, kAppCache = 16, kAppLog = 17;

const PlatformCase kCases[] = {
    // The scratch home's XDG_CONFIG_HOME is its "config" folder.
    {"linux", shell::Platform::Linux, fs::path("config") / kIdentifier, "config/autostart/Tessik.desktop", "linux",
     {{kConfig, "config"},
      {kCache, ".cache"},
      {kAppConfig, fs::path("config") / kIdentifier},
      {kAppData, fs::path(".local/share") / kIdentifier},
      {kAppCache, fs::path(".cache") / kIdentifier},
      {kAppLog, fs::path(".local/share") / kIdentifier / "logs"}},
     false},
    {"macos", shell::Platform::MacOS, fs::path("Library/Application Support") / kIdentifier,
     "Library/LaunchAgents/Tessik.plist", "macos",
     {{kConfig, "Library/Application Support"},
      {kCache, "Library/Caches"},
      {kAppConfig, fs::path("Library/Application Support") / kIdentifier},
      {kAppData, fs::path("Library/Application Support") / kIdentifier},
      {kAppCache, fs::path("Library/Caches") / kIdentifier},
      {kAppLog, fs::path("Library/Logs") / kIdentifier}},
     true},
};

// The program as main() assembles it, on the fake shell. The page's calls go
// through the bridge's own scheme handler with the key the window's bridge
// world was given.
class PlatformAssembly : public ::testing::TestWithParam<PlatformCase> {
protected:
    void SetUp() override {
        // The home folder's own shape decides nothing: both desktops' folders
        // are made on demand.
        fs::create_directories(home.path() / "Library");
        shell.folders.home = home.path().string();
        shell.folders.config = home.config().string();
        shell.folders.data = (home.path() / ".local/share").string();
        shell.folders.cache = (home.path() / ".cache").string();
    }

    // Stands in for macOS's "open": records its arguments, one a line.
    fs::path recording_open_tool() {
        const fs::path tool = home.path() / "open";
        std::ofstream(tool) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                   (home.path() / "open.args").string() + "\"\n";
        chmod(tool.c_str(), 0755);
        return tool;
    }

    DesktopServices desktop(shell::Platform platform) {
        DesktopServices services;
        if (platform == shell::Platform::MacOS) {
            services.access.launcher = std::make_shared<shell::macos::OpenTool>(recording_open_tool().string());
        } else {
            services.access.launcher = fake_launcher;
        }
        services.access.autostart = login_item_store(platform, "Tessik");
        services.access.relauncher = relauncher;
        services.access.notifier = std::make_shared<shell::fake::FakeNotifier>();
        services.access.file_manager = file_manager;
        return services;
    }

    std::string invoke_key() {
        for (const auto& script : shell.window("main")->config().user_scripts) {
            std::smatch found;
            if (script.world == shell::ScriptWorld::Bridge &&
                std::regex_search(script.source, found, std::regex(R"(const invokeKey = ("[^"]*");)"))) {
                return Json::parse(found[1].str()).get<std::string>();
            }
        }
        ADD_FAILURE() << "no invoke key in the window's bridge world";
        return {};
    }

    // The page's call, as its bridge world sends it: whether the reply is an
    // error, and its JSON.
    std::pair<bool, Json> call(const std::string& command, const Json& body) {
        shell::SchemeRequest request;
        request.method = "POST";
        request.url = "ipc://localhost/" + command;
        request.headers = {{"Content-Type", "application/json"}, {"Tessik-Invoke-Key", invoke_key()},
                           {"Origin", kAppOrigin},                 {"Tessik-Callback", "1"},
                           {"Tessik-Error", "2"},                  {"Tessik-Document", "0123456789abcdef"}};
        const std::string text = body.dump();
        request.body.assign(text.begin(), text.end());
        request.window_label = "main";
        std::optional<shell::SchemeResponse> reply;
        shell.send_scheme_request("ipc", request, [&](shell::SchemeResponse response) { reply = std::move(response); });
        shell.executor().run_pending();
        if (!reply) {
            ADD_FAILURE() << command << " had no reply";
            return {true, nullptr};
        }
        bool failed = true;
        for (const auto& [name, value] : reply->headers) {
            if (name == "Tessik-Response") failed = value == "error";
        }
        return {failed, Json::parse(text_of(reply->body))};
    }

    // The page's call; the reply's JSON, which must not be an error.
    Json invoke(const std::string& command, const Json& body) {
        auto [failed, answer] = call(command, body);
        if (failed) ADD_FAILURE() << command << ": " << answer.dump();
        return answer;
    }

    base::testing_support::TempHome home;
    shell::fake::FakeShell shell{{"tessik"}};
    std::shared_ptr<shell::fake::FakeLauncher> fake_launcher = std::make_shared<shell::fake::FakeLauncher>();
    std::shared_ptr<shell::fake::FakeRelauncher> relauncher = std::make_shared<shell::fake::FakeRelauncher>();
    std::shared_ptr<shell::fake::FakeFileManager> file_manager = std::make_shared<shell::fake::FakeFileManager>();
};

TEST_P(PlatformAssembly, EveryFolderFileToolAndMenuFollowsThePlatform) {
    const PlatformCase& c = GetParam();
    StartupHooks hooks;
    hooks.fatal = [](const FatalStop& stop) { FAIL() << stop.message; };
    shell.while_running = [&](shell::fake::FakeShell& running) {
        ASSERT_NE(running.window("main"), nullptr);

        // The login item.
        invoke("plugin:autostart|enable", Json::object());
        EXPECT_TRUE(fs::exists(home.path() / c.login_entry)) << c.login_entry;

        // The path module's folders.
        for (const auto& [directory, expected] : c.folders) {
            EXPECT_EQ(invoke("plugin:path|resolve_directory", {{"directory", directory}}),
                      (home.path() / expected).string())
                << "folder " << directory;
        }

        // The page scripts' idea of the desktop.
        bool names_the_platform = false;
        for (const auto& script : running.window("main")->config().user_scripts) {
            if (script.source.find(std::string("const osName = \"") + c.os_name + "\";") != std::string::npos) {
                names_the_platform = true;
            }
        }
        EXPECT_TRUE(names_the_platform);

        // The user's answer to the app's camera request is kept in the
        // configuration folder.
        auto* window = running.window("main");
        bool allowed = false;
        window->config().on_site_permission(*window, {std::string(kAppOrigin) + "/call", {shell::SitePermission::Camera}},
                                            [&](bool answer) { allowed = answer; });
        ASSERT_EQ(window->questions.size(), 1u);
        window->questions[0].answer(true);
        EXPECT_TRUE(allowed);
        EXPECT_TRUE(fs::exists(home.path() / c.config_folder / "site-permissions.json"));

        // Opening a link goes through the platform's tool.
        invoke("plugin:opener|open_url", {{"url", "https://example.com/-a"}});
        if (c.platform == shell::Platform::MacOS) {
            EXPECT_EQ(read_file(home.path() / "open.args"), "--\nhttps://example.com/-a\n");
        } else {
            EXPECT_EQ(fake_launcher->opened.size(), 1u);
        }

        running.request_exit(0);
    };
    EXPECT_EQ(run_program(shell, c.platform, settings(), desktop(c.platform), hooks), 0);

    // The window state is written at exit, into the configuration folder.
    EXPECT_TRUE(fs::exists(home.path() / c.config_folder / ".window-state.json"));

    // The menu bar.
    ASSERT_TRUE(shell.installed_menu);
    std::vector<std::string> app_menu;
    for (const auto& item : shell.installed_menu->menus.at(0).items) app_menu.push_back(item.title);
    EXPECT_EQ(std::count(app_menu.begin(), app_menu.end(), "Services"), c.has_services_menu ? 1 : 0);
    EXPECT_EQ(std::count(app_menu.begin(), app_menu.end(), "Hide Others"), c.has_services_menu ? 1 : 0);
}

// The page has the grant that ships, in a developer build too: the opener's
// reveal and the window state's save on demand are refused it. A developer
// build's tests reach those very commands through the test plugin.
TEST_P(PlatformAssembly, ThePageHasTheGrantThatShipsInEveryBuild) {
    const PlatformCase& c = GetParam();
    const fs::path shown = home.path() / "shown.txt";
    std::ofstream(shown) << "x";
    const fs::path state_file = home.path() / c.config_folder / ".window-state.json";
    const Json reveal = {{"paths", {shown.string()}}};
    const Json save = {{"flags", 63}};
    StartupHooks hooks;
    hooks.fatal = [](const FatalStop& stop) { FAIL() << stop.message; };
    shell.while_running = [&](shell::fake::FakeShell& running) {
        ASSERT_NE(running.window("main"), nullptr);
        for (const auto& [command, body] : {std::pair{"plugin:opener|reveal_item_in_dir", reveal},
                                            std::pair{"plugin:window-state|save_window_state", save}}) {
            EXPECT_EQ(call(command, body), std::pair(true, Json(std::string("Command ") + command + " not allowed by ACL")));
        }
        EXPECT_TRUE(file_manager->revealed.empty());
        EXPECT_FALSE(fs::exists(state_file));
        if (build::developer_build) {
            EXPECT_EQ(call("plugin:bridge-test|reveal_item_in_dir", reveal), std::pair(false, Json(nullptr)));
            EXPECT_EQ(file_manager->revealed, std::vector<std::vector<fs::path>>{{fs::canonical(shown)}});
            EXPECT_EQ(call("plugin:bridge-test|save_window_state", save), std::pair(false, Json(nullptr)));
            EXPECT_TRUE(fs::exists(state_file));
        }
        running.request_exit(0);
    };
    EXPECT_EQ(run_program(shell, c.platform, settings(), desktop(c.platform), hooks), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, PlatformAssembly, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformServices, EachDesktopGetsItsOwnToolAndLoginItem) {
    EXPECT_NE(dynamic_cast<shell::macos::OpenTool*>(system_launcher(shell::Platform::MacOS).get()), nullptr);
    EXPECT_EQ(dynamic_cast<shell::macos::OpenTool*>(system_launcher(shell::Platform::Linux).get()), nullptr);
    EXPECT_NE(dynamic_cast<shell::macos::LaunchAgentStore*>(login_item_store(shell::Platform::MacOS, "T").get()),
              nullptr);
    EXPECT_NE(dynamic_cast<shell::XdgAutostartStore*>(login_item_store(shell::Platform::Linux, "T").get()), nullptr);
}

// A restart on macOS opens the application's bundle anew; elsewhere, and for
// a program outside a bundle, the executable starts again.
TEST(PlatformServices, TheRelaunchRouteFollowsThePlatform) {
    const fs::path program = "/Applications/Tessik.app/Contents/MacOS/tessik";
    for (auto platform : {shell::Platform::MacOS, shell::Platform::Linux}) {
        shell::fake::FakeRelauncher starter;
        auto outcome = services::relaunch_program(services::relaunch_profile(platform), program, {"--at-login"},
                                                  services::testing_support::FakeProcessFiles{}, starter);
        EXPECT_EQ(outcome.status, 0);
        if (platform == shell::Platform::MacOS) {
            ASSERT_EQ(starter.ran.size(), 1u);
            EXPECT_EQ(starter.ran[0].executable, "/usr/bin/open");
            EXPECT_EQ(starter.ran[0].arguments,
                      shell::macos::bundle_open_arguments("/Applications/Tessik.app", {"--at-login"}));
            EXPECT_TRUE(starter.relaunched.empty());
        } else {
            EXPECT_TRUE(starter.ran.empty());
            EXPECT_EQ(starter.relaunched,
                      (std::vector<shell::fake::FakeRelauncher::Relaunch>{{program, {"--at-login"}}}));
        }
    }
}

}  // namespace

}  // namespace tessik::app
