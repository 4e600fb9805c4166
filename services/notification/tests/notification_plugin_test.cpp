/*
 * Drives the notification plugin as a page would, with a fake shell and a fake notifier in place
 * of the desktop. The fixture builds the plugin, sends it JSON commands, lets the fake notifier
 * answer what was posted, and reads the scripts evaluated in the window to see which channel
 * messages came back. So a typical test registers listeners, posts, responds under the key that
 * posting gave, and only then compares deliveries. Some tests work on NotificationState directly,
 * where the commands would add nothing. The last test stands outside the fixture because it needs
 * a desktop without a notifier.
 */
#include <gtest/gtest.h>

#include <regex>

#include "bridge/channels/channel_data_queue.h"
#include "bridge/page_documents.h"
#include "bridge/plugin_context.h"
#include "services/notification/notification_plugin.h"
#include "shell/fake/fake_desktop.h"
#include "shell/fake/fake_shell.h"

namespace tessik::services::notification {
namespace {

using bridge::Json;
using Kind = shell::NotificationResponse::Kind;

// A channel message as the page receives it.
struct Delivery {
    std::uint32_t channel;
    // Counted per channel from 0, so the second message on channel 5 has index 1 even when channel
    // 7 received one in between.
    std::uint32_t index;
    Json message;
    bool operator==(const Delivery&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Delivery. Without it a failed comparison would not print the message as readable JSON.
void PrintTo(const Delivery& d, std::ostream* out) {
    *out << "channel " << d.channel << " #" << d.index << ": " << d.message.dump();
}

// Each test gets a fresh fixture, so posted notifications, listeners, log lines and the count of
// raised windows start empty every time.
class NotificationPlugin : public testing::Test {
protected:
    void SetUp() override {
        shell::WindowConfig config;
        config.label = "main";
        // The label must match the one used in call() and deliveries(), since both look for the
        // window "main".
        ASSERT_TRUE(shell.create_window(config));
        NotificationSettings settings;
        settings.product_name = "Tessik";
        // Captures the fixture, which is sound because the plugin is a member of it and goes away
        // with it.
        settings.bring_forward = [this](const shell::Activation&) { ++brought_forward; };
        plugin = make_notification_plugin(settings);
        bridge::PluginContext context{shell, nullptr, channels, {}, std::nullopt, log};
        // Has to be set before initialise, the one moment the plugin is shown this context; the
        // context itself is gone when SetUp returns.
        context.desktop.notifier = notifier;
        ASSERT_TRUE(plugin.initialise(context));
    }

    // Runs a command straight from the plugin's map and hands back its result at once. No
    // permission check or scope comes into play here, only the request fields set below.
    bridge::CommandResult call(const std::string& command, Json body) {
        bridge::InvokeRequest request;
        request.plugin = "notification";
        request.command = command;
        request.body = std::move(body);
        request.window_label = "main";
        // Ties the request to a document of the window "main"; the channels built by hand in the
        // tests name the same label and token.
        request.document = documents->document("main", "token-a");
        bridge::CommandContext context(request, shell);
        auto found = plugin.commands.find(command);
        // Gives an unknown command an error result instead of dereferencing the end iterator, so a
        // misspelt name shows up as a readable mismatch.
        if (found == plugin.commands.end()) return fail("Command " + command + " not found");
        return found->second(context);
    }

    // The command's result as JSON; its error text when it failed.
    Json answer(const std::string& command, Json body) {
        auto result = call(command, std::move(body));
        // Folding a failure into an object with one key lets a test compare success and failure
        // with the same EXPECT_EQ.
        if (!result) return Json{{"error", result.error().message}};
        // Throws std::bad_variant_access if the command answered with something other than JSON,
        // which fails the test.
        return std::get<Json>(*result);
    }

    // Sends notify, which posts it; the key the notification was posted
    // under.
    std::string notify(Json options) {
        // Taken before the call so that exactly one new post can be told from none or several;
        // otherwise the last element might be an older notification.
        const std::size_t before = notifier->posted.size();
        EXPECT_EQ(answer("notify", {{"options", std::move(options)}}), Json(nullptr));
        if (notifier->posted.size() != before + 1) {
            ADD_FAILURE() << "nothing was posted";
            return {};
        }
        // This is the key the plugin chose, not the page's "id". FakeNotifier::respond is given it
        // to pick the notification to answer.
        return notifier->posted.back().notification.id;
    }

    // Writes the channel the way a page passes one: channel 5 becomes the string "__CHANNEL__:5".
    // A failed assertion here leaves only this helper, so the test itself runs on.
    void listen(const std::string& event, std::uint32_t channel) {
        ASSERT_EQ(answer("register_listener", {{"event", event}, {"handler", "__CHANNEL__:" + std::to_string(channel)}}),
                  Json(nullptr));
    }

    // The channel messages evaluated in the page since the last call.
    std::vector<Delivery> deliveries() {
        // Must come first: scripts sent to the window may still be queued as dispatched work, and
        // would be missed when the list is read below.
        shell.run_dispatched();
        // Captures the channel, the message and the index from the end of a script. The message
        // group is greedy and the pattern is anchored at the end, so a message that itself
        // contains ", index: " is still taken whole. For example, a script ending in "callback",
        // 5, { message: {}, index: 0 }) yields channel 5, an empty object and index 0.
        static const std::regex callback(R"re("callback", (\d+), \{ message: (.*), index: (\d+) \}\)$)re");
        std::vector<Delivery> found;
        const auto& scripts = shell.window("main")->evaluated_scripts();
        // Continues from the place the last call reached, so a second call returns only newer
        // messages. Scripts that do not match are stepped over and not looked at again.
        for (; m_seen < scripts.size(); ++m_seen) {
            std::smatch match;
            if (!std::regex_search(scripts[m_seen], match, callback)) continue;
            found.push_back({static_cast<std::uint32_t>(std::stoul(match[1])),
                             static_cast<std::uint32_t>(std::stoul(match[3])), Json::parse(match[2].str())});
        }
        return found;
    }

    // The message a listener expects: "tap" is the action id for a click on the notification
    // itself, while a chosen button reports its own id. The input value is null in both cases.
    static Json tapped(Json echo, const std::string& action_id = "tap") {
        return {{"actionId", action_id}, {"inputValue", nullptr}, {"notification", std::move(echo)}};
    }

    // The order of these members matters. They are initialised from top to bottom, and documents
    // needs shell, while channels needs documents; they are destroyed in reverse, so plugin goes
    // first.
    shell::fake::FakeShell shell;
    std::shared_ptr<bridge::PageDocuments> documents = bridge::PageDocuments::attach(shell);
    std::shared_ptr<bridge::ChannelDataQueue> channels = bridge::ChannelDataQueue::create(documents);
    std::shared_ptr<shell::fake::FakeNotifier> notifier = std::make_shared<shell::fake::FakeNotifier>();
    std::vector<std::string> log_lines;
    // Collects each line in log_lines, which is declared above it so that it exists for as long as
    // the logger may write.
    base::Logger log{[this](const std::string& line) { log_lines.push_back(line); }};
    int brought_forward = 0;
    bridge::Plugin plugin;

private:
    // Index of the first evaluated script that deliveries() has not read yet.
    std::size_t m_seen = 0;
};

// Every key of the notification data with its default, as the payload
// writes back what the page left out.
Json defaults() {
    // A test copies this and overwrites just the keys its page sent, so the comparison also proves
    // that the other keys are written back with these values.
    return {{"id", 0},           {"channelId", nullptr},      {"title", nullptr},      {"body", nullptr},
            {"schedule", nullptr}, {"largeBody", nullptr},    {"summary", nullptr},    {"actionTypeId", nullptr},
            {"group", nullptr},    {"groupSummary", false},   {"sound", nullptr},      {"inboxLines", Json::array()},
            {"icon", nullptr},     {"largeIcon", nullptr},    {"iconColor", nullptr},  {"attachments", Json::array()},
            {"extra", Json::object()}, {"ongoing", false},    {"autoCancel", false},   {"silent", false},
            {"when", nullptr},     {"usesChronometer", false}, {"chronometerCountDown", false}};
}

// Compares the whole set, so a command added to the plugin fails this test just as a missing one
// does.
TEST_F(NotificationPlugin, OffersExactlyItsSevenCommands) {
    std::set<std::string> names;
    for (const auto& [name, command] : plugin.commands) names.insert(name);
    // Anything else the page may be granted, "show" or "batch" among them,
    // is left to the bridge's "Command {} not found".
    EXPECT_EQ(names, (std::set<std::string>{"notify", "request_permission", "is_permission_granted",
                                            "register_action_types", "remove_active", "register_listener",
                                            "remove_listener"}));
    EXPECT_EQ(answer("request_permission", Json::object()), Json("granted"));
    EXPECT_EQ(answer("is_permission_granted", Json::object()), Json(true));
}

// Checks the rule that decides whether a notification's answer is reported to the page: at least
// one registered action type, or a listener for exactly "actionPerformed". It works on a bare
// NotificationState, with no posting involved.
TEST_F(NotificationPlugin, WaitsOnlyForAnActionTypeOrAnActionPerformedListener) {
    struct Case {
        const char* what;
        bool action_type;
        std::vector<std::string> listeners;  // events, each on a channel of its own
        std::vector<std::string> removed;    // events whose first channel is removed again
        bool waits;
    };
    const Case cases[] = {
        {"nothing registered", false, {}, {}, false},
        {"an action type", true, {}, {}, true},
        {"an actionPerformed listener", false, {"actionPerformed"}, {}, true},
        {"a listener for another event", false, {"closed"}, {}, false},
        {"both", true, {"actionPerformed"}, {}, true},
        {"a removed actionPerformed listener", false, {"actionPerformed"}, {"actionPerformed"}, false},
        {"the event name compared exactly", false, {"actionperformed"}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NotificationState state;
        if (c.action_type) state.register_action_types({{"reply", {{"yes", "Yes"}}}});
        // Listeners get channels 1, 2, 3 and so on within a case, which is why the removal below
        // can name channel 1 for the first one.
        std::uint32_t channel = 1;
        for (const auto& event : c.listeners) {
            state.add_listener(event, bridge::Channel({"main", "token-a", 0}, channel++, channels));
        }
        // Adding and then removing must leave the state as if the listener had never been there,
        // so the removal case expects false again.
        for (const auto& event : c.removed) state.remove_listeners(event, 1);
        EXPECT_EQ(waits_for_response(state), c.waits);
    }
}

// The choice is made when a notification is posted, not when it is answered. The quiet one goes
// out before the listener exists and stays unreported, although the listener is there by the time
// it is clicked.
TEST_F(NotificationPlugin, WithoutWaitingAClickRaisesTheWindowAndReportsNothing) {
    const std::string quiet = notify({{"title", "quiet"}, {"actionTypeId", "reply"}});
    // No action type "reply" has been registered at this point, so the id alone adds no buttons.
    EXPECT_TRUE(notifier->posted.back().notification.actions.empty());
    listen("actionPerformed", 9);
    const std::string heard = notify({{"title", "heard"}});
    ASSERT_TRUE(notifier->respond(quiet, {Kind::clicked, {}}));
    ASSERT_TRUE(notifier->respond(heard, {Kind::clicked, {}}));
    // Only the notification posted while the page listened reports back.
    auto expected = defaults();
    expected["title"] = "heard";
    EXPECT_EQ(deliveries(), (std::vector<Delivery>{{9, 0, tapped(expected)}}));
    // Both clicks raise the window, whether or not anything was reported to the page.
    EXPECT_EQ(brought_forward, 2);
}

// Posts the same data three times and answers each copy differently, out of posting order.
// Messages follow the order of the answers, and within one answer the order in which the listeners
// were registered.
TEST_F(NotificationPlugin, AnswersGoToEveryListenerInOrderAndEchoTheData) {
    listen("actionPerformed", 5);
    listen("other", 6);
    listen("actionPerformed", 7);
    ASSERT_EQ(answer("register_action_types",
                     {{"types", {{{"id", "reply"}, {"actions", {{{"id", "yes"}, {"title", "Yes"}}}}}}}}),
              Json(nullptr));
    // Mixes the cases the echo has to handle: an unknown key is dropped, an explicit null for
    // "silent" turns into its default false, and nested "extra" data returns unchanged.
    const Json sent = {{"id", 42},
                       {"body", "<b>x</b>"},
                       {"extra", {{"thread", "t-1"}, {"n", {1, 2}}}},
                       {"actionTypeId", "reply"},
                       {"notAKey", "ignored"},
                       {"silent", nullptr}};
    const std::string clicked = notify(sent);
    const std::string chosen = notify(sent);
    const std::string closed = notify(sent);
    // Nothing waits on a thread meanwhile: each command has returned.
    EXPECT_EQ(shell.executor().pending(), 0u);

    // A dismissal sends nothing: the expected list below starts with the chosen action, at index 0
    // on both channels.
    ASSERT_TRUE(notifier->respond(closed, {Kind::dismissed, {}}));
    ASSERT_TRUE(notifier->respond(chosen, {Kind::action, "yes"}));
    ASSERT_TRUE(notifier->respond(clicked, {Kind::clicked, {}}));

    auto echo = defaults();
    echo["id"] = 42;
    echo["body"] = "<b>x</b>";
    echo["extra"] = sent["extra"];
    echo["actionTypeId"] = "reply";
    // Channel 6 is absent because it listens for another event. Each answer reaches channel 5
    // before channel 7, and each channel counts its own messages.
    EXPECT_EQ(deliveries(), (std::vector<Delivery>{{5, 0, tapped(echo, "yes")},
                                                   {7, 0, tapped(echo, "yes")},
                                                   {5, 1, tapped(echo)},
                                                   {7, 1, tapped(echo)}}));
    // Two for three answers, which fits the click and the chosen action raising the window and the
    // dismissal leaving it alone.
    EXPECT_EQ(brought_forward, 2);
}

// An action type only decides the buttons. If its id is unknown or not given, the notification is
// posted all the same, with its title and no buttons.
TEST_F(NotificationPlugin, AnUnknownActionTypePostsWithoutButtons) {
    // Always uses the id "reply", so that the second registration collides with the first on
    // purpose.
    auto types = [](Json actions) { return Json{{"types", {{{"id", "reply"}, {"actions", std::move(actions)}}}}}; };
    ASSERT_EQ(answer("register_action_types", types({{{"id", "a"}, {"title", "A"}}})), Json(nullptr));
    // The same id again replaces the type.
    ASSERT_EQ(answer("register_action_types",
                     types({{{"id", "yes"}, {"title", "Yes"}, {"foreground", true}}, {{"id", "no"}, {"title", "No"}}})),
              Json(nullptr));
    using Actions = std::vector<std::pair<std::string, std::string>>;
    // Looks at the newest post only, so it has to be called before the next notify.
    auto buttons = [&] {
        Actions actions;
        for (const auto& action : notifier->posted.back().notification.actions) {
            actions.emplace_back(action.id, action.title);
        }
        return actions;
    };
    notify({{"actionTypeId", "reply"}});
    // Button "a" from the first registration is gone, which shows that the new list replaces the
    // old one and is not merged into it. The buttons keep the order in which they were registered.
    EXPECT_EQ(buttons(), (Actions{{"yes", "Yes"}, {"no", "No"}}));
    notify({{"actionTypeId", "missing"}, {"title", "still shown"}});
    EXPECT_EQ(buttons(), Actions{});
    EXPECT_EQ(notifier->posted.back().notification.title, "still shown");
    notify(Json::object());
    EXPECT_EQ(buttons(), Actions{});
}

// First goes through the commands, then through NotificationState, because the commands cannot
// show which listeners remain for an event nobody answers.
TEST_F(NotificationPlugin, RemovingAListenerTakesOnlyItsEventAndChannel) {
    listen("actionPerformed", 1);
    listen("actionPerformed", 2);
    // Registers channel 1 twice, so that one removal has to take both entries; a leftover would
    // show up as a delivery on channel 1.
    listen("actionPerformed", 1);
    // Matches neither listener pair, since channel 2 listens for a different event. It still
    // answers null, and channel 2 must receive its message below.
    EXPECT_EQ(answer("remove_listener", {{"event", "other"}, {"channelId", 2}}), Json(nullptr));
    EXPECT_EQ(answer("remove_listener", {{"event", "actionPerformed"}, {"channelId", 1}}), Json(nullptr));
    ASSERT_TRUE(notifier->respond(notify(Json::object()), {Kind::clicked, {}}));
    EXPECT_EQ(deliveries(), (std::vector<Delivery>{{2, 0, tapped(defaults())}}));

    NotificationState state;
    auto channel = [&](std::uint32_t id) { return bridge::Channel({"main", "token-a", 0}, id, channels); };
    state.add_listener("a", channel(1));
    state.add_listener("b", channel(1));
    state.add_listener("a", channel(2));
    // Of the pairs a/1, b/1 and a/2 only a/1 matches both the event and the channel, which leaves
    // channel 2 for "a" and channel 1 for "b".
    state.remove_listeners("a", 1);
    auto ids = [&](const std::string& event) {
        std::vector<std::uint32_t> found;
        for (const auto& listener : state.listeners_of(event)) found.push_back(listener.id());
        return found;
    };
    EXPECT_EQ(ids("a"), std::vector<std::uint32_t>{2});
    EXPECT_EQ(ids("b"), std::vector<std::uint32_t>{1});
}

// A null or absent title falls back to the product name from the settings, and a null or absent
// body to an empty text. The macOS name for the default sound is translated, while another name
// such as "bell" passes through as it is.
TEST_F(NotificationPlugin, BuildsTitleBodyAndSoundFromTheData) {
    struct Case {
        Json options;
        std::string title;
        std::string body;
        std::optional<std::string> sound;
    };
    const Case cases[] = {
        {Json::object(), "Tessik", "", std::nullopt},
        {{{"title", nullptr}, {"body", nullptr}}, "Tessik", "", std::nullopt},
        {{{"title", "Hi"}, {"body", "there"}}, "Hi", "there", std::nullopt},
        // A title the page gave, even an empty one, is the title.
        {{{"title", ""}}, "", "", std::nullopt},
        {{{"sound", "NSUserNotificationDefaultSoundName"}}, "Tessik", "", "message-new-instant"},
        {{{"sound", "bell"}}, "Tessik", "", "bell"},
        // Carried back only, never shown or played.
        {{{"icon", "/etc/passwd"}, {"largeBody", "more"}, {"summary", "s"}}, "Tessik", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.dump());
        notify(c.options);
        // Refers into the notifier's list, so it is good only until the next notify adds to that
        // list.
        const auto& posted = notifier->posted.back().notification;
        EXPECT_EQ(posted.title, c.title);
        EXPECT_EQ(posted.body, c.body);
        EXPECT_EQ(posted.sound, c.sound);
    }
    // Each notification is posted under a key of its own, whatever the page's id.
    notify({{"id", 1}});
    notify({{"id", 1}});
    std::set<std::string> keys;
    for (const auto& posted : notifier->posted) keys.insert(posted.notification.id);
    // Seven cases and the two posts with id 1 make nine notifications. A set drops duplicates, so
    // the sizes agree only if all nine keys differ.
    EXPECT_EQ(keys.size(), notifier->posted.size());
}

// Pins the exact texts a page sees. A missing argument has its own wording; a wrong one names the
// argument and the command first and then, for nested data, the field at fault.
TEST_F(NotificationPlugin, MalformedArgumentsAreRefusedWithTheArgumentMessage) {
    const std::string bad_options = "invalid args `options` for command `notify`: ";
    struct Case {
        std::string command;
        Json body;
        std::string error;
    };
    const Case cases[] = {
        {"notify", Json::object(), "command notify missing required key options"},
        {"notify", {{"options", "Hi"}}, bad_options + "expected an object, found \"Hi\""},
        {"notify", {{"options", {{"title", 5}}}}, bad_options + "invalid type for `title`: expected a string, found 5"},
        {"notify", {{"options", {{"id", 2147483648LL}}}},
         bad_options + "invalid type for `id`: expected a 32-bit integer, found 2147483648"},
        {"notify", {{"options", {{"id", 1.5}}}}, bad_options + "invalid type for `id`: expected a 32-bit integer, found 1.5"},
        {"notify", {{"options", {{"inboxLines", {"a", 2}}}}},
         bad_options + "invalid type for `inboxLines`: expected a string, found 2"},
        {"notify", {{"options", {{"attachments", {{{"id", "a"}}}}}}},
         bad_options + "invalid type for `attachments`: missing field `url`"},
        {"notify", {{"options", {{"extra", {1, 2}}}}}, bad_options + "invalid type for `extra`: expected an object, found [1,2]"},
        {"register_action_types", {{"types", {{{"id", "t"}}}}},
         "invalid args `types` for command `register_action_types`: missing field `actions`"},
        {"register_action_types", {{"types", {{{"id", "t"}, {"actions", {{{"id", "a"}}}}}}}},
         "invalid args `types` for command `register_action_types`: invalid type for `actions`: missing field `title`"},
        {"remove_active", {{"notifications", {{{"id", "x"}}}}},
         "invalid args `notifications` for command `remove_active`: invalid type for `id`: expected a 32-bit integer, "
         "found \"x\""},
        {"register_listener", {{"event", "actionPerformed"}, {"handler", "7"}},
         "invalid args `handler` for command `register_listener`: expected a channel, found 7"},
        {"remove_listener", {{"event", "actionPerformed"}, {"channelId", -1}},
         "invalid args `channelId` for command `remove_listener`: the number -1 is out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        EXPECT_EQ(answer(c.command, c.body), Json({{"error", c.error}}));
    }
    // Runs whatever a refused command might have left queued, so the check that nothing was posted
    // cannot pass merely because the work was still waiting.
    shell.executor().run_pending();
    EXPECT_TRUE(notifier->posted.empty());
}

// A null answer from notify means the notifier already holds the notification, so the post is
// checked without running any further work. remove_active accepts its list but withdraws nothing.
TEST_F(NotificationPlugin, NotifyAnswersOnceThePostedAndRemoveActiveChangesNothing) {
    listen("actionPerformed", 3);
    // It waits for the desktop, so it runs away from the page's other
    // commands.
    EXPECT_EQ(plugin.commands.at("notify").runs_on, bridge::RunsOn::Blocking);
    ASSERT_EQ(answer("notify", {{"options", {{"title", "later"}}}}), Json(nullptr));
    // The page has its answer once the desktop has the notification.
    ASSERT_EQ(notifier->posted.size(), 1u);

    // The notification above was sent without an id and so counts as id 0. Naming 0 here proves
    // that even a matching id leaves it posted and unanswered.
    EXPECT_EQ(answer("remove_active", {{"notifications", {{{"id", 1}}, {{"id", 0}}}}}), Json(nullptr));
    EXPECT_TRUE(notifier->removed.empty());
    EXPECT_FALSE(notifier->posted[0].answered);
}

// Every failed call tells the page why, but a run of failures writes one log line. A successful
// post ends the run, so the next failure is logged again.
TEST_F(NotificationPlugin, WithoutADaemonNotifyFailsWithTheReasonAndLogsOnce) {
    listen("actionPerformed", 3);
    notifier->failure = Error{"no notification service on the session bus"};
    // Three failures in a row expect three error answers and, below, a single line in the log.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(answer("notify", {{"options", Json::object()}}),
                  Json({{"error", "cannot show the notification: no notification service on the session bus"}}));
    }
    EXPECT_TRUE(notifier->posted.empty());
    EXPECT_EQ(log_lines, std::vector<std::string>{
                             "Tessik: error: cannot show a notification: no notification service on the session bus"});

    // Once the daemon is back, notifications show again; losing it again
    // is worth a new line.
    notifier->failure.reset();
    ASSERT_TRUE(notifier->respond(notify({{"title", "back"}}), {Kind::clicked, {}}));
    // Only the notification posted after the recovery reaches the listener; the three failed
    // attempts left nothing behind that could answer.
    EXPECT_EQ(deliveries().size(), 1u);
    notifier->failure = Error{"gone again"};
    EXPECT_EQ(answer("notify", {{"options", Json::object()}}),
              Json({{"error", "cannot show the notification: gone again"}}));
    EXPECT_EQ(log_lines.size(), 2u);
    EXPECT_EQ(log_lines.back(), "Tessik: error: cannot show a notification: gone again");
}

// A missing notifier does not stop the plugin from initialising; it shows only when notify is
// called, as an error for the page and one log line.
TEST(NotificationPluginWithoutNotifier, FailsAndSaysWhy) {
    shell::fake::FakeShell shell;
    std::vector<std::string> lines;
    base::Logger log([&](const std::string& line) { lines.push_back(line); });
    auto plugin = make_notification_plugin({});
    // The empty desktop leaves the notifier null, and there is no channel queue either, since
    // nothing here listens.
    bridge::PluginContext context{shell, nullptr, nullptr, {}, std::nullopt, log};
    ASSERT_TRUE(plugin.initialise(context));
    bridge::InvokeRequest request;
    request.command = "notify";
    // The options are well formed, so the error can only come from the absent notifier and not
    // from the argument checks.
    request.body = Json{{"options", Json::object()}};
    bridge::CommandContext command(request, shell);
    auto result = plugin.commands.at("notify")(command);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "cannot show the notification: this desktop offers no notifications");
    EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
}  // namespace tessik::services::notification
