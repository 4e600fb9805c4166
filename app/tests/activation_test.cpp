// What came with the user's request to see the program reaches the main
// window's focus call unchanged, from every place such a request comes
// from, and a request that brought nothing passes nothing.

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/plugins.h"
#include "app/startup.h"
#include "bridge/channels/channel_data_queue.h"
#include "bridge/page_documents.h"
#include "bridge/plugin_context.h"
#include "shell/fake/fake_desktop.h"
#include "shell/fake/fake_shell.h"

namespace tessik::app {

namespace {

using shell::Activation;

BuildSettings activation_settings() {
    return {"com.example.tessik", "https://app.example.com/", "challenges.cloudflare.com", "Example"};
}

// Runs the program on the fake shell with a status item, hides the main
// window, lets `request` ask for it back, and returns what the window's
// focus calls for the user were given.
std::vector<Activation> activations_after(const std::function<void(shell::fake::FakeShell&, shell::fake::FakeStatusItem&)>& request) {
    // The program keeps its state under the scratch home the start-up
    // tests set for this whole test program.
    shell::fake::FakeShell shell({"tessik"});
    DesktopServices desktop;
    auto item = std::make_shared<shell::fake::FakeStatusItem>();
    desktop.status_item = item;
    std::vector<Activation> seen;
    shell.while_running = [&](shell::fake::FakeShell& running) {
        auto* window = running.window("main");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(item->started);
        window->state.visible = false;
        window->state.focused = false;
        window->activations.clear();
        request(running, *item);
        EXPECT_TRUE(window->state.visible);
        EXPECT_TRUE(window->state.focused);
        seen = window->activations;
        running.request_exit(0);
    };
    StartupHooks hooks;
    hooks.fatal = [](const FatalStop& stop) { ADD_FAILURE() << stop.message; };
    run_program(shell, shell::Platform::Linux, activation_settings(), std::move(desktop), hooks);
    return seen;
}

shell::RunEvent launch_event(shell::RunEvent::Kind kind, Activation activation) {
    shell::RunEvent event;
    event.kind = kind;
    event.activation = std::move(activation);
    if (kind == shell::RunEvent::Kind::UrlsOpened) {
        event.urls = {"app.tessik://signed-in"};
        event.while_running = true;
    }
    return event;
}

}  // namespace

TEST(Activation, EachWayBackHandsWhatCameWithItToTheWindowUnchanged) {
    using Kind = shell::RunEvent::Kind;
    struct Case {
        const char* source;
        Activation activation;
        std::function<void(shell::fake::FakeShell&, shell::fake::FakeStatusItem&, const Activation&)> request;
    };
    const Case cases[] = {
        {"a second launch", {"launcher-1234_TIME5678", 5678},
         [](auto& shell, auto&, const Activation& a) { shell.send(launch_event(Kind::Reactivated, a)); }},
        {"a second launch on Wayland", {"wayland-token-9f2c", 0},
         [](auto& shell, auto&, const Activation& a) { shell.send(launch_event(Kind::Reactivated, a)); }},
        {"a deep link", {"tessik-77_TIME4242", 4242},
         [](auto& shell, auto&, const Activation& a) { shell.send(launch_event(Kind::UrlsOpened, a)); }},
        {"a click on the status item", {"item-token", 0},
         [](auto&, auto& item, const Activation& a) { item.started->on_activate(a); }},
        {"the status item's Show", {"", 31337},
         [](auto&, auto& item, const Activation& a) { item.started->menu[0].on_choose(a); }},
        {"a launch that brought nothing", {},
         [](auto& shell, auto&, const Activation& a) { shell.send(launch_event(Kind::Reactivated, a)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const auto seen = activations_after([&](auto& shell, auto& item) { c.request(shell, item, c.activation); });
        EXPECT_EQ(seen, std::vector<Activation>{c.activation});
    }
}

// The notification plugin the program registers brings the window back
// with what the desktop sent with the click: one notification's token
// never goes with another's.
TEST(Activation, ANotificationClickHandsItsOwnTokenToTheWindow) {
    shell::fake::FakeShell shell;
    shell::WindowConfig config;
    config.label = "main";
    ASSERT_TRUE(shell.create_window(config));
    auto& window = *shell.window("main");
    auto documents = bridge::PageDocuments::attach(shell);
    auto channels = bridge::ChannelDataQueue::create(documents);
    auto notifier = std::make_shared<shell::fake::FakeNotifier>();
    base::Logger log{[](const std::string&) {}};
    auto registry = application_plugins(shell, shell::Platform::Linux, activation_settings());
    bridge::Plugin plugin;
    for (const auto& each : registry.plugins()) {
        if (each.name == "notification") plugin = each;
    }
    ASSERT_TRUE(plugin.initialise);
    bridge::PluginContext context{shell, nullptr, channels, {}, std::nullopt, log};
    context.desktop.notifier = notifier;
    ASSERT_TRUE(plugin.initialise(context));
    auto notify = [&](const std::string& title) {
        bridge::InvokeRequest request;
        request.plugin = "notification";
        request.command = "notify";
        request.body = bridge::Json{{"options", {{"title", title}}}};
        request.window_label = "main";
        request.document = documents->document("main", "token-a");
        bridge::CommandContext command(request, shell);
        EXPECT_TRUE(plugin.commands.at("notify")(command));
        return notifier->posted.back().notification.id;
    };
    const std::string first = notify("first");
    const std::string second = notify("second");
    using Kind = shell::NotificationResponse::Kind;

    ASSERT_TRUE(notifier->respond(second, {Kind::clicked, {}, {}}));
    ASSERT_TRUE(notifier->respond(first, {Kind::action, "open", {"daemon-token-1", 0}}));
    EXPECT_EQ(window.activations, (std::vector<Activation>{{}, {"daemon-token-1", 0}}));
    EXPECT_TRUE(window.state.focused);
}

}  // namespace tessik::app
