/*
 * Drives the installed IPC host through a fake shell, over both ways a page can call a command.
 * Scheme requests carry the key, origin and document token in headers and get an HTTP-like
 * response; fallback messages carry them as JSON members and are answered by a script evaluated in
 * the window. Either way the command is queued on the shell's executor, so a test has to run the
 * pending work before it looks for a reply. The fixture's probe plugin counts its runs and keeps
 * the last request, which shows whether a call got through and what reached the command.
 */
#include "bridge/ipc_host.h"

#include <gtest/gtest.h>

#include "bridge/builtin_modules.h"
#include "base/base64.h"
#include "bridge/ipc_reply.h"
#include "shell/fake/fake_shell.h"

namespace tessik::bridge {

namespace {

constexpr const char* kKey = "Qz7#kP0a!vL3mN9x@wR2";
constexpr const char* kAppOrigin = "https://app.example";
// An origin the grant in SetUp does not name, used for calls the access check should refuse.
constexpr const char* kOtherOrigin = "https://other.example";
// The token that names the sending document. Requests carry it, and the delivery script repeats it
// so that the answer reaches that document.
constexpr const char* kDocument = "0123456789abcdef0123456789abcdef";

std::string text_of(const std::vector<std::uint8_t>& body) { return {body.begin(), body.end()}; }

// Compares names exactly, case included, and returns the first match. An absent header gives
// nullopt, which differs from one that is present but empty.
std::optional<std::string> header_of(const shell::SchemeResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers) {
        if (key == name) return value;
    }
    return std::nullopt;
}

// Each test gets a fresh host with one window called main that shows the application's page. SetUp
// builds the grant, then the plugins, then installs the host, and opens the window last.
class IpcHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto grant = permissions::PermissionGrant::shipped({"https://app.example/"});
        ASSERT_TRUE(grant) << grant.error().message;

        // A stand-in autostart plugin: granted commands whose answers show
        // what reached them.
        Plugin probe;
        probe.name = "autostart";
        // Echoes the request body, so the reply shows what the host parsed. It is also the only
        // probe command that fills last.
        probe.commands["enable"] = [this](CommandContext& context) -> CommandResult {
            ++runs;
            last = context.request();
            return context.request().body;
        };
        probe.commands["disable"] = [this](CommandContext&) -> CommandResult {
            ++runs;
            return Payload{Bytes{1, 2, 3}};
        };
        // Gives a command error when the flag is missing or not a boolean. The run is counted
        // before the flag is read, so a failed call counts too.
        probe.commands["is_enabled"] = [this](CommandContext& context) -> CommandResult {
            ++runs;
            auto flag = context.required<bool>("flag");
            if (!flag) return unexpected(flag.error());
            return Payload{Json(*flag)};
        };
        std::vector<Plugin> plugins{probe};
        // The hub is built on the same documents object that the host gets below, so both share
        // one view of which documents exist.
        for (auto& module : builtin_modules(
                 {{"Tessik", "1.0.0", "com.example.tessik", "FakeWebView 1.0"}, EventHub::create(documents)})) {
            plugins.push_back(std::move(module));
        }
        install_ipc_host(shell, {kKey, std::make_shared<const permissions::PermissionGrant>(std::move(*grant)),
                                 std::move(plugins), documents,
                                 [this](const std::string& line) { log.push_back(line); }, {}});
        shell::WindowConfig config;
        config.label = "main";
        ASSERT_TRUE(shell.create_window(config));
        // The page the window shows. Messages still state their own origin, and the tests below
        // check that this URL does not stand in for it.
        shell.window("main")->state.url = "https://app.example/inbox";
    }

    // A request that passes each check as it stands; a test changes the one part it is about. The
    // callback ids 11 and 12 differ from the 21 and 22 used for messages, so the two paths cannot
    // be mistaken for each other.
    shell::SchemeRequest request(const std::string& command, const std::string& body = "{}",
                                 const std::string& origin = kAppOrigin, const std::string& key = kKey,
                                 const std::string& content_type = "application/json") {
        shell::SchemeRequest request;
        request.method = "POST";
        request.url = "ipc://localhost/" + command;
        request.headers = {{"Content-Type", content_type}, {"Tessik-Invoke-Key", key}, {"Origin", origin},
                           {"Tessik-Callback", "11"}, {"Tessik-Error", "12"}, {"X-Probe", "probe value"},
                           {"Tessik-Document", kDocument}};
        request.body.assign(body.begin(), body.end());
        request.window_label = "main";
        return request;
    }

    // Sends the request and runs whatever it queued; the reply, if any.
    std::optional<shell::SchemeResponse> send(const shell::SchemeRequest& request) {
        std::optional<shell::SchemeResponse> reply;
        int replies = 0;
        shell.send_scheme_request("ipc", request, [&](shell::SchemeResponse response) {
            ++replies;
            reply = std::move(response);
        });
        // Commands wait on the executor, so without this step a granted call would look
        // unanswered.
        shell.executor().run_pending();
        // More than one answer to a request is an error. None at all is allowed, as a wrong key is
        // left without a reply.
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

    // Posts a fallback message; the scripts the host evaluated in the
    // window because of it, all of them in the bridge world.
    std::vector<std::string> post(const Json& message) { return post_text(message.dump()); }

    std::vector<std::string> post_text(const std::string& message) {
        // Scripts pile up in the window over a test, so the count taken beforehand marks where
        // this message's own scripts begin.
        const std::size_t before = shell.window("main")->evaluated_scripts().size();
        shell.message_handlers.at("ipc")({"main", message});
        shell.executor().run_pending();
        const auto& all = shell.window("main")->evaluated_scripts();
        // Looks at the whole history, not just the new scripts: a reply evaluated outside the
        // bridge world could be seen by the page's own code.
        for (auto world : shell.window("main")->evaluated_worlds()) EXPECT_EQ(world, shell::ScriptWorld::Bridge);
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }

    // A message as the bridge world of a document of origin sends it.
    Json message(const std::string& command, Json payload = Json::object(), const std::string& key = kKey,
                 const std::string& origin = kAppOrigin) {
        // The options headers hold an invoke key of their own. It must neither take the place of
        // the real key member nor reach the command, while X-Probe should arrive.
        return {{"cmd", command},
                {"callback", 21},
                {"error", 22},
                {"payload", std::move(payload)},
                {"options", {{"headers", {{"X-Probe", "from options"}, {"Tessik-Invoke-Key", "from options"}}}}},
                {"__tessikInvokeKey", key},
                {"__tessikDocument", kDocument},
                {"__tessikOrigin", origin}};
    }

    // The exact script expected for an answer: the document token comes first, then the arguments
    // in call, such as "callback", 21 and the result.
    static std::string delivered(const std::string& call) {
        return std::string("__tessikDeliver(\"") + kDocument + "\", " + call + ")";
    }

    shell::fake::FakeShell shell;
    // Attaches to the shell while the fixture is being constructed, so shell has to stay declared
    // above it.
    std::shared_ptr<PageDocuments> documents = PageDocuments::attach(shell);
    std::vector<std::string> log;
    int runs = 0;
    // The request of the latest enable call. The other probe commands leave it alone, so after
    // them it still holds an older one.
    InvokeRequest last;
};

}  // namespace

TEST_F(IpcHostTest, OptionsIsAnsweredWithAnEmptyBody) {
    // The command name means nothing here. A browser sends OPTIONS as a preflight to ask whether
    // the real request may be sent, so it has to succeed without a lookup or an access check.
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
    // The lower-case post is in the list because method names are case-sensitive.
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
    // Without a label there is no window to tie the call to, so it fails before a command is
    // looked up, even with the right key and origin.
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
    // The missing Tessik-Response header is what sets a request the host could not accept apart
    // from a command that ran and failed; the latter has status 200 and the value error.
    EXPECT_FALSE(header_of(*reply, "Tessik-Response"));
    EXPECT_EQ(header_of(*reply, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(text_of(reply->body), "Origin header is not a valid URL");
    EXPECT_EQ(runs, 0);
}

TEST_F(IpcHostTest, JsonResultsComeBackAsJson) {
    // The command is percent-encoded in the path, %3A for the colon and %7C for the bar, and has
    // to be decoded before it is split into plugin and command.
    auto reply = send(request("plugin%3Aautostart%7Cenable", R"({"value":[1,"two"]})"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(header_of(*reply, "Tessik-Response"), "ok");
    EXPECT_EQ(header_of(*reply, "Content-Type"), "application/json");
    EXPECT_EQ(header_of(*reply, "Access-Control-Allow-Origin"), "*");
    // A page on another origin can read a custom response header only when it is listed here.
    // Without it the page could not tell ok from error.
    EXPECT_EQ(header_of(*reply, "Access-Control-Expose-Headers"), "Tessik-Response");
    EXPECT_EQ(Json::parse(text_of(reply->body)), Json::parse(R"({"value":[1,"two"]})"));
    // What the command saw of the request.
    EXPECT_EQ(last.plugin, "autostart");
    EXPECT_EQ(last.command, "enable");
    EXPECT_EQ(last.window_label, "main");
    EXPECT_EQ(last.origin, kAppOrigin);
    // Asked for in lower case although it was sent as X-Probe: header lookup ignores case.
    EXPECT_EQ(last.header("x-probe"), "probe value");
    EXPECT_EQ(last.document, documents->document("main", kDocument));
    // Neither the key nor the document token is there for a command to
    // hand back.
    EXPECT_FALSE(last.header("Tessik-Invoke-Key"));
    EXPECT_FALSE(last.header("Tessik-Document"));
}

TEST_F(IpcHostTest, ARightKeyWithoutADocumentIsRefused) {
    auto nameless = request("plugin:autostart|enable");
    // The key stays correct, so the refusal comes from the missing document alone. It is answered
    // with a 500, where a wrong key gets no reply.
    std::erase_if(nameless.headers, [](const auto& header) { return header.first == "Tessik-Document"; });
    auto reply = send(nameless);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 500);
    EXPECT_EQ(text_of(reply->body), "missing Tessik-Document header");
    EXPECT_EQ(runs, 0);
}

TEST_F(IpcHostTest, EmptyJsonBodyReachesTheCommandAsAnEmptyObject) {
    auto reply = send(request("plugin:autostart|enable", ""));
    ASSERT_TRUE(reply);
    // An empty text is not valid JSON, so the host has to supply the object itself before the
    // command runs.
    EXPECT_EQ(std::get<Json>(last.body), Json::object());
    EXPECT_EQ(text_of(reply->body), "{}");
}

TEST_F(IpcHostTest, RawBytesTravelBothWaysUnencoded) {
    // The explicit length of 5 keeps the leading zero byte. The bytes are neither valid UTF-8 nor
    // JSON, so treating them as text on the way would fail or alter them.
    std::string bytes("\x00\xff{\"x", 5);
    auto reply = send(request("plugin:autostart|enable", bytes, kAppOrigin, kKey, "application/octet-stream"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(header_of(*reply, "Content-Type"), "application/octet-stream");
    EXPECT_EQ(header_of(*reply, "Tessik-Response"), "ok");
    EXPECT_EQ(text_of(reply->body), bytes);

    // The content type of the request does not decide that of the reply: a JSON call may be
    // answered with bytes.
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
    // Only the start of the message is pinned, since the rest describes the type mismatch in words
    // this test does not fix.
    EXPECT_EQ(text.rfind("invalid args `flag` for command `is_enabled`: ", 0), 0u) << text;
    EXPECT_EQ(error_of("plugin:autostart|is_enabled"), "command is_enabled missing required key flag");
}

TEST_F(IpcHostTest, CommandsRunOnTheExecutorNotInTheHandler) {
    bool replied = false;
    // Sent without the send helper, which would run the executor at once and hide the state in
    // between: one queued job, no run and no reply.
    shell.send_scheme_request("ipc", request("plugin:autostart|enable"), [&](shell::SchemeResponse) { replied = true; });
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
    // A refusal names the full command text and a failed lookup names what was not found, so the
    // wording shows which stage answered. The access check runs first: hello is not found for the
    // application but not allowed for the other origin. A name with a second bar is refused whole,
    // not cut down to the granted enable.
    const std::vector<Case> cases = {
        // Granted, but nothing registered under the name.
        {"plugin:updater|check", kAppOrigin, "plugin updater not found"},
        // The check comes first: an unknown plugin is not granted either.
        {"plugin:nowhere|thing", kAppOrigin, "Command plugin:nowhere|thing not allowed by ACL"},
        // Granted and registered: the command itself answers.
        {"plugin:menu|new", kAppOrigin, "command new missing required key kind"},
        // Registered, but refused to the page.
        {"plugin:window|start_dragging", kAppOrigin, "Command plugin:window|start_dragging not allowed by ACL"},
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
    // A null result is still an answer: bundle_type comes back as ok with the JSON text null.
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
    // Near misses around the real key: nothing, one character short, one too many, and one letter
    // in the other case.
    const std::vector<std::string> wrong_keys = {"", "Qz7#kP0a!vL3mN9x@wR", std::string(kKey) + "x", "qz7#kP0a!vL3mN9x@wR2"};
    for (const auto& key : wrong_keys) {
        // Emptied on each pass so that the count below belongs to this key alone, one line per
        // refused request.
        log.clear();
        auto reply = send(request("plugin:autostart|enable", "{}", kAppOrigin, key));
        EXPECT_FALSE(reply) << key;
        ASSERT_EQ(log.size(), 1u) << key;
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(shell.executor().pending(), 0u);
}

TEST_F(IpcHostTest, AWrongKeyIsCheckedBeforeTheBodyIsRead) {
    int reads = 0;
    auto wrong = request("plugin:autostart|enable", "{}", kAppOrigin, "wrong");
    // A body behind a reader is fetched only when the host asks for it, so the counter shows
    // whether the body was touched at all.
    wrong.body_reader = [&reads] {
        ++reads;
        return std::vector<std::uint8_t>{'{', '}'};
    };
    EXPECT_FALSE(send(wrong));
    EXPECT_EQ(reads, 0);
    auto right = request("plugin:autostart|enable");
    // The same reader now serves a request with the right key. One read, not zero or two, shows
    // that the body is fetched once.
    right.body_reader = wrong.body_reader;
    EXPECT_TRUE(send(right));
    EXPECT_EQ(reads, 1);
}

TEST_F(IpcHostTest, HeadersAreJudgedBeforeTheKeyAndTheBodyOnlyAfterIt) {
    int reads = 0;
    auto reading = [&reads] {
        ++reads;
        return std::vector<std::uint8_t>{'{', '}'};
    };
    struct Case {
        const char* name;
        std::string key;
        std::string content_type;
        // The 500's text, or nothing for a request held unanswered.
        std::optional<std::string> refusal;
    };
    // The first two rows get the same answer whichever key was sent, since an unknown content type
    // ends the request before the key is compared. The third passes the headers, fails on the key
    // and is held without a reply.
    const std::vector<Case> cases = {
        {"wrong key, unknown type", "wrong", "text/xml", "content type text/xml is not implemented"},
        {"right key, unknown type", kKey, "text/xml", "content type text/xml is not implemented"},
        {"wrong key, known type", "wrong", "application/json", std::nullopt},
    };
    for (const auto& test : cases) {
        auto sent = request("plugin:autostart|enable", "{}", kAppOrigin, test.key, test.content_type);
        sent.body_reader = reading;
        auto reply = send(sent);
        // Checks that there is a reply exactly when one is expected, which also makes reading the
        // refusal below valid.
        ASSERT_EQ(reply.has_value(), test.refusal.has_value()) << test.name;
        if (reply) {
            EXPECT_EQ(reply->status, 500) << test.name;
            EXPECT_EQ(text_of(reply->body), *test.refusal) << test.name;
        }
    }
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(runs, 0);
    // The same request with the right key and a known type is read and runs.
    auto right = request("plugin:autostart|enable");
    right.body_reader = reading;
    ASSERT_TRUE(send(right));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(runs, 1);
}

TEST_F(IpcHostTest, ABodyThatCannotBeReadToItsEndRunsNothing) {
    auto broken = request("plugin:autostart|enable", R"({"whole":true})");
    // The body text set above is complete JSON, but the reader takes its place. The host must stop
    // at the failure and not fall back to that text or to an empty object.
    broken.body_reader = []() -> Expected<std::vector<std::uint8_t>> {
        return fail("the request body could not be read: connection reset");
    };
    auto reply = send(broken);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 500);
    EXPECT_EQ(text_of(reply->body), "the request body could not be read: connection reset");
    EXPECT_FALSE(header_of(*reply, "Tessik-Response"));
    EXPECT_EQ(runs, 0);
    // The same request with a body that reads whole runs its command.
    auto whole = send(request("plugin:autostart|enable", R"({"whole":true})"));
    ASSERT_TRUE(whole);
    EXPECT_EQ(header_of(*whole, "Tessik-Response"), "ok");
    EXPECT_EQ(runs, 1);
}

TEST_F(IpcHostTest, OnlyAFewWrongKeyRequestsAreKeptWaiting) {
    // Three more than the host will hold. The vector gets its full size here because the callbacks
    // write into its elements, and growing it later would move them.
    std::vector<std::optional<shell::SchemeResponse>> replies(held_wrong_key_requests + 3);
    for (std::size_t i = 0; i < replies.size(); ++i) {
        // The index is captured by value, since the loop changes i before the late callbacks run.
        shell.send_scheme_request("ipc", request("plugin:autostart|enable", "{}", kAppOrigin, "wrong"),
                                  [&replies, i](shell::SchemeResponse response) { replies[i] = response; });
    }
    shell.run_dispatched();
    // The three oldest were let go with a plain refusal; the rest still wait.
    for (std::size_t i = 0; i < replies.size(); ++i) {
        if (i < 3) {
            ASSERT_TRUE(replies[i]) << i;
            EXPECT_EQ(replies[i]->status, 500);
            EXPECT_EQ(text_of(replies[i]->body), wrong_key_refusal);
            EXPECT_FALSE(header_of(*replies[i], "Tessik-Response"));
        } else {
            EXPECT_FALSE(replies[i]) << i;
        }
    }
    EXPECT_EQ(runs, 0);
}

TEST_F(IpcHostTest, TheMismatchLineShowsOnlyAShortEscapedPrefix) {
    // A header value must be printable, so the scheme path carries the
    // long key and the message path the hostile one.
    std::string long_key(300, 'A');
    // Of the 300 letters the line shows the first eight and the full length, so the size of the
    // key is still known from the log.
    EXPECT_FALSE(send(request("plugin:autostart|enable", "{}", kAppOrigin, long_key)));
    // The forged opening is exactly eight bytes, a line break and "[fake] " with its space, so the
    // cut falls just before the real key. The escape sequence and the line separator after it are
    // dropped as well.
    std::string hostile = std::string("\n[fake] ") + kKey + "\x1b[2J\xe2\x80\xa8";
    EXPECT_TRUE(post(message("plugin:autostart|enable", Json::object(), hostile)).empty());
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("received 300 bytes: \"AAAAAAAA...\""), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("\"\\x0a[fake] ..."), std::string::npos) << log[1];
    for (const auto& line : log) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
        EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    }
    EXPECT_EQ(runs, 0);
}

TEST_F(IpcHostTest, TheMismatchLineNeverHoldsTheProcessKeyWhateverSurroundsIt) {
    const std::string key = kKey;
    // Cutting the key out of this would join its halves into a new copy.
    const std::string spliced = key.substr(0, 10) + key + key.substr(10);
    // As many as the log lets through at once.
    for (const auto& received : {spliced, key + "x", "x" + key, key.substr(0, 19) + "?"}) {
        EXPECT_FALSE(send(request("plugin:autostart|enable", "{}", kAppOrigin, received)));
    }
    EXPECT_TRUE(post(message("plugin:autostart|enable", Json::object(), spliced)).empty());
    // Four scheme requests and one message, each logged once.
    ASSERT_EQ(log.size(), 5u);
    for (const auto& line : log) EXPECT_EQ(line.find(key), std::string::npos) << line;
}

TEST_F(IpcHostTest, MessagesAreAnsweredInTheSendingDocument) {
    // The answer is a script that names callback 21, the success id. A failed command names 22,
    // the error id, as further down.
    EXPECT_EQ(post(message("plugin:autostart|enable", {{"a", 1}})),
              std::vector<std::string>{delivered(R"("callback", 21, {"a":1})")});
    EXPECT_EQ(last.origin, kAppOrigin);
    EXPECT_EQ(last.header("X-Probe"), "from options");
    // The options carried a header of this name with other text, and the command sees neither that
    // nor the real key.
    EXPECT_FALSE(last.header("Tessik-Invoke-Key"));
    EXPECT_EQ(last.document, documents->document("main", kDocument));
    // The bytes 1, 2, 3 are AQID in base64. The script decodes them with the built-in method where
    // there is one and otherwise with atob, and passes on the underlying buffer.
    EXPECT_EQ(post(message("plugin:autostart|disable")),
              std::vector<std::string>{delivered("\"callback\", 21, ((t) => Uint8Array.fromBase64 ? Uint8Array.fromBase64(t) : Uint8Array.from(atob(t), (c) => c.charCodeAt(0)))(\"AQID\").buffer")});
    EXPECT_EQ(post(message("plugin:autostart|is_enabled")),
              std::vector<std::string>{delivered(R"("callback", 22, "command is_enabled missing required key flag")")});
    // A null payload is accepted for a command that takes no arguments.
    EXPECT_EQ(post(message("plugin:app|version", nullptr)),
              std::vector<std::string>{delivered(R"("callback", 21, "1.0.0")")});
}

// Bytes follow the message's JSON text as base64 and reach the command as
// one binary value; the page gets them back as the list of numbers the
// message path has always given. Anything but base64 runs nothing.
TEST_F(IpcHostTest, MessageBytesArriveAsTheirNumbers) {
    Json sent = message("plugin:autostart|enable");
    // A zero byte divides the two parts. JSON text escapes control characters, so the first raw
    // zero can only be the end of the JSON.
    auto raw = [&](const std::string& bytes) { return post_text(sent.dump() + '\0' + bytes); };
    // AQL/ decodes to 1, 2, 255. The extra "list" argument sets this reply apart from the plain
    // buffer of a bytes result.
    EXPECT_EQ(raw("AQL/"),
              std::vector<std::string>{delivered("\"callback\", 21, ((t) => Uint8Array.fromBase64 ? Uint8Array.fromBase64(t) : Uint8Array.from(atob(t), (c) => c.charCodeAt(0)))(\"AQL/\"), \"list\"")});
    EXPECT_EQ(std::get<Json>(last.body), Json::binary({1, 2, 255}));
    EXPECT_EQ(runs, 1);
    // A length that is not a multiple of four, a space inside, and a second zero byte followed by
    // valid base64. Each has to be refused whole through the error callback, not decoded up to the
    // bad character.
    for (const std::string& bad : {std::string("AQL"), std::string("AQ L/"), "AQL/" + std::string(1, '\0') + "AQL/"}) {
        SCOPED_TRACE(bad);
        auto delivered_now = raw(bad);
        ASSERT_EQ(delivered_now.size(), 1u);
        EXPECT_NE(delivered_now[0].find("\"callback\", 22"), std::string::npos) << delivered_now[0];
    }
    // Still the one run of the good message above.
    EXPECT_EQ(runs, 1);
}

// A binary value inside a JSON reply is written as its byte values, not as
// the JSON library's own object.
TEST(IpcReply, BinaryValuesAreWrittenAsByteArrays) {
    // Covers a binary value as a member and inside a list, where an empty one becomes an empty
    // array and not null. The keys come out sorted, so empty precedes got.
    EXPECT_EQ(json_text({{"got", Json::binary({1, 255})}, {"empty", {Json::binary({})}}}),
              R"({"empty":[[]],"got":[1,255]})");
}

TEST_F(IpcHostTest, MessagesAreCheckedAgainstTheSendingDocumentNotTheWebView) {
    // The web view shows the application, but the sender is elsewhere.
    EXPECT_EQ(post(message("plugin:autostart|enable", Json::object(), kKey, kOtherOrigin)),
              std::vector<std::string>{delivered(R"("callback", 22, "Command plugin:autostart|enable not allowed by ACL")")});
    EXPECT_EQ(runs, 0);
}

// The message path judges the sender's origin as the scheme path judges its
// Origin header. An opaque origin is granted nothing, and a URL, which an
// opaque document on the application's host could name as its own, is not
// taken for an origin at all.
TEST_F(IpcHostTest, MessagesAreJudgedByTheSendingDocumentsOrigin) {
    struct Case {
        const char* origin;
        const char* command;
        std::string delivered;
    };
    // A serialised origin has no path, so even a lone trailing slash makes the text a URL and no
    // origin. The string null is how an opaque origin is written; it is accepted as an origin but
    // granted nothing, which is why its error comes from the access check.
    const Case cases[] = {
        {kAppOrigin, "plugin:app|name", R"("callback", 21, "Tessik")"},
        {kAppOrigin, "plugin:autostart|enable", R"("callback", 21, {})"},
        {"null", "plugin:app|name", R"("callback", 22, "Command plugin:app|name not allowed by ACL")"},
        {"null", "plugin:autostart|enable", R"("callback", 22, "Command plugin:autostart|enable not allowed by ACL")"},
        {"https://app.example/inbox", "plugin:autostart|enable",
         R"("callback", 22, "the message does not say which document sent it")"},
        {"https://app.example/", "plugin:app|name", R"("callback", 22, "the message does not say which document sent it")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.origin) + " " + c.command);
        EXPECT_EQ(post(message(c.command, Json::object(), kKey, c.origin)), std::vector<std::string>{delivered(c.delivered)});
    }
    // Only the second row gets as far as the probe.
    EXPECT_EQ(runs, 1);
}

TEST_F(IpcHostTest, AReplyMeantForAReplacedDocumentIsDropped) {
    // A new document, or a web process that ended and took the old one along.
    const std::function<void(shell::fake::FakeWindow&)> replacements[] = {
        [](shell::fake::FakeWindow& window) { window.commit_document(); },
        [](shell::fake::FakeWindow& window) { window.end_web_process(shell::WebProcessEnd::Crashed); },
    };
    int expected_runs = 0;
    for (const auto& replace : replacements) {
        // Calls the handler directly and leaves the command queued, so that the document can be
        // replaced between the message and its run.
        shell.message_handlers.at("ipc")({"main", message("plugin:autostart|enable").dump()});
        const std::size_t before = shell.window("main")->evaluated_scripts().size();
        replace(*shell.window("main"));
        shell.executor().run_pending();
        // The command still runs, as its work was accepted before the change. Only the script is
        // held back, since it would otherwise be evaluated in a page that never asked.
        EXPECT_EQ(runs, ++expected_runs);
        EXPECT_EQ(shell.window("main")->evaluated_scripts().size(), before);
    }
}

TEST_F(IpcHostTest, MessagesWithAWrongOrMissingKeyRunNothing) {
    auto without_key = message("plugin:autostart|enable");
    without_key.erase("__tessikInvokeKey");
    auto numeric_key = message("plugin:autostart|enable");
    // A key of the wrong JSON type has to count as a wrong key and must not raise an error while
    // it is read.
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
    // With the right key and an error id there is somewhere to report to, so the sender learns
    // what was missing.
    EXPECT_EQ(post(no_command), std::vector<std::string>{delivered(R"("callback", 22, "the message has no command")")});
    auto no_ids = message("plugin:autostart|enable");
    // Without the error id the host has no callback to name, so it evaluates no script at all.
    no_ids.erase("error");
    EXPECT_TRUE(post(no_ids).empty());
    // A message that names no document or no sender origin runs nothing.
    for (const char* member : {"__tessikDocument", "__tessikOrigin"}) {
        auto nameless = message("plugin:autostart|enable");
        nameless.erase(member);
        // The answer is not examined here; what matters is the run count at the end of the test.
        post(nameless);
    }
    auto bad_url = message("plugin:autostart|enable", Json::object(), kKey, "not a url");
    EXPECT_EQ(post(bad_url),
              std::vector<std::string>{delivered(R"("callback", 22, "the message does not say which document sent it")")});
    // Text that does not parse has no key member to compare, so it is treated like a wrong key:
    // one log line and no reply. The malformed messages above had the right key and added nothing
    // to the log.
    shell.message_handlers.at("ipc")({"main", "not json"});
    EXPECT_EQ(log.size(), 1u);  // no key at all: reported, not run
    EXPECT_EQ(runs, 0);
}

}  // namespace tessik::bridge
