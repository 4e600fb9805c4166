#include "bridge/ipc_host.h"

#include <gtest/gtest.h>

#include "bridge/builtin_modules.h"
#include "shell/fake/fake_shell.h"

namespace tessik::bridge {

namespace {

constexpr const char* kKey = "Qz7#kP0a!vL3mN9x@wR2";
constexpr const char* kAppOrigin = "https://app.example";
constexpr const char* kOtherOrigin = "https://other.example";

std::string text_of(const std::vector<std::uint8_t>& body) { return {body.begin(), body.end()}; }

std::optional<std::string> header_of(const shell::SchemeResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers) {
        if (key == name) return value;
    }
    return std::nullopt;
}

class IpcHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto grant = permissions::PermissionGrant::shipped({"https://app.example/"});
        ASSERT_TRUE(grant) << grant.error().message;

        // A stand-in autostart plugin: granted commands whose answers show
        // what reached them.
        Plugin probe;
        probe.name = "autostart";
        probe.commands["enable"] = [this](CommandContext& context) -> CommandResult {
            ++runs;
            last = context.request();
            return context.request().body;
        };
        probe.commands["disable"] = [this](CommandContext&) -> CommandResult {
            ++runs;
            return Payload{Bytes{1, 2, 3}};
        };
        probe.commands["is_enabled"] = [this](CommandContext& context) -> CommandResult {
            ++runs;
            auto flag = context.required<bool>("flag");
            if (!flag) return unexpected(flag.error());
            return Payload{Json(*flag)};
        };
        std::vector<Plugin> plugins{probe};
        for (auto& module : builtin_modules(
                 {{"Tessik", "1.0.0", "com.example.tessik", "FakeWebView 1.0"}, std::make_shared<EventHub>(shell)})) {
            plugins.push_back(std::move(module));
        }
        install_ipc_host(shell, {kKey, std::make_shared<const permissions::PermissionGrant>(std::move(*grant)),
                                 std::move(plugins), [this](const std::string& line) { log.push_back(line); }});
        shell::WindowConfig config;
        config.label = "main";
        ASSERT_TRUE(shell.create_window(config));
        shell.window("main")->state.url = "https://app.example/inbox";
    }

    shell::SchemeRequest request(const std::string& command, const std::string& body = "{}",
                                 const std::string& origin = kAppOrigin, const std::string& key = kKey,
                                 const std::string& content_type = "application/json") {
        shell::SchemeRequest request;
        request.method = "POST";
        request.url = "ipc://localhost/" + command;
        request.headers = {{"Content-Type", content_type}, {"Tessik-Invoke-Key", key}, {"Origin", origin},
                           {"Tessik-Callback", "11"}, {"Tessik-Error", "12"}, {"X-Probe", "probe value"}};
        request.body.assign(body.begin(), body.end());
        request.window_label = "main";
        return request;
    }

    // Sends the request and runs whatever it queued; the reply, if any.
    std::optional<shell::SchemeResponse> send(const shell::SchemeRequest& request) {
        std::optional<shell::SchemeResponse> reply;
        int replies = 0;
        shell.scheme_handlers.at("ipc")(request, [&](shell::SchemeResponse response) {
            ++replies;
            reply = std::move(response);
        });
        shell.executor().run_pending();
        EXPECT_LE(replies, 1);
        return reply;
    }

    // The JSON error text a command reply carries, or the failure to find one.
    std::string error_of(const std::string& command, const std::string& origin = kAppOrigin) {
        auto reply = send(request(command, "{}", origin));
        if (!reply) return "<no reply>";
        EXPECT_EQ(header_of(*reply, "Tessik-Response"), "error") << command;
        return Json::parse(text_of(reply->body)).get<std::string>();
    }

    // Posts a fallback message from the page at frame_url; the scripts the
    // host evaluated in the window because of it.
    std::vector<std::string> post(const Json& message, const std::string& frame_url = "https://app.example/inbox") {
        const std::size_t before = shell.window("main")->evaluated_scripts().size();
        shell.message_handlers.at("ipc")({"main", message.dump(), frame_url});
        shell.executor().run_pending();
        const auto& all = shell.window("main")->evaluated_scripts();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }

    Json message(const std::string& command, Json payload = Json::object(), const std::string& key = kKey) {
        return {{"cmd", command}, {"callback", 21}, {"error", 22}, {"payload", std::move(payload)},
                {"options", {{"headers", {{"X-Probe", "from options"}}}}}, {"__tessikInvokeKey", key}};
    }

    shell::fake::FakeShell shell;
    std::vector<std::string> log;
    int runs = 0;
    InvokeRequest last;
};

}  // namespace

TEST_F(IpcHostTest, OptionsIsAnsweredWithAnEmptyBody) {
    auto options = request("x");
    options.method = "OPTIONS";
    auto reply = send(options);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(reply->body.empty());
    EXPECT_EQ(header_of(*reply, "Access-Control-Allow-Headers"), "*");
    EXPECT_EQ(header_of(*reply, "Access-Control-Allow-Origin"), "*");
}

TEST_F(IpcHostTest, OtherMethodsAre405) {
    for (const char* method : {"GET", "PUT", "DELETE", "post"}) {
        auto other = request("plugin:autostart|enable");
        other.method = method;
        auto reply = send(other);
        ASSERT_TRUE(reply) << method;
        EXPECT_EQ(reply->status, 405) << method;
        EXPECT_EQ(header_of(*reply, "Content-Type"), "text/plain");
        EXPECT_EQ(text_of(reply->body), "only POST and OPTIONS are allowed");
    }
    EXPECT_EQ(runs, 0);
}

TEST_F(IpcHostTest, ARequestFromNoKnownWebViewIsRefused) {
    auto orphan = request("plugin:autostart|enable");
    orphan.window_label.reset();
    auto reply = send(orphan);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 500);
    EXPECT_EQ(text_of(reply->body), "failed to acquire webview reference");
    EXPECT_EQ(runs, 0);
}

TEST_F(IpcHostTest, ParseFailuresAre500PlainTextWithoutTheResponseHeader) {
    auto reply = send(request("plugin:autostart|enable", "{}", "not a url"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 500);
    EXPECT_EQ(header_of(*reply, "Content-Type"), "text/plain");
    EXPECT_FALSE(header_of(*reply, "Tessik-Response"));
    EXPECT_EQ(header_of(*reply, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(text_of(reply->body), "Origin header is not a valid URL");
    EXPECT_EQ(runs, 0);
}

TEST_F(IpcHostTest, JsonResultsComeBackAsJson) {
    auto reply = send(request("plugin%3Aautostart%7Cenable", R"({"value":[1,"two"]})"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(header_of(*reply, "Tessik-Response"), "ok");
    EXPECT_EQ(header_of(*reply, "Content-Type"), "application/json");
    EXPECT_EQ(header_of(*reply, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(header_of(*reply, "Access-Control-Expose-Headers"), "Tessik-Response");
    EXPECT_EQ(Json::parse(text_of(reply->body)), Json::parse(R"({"value":[1,"two"]})"));
    // What the command saw of the request.
    EXPECT_EQ(last.plugin, "autostart");
    EXPECT_EQ(last.command, "enable");
    EXPECT_EQ(last.window_label, "main");
    EXPECT_EQ(last.url, kAppOrigin);
    EXPECT_EQ(last.header("x-probe"), "probe value");
}

TEST_F(IpcHostTest, EmptyJsonBodyReachesTheCommandAsAnEmptyObject) {
    auto reply = send(request("plugin:autostart|enable", ""));
    ASSERT_TRUE(reply);
    EXPECT_EQ(std::get<Json>(last.body), Json::object());
    EXPECT_EQ(text_of(reply->body), "{}");
}

TEST_F(IpcHostTest, RawBytesTravelBothWaysUnencoded) {
    std::string bytes("\x00\xff{\"x", 5);
    auto reply = send(request("plugin:autostart|enable", bytes, kAppOrigin, kKey, "application/octet-stream"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(header_of(*reply, "Content-Type"), "application/octet-stream");
    EXPECT_EQ(header_of(*reply, "Tessik-Response"), "ok");
    EXPECT_EQ(text_of(reply->body), bytes);

    auto produced = send(request("plugin:autostart|disable"));
    ASSERT_TRUE(produced);
    EXPECT_EQ(produced->body, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(IpcHostTest, CommandErrorsReachThePageAsJsonStrings) {
    auto reply = send(request("plugin:autostart|is_enabled", R"({"flag":"yes"})"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(header_of(*reply, "Tessik-Response"), "error");
    EXPECT_EQ(header_of(*reply, "Content-Type"), "application/json");
    auto text = Json::parse(text_of(reply->body)).get<std::string>();
    EXPECT_EQ(text.rfind("invalid args `flag` for command `is_enabled`: ", 0), 0u) << text;
    EXPECT_EQ(error_of("plugin:autostart|is_enabled"), "command is_enabled missing required key flag");
}

TEST_F(IpcHostTest, CommandsRunOnTheExecutorNotInTheHandler) {
    bool replied = false;
    shell.scheme_handlers.at("ipc")(request("plugin:autostart|enable"), [&](shell::SchemeResponse) { replied = true; });
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(replied);
    EXPECT_EQ(shell.executor().pending(), 1u);
    shell.executor().run_pending();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(replied);
}

TEST_F(IpcHostTest, RefusalsAndLookupsInTheirOrder) {
    struct Case {
        std::string command;
        std::string origin;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // Granted, but nothing registered under the name.
        {"plugin:updater|check", kAppOrigin, "plugin updater not found"},
        // The check comes first: an unknown plugin is not granted either.
        {"plugin:nowhere|thing", kAppOrigin, "Command plugin:nowhere|thing not allowed by ACL"},
        {"plugin:app|register_listener", kAppOrigin, "Command register_listener not found"},
        {"plugin:window|is_maximized", kAppOrigin, "Command is_maximized not found"},
        {"plugin:autostart|enable", kOtherOrigin, "Command plugin:autostart|enable not allowed by ACL"},
        {"plugin:autostart|enable|more", kAppOrigin, "Command plugin:autostart|enable|more not allowed by ACL"},
        {"plugin:app|exit", kAppOrigin, "Command plugin:app|exit not allowed by ACL"},
        // Exempt from the check from any page; its plugin is not built yet.
        {"plugin:__channel__|fetch", kOtherOrigin, "plugin __channel__ not found"},
        {"hello", kAppOrigin, "Command hello not found"},
        {"hello", kOtherOrigin, "Command hello not allowed by ACL"},
    };
    for (const auto& test : cases) EXPECT_EQ(error_of(test.command, test.origin), test.expected) << test.command;
    EXPECT_EQ(runs, 0);
}

TEST_F(IpcHostTest, AppQueriesAnswer) {
    const std::vector<std::pair<std::string, Json>> cases = {
        {"version", "1.0.0"},
        {"name", "Tessik"},
        {"shell_version", "FakeWebView 1.0"},
        {"identifier", "com.example.tessik"},
        {"bundle_type", nullptr},
        {"supports_multiple_windows", false},
    };
    for (const auto& [command, expected] : cases) {
        auto reply = send(request("plugin:app|" + command));
        ASSERT_TRUE(reply) << command;
        EXPECT_EQ(header_of(*reply, "Tessik-Response"), "ok") << command;
        EXPECT_EQ(Json::parse(text_of(reply->body)), expected) << command;
    }
}

TEST_F(IpcHostTest, AWrongKeyOnTheSchemeRunsNothingAndGetsNoReply) {
    const std::vector<std::string> wrong_keys = {"", "Qz7#kP0a!vL3mN9x@wR", std::string(kKey) + "x", "qz7#kP0a!vL3mN9x@wR2"};
    for (const auto& key : wrong_keys) {
        log.clear();
        auto reply = send(request("plugin:autostart|enable", "{}", kAppOrigin, key));
        EXPECT_FALSE(reply) << key;
        ASSERT_EQ(log.size(), 1u) << key;
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(shell.executor().pending(), 0u);
}

TEST_F(IpcHostTest, TheMismatchLineIsEscapedCutAndNeverHoldsTheProcessKey) {
    // A header value must be printable, so the scheme path carries the
    // long key and the message path the hostile one.
    std::string long_key(300, 'A');
    EXPECT_FALSE(send(request("plugin:autostart|enable", "{}", kAppOrigin, long_key)));
    std::string hostile = std::string("\n[fake] ") + kKey + "\x1b[2J\xe2\x80\xa8";
    EXPECT_TRUE(post(message("plugin:autostart|enable", Json::object(), hostile)).empty());
    ASSERT_EQ(log.size(), 2u);
    EXPECT_LT(log[0].size(), 160u);
    EXPECT_NE(log[0].find(std::string(64, 'A') + "..."), std::string::npos);
    EXPECT_EQ(log[0].find(std::string(65, 'A')), std::string::npos);
    for (const auto& line : log) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    }
    EXPECT_NE(log[1].find("\\x0a[fake] \\x1b[2J\\xe2\\x80\\xa8"), std::string::npos) << log[1];
    for (const auto& line : log) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    EXPECT_EQ(runs, 0);
}

TEST_F(IpcHostTest, TheMismatchLineNeverHoldsTheProcessKeyEvenWhenTheReceivedOneIsClose) {
    std::string close_key = std::string(kKey).substr(0, 19) + "?";
    EXPECT_FALSE(send(request("plugin:autostart|enable", "{}", kAppOrigin, close_key)));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].find(kKey), std::string::npos);
    EXPECT_NE(log[0].find(close_key), std::string::npos);
}

TEST_F(IpcHostTest, MessagesAreAnsweredByRunCallbackInThePage) {
    EXPECT_EQ(post(message("plugin:autostart|enable", {{"a", 1}})),
              std::vector<std::string>{R"(window.__tessikBridge.runCallback(21, {"a":1}))"});
    EXPECT_EQ(last.url, "https://app.example/inbox");
    EXPECT_EQ(last.header("X-Probe"), "from options");
    EXPECT_EQ(post(message("plugin:autostart|disable")),
              std::vector<std::string>{"window.__tessikBridge.runCallback(21, new Uint8Array([1,2,3]).buffer)"});
    EXPECT_EQ(post(message("plugin:autostart|is_enabled")),
              std::vector<std::string>{
                  R"(window.__tessikBridge.runCallback(22, "command is_enabled missing required key flag"))"});
    EXPECT_EQ(post(message("plugin:app|version", nullptr)),
              std::vector<std::string>{R"(window.__tessikBridge.runCallback(21, "1.0.0"))"});
}

TEST_F(IpcHostTest, MessagesAreCheckedAgainstThePageTheWebViewShows) {
    EXPECT_EQ(post(message("plugin:autostart|enable"), "https://other.example/"),
              std::vector<std::string>{
                  R"(window.__tessikBridge.runCallback(22, "Command plugin:autostart|enable not allowed by ACL"))"});
    EXPECT_EQ(runs, 0);
}

TEST_F(IpcHostTest, MessagesWithAWrongOrMissingKeyRunNothing) {
    auto without_key = message("plugin:autostart|enable");
    without_key.erase("__tessikInvokeKey");
    auto numeric_key = message("plugin:autostart|enable");
    numeric_key["__tessikInvokeKey"] = 5;
    for (const auto& sent : {message("plugin:autostart|enable", {}, "wrong"), without_key, numeric_key}) {
        log.clear();
        EXPECT_TRUE(post(sent).empty()) << sent.dump();
        EXPECT_EQ(log.size(), 1u) << sent.dump();
    }
    EXPECT_EQ(runs, 0);
}

TEST_F(IpcHostTest, MalformedMessagesAreAnsweredOnlyWhenTheyNameAnErrorCallback) {
    auto no_command = message("x");
    no_command.erase("cmd");
    EXPECT_EQ(post(no_command),
              std::vector<std::string>{R"(window.__tessikBridge.runCallback(22, "the message has no command"))"});
    auto no_ids = message("plugin:autostart|enable");
    no_ids.erase("error");
    EXPECT_TRUE(post(no_ids).empty());
    shell.message_handlers.at("ipc")({"main", "not json", "https://app.example/"});
    EXPECT_EQ(log.size(), 1u);  // no key at all: reported, not run
    EXPECT_EQ(runs, 0);
}

}  // namespace tessik::bridge
