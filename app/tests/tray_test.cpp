/*
 * Checks the tray item's content, the call for the user and the background notice against fake
 * shell objects. TrayFixture holds a fake shell with a window labelled main, a fake status item
 * and an Attention wired to both; NoticeFixture adds a temporary home and a fake notifier. The
 * code under test hands work over instead of doing it at once, so the tests call run_dispatched or
 * run_pending before they look at the result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/tray.h"
#include "base/testing/temp_home.h"
#include "shell/fake/fake_desktop.h"
#include "shell/fake/fake_shell.h"

namespace tessik::app {

namespace {

// Members are built in declaration order, so shell and item must stand above attention, which
// takes both. The window is made afterwards, in the constructor's body; that works because
// Attention looks main up by its label at each call.
struct TrayFixture : ::testing::Test {
    TrayFixture() {
        shell::WindowConfig config;
        config.label = "main";
        (void)shell.create_window(config);
        main = shell.window("main");
    }

    shell::fake::FakeShell shell;
    shell::fake::FakeWindow* main = nullptr;
    std::shared_ptr<shell::fake::FakeStatusItem> item = std::make_shared<shell::fake::FakeStatusItem>();
    std::shared_ptr<Attention> attention = std::make_shared<Attention>(shell, item);
};

shell::WindowEvent event_of(shell::WindowEventKind kind) {
    shell::WindowEvent event;
    event.kind = kind;
    return event;
}

// An opaque square in one colour, four bytes a pixel: size 4 gives 64 bytes. The buffer has to
// match the size, or attention_icon would hand it back without a dot.
shell::RgbaImage plain_icon(std::uint32_t size) {
    shell::RgbaImage icon{size, size, {}};
    for (std::uint32_t pixel = 0; pixel < size * size; ++pixel) icon.rgba.insert(icon.rgba.end(), {10, 20, 30, 255});
    return icon;
}

}  // namespace

TEST_F(TrayFixture, ANotificationCallsForTheUserUnlessTheWindowIsShownAndFocused) {
    struct Case {
        bool visible;
        bool focused;
        bool calls;
    };
    for (auto [visible, focused, calls] : {Case{false, false, true}, Case{true, false, true}, Case{true, true, false}}) {
        SCOPED_TRACE(::testing::Message() << "visible " << visible << ", focused " << focused);
        main->state.visible = visible;
        main->state.focused = focused;
        AttentionNotifier notifier(std::make_shared<shell::fake::FakeNotifier>(), shell, attention);
        ASSERT_TRUE(notifier.post({"n", "Hi", "", std::nullopt, {}}, nullptr));
        // post leaves the call to Attention with the shell's dispatch; run it before reading the
        // item.
        shell.run_dispatched();
        EXPECT_EQ(item->attention, calls);
        EXPECT_EQ(main->state.wants_attention, calls);
        // item and attention live through all the rounds. Without this the last case, which
        // expects no call, would find the one from the round before still up.
        attention->clear();
        EXPECT_FALSE(item->attention);
        EXPECT_FALSE(main->state.wants_attention);
    }
}

TEST_F(TrayFixture, ANotificationTheDesktopRefusedCallsForNobody) {
    main->state.visible = false;
    auto refusing = std::make_shared<shell::fake::FakeNotifier>();
    refusing->failure = Error{"no notification service"};
    AttentionNotifier notifier(refusing, shell, attention);
    // The inner notifier's failure comes back and nothing is dispatched; run_dispatched below
    // would bring out a call queued by mistake.
    EXPECT_FALSE(notifier.post({"n", "Hi", "", std::nullopt, {}}, nullptr));
    shell.run_dispatched();
    EXPECT_FALSE(item->attention);
    EXPECT_FALSE(main->state.wants_attention);
}

TEST_F(TrayFixture, FocusingTheMainWindowTakesTheCallDown) {
    // Attention does not subscribe itself; without this listener the emitted events would not
    // reach on_window_event.
    shell.add_window_event_listener(
        [this](shell::Window& window, shell::WindowEvent& event) { attention->on_window_event(window, event); });
    main->state.visible = false;
    attention->notification_posted();
    ASSERT_TRUE(item->attention);

    shell::WindowConfig other_config;
    other_config.label = "other";
    (void)shell.create_window(other_config);
    // The right kind of event from the wrong window; the Blurred below is the wrong kind from the
    // right one. Neither may clear the call.
    shell.window("other")->emit(event_of(shell::WindowEventKind::Focused));
    EXPECT_TRUE(item->attention) << "another window's focus is not the user seeing this one";
    main->emit(event_of(shell::WindowEventKind::Blurred));
    EXPECT_TRUE(item->attention);

    main->emit(event_of(shell::WindowEventKind::Focused));
    EXPECT_FALSE(item->attention);
    EXPECT_FALSE(main->state.wants_attention);
}

TEST_F(TrayFixture, TheMenuShowsTheWindowAndQuitsTheNormalWay) {
    int shown = 0;
    // shown is captured by reference, so the copy of the callback in the menu and the one in
    // on_activate count in the same variable: one choice and one click make 2.
    auto content = tray_item_content(shell, "com.tessik.desktop", "Tessik", plain_icon(4), [&](const shell::Activation&) { ++shown; });
    EXPECT_EQ(content.id, "com.tessik.desktop");
    EXPECT_EQ(content.title, "Tessik");
    ASSERT_EQ(content.menu.size(), 2u);
    EXPECT_EQ(content.menu[0].label, "Show Tessik");
    EXPECT_EQ(content.menu[1].label, "Quit Tessik");

    content.menu[0].on_choose({});
    content.on_activate({});
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(shell.exit_code);
    content.menu[1].on_choose({});
    EXPECT_EQ(shell.exit_code, 0);
}

TEST(AttentionIcon, ADotInTheUpperRightCornerAndTheRestUntouched) {
    const auto icon = plain_icon(32);
    const auto marked = attention_icon(icon);
    ASSERT_EQ(marked.rgba.size(), icon.rgba.size());
    auto pixel = [&](const shell::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
        const auto* at = &image.rgba[(y * image.width + x) * 4];
        return std::vector<std::uint8_t>(at, at + 4);
    };
    // The first pixel lies next to the dot's centre; the other two, the opposite corner and the
    // middle, are well outside its radius of about 5.33.
    EXPECT_EQ(pixel(marked, 26, 5), (std::vector<std::uint8_t>{0xe0, 0x1b, 0x24, 0xff}));
    EXPECT_EQ(pixel(marked, 5, 26), pixel(icon, 5, 26));
    EXPECT_EQ(pixel(marked, 16, 16), pixel(icon, 16, 16));

    // Three bytes where 32 * 32 * 4 = 4096 are needed: drawing would write past the buffer, so it
    // must come back unchanged.
    shell::RgbaImage torn{32, 32, {1, 2, 3}};
    EXPECT_EQ(attention_icon(torn).rgba, torn.rgba);
}

// marker is computed from home, so home must be declared before it.
struct NoticeFixture : TrayFixture {
    base::testing_support::TempHome home;
    std::shared_ptr<shell::fake::FakeNotifier> notifier = std::make_shared<shell::fake::FakeNotifier>();
    std::filesystem::path marker = background_notice_marker(home.config() / "com.tessik.desktop");

    // One run of the program: the window closed to the background twice.
    void run_closing_twice() {
        // A new object for each run, so m_considered starts false as after a restart and only the
        // marker file carries over. Without a status area, the second close of a run is stopped by
        // m_considered.
        BackgroundNotice notice({notifier, item, marker, "Tessik"});
        for (int close = 0; close < 2; ++close) {
            notice.window_hidden(shell.executor());
            // The marker and the post belong to the task that window_hidden spawned; it has to
            // finish before the caller checks them.
            shell.executor().run_pending();
        }
    }
};

TEST_F(NoticeFixture, WithoutAStatusAreaTheNoticeComesOnceAcrossRuns) {
    run_closing_twice();
    ASSERT_EQ(notifier->posted.size(), 1u);
    EXPECT_EQ(notifier->posted[0].notification.title, "Tessik is still running");
    EXPECT_NE(notifier->posted[0].notification.body.find("Quit"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_regular_file(marker));

    // The new object spawns its task again, but the task finds the marker and returns before
    // posting.
    run_closing_twice();
    EXPECT_EQ(notifier->posted.size(), 1u) << "a later run says nothing again";
}

TEST_F(NoticeFixture, WithAStatusAreaThereIsNoNotice) {
    // With the item shown, window_hidden returns before it spawns anything, so no marker is
    // written either.
    item->hosted = true;
    run_closing_twice();
    EXPECT_TRUE(notifier->posted.empty());
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(NoticeFixture, AMarkerThatCannotBeReadOrWrittenNeverBringsTheNoticeBack) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        // Something the program did not write stands where the marker goes.
        {"a folder as the marker", [&] { std::filesystem::create_directories(marker); }},
        {"a file as the configuration folder",
         [&] {
             // Stops one level above the marker's folder, because the file written next takes that
             // folder's place.
             std::filesystem::create_directories(marker.parent_path().parent_path());
             std::ofstream(marker.parent_path()) << "x";
         }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // The cases share one home and one notifier; the folder left by the first case would keep
        // the second from putting its file there.
        std::filesystem::remove_all(home.config());
        notifier->posted.clear();
        each.prepare();
        run_closing_twice();
        run_closing_twice();
        EXPECT_TRUE(notifier->posted.empty());
    }
}

TEST_F(NoticeFixture, WithNowhereToRememberItThereIsNoNotice) {
    BackgroundNotice notice({notifier, item, std::nullopt, "Tessik"});
    notice.window_hidden(shell.executor());
    shell.executor().run_pending();
    EXPECT_TRUE(notifier->posted.empty());
    // The missing marker path is noticed before spawn_blocking, so there is not even a task.
    EXPECT_EQ(shell.executor().spawned_blocking, 0u);
}

}  // namespace tessik::app
