/*
 * Checks what happens to the main window when the user closes it and when the program is asked to
 * show it again. The fake shell's windows record the operations carried out on them, so the tests
 * can compare the order of calls as well as the final state.
 */
#include <gtest/gtest.h>

#include "app/application.h"
#include "shell/fake/fake_shell.h"
#include "main_window/main_window.h"

namespace tessik::app {

namespace {

// The returned reference points to a window held by the shell, so it must not be used after the
// shell is gone.
shell::fake::FakeWindow& make_main(shell::fake::FakeShell& shell) {
    shell::WindowConfig config;
    config.label = "main";
    (void)shell.create_window(config);
    return *shell.window("main");
}

}  // namespace

// Goes through the registered listener first, then calls it directly with two events, because only
// an event held by the test can be asked whether its close was prevented.
TEST(Lifecycle, CloseRequestIsPreventedAndHidesTheWindow) {
    shell::fake::FakeShell shell;
    shell.add_window_event_listener(hide_instead_of_closing);
    auto& window = make_main(shell);

    ASSERT_TRUE(window.request_close());
    EXPECT_FALSE(window.state.visible);
    EXPECT_EQ(window.operations(), (std::vector<std::string>{"request_close", "hide"}));

    shell::WindowEvent direct;
    direct.kind = shell::WindowEventKind::CloseRequested;
    hide_instead_of_closing(window, direct);
    EXPECT_TRUE(direct.close_prevented());

    shell::WindowEvent resized;
    resized.kind = shell::WindowEventKind::Resized;
    // Empties the record of the earlier close, so that the empty list below speaks for the resize
    // alone.
    window.clear_operations();
    hide_instead_of_closing(window, resized);
    EXPECT_FALSE(resized.close_prevented());
    EXPECT_TRUE(window.operations().empty());
}

// The counterpart of the test above: the same request ends in "closed" instead of "hide", so it is
// the listener that keeps the window.
TEST(Lifecycle, WithoutTheListenerACloseRequestClosesTheWindow) {
    shell::fake::FakeShell shell;
    auto& window = make_main(shell);
    ASSERT_TRUE(window.request_close());
    EXPECT_EQ(window.operations(), (std::vector<std::string>{"request_close", "closed"}));
}

TEST(Lifecycle, ReactivationUnminimisesShowsAndFocusesInOrder) {
    shell::fake::FakeShell shell;
    auto& window = make_main(shell);
    window.state.minimized = true;
    window.state.visible = false;
    bring_back_main_window(shell);
    EXPECT_EQ(window.operations(), (std::vector<std::string>{"unminimize", "show", "set_focus"}));
    EXPECT_FALSE(window.state.minimized);
    EXPECT_TRUE(window.state.visible);
    EXPECT_TRUE(window.state.focused);
}

// A failed call leaves no entry in the record, so "set_focus" alone shows that both earlier steps
// failed and the last one still ran.
TEST(Lifecycle, ReactivationIgnoresFailuresAndGoesOn) {
    shell::fake::FakeShell shell;
    auto& window = make_main(shell);
    window.fail_on("unminimize", "no window manager");
    window.fail_on("show", "gone");
    window.state.visible = false;
    bring_back_main_window(shell);
    EXPECT_EQ(window.operations(), (std::vector<std::string>{"set_focus"}));
    EXPECT_TRUE(window.state.focused);
}

// The window present has another label, which shows that the lookup goes by label and does not
// fall back to whatever window exists.
TEST(Lifecycle, ReactivationWithoutAMainWindowDoesNothing) {
    shell::fake::FakeShell shell;
    shell::WindowConfig other;
    other.label = "other";
    (void)shell.create_window(other);
    bring_back_main_window(shell);
    EXPECT_TRUE(shell.window("other")->operations().empty());
}

}  // namespace tessik::app
