/*
 * Checks how batches of opened URLs are filtered, normalised, announced and stored, first on
 * DeepLinks alone and then through the plugin. The DeepLinks tests feed receive() and compare what
 * the callback saw with current(). The plugin tests feed run events to a plugin wired to a fake
 * shell and an event hub, then read the result through get_current or the scripts evaluated in the
 * window. Apart from the test of a bad configuration, they call initialise() first, since it hands
 * the plugin its hub and settings and creates the window.
 */
#include <gtest/gtest.h>

#include "bridge/tests/run_command.h"
#include "bridge/events/event_hub.h"
#include "bridge/page_documents.h"
#include "bridge/plugin_context.h"
#include "services/deep_link/deep_link_plugin.h"
#include "services/deep_link/deep_links.h"
#include "shell/fake/fake_shell.h"

namespace tessik::services {
namespace {

using bridge::Json;
using Urls = std::vector<std::string>;

const Json shipped_section = Json::parse(R"({"desktop": {"schemes": ["app.tessik"]}})");

shell::RunEvent opened(Urls urls) {
    shell::RunEvent event;
    event.kind = shell::RunEvent::Kind::UrlsOpened;
    event.urls = std::move(urls);
    return event;
}

// The service with the announcement recorded, and what it could see of the
// stored URLs at the moment of each announcement.
struct Recorded {
    std::vector<Json> announced;
    std::vector<std::optional<Urls>> stored_when_announced;
    std::unique_ptr<DeepLinks> links;

    // The callback reads `links`, which is still null while the DeepLinks constructor runs, so
    // this relies on nothing being announced during construction. It also captures `this`, so a
    // Recorded must stay where it was built.
    Recorded() {
        links = std::make_unique<DeepLinks>(Urls{"app.tessik"}, [this](const Json& urls) {
            announced.push_back(urls);
            stored_when_announced.push_back(links->current());
        });
    }
};

TEST(DeepLinks, NothingIsCurrentBeforeTheFirstBatch) {
    Recorded recorded;
    EXPECT_EQ(recorded.links->current(), std::nullopt);
}

// The callback calls current() from inside receive(). If a batch were stored first, the second
// list below would hold items 1 and 2, then item 3, instead of nothing, then items 1 and 2.
TEST(DeepLinks, EachBatchIsAnnouncedBeforeItReplacesTheStoredOne) {
    Recorded recorded;
    recorded.links->receive({"app.tessik://item/1", "app.tessik://item/2"});
    recorded.links->receive({"app.tessik://item/3"});
    EXPECT_EQ(recorded.announced,
              (std::vector<Json>{Json{"app.tessik://item/1", "app.tessik://item/2"}, Json{"app.tessik://item/3"}}));
    // The listener of each announcement still saw the batch before it.
    EXPECT_EQ(recorded.stored_when_announced,
              (std::vector<std::optional<Urls>>{std::nullopt, Urls{"app.tessik://item/1", "app.tessik://item/2"}}));
    // Replaced, not merged.
    EXPECT_EQ(recorded.links->current(), Urls{"app.tessik://item/3"});
}

TEST(DeepLinks, URLsAreNormalisedAndOthersLeftOut) {
    struct Case {
        const char* name;
        Urls batch;
        std::optional<Urls> kept;  // nothing: the batch changes nothing
    };
    // In the first row the scheme is lowered, `a/..` collapses and the space in the query becomes
    // %20, while the host `Item` keeps its case. The https row shows that a host starting with
    // app.tessik does not count, only the scheme. A space in the host makes a URL unparseable,
    // which drops that URL but not the rest of its batch.
    const Case cases[] = {
        {"normalised", {"APP.TESSIK://Item/a/../b?q=1 2#f"}, Urls{"app.tessik://Item/b?q=1%202#f"}},
        {"in order", {"app.tessik:b", "app.tessik:a"}, Urls{"app.tessik:b", "app.tessik:a"}},
        {"another scheme", {"https://app.tessik.com/", "app.tessik://x", "file:///etc/passwd"}, Urls{"app.tessik://x"}},
        {"unparseable", {"app.tessik://exa mple/", "app.tessik://ok"}, Urls{"app.tessik://ok"}},
        {"nothing left", {"https://x.example/", "not a url"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh service for each case, so that a batch with nothing left shows as nullopt and
        // not as the batch of the case before.
        Recorded recorded;
        recorded.links->receive(c.batch);
        EXPECT_EQ(recorded.links->current(), c.kept);
        EXPECT_EQ(recorded.announced.size(), c.kept ? 1u : 0u);
    }
}

class DeepLinkPlugin : public testing::Test {
protected:
    // The plugin is initialised before the window exists. A failed ASSERT leaves only this helper;
    // the test body goes on.
    void initialise(std::optional<Json> section = shipped_section) {
        auto context = bridge::shell_only_context(shell);
        context.events = hub;
        context.settings = std::move(section);
        auto started = plugin.initialise(context);
        ASSERT_TRUE(started) << started.error().message;
        shell::WindowConfig config;
        config.label = "main";
        ASSERT_TRUE(shell.create_window(config));
    }

    bridge::CommandResult call(const std::string& command, Json body = Json::object()) {
        bridge::InvokeRequest request;
        request.plugin = "deep-link";
        request.command = command;
        request.body = std::move(body);
        request.window_label = "main";
        request.document = documents->document("main", "token");
        bridge::CommandContext context(request, shell);
        return bridge::testing::run_where_declared(plugin.commands.at(command), context, shell);
    }

    // A failed call gives a string no test expects, so the comparison fails without reading an
    // absent value. JSON null stands for no batch yet.
    Json current() {
        auto result = call("get_current");
        EXPECT_TRUE(result) << result.error().message;
        return result ? std::get<Json>(*result) : Json("<failed>");
    }

    static std::string error_of(const bridge::CommandResult& result) {
        return result ? "<ok>" : result.error().message;
    }

    // The order of these members matters: they are built from top to bottom, documents needs
    // shell, and hub needs documents.
    shell::fake::FakeShell shell{{"tessik", "--at-login", "app.tessik://item/1", "notes.txt"}};
    std::shared_ptr<bridge::PageDocuments> documents = bridge::PageDocuments::attach(shell);
    std::shared_ptr<bridge::EventHub> hub = bridge::EventHub::create(documents);
    bridge::Plugin plugin = make_deep_link_plugin();
};

TEST_F(DeepLinkPlugin, TellsTheShellWhichSchemesToTake) {
    // `desktop` may be a list as well as the single object of shipped_section; the schemes of its
    // entries are joined in order.
    initialise(Json::parse(R"({"desktop": [{"schemes": ["app.tessik"]}, {"schemes": ["other"]}]})"));
    EXPECT_EQ(shell.url_schemes, (Urls{"app.tessik", "other"}));
}

TEST_F(DeepLinkPlugin, AConfigurationOfTheWrongShapeFailsTheStart) {
    auto context = bridge::shell_only_context(shell);
    context.events = hub;
    context.settings = Json::parse(R"({"desktop": "app.tessik"})");
    auto started = plugin.initialise(context);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().message, "data did not match any variant of untagged enum DesktopProtocol");
}

TEST_F(DeepLinkPlugin, AURLThatStartedTheProgramIsCurrentOnceThePageAsks) {
    initialise();
    EXPECT_EQ(current(), Json(nullptr));
    // The start itself: Ready, then the command line's URLs; the other
    // arguments stay ordinary ones.
    shell.run([&](const shell::RunEvent& event) { plugin.on_run_event(event); });
    EXPECT_EQ(current(), (Json{"app.tessik://item/1"}));
    EXPECT_EQ(shell.start_arguments(), (Urls{"--at-login", "notes.txt"}));
}

TEST_F(DeepLinkPlugin, ABatchReachesEveryListenerAsOneEvent) {
    initialise();
    ASSERT_TRUE(hub->listen(documents->document("main", "token"), deep_link_event, bridge::EventTarget::any(), 7));
    // Runs whatever listening itself dispatched, so that `before` already counts it and the batch
    // accounts for the difference.
    shell.run_dispatched();
    const auto before = shell.window("main")->evaluated_scripts().size();

    plugin.on_run_event(opened({"app.tessik://item/1", "https://elsewhere.example/", "app.tessik://item/2"}));
    shell.run_dispatched();
    const auto& scripts = shell.window("main")->evaluated_scripts();
    ASSERT_EQ(scripts.size(), before + 1);
    EXPECT_NE(scripts.back().find(R"("deep-link://new-url", ["app.tessik://item/1","app.tessik://item/2"])"),
              std::string::npos)
        << scripts.back();
    EXPECT_EQ(current(), (Json{"app.tessik://item/1", "app.tessik://item/2"}));

    // Other run events are not URLs.
    shell::RunEvent ready;
    plugin.on_run_event(ready);
    shell.run_dispatched();
    EXPECT_EQ(shell.window("main")->evaluated_scripts().size(), before + 1);
}

TEST_F(DeepLinkPlugin, RegistrationIsUnsupportedAfterTheArgumentCheck) {
    initialise();
    for (const char* command : {"register", "unregister", "is_registered"}) {
        SCOPED_TRACE(command);
        // The default body is an empty object, so the key check answers first; with `protocol`
        // present the call gets as far as the platform error.
        EXPECT_EQ(error_of(call(command)), std::string("command ") + command + " missing required key protocol");
        EXPECT_EQ(error_of(call(command, {{"protocol", "app.tessik"}})), "unsupported platform");
    }
    EXPECT_EQ(current(), Json(nullptr));
}

}  // namespace
}  // namespace tessik::services
