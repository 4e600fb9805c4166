#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "shell/fake/fake_desktop.h"
#include "shell/gio/dbus_file_manager.h"
#include "shell/gio/dbus_notifier.h"
#include "shell/gio/status_notifier_item.h"
#include "shell/gio/tests/bus_service.h"

namespace tessik::shell::gio {
namespace {

using Kind = NotificationResponse::Kind;

// One private session bus for the whole process: GIO keeps the first
// session connection it makes.
class PrivateBus : public testing::Environment {
public:
    void SetUp() override {
        if (gchar* daemon = g_find_program_in_path("dbus-daemon")) {
            g_free(daemon);
            m_bus = g_test_dbus_new(G_TEST_DBUS_NONE);
            g_test_dbus_up(m_bus);
        }
    }
    void TearDown() override {
        if (m_bus) {
            // GIO keeps its bus connection to the end of the process, and
            // releasing the GTestDBus would wait for that in vain.
            g_test_dbus_stop(m_bus);
        }
    }
private:
    GTestDBus* m_bus = nullptr;
};

// Never the user's own bus: without a private one the tests skip.
[[maybe_unused]] const auto* const private_bus = [] {
    g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
    return testing::AddGlobalTestEnvironment(new PrivateBus);
}();

class BusTest : public testing::Test {
protected:
    void SetUp() override {
        if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no dbus-daemon to run a private session bus";
    }

    // Answers and signals arrive on the main loop, which the test turns.
    static bool run_until(const std::function<bool()>& done) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

constexpr const char* file_manager_xml = R"(<node><interface name="org.freedesktop.FileManager1">
  <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
</interface></node>)";

using FileManagerTest = BusTest;

TEST_F(FileManagerTest, AsksTheFileManagerToShowTheItems) {
    BusService file_manager("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", file_manager_xml,
                            [](const std::string&, GVariant*) -> GVariant* { return nullptr; });
    fake::FakeLauncher launcher;
    DbusFileManager files(launcher);
    ASSERT_TRUE(files.reveal({"/tmp/a b/c#d.txt", "/tmp/x"}).has_value());
    EXPECT_EQ(file_manager.calls(),
              (std::vector<std::string>{"ShowItems (['file:///tmp/a%20b/c%23d.txt', 'file:///tmp/x'], '')"}));
    EXPECT_TRUE(launcher.opened.empty());
}

TEST_F(FileManagerTest, OpensTheFoldersWhenNoFileManagerAnswers) {
    fake::FakeLauncher launcher;
    DbusFileManager files(launcher);
    ASSERT_TRUE(files.reveal({"/tmp/a b/c", "/tmp/a b/d", "/tmp/y/z"}).has_value());
    using Open = fake::FakeLauncher::Open;
    EXPECT_EQ(launcher.opened, (std::vector<Open>{{"/tmp/a b", std::nullopt}, {"/tmp/y", std::nullopt}}));

    launcher.failure = Error{"no handler"};
    EXPECT_EQ(files.reveal({"/tmp/a"}).error().message, "no handler");
}

// Waits, turning nothing, until done; false after a generous while.
bool wait_until(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A file manager that never answers holds no more than a few threads, each
// until the timeout, and is never taken for a missing one.
TEST_F(FileManagerTest, AHungFileManagerHoldsFewThreadsEachUntilTheTimeout) {
    BusService file_manager("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", file_manager_xml,
                            [](const std::string&, GVariant*) -> GVariant* { return nullptr; }, {"ShowItems"});
    fake::FakeLauncher launcher;
    DbusFileManager files(launcher, std::chrono::seconds(5));
    std::vector<std::future<Status>> waiting;
    for (int i = 0; i < DbusFileManager::max_waiting_reveals; ++i) {
        waiting.push_back(std::async(std::launch::async, [&files] { return files.reveal({"/tmp/x"}); }));
    }
    ASSERT_TRUE(wait_until([&] { return file_manager.calls().size() == waiting.size(); }));

    // While those wait, another is refused at once, without a call.
    auto refused = files.reveal({"/tmp/y"});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "the file manager has not answered the requests before this one yet");
    for (auto& reveal : waiting) {
        EXPECT_EQ(reveal.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "answered too early";
    }
    for (auto& reveal : waiting) {
        auto revealed = reveal.get();
        ASSERT_FALSE(revealed.has_value());
        EXPECT_EQ(revealed.error().message, "the file manager did not answer within 5000 ms");
    }
    EXPECT_EQ(file_manager.calls().size(), waiting.size());
    EXPECT_TRUE(launcher.opened.empty());
}

// Waiting would stop every window: the main loop itself cannot reveal.
TEST_F(FileManagerTest, TheMainLoopItselfCannotReveal) {
    BusService file_manager("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", file_manager_xml,
                            [](const std::string&, GVariant*) -> GVariant* { return nullptr; });
    fake::FakeLauncher launcher;
    DbusFileManager files(launcher);
    struct Attempt {
        DbusFileManager* files;
        std::optional<Status> revealed;
    } attempt{&files, std::nullopt};
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto* attempt = static_cast<Attempt*>(data);
            attempt->revealed = attempt->files->reveal({"/tmp/x"});
            return G_SOURCE_REMOVE;
        },
        &attempt);
    while (!attempt.revealed) g_main_context_iteration(nullptr, TRUE);
    ASSERT_FALSE(attempt.revealed->has_value());
    EXPECT_EQ(attempt.revealed->error().message,
              "the file manager is asked from a thread of its own, never from the main loop");
    EXPECT_TRUE(file_manager.calls().empty());
    EXPECT_TRUE(launcher.opened.empty());
    // The positive control: the same reveal from outside the loop reaches it.
    ASSERT_TRUE(files.reveal({"/tmp/x"}).has_value());
    EXPECT_EQ(file_manager.calls().size(), 1u);
}

TEST_F(FileManagerTest, RefusesRelativePaths) {
    fake::FakeLauncher launcher;
    DbusFileManager files(launcher);
    EXPECT_FALSE(files.reveal({"/tmp/a", "relative/b"}).has_value());
    EXPECT_TRUE(launcher.opened.empty());
}

constexpr const char* notifications_xml = R"(<node><interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
  </method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/>
  </method>
  <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  <signal name="ActivationToken"><arg type="u"/><arg type="s"/></signal>
</interface></node>)";

// A daemon that numbers notifications from 1 and reports a close request
// as the notification closed.
BusService* notification_daemon(std::function<GVariant*(const std::string&, GVariant*)> reply,
                                std::set<std::string> unanswered = {}) {
    return new BusService("org.freedesktop.Notifications", "/org/freedesktop/Notifications", notifications_xml,
                          std::move(reply), std::move(unanswered));
}

class NotifierTest : public BusTest {
protected:
    static void SetUpTestSuite() {
        if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) return;
        start_daemon();
    }
    static void start_daemon() {
        s_daemon = new BusService(
            "org.freedesktop.Notifications", "/org/freedesktop/Notifications", notifications_xml,
            [](const std::string& method, GVariant* parameters) -> GVariant* {
                if (method == "Notify") return g_variant_new("(u)", ++s_last_id);
                if (method == "GetCapabilities") {
                    const gchar* caps[] = {"actions", "body", s_body_markup ? "body-markup" : nullptr, nullptr};
                    return g_variant_new("(^as)", caps);
                }
                if (method == "GetServerInformation") return g_variant_new("(ssss)", "fake", "tessik", "1", "1.2");
                guint32 id = 0;
                g_variant_get(parameters, "(u)", &id);
                s_daemon->emit("NotificationClosed", g_variant_new("(uu)", id, 3u));
                return nullptr;
            });
    }
    static void TearDownTestSuite() {
        delete s_daemon;
        s_daemon = nullptr;
    }

    // Another process takes the daemon's name, as when the user's desktop
    // replaces its daemon; returns once the main loop has seen the change.
    static void replace_daemon() {
        std::string owner;
        const guint watch = g_bus_watch_name(
            G_BUS_TYPE_SESSION, "org.freedesktop.Notifications", G_BUS_NAME_WATCHER_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar* name_owner, gpointer data) {
                *static_cast<std::string*>(data) = name_owner;
            },
            [](GDBusConnection*, const gchar*, gpointer data) { static_cast<std::string*>(data)->clear(); }, &owner,
            nullptr);
        ASSERT_TRUE(run_until([&] { return !owner.empty(); }));
        const std::string before = owner;
        delete s_daemon;
        start_daemon();
        ASSERT_TRUE(run_until([&] { return !owner.empty() && owner != before; }));
        g_bus_unwatch_name(watch);
    }

    // The Notify calls the daemon has had, oldest first.
    static std::vector<std::string> notify_calls() {
        std::vector<std::string> found;
        for (const auto& call : s_daemon->calls()) {
            if (call.starts_with("Notify ")) found.push_back(call);
        }
        return found;
    }

    static inline std::atomic<guint32> s_last_id{0};
    static inline std::atomic<bool> s_body_markup{false};
    static inline BusService* s_daemon = nullptr;
    DbusNotifier m_notifier{"Tessik", "com.tessik.desktop.test", {1, 2, {1, 2, 3, 4, 250, 251, 252, 253}}};
};

TEST_F(NotifierTest, PostsTitleBodyButtonsAndHints) {
    Notification notification{"7", "Hello", "World", "message-new-instant", {{"default", "Page default"}, {"later", "Later"}}};
    auto posted = m_notifier.post(notification, [](const NotificationResponse&) {});
    ASSERT_TRUE(posted.has_value()) << posted.error().message;
    ASSERT_EQ(notify_calls().size(), 1u);
    const std::string call = notify_calls()[0];
    for (const char* part : {
             "Notify ('Tessik', 0, '', 'Hello', 'World', ",
             // The body click, then each button under a key of our own.
             "['default', 'Hello', 'button-0', 'Page default', 'button-1', 'Later']",
             "'desktop-entry': <'com.tessik.desktop.test'>",
             "'sound-name': <'message-new-instant'>",
             // The program's icon, 1 x 2 pixels of RGBA.
             "'image-data': <(1, 2, 4, true, 8, 4, [byte 0x01, 0x02, 0x03, 0x04, 0xfa, 0xfb, 0xfc, 0xfd])>",
         }) {
        EXPECT_NE(call.find(part), std::string::npos) << part << " in " << call;
    }
    // Without a sound, no sound hint: the daemon plays nothing.
    ASSERT_TRUE(m_notifier.post({"8", "Quiet", "", std::nullopt, {}}, [](const NotificationResponse&) {}));
    EXPECT_EQ(notify_calls().back().find("sound-name"), std::string::npos) << notify_calls().back();
}

// Asked once per daemon, and again of the next one to take the name.
TEST_F(NotifierTest, EscapesTheBodyOnlyForADaemonThatReadsMarkup) {
    struct Case {
        bool body_markup;
        const char* sent;
    };
    const Case cases[] = {
        {true, "'&lt;b&gt;x&lt;/b&gt; &amp;amp;'"},
        {false, "'<b>x</b> &amp;'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body_markup ? "body-markup" : "plain body");
        s_body_markup = c.body_markup;
        replace_daemon();
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(m_notifier.post({"m", "<i>Title</i>", "<b>x</b> &amp;", std::nullopt, {}},
                                        [](const NotificationResponse&) {}));
            const std::string call = notify_calls().back();
            // The title is plain text to every daemon and goes as it is.
            EXPECT_NE(call.find(std::string("'<i>Title</i>', ") + c.sent), std::string::npos) << call;
        }
        std::size_t asked = 0;
        for (const auto& call : s_daemon->calls()) asked += call.starts_with("GetCapabilities");
        EXPECT_EQ(asked, 1u);
    }
    s_body_markup = false;
}

// Waiting would stop every window: the main loop itself cannot post.
TEST_F(NotifierTest, TheMainLoopItselfCannotPost) {
    const std::size_t before = notify_calls().size();
    std::optional<Status> posted;
    struct Attempt {
        DbusNotifier* notifier;
        std::optional<Status>* posted;
    } attempt{&m_notifier, &posted};
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto* attempt = static_cast<Attempt*>(data);
            *attempt->posted = attempt->notifier->post({"x", "Title", "", std::nullopt, {}},
                                                       [](const NotificationResponse&) {});
            return G_SOURCE_REMOVE;
        },
        &attempt);
    ASSERT_TRUE(run_until([&] { return posted.has_value(); }));
    ASSERT_FALSE(posted->has_value());
    EXPECT_EQ(posted->error().message, "notifications are posted from a thread of their own, never from the main loop");
    EXPECT_EQ(notify_calls().size(), before);
    // The positive control: the same post from outside the loop shows.
    ASSERT_TRUE(m_notifier.post({"x", "Title", "", std::nullopt, {}}, [](const NotificationResponse&) {}));
    EXPECT_EQ(notify_calls().size(), before + 1);
}

TEST_F(NotifierTest, ANotifierThatGoesLetsGoOfItsNotifications) {
    bool heard = false;
    guint32 id = 0;
    {
        DbusNotifier notifier{"Tessik", "com.tessik.desktop.test"};
        ASSERT_TRUE(notifier.post({"gone", "Title", "", std::nullopt, {}}, [&](const NotificationResponse&) { heard = true; }));
        id = s_last_id;
    }
    // The daemon answers after all: nobody is left to hear it. A second
    // notification, answered the same way, shows the answers arrive.
    bool control = false;
    ASSERT_TRUE(m_notifier.post({"kept", "Title", "", std::nullopt, {}}, [&](const NotificationResponse&) { control = true; }));
    s_daemon->emit("ActionInvoked", g_variant_new("(us)", id, "default"));
    s_daemon->emit("NotificationClosed", g_variant_new("(uu)", id, 2u));
    s_daemon->emit("ActionInvoked", g_variant_new("(us)", guint32(s_last_id), "default"));
    ASSERT_TRUE(run_until([&] { return control; }));
    EXPECT_FALSE(heard);
}

// No daemon on the bus at all: posting fails with a clear reason, and
// nothing is left behind to answer.
TEST_F(BusTest, WithoutADaemonPostingFailsWithAClearReason) {
    DbusNotifier notifier{"Tessik", "com.tessik.desktop.test"};
    bool heard = false;
    auto posted = notifier.post({"1", "Title", "Body", std::nullopt, {}}, [&](const NotificationResponse&) { heard = true; });
    ASSERT_FALSE(posted.has_value());
    EXPECT_TRUE(posted.error().message.starts_with("no notification service on the session bus"))
        << posted.error().message;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_FALSE(heard);
}

// A daemon that holds the call: the post fails within its timeout with a
// clear reason, and nothing answers the handler.
TEST_F(BusTest, ADaemonThatDoesNotAnswerFailsThePostInTime) {
    for (const char* hung : {"GetCapabilities", "Notify"}) {
        SCOPED_TRACE(hung);
        std::unique_ptr<BusService> daemon(notification_daemon(
            [](const std::string& method, GVariant*) -> GVariant* {
                if (method == "GetCapabilities") {
                    const gchar* caps[] = {"actions", "body", nullptr};
                    return g_variant_new("(^as)", caps);
                }
                return g_variant_new("(u)", 1u);
            },
            {hung}));
        DbusNotifier notifier{"Tessik", "com.tessik.desktop.test", {}, std::chrono::milliseconds(300)};
        bool heard = false;
        auto posted = notifier.post({"1", "Title", "Body", std::nullopt, {}},
                                    [&](const NotificationResponse&) { heard = true; });
        ASSERT_FALSE(posted.has_value());
        EXPECT_EQ(posted.error().message, "the notification service did not answer within 300 ms");
        EXPECT_TRUE(daemon->calls().back().starts_with(hung)) << daemon->calls().back();
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        EXPECT_FALSE(heard);
    }
}

TEST_F(NotifierTest, ReportsEachResponseOnce) {
    struct Case {
        const char* daemon_action;  // nothing: closed without an action
        NotificationResponse response;
    };
    const Case cases[] = {
        {"default", {Kind::clicked, {}}},
        {"button-0", {Kind::action, "default"}},
        {"button-1", {Kind::action, "later"}},
        // Keys the notification never offered: only the close is heard.
        {"button-2", {Kind::dismissed, {}}},
        {"button-x", {Kind::dismissed, {}}},
        {"button-", {Kind::dismissed, {}}},
        {nullptr, {Kind::dismissed, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.daemon_action ? c.daemon_action : "closed");
        std::vector<NotificationResponse> heard;
        Notification notification{"n", "Title", "", std::nullopt, {{"default", "Page default"}, {"later", "Later"}}};
        auto posted = m_notifier.post(notification, [&](const NotificationResponse& r) { heard.push_back(r); });
        ASSERT_TRUE(posted.has_value()) << posted.error().message;
        const guint32 id = s_last_id;
        if (c.daemon_action) s_daemon->emit("ActionInvoked", g_variant_new("(us)", id, c.daemon_action));
        s_daemon->emit("NotificationClosed", g_variant_new("(uu)", id, 2u));
        ASSERT_TRUE(run_until([&] { return !heard.empty(); }));
        // The close after an action must not be heard as a second answer.
        g_main_context_iteration(nullptr, FALSE);
        EXPECT_EQ(heard, std::vector<NotificationResponse>{c.response});
    }
}

// The daemon sends a token just before the click it goes with: it goes to
// that notification's answer and no other, and one that is not a token is
// not passed on.
TEST_F(NotifierTest, AClickCarriesTheTokenSentAheadOfItForThatNotificationOnly) {
    std::vector<std::pair<std::string, NotificationResponse>> heard;
    auto post = [&](const std::string& id) {
        auto posted = m_notifier.post({id, "Title", "", std::nullopt, {}},
                                      [&heard, id](const NotificationResponse& r) { heard.emplace_back(id, r); });
        EXPECT_TRUE(posted.has_value()) << posted.error().message;
        return s_last_id.load();
    };
    const guint32 first = post("first");
    const guint32 second = post("second");
    const guint32 third = post("third");
    s_daemon->emit("ActivationToken", g_variant_new("(us)", first, "token-of-first"));
    s_daemon->emit("ActivationToken", g_variant_new("(us)", third, "not a token"));
    s_daemon->emit("ActivationToken", g_variant_new("(us)", third + 100, "token-of-none"));
    s_daemon->emit("ActionInvoked", g_variant_new("(us)", second, "default"));
    s_daemon->emit("ActionInvoked", g_variant_new("(us)", third, "default"));
    s_daemon->emit("ActionInvoked", g_variant_new("(us)", first, "default"));
    ASSERT_TRUE(run_until([&] { return heard.size() == 3; }));
    const NotificationResponse plain{Kind::clicked, {}, {}};
    const NotificationResponse with_token{Kind::clicked, {}, {"token-of-first", 0}};
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, NotificationResponse>>{
                         {"second", plain}, {"third", plain}, {"first", with_token}}));
}

TEST_F(NotifierTest, RemovingANotificationClosesItAsDismissed) {
    std::vector<NotificationResponse> heard;
    ASSERT_TRUE(m_notifier.post({"42", "Title", "Body", std::nullopt, {}},
                                [&](const NotificationResponse& r) { heard.push_back(r); })
                    .has_value());
    m_notifier.remove("42");
    m_notifier.remove("never posted");
    ASSERT_TRUE(run_until([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<NotificationResponse>{{}});
    EXPECT_EQ(s_daemon->calls().back(), "CloseNotification (" + std::to_string(s_last_id) + ",)");
}

// The program's own status item, called as a status area would call it.
class StatusItemTest : public BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        if (IsSkipped()) return;
        m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        ASSERT_NE(m_bus, nullptr);
        StatusItemContent content;
        content.id = "com.tessik.desktop.test";
        content.title = "Tessik";
        content.menu.push_back({"Show Tessik", [this](const Activation& a) { chosen.push_back(a); }});
        content.on_activate = [this](const Activation& a) { activated.push_back(a); };
        m_item.start(std::move(content));
        // Exported once the bus is reached: until then the call fails.
        ASSERT_TRUE(run_until([&] { return call("/StatusNotifierItem", item, "Scroll",
                                                               g_variant_new("(is)", 0, "vertical")); }));
    }
    void TearDown() override {
        if (m_bus) g_object_unref(m_bus);
    }

    // Calls the item on its own connection and waits for the answer; false
    // for an error.
    bool call(const char* path, const char* interface, const char* method, GVariant* parameters) {
        struct Answer {
            bool done = false;
            bool ok = false;
        } answer;
        g_dbus_connection_call(
            m_bus, g_dbus_connection_get_unique_name(m_bus), path, interface, method, parameters, nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* answer = static_cast<Answer*>(data);
                GError* error = nullptr;
                GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                answer->ok = reply != nullptr;
                if (reply) g_variant_unref(reply);
                if (error) g_error_free(error);
                answer->done = true;
            },
            &answer);
        EXPECT_TRUE(run_until([&] { return answer.done; }));
        return answer.ok;
    }
    bool provide(const char* token) {
        return call("/StatusNotifierItem", item, "ProvideXdgActivationToken", g_variant_new("(s)", token));
    }
    bool activate() { return call("/StatusNotifierItem", item, "Activate", g_variant_new("(ii)", 0, 0)); }
    bool choose_show(guint32 timestamp) {
        return call("/MenuBar", "com.canonical.dbusmenu", "Event",
                    g_variant_new("(isvu)", 1, "clicked", g_variant_new_int32(0), timestamp));
    }

    static constexpr const char* item = "org.kde.StatusNotifierItem";
    std::vector<Activation> activated;
    std::vector<Activation> chosen;

private:
    GDBusConnection* m_bus = nullptr;
    StatusNotifierItem m_item{std::chrono::seconds(5)};
};

// A token the status area hands over goes with the next activation only;
// the menu's click brings its own time; what is not a token is refused and
// changes nothing.
TEST_F(StatusItemTest, TheHostsTokenAndTimeGoWithTheActivationTheyCameFor) {
    ASSERT_TRUE(activate());
    ASSERT_TRUE(provide("kwin-token-1"));
    ASSERT_TRUE(activate());
    ASSERT_TRUE(activate());
    EXPECT_EQ(activated, (std::vector<Activation>{{}, {"kwin-token-1", 0}, {}}));

    ASSERT_TRUE(choose_show(4242));
    ASSERT_TRUE(provide("kwin-token-2"));
    ASSERT_TRUE(choose_show(77));
    EXPECT_EQ(chosen, (std::vector<Activation>{{"", 4242}, {"kwin-token-2", 77}}));

    activated.clear();
    ASSERT_TRUE(provide("kwin-token-3"));
    EXPECT_FALSE(provide("two words"));
    EXPECT_FALSE(provide(""));
    ASSERT_TRUE(activate());
    EXPECT_EQ(activated, (std::vector<Activation>{{"kwin-token-3", 0}}));
}

}  // namespace
}  // namespace tessik::shell::gio
