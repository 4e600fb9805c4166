/*
 * Checks how the main window is set up: how the login flag is recognised, which window
 * configuration results, how a failed first load recovers and how a creation error is returned.
 * The fake shell stands in for the desktop, so the load failure, the creation failure and the
 * passing of time are all triggered by the test.
 */
#include <gtest/gtest.h>

#include "shell/fake/fake_shell.h"
#include "main_window/main_window.h"

namespace tessik::main_window {

TEST(AtLoginFlag, MatchesOnlyTheWholeArgument) {
    struct Case {
        std::vector<std::string> arguments;
        bool expected;
    };
    // The last case gives the length 11 explicitly: the flag has 10 characters, so the string
    // keeps its trailing NUL and must not match. Without the length, the constructor would stop at
    // the NUL and produce the plain flag.
    const Case cases[] = {
        {{"tessik"}, false},
        {{"tessik", "--at-login"}, true},
        {{"tessik", "x", "y", "--at-login"}, true},      // any position
        {{"--at-login"}, true},                          // the program path counts too
        {{"tessik", "--at-login=1"}, false},             // only a prefix
        {{"tessik", "--at-loginx"}, false},
        {{"tessik", "--AT-LOGIN"}, false},               // capitals
        {{"tessik", "-at-login"}, false},                // single hyphen
        {{"tessik", " --at-login"}, false},
        {{"tessik", std::string("--at-login\0", 11)}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(has_at_login_flag(c.arguments), c.expected) << ::testing::PrintToString(c.arguments);
    }
}

TEST(MainWindow, SetupCreatesTheWindowAsDescribed) {
    // Both kinds of launch share every expectation except visibility: a launch at login must
    // create the same window, only hidden.
    for (bool at_login : {false, true}) {
        std::vector<std::string> arguments{"tessik"};
        if (at_login) arguments.push_back("--at-login");
        shell::fake::FakeShell shell(arguments);
        MainWindowSettings settings;
        settings.start_url = "https://app.example.com/";
        settings.user_scripts = {{"one()", shell::ScriptWorld::Page}, {"two()", shell::ScriptWorld::Bridge}};
        ASSERT_TRUE(setup_main_window(shell, settings));
        auto* window = shell.window("main");
        ASSERT_NE(window, nullptr);
        const auto& config = window->config();
        EXPECT_EQ(config.title, "Tessik");
        EXPECT_EQ(config.url, "https://app.example.com/");
        EXPECT_EQ(config.inner_size.width, 1280);
        EXPECT_EQ(config.inner_size.height, 860);
        // Checked before it is dereferenced below, since the minimum size is optional.
        ASSERT_TRUE(config.min_inner_size);
        EXPECT_EQ(config.min_inner_size->width, 360);
        EXPECT_EQ(config.min_inner_size->height, 560);
        EXPECT_FALSE(config.max_inner_size);
        EXPECT_FALSE(config.zoom_hotkeys);
        // Compares the whole list, so the order of the scripts and the world each runs in have to
        // survive as well.
        EXPECT_EQ(config.user_scripts, settings.user_scripts);
        EXPECT_EQ(config.visible, !at_login);
    }
}

TEST(MainWindow, ComesUpByItselfOnceTheStartUrlCanBeReached) {
    shell::fake::FakeShell shell;
    MainWindowSettings settings;
    settings.product_name = "Tessik Beta";
    settings.start_url = "https://app.example.com/";
    ASSERT_TRUE(setup_main_window(shell, settings));
    auto* window = shell.window("main");
    // Reports a network failure for the start URL. Setup must have installed a handler that claims
    // it, and the built-in page shown in its place carries the product name from the settings.
    EXPECT_TRUE(window->fail_load(shell::LoadFailureReason::Network, settings.start_url).failure_handled());
    ASSERT_EQ(window->builtin_pages.size(), 1u);
    EXPECT_NE(window->builtin_pages[0].html.find("<title>Tessik Beta</title>"), std::string::npos);
    // Moves the fake clock instead of waiting: one second later the start URL must have been
    // requested again, exactly once and without any user action.
    shell.advance_clock(std::chrono::seconds(1));
    EXPECT_EQ(window->loaded_urls, std::vector<std::string>{settings.start_url});
}

TEST(MainWindow, SetupReturnsTheWindowsError) {
    shell::fake::FakeShell shell;
    MainWindowSettings plain;
    // Arranged before setup runs, so the creation inside it fails and the message must come back
    // unchanged.
    shell.fail_window_creation("the web view cannot be created");
    auto created = setup_main_window(shell, plain);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().message, "the web view cannot be created");
}

}  // namespace tessik::main_window
