/*
 * Runs the event commands and the hub behind them against two fake windows. A listen is recorded
 * in the hub and sent to the page, and an emit becomes one script for each page that has matching
 * listeners, carrying their ids. Other tests take listeners away, by unlisten, by a new document
 * or by the end of the web process, and check that nothing reaches them. Calling scripts() both
 * runs the dispatched work and discards what it returned, so tests call it after their listens to
 * see only the emit that follows.
 */
#include <gtest/gtest.h>

#include "bridge/tests/run_command.h"
#include "bridge/events/event_hub.h"
#include "bridge/events/event_module.h"
#include "bridge/page_documents.h"
#include "shell/fake/fake_shell.h"

namespace tessik::bridge {

namespace {

// Uses two windows so that a test can show what a window does not get as well as what it gets. The
// hub is shared, and tests use it directly where the host, not a page, is the sender.
class EventCommands : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* label : {"main", "other"}) {
            shell::WindowConfig config;
            config.label = label;
            ASSERT_TRUE(shell.create_window(config));
        }
    }

    CommandResult call(const std::string& command, Json body, const std::string& window = "main") {
        InvokeRequest request;
        request.plugin = "event";
        request.command = command;
        request.body = std::move(body);
        request.window_label = window;
        // The token depends on the window alone, so it stays the same after a navigation; the
        // documents object has to tell the old page from the new one by something else.
        request.document = documents->document(window, token(window));
        CommandContext context(request, shell);
        return testing::run_where_declared(plugin.commands.at(command), context, shell);
    }

    // Returns the event id that the command gave out. It is a different number from `handler`, the
    // page's own callback id, and it is what unlisten and the emit scripts use.
    std::uint32_t listen(const std::string& event, Json target, std::uint32_t handler, const std::string& window = "main") {
        auto id = call("listen", {{"event", event}, {"target", std::move(target)}, {"handler", handler}}, window);
        EXPECT_TRUE(id) << id.error().message;
        return std::get<Json>(*id).get<std::uint32_t>();
    }

    static std::string token(const std::string& window) { return "token-of-" + window; }

    // The scripts a window got since the last call; every one of them runs in
    // the bridge world.
    std::vector<std::string> scripts(const std::string& window = "main") {
        shell.run_dispatched();
        // A window asked about for the first time gets a new entry of 0, so the first call returns
        // everything since the start.
        auto& seen = m_seen[window];
        const auto& all = shell.window(window)->evaluated_scripts();
        for (auto world : shell.window(window)->evaluated_worlds()) EXPECT_EQ(world, shell::ScriptWorld::Bridge);
        // With 2 scripts seen and 5 now present, this copies the last three, and the mark then
        // moves to 5.
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        seen = all.size();
        return fresh;
    }

    // The payload and the ids are JSON text already and go in unquoted: for "ping", "null" and
    // "[7]" the script ends in `"emit", "ping", null, [7])`.
    static std::string emit_text(const std::string& event, const std::string& payload, const std::string& ids,
                                 const std::string& window = "main") {
        return "__tessikDeliver(\"" + token(window) + "\", \"emit\", \"" + event + "\", " + payload + ", " + ids + ")";
    }

    // A success gives a text that no error has, so a call that should have failed shows up as an
    // ordinary mismatch.
    static std::string error_of(const CommandResult& result) { return result ? "<ok>" : result.error().message; }

    // Declared in the order they depend on each other: the documents need the shell, the hub the
    // documents and the plugin the hub.
    shell::fake::FakeShell shell;
    std::shared_ptr<PageDocuments> documents = PageDocuments::attach(shell);
    std::shared_ptr<EventHub> hub = EventHub::create(documents);
    Plugin plugin = event_module(hub);
    std::map<std::string, std::size_t> m_seen;
};

// The JSON library reads a list of pairs that each begin with a string as an object, so these are
// objects with one and two keys, not nested arrays.
const Json kAny = {{"kind", "Any"}};
const Json kMainWindow = {{"kind", "Window"}, {"label", "main"}};

}  // namespace

TEST_F(EventCommands, ListenRecordsTheListenerAndSendsTheRecordToItsDocument) {
    // The handler id is above the signed 32-bit range and must come out in the script unchanged.
    const std::uint32_t id = listen("chat", kMainWindow, 4000000000u);
    EXPECT_EQ(hub->listener_ids("main", "chat"), std::vector<std::uint32_t>{id});
    EXPECT_EQ(scripts(), std::vector<std::string>{"__tessikDeliver(\"token-of-main\", \"listen\", \"chat\", " +
                                                  std::to_string(id) +
                                                  R"(, {"kind":"Window","label":"main"}, 4000000000))"});
    // The record goes only to the page that listened, although its target is a window label.
    EXPECT_TRUE(scripts("other").empty());
}

TEST_F(EventCommands, AnEndedWebProcessDropsItsDocumentsListeners) {
    listen("tessik://resize", kAny, 1);
    scripts();
    // Handed to the main thread before the web process ended, run after.
    ASSERT_TRUE(hub->emit("tessik://resize", 0));
    shell.window("main")->end_web_process(shell::WebProcessEnd::ExceededMemoryLimit);
    // The listen script was drained before the emit, so an empty list here means that the waiting
    // emit was dropped.
    EXPECT_TRUE(scripts().empty());
    EXPECT_TRUE(hub->listener_ids("main", "tessik://resize").empty());
    // The page loaded again listens afresh and is heard.
    shell.window("main")->commit_document();
    // The listener recorded before the crash does not come back with the page; only this new id
    // may appear in the next emit.
    const std::uint32_t again = listen("tessik://resize", kAny, 2);
    scripts();
    ASSERT_TRUE(hub->emit("tessik://resize", 1));
    EXPECT_EQ(scripts(), std::vector<std::string>{emit_text("tessik://resize", "1", "[" + std::to_string(again) + "]")});
}

TEST_F(EventCommands, ANewDocumentDropsTheWindowsListenersAndHearsNothingMeantForTheOld) {
    listen("tessik://resize", kAny, 1);
    const std::uint32_t elsewhere = listen("tessik://resize", kAny, 2, "other");
    scripts();
    scripts("other");
    // Handed to the main thread before the navigation, run after it.
    ASSERT_TRUE(hub->emit("tessik://resize", 0));
    // Only "main" navigates. The listener in "other" is the control: it must hear both the emit
    // made before this and the one after.
    shell.window("main")->commit_document();
    EXPECT_TRUE(scripts().empty());
    EXPECT_EQ(scripts("other"),
              std::vector<std::string>{emit_text("tessik://resize", "0", "[" + std::to_string(elsewhere) + "]", "other")});
    EXPECT_TRUE(hub->listener_ids("main", "tessik://resize").empty());
    ASSERT_TRUE(hub->emit("tessik://resize", 1));
    EXPECT_TRUE(scripts().empty());
    EXPECT_EQ(scripts("other"),
              std::vector<std::string>{emit_text("tessik://resize", "1", "[" + std::to_string(elsewhere) + "]", "other")});
    // A listen that was still running for the old document records nothing.
    InvokeRequest late;
    late.plugin = "event";
    late.command = "listen";
    late.body = Json{{"event", "tessik://resize"}, {"target", kAny}, {"handler", 9}};
    late.window_label = "main";
    // The label and the token equal those of the current page, so the number alone marks this as
    // the document from before the navigation.
    late.document = {"main", token("main"), 0};
    CommandContext context(late, shell);
    // The command still reports success, so a page that is going away causes no error; the missing
    // record below is the only sign.
    ASSERT_TRUE(plugin.commands.at("listen")(context));
    EXPECT_TRUE(hub->listener_ids("main", "tessik://resize").empty());
    EXPECT_TRUE(scripts().empty());
    // A page of the new document that listens again is heard.
    const std::uint32_t again = listen("tessik://resize", kAny, 3);
    scripts();
    ASSERT_TRUE(hub->emit("tessik://resize", 2));
    EXPECT_EQ(scripts(), std::vector<std::string>{emit_text("tessik://resize", "2", "[" + std::to_string(again) + "]")});
}

TEST_F(EventCommands, EventIdsAreUniqueAcrossEventsAndWindows) {
    const std::uint32_t a = listen("a", kAny, 1);
    const std::uint32_t b = listen("b", kAny, 2);
    // The same event name as the first, in another window: ids come from one sequence for the
    // whole hub, not one for each name or window.
    const std::uint32_t c = listen("a", kAny, 3, "other");
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);
}

// Two listeners in one page share a script, so the payload is sent to that page once however many
// listeners it has.
TEST_F(EventCommands, EmitSendsOneScriptPerPageWithItsListenerIds) {
    const std::uint32_t first = listen("chat", kAny, 1);
    const std::uint32_t second = listen("chat", kMainWindow, 2);
    const std::uint32_t elsewhere = listen("chat", kAny, 3, "other");
    listen("unrelated", kAny, 4);
    scripts();
    scripts("other");

    ASSERT_TRUE(call("emit", {{"event", "chat"}, {"payload", {{"text", "hi"}}}}));
    // The ids stand in the order in which the listeners were added, written as a JSON array
    // without spaces.
    const std::string ids = "[" + std::to_string(first) + "," + std::to_string(second) + "]";
    EXPECT_EQ(scripts(), std::vector<std::string>{emit_text("chat", R"({"text":"hi"})", ids)});
    EXPECT_EQ(scripts("other"), std::vector<std::string>{emit_text("chat", R"({"text":"hi"})",
                                                                   "[" + std::to_string(elsewhere) + "]", "other")});
}

// A page that leaves the payload out still gets a value in that place, so the script's arguments
// keep their positions.
TEST_F(EventCommands, EmitWithoutPayloadSendsNull) {
    const std::uint32_t id = listen("ping", kAny, 1);
    scripts();
    ASSERT_TRUE(call("emit", {{"event", "ping"}}));
    EXPECT_EQ(scripts(), std::vector<std::string>{emit_text("ping", "null", "[" + std::to_string(id) + "]")});
}

TEST_F(EventCommands, EmitToReachesOnlyMatchingListeners) {
    const std::uint32_t any = listen("chat", kAny, 1);
    const std::uint32_t window = listen("chat", kMainWindow, 2);
    // Has the right label but the wrong kind: an emit to a window does not reach a listener on the
    // webview of that name.
    listen("chat", {{"kind", "Webview"}, {"label", "main"}}, 3);
    // The target says which events a listener wants, not where it lives: this one sits in "other"
    // and asks for those meant for "main".
    const std::uint32_t other_window = listen("chat", {{"kind", "Window"}, {"label", "main"}}, 4, "other");
    scripts();
    scripts("other");

    ASSERT_TRUE(call("emit_to", {{"target", kMainWindow}, {"event", "chat"}, {"payload", 7}}));
    EXPECT_EQ(scripts(), std::vector<std::string>{emit_text(
                             "chat", "7", "[" + std::to_string(any) + "," + std::to_string(window) + "]")});
    // A listener elsewhere that listens as the window "main" hears it too.
    EXPECT_EQ(scripts("other"),
              std::vector<std::string>{emit_text("chat", "7", "[" + std::to_string(other_window) + "]", "other")});

    // Of the three listeners in "main" only the one for Any hears an emit to the app, as the other
    // two are bound to a label.
    ASSERT_TRUE(call("emit_to", {{"target", {{"kind", "App"}}}, {"event", "chat"}}));
    EXPECT_EQ(scripts(), std::vector<std::string>{emit_text("chat", "null", "[" + std::to_string(any) + "]")});
}

TEST_F(EventCommands, EmittingWithNoListenersEvaluatesNothing) {
    // One listener, missed in two ways: the first emit has another name, and the second has the
    // right name but a target that does not match.
    listen("other-event", kMainWindow, 1);
    scripts();
    ASSERT_TRUE(call("emit", {{"event", "chat"}, {"payload", 1}}));
    ASSERT_TRUE(call("emit_to", {{"target", {{"kind", "App"}}}, {"event", "other-event"}}));
    // A page with no matching listener gets no script at all, rather than one with an empty id
    // list.
    EXPECT_TRUE(scripts().empty());
}

TEST_F(EventCommands, UnlistenForgetsOnlyThatListener) {
    const std::uint32_t kept = listen("chat", kAny, 1);
    const std::uint32_t gone = listen("chat", kAny, 2);
    ASSERT_TRUE(call("unlisten", {{"event", "chat"}, {"eventId", gone}}));
    // The other listener has the same event, target and window, so the id alone decides which one
    // is forgotten.
    EXPECT_EQ(hub->listener_ids("main", "chat"), std::vector<std::uint32_t>{kept});
    // Forgetting again, or an id never given, is no error.
    EXPECT_TRUE(call("unlisten", {{"event", "chat"}, {"eventId", gone}}));
    EXPECT_TRUE(call("unlisten", {{"event", "never"}, {"eventId", 99}}));
    scripts();
    ASSERT_TRUE(call("emit", {{"event", "chat"}}));
    EXPECT_EQ(scripts(), std::vector<std::string>{emit_text("chat", "null", "[" + std::to_string(kept) + "]")});
}

TEST_F(EventCommands, RefusesBadNamesTargetsAndArguments) {
    // The quote is the forbidden character. Each of the four commands must check the name itself,
    // and the refused name is repeated at the end of the error.
    const std::string name_error = "only alphanumeric, '-', '/', ':', '_' permitted for event names: x'y";
    EXPECT_EQ(error_of(call("listen", {{"event", "x'y"}, {"target", kAny}, {"handler", 1}})), name_error);
    EXPECT_EQ(error_of(call("unlisten", {{"event", "x'y"}, {"eventId", 1}})), name_error);
    EXPECT_EQ(error_of(call("emit", {{"event", "x'y"}})), name_error);
    EXPECT_EQ(error_of(call("emit_to", {{"target", kAny}, {"event", "x'y"}})), name_error);
    // From here on the names are valid, so the errors come from the arguments: a missing key, an
    // unknown kind and a number that does not fit.
    EXPECT_EQ(error_of(call("listen", {{"event", "a"}, {"target", kAny}})), "command listen missing required key handler");
    EXPECT_EQ(error_of(call("emit_to", {{"event", "a"}})), "command emit_to missing required key target");
    EXPECT_EQ(error_of(call("listen", {{"event", "a"}, {"target", {{"kind", "Nowhere"}}}, {"handler", 1}})),
              "invalid args `target` for command `listen`: unknown event target kind `Nowhere`");
    EXPECT_EQ(error_of(call("unlisten", {{"event", "a"}, {"eventId", -1}})),
              "invalid args `eventId` for command `unlisten`: the number -1 is out of range");
    // Nothing reached a page.
    EXPECT_TRUE(scripts().empty());
}

TEST_F(EventCommands, HostEmitsValidateNamesAndEscapePayloads) {
    // This name would close a quoted string and add a statement of its own if it were put into a
    // script. The host's own emits are held to the same rule as a page's.
    EXPECT_EQ(hub->emit("a');alert(1);('", nullptr).error().message,
              "only alphanumeric, '-', '/', ':', '_' permitted for event names: a');alert(1);('");
    const std::uint32_t id = listen("deep-link://new-url", kAny, 1);
    scripts();
    ASSERT_TRUE(hub->emit("deep-link://new-url", Json{"a\xE2\x80\xA8z</script>"}));
    EXPECT_EQ(scripts(), std::vector<std::string>{emit_text("deep-link://new-url", R"(["a\u2028z</script>"])",
                                                            "[" + std::to_string(id) + "]")});
}

}  // namespace tessik::bridge
