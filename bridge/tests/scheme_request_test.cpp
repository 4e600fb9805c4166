/*
 * Checks how a request on the ipc scheme is turned into an IpcRequest, or refused with an exact
 * message. Parsing has two steps: the header step judges the headers without touching the body,
 * and the second step fills the same IpcRequest with the rest and needs a document. Most tests
 * start from one valid request, change it and run both steps through a local helper. Since the
 * refusal messages are compared whole, they also show which check comes first when two things are
 * wrong.
 */
#include "bridge/scheme_request.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessik::bridge {

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// The baseline that the tests alter, and itself accepted by both steps. In the URL %3A stands for
// ":" and %7C for "|", so the command reads "plugin:autostart|enable". A new required header has
// to be added here, or the cases below will be refused for the wrong reason.
shell::SchemeRequest valid_request() {
    shell::SchemeRequest request;
    request.method = "POST";
    request.url = "ipc://localhost/plugin%3Aautostart%7Cenable";
    request.headers = {{"Content-Type", "application/json"},
                       {"Tessik-Invoke-Key", "k3y"},
                       {"Origin", "https://app.example"},
                       {"Tessik-Callback", "1"},
                       {"Tessik-Error", "2"},
                       {"Tessik-Document", "d0c"}};
    const std::string body = R"({"a":1})";
    request.body.assign(body.begin(), body.end());
    request.window_label = "main";
    return request;
}

// Replaces the value in place, so a request never ends up with the same header twice; a name not
// yet present is appended. Names are matched exactly as spelled, so use the spelling of
// valid_request().
void set_header(shell::SchemeRequest& request, const std::string& name, const std::string& value) {
    for (auto& [key, existing] : request.headers) {
        if (key == name) {
            existing = value;
            return;
        }
    }
    request.headers.emplace_back(name, value);
}

void drop_header(shell::SchemeRequest& request, const std::string& name) {
    // Removes every header of that name, again matched with its exact spelling; another spelling
    // would leave the request unchanged.
    std::erase_if(request.headers, [&](const auto& header) { return header.first == name; });
}

// Both steps, as the host takes them for a request with the right key.
Expected<IpcRequest> parse_scheme_request(const shell::SchemeRequest& request) {
    // A refusal here returns at once, so the second step runs only on headers that were accepted.
    auto parsed = parse_scheme_headers(request);
    if (!parsed) return parsed;
    // Writes into *parsed, which is why the same object is returned afterwards. Only the error has
    // to be carried over by hand, because the two steps return different types.
    if (auto body = read_scheme_rest(request, *parsed); !body) return unexpected(body.error());
    return parsed;
}

// The change is applied to a fresh valid request, so the faults it makes are the only ones present
// and no case affects the next.
struct RefusedCase {
    const char* name;
    std::function<void(shell::SchemeRequest&)> change;
    std::string message;
};

}  // namespace

TEST(SchemeRequest, RefusalsCarryTheirMessagesInCheckOrder) {
    // Values with control characters, 0x7f or bytes above ASCII are refused as not being strings,
    // before their content is judged: "1\n" fails for that reason and not as a bad number.
    // 4294967296 is 2^32, one more than 32 bits hold. A hex escape takes in every hex digit that
    // follows it, so the character after one must not be 0-9 or a-f: "k\x01y" is three characters,
    // but "k\x01b" would be two.
    const std::vector<RefusedCase> cases = {
        {"key header absent", [](auto& r) { drop_header(r, "Tessik-Invoke-Key"); }, "missing Tessik-Invoke-Key header"},
        {"key not printable", [](auto& r) { set_header(r, "Tessik-Invoke-Key", "k\x01y"); },
         "Tessik-Invoke-Key header value must be a string"},
        {"key with a byte above ASCII", [](auto& r) { set_header(r, "Tessik-Invoke-Key", "k\xc3\xa9y"); },
         "Tessik-Invoke-Key header value must be a string"},
        {"Origin absent", [](auto& r) { drop_header(r, "Origin"); }, "missing Origin header"},
        {"Origin not printable", [](auto& r) { set_header(r, "Origin", "https://a\x7f.example"); },
         "Origin header value must be a string"},
        {"Origin not a URL", [](auto& r) { set_header(r, "Origin", "app.example"); },
         "Origin header is not a valid URL"},
        // An opaque origin is sent as "null", which is no URL either.
        {"Origin null", [](auto& r) { set_header(r, "Origin", "null"); }, "Origin header is not a valid URL"},
        {"callback absent", [](auto& r) { drop_header(r, "Tessik-Callback"); }, "missing Tessik-Callback header"},
        {"callback not printable", [](auto& r) { set_header(r, "Tessik-Callback", "1\n"); },
         "Tessik-Callback header value must be a string"},
        {"callback not numeric", [](auto& r) { set_header(r, "Tessik-Callback", "12a"); },
         "Tessik-Callback header value must be a numeric string"},
        {"callback negative", [](auto& r) { set_header(r, "Tessik-Callback", "-1"); },
         "Tessik-Callback header value must be a numeric string"},
        {"callback empty", [](auto& r) { set_header(r, "Tessik-Callback", ""); },
         "Tessik-Callback header value must be a numeric string"},
        {"callback two plus signs", [](auto& r) { set_header(r, "Tessik-Callback", "++1"); },
         "Tessik-Callback header value must be a numeric string"},
        {"callback above u32", [](auto& r) { set_header(r, "Tessik-Callback", "4294967296"); },
         "Tessik-Callback header value must be a numeric string"},
        {"callback with a space", [](auto& r) { set_header(r, "Tessik-Callback", " 1"); },
         "Tessik-Callback header value must be a numeric string"},
        {"error absent", [](auto& r) { drop_header(r, "Tessik-Error"); }, "missing Tessik-Error header"},
        {"error not numeric", [](auto& r) { set_header(r, "Tessik-Error", "0x2"); },
         "Tessik-Error header value must be a numeric string"},
        {"other content type", [](auto& r) { set_header(r, "Content-Type", "text/plain"); },
         "content type text/plain is not implemented"},
        {"no content type", [](auto& r) { drop_header(r, "Content-Type"); }, "content type (none) is not implemented"},
        // Order: the key header is looked at before Origin, Origin before the
        // ids, the ids before the body.
        {"key and Origin absent", [](auto& r) { drop_header(r, "Tessik-Invoke-Key"); drop_header(r, "Origin"); },
         "missing Tessik-Invoke-Key header"},
        {"Origin and callback bad", [](auto& r) { drop_header(r, "Origin"); set_header(r, "Tessik-Callback", "x"); },
         "missing Origin header"},
        {"callback and error bad", [](auto& r) { set_header(r, "Tessik-Callback", "x"); drop_header(r, "Tessik-Error"); },
         "Tessik-Callback header value must be a numeric string"},
        {"error and content type bad", [](auto& r) { drop_header(r, "Tessik-Error"); set_header(r, "Content-Type", "x/y"); },
         "missing Tessik-Error header"},
        // The content type is a header like the others: judged before the
        // document, which waits for the key.
        {"content type and document bad", [](auto& r) { drop_header(r, "Tessik-Document"); set_header(r, "Content-Type", "text/xml"); },
         "content type text/xml is not implemented"},
    };
    for (const auto& test : cases) {
        auto request = valid_request();
        test.change(request);
        auto parsed = parse_scheme_request(request);
        // ASSERT ends the whole test at the first request that is wrongly accepted, since there is
        // no error to read then; a wrong message only marks its case and lets the loop go on.
        ASSERT_FALSE(parsed) << test.name;
        EXPECT_EQ(parsed.error().message, test.message) << test.name;
    }
}

TEST(SchemeRequest, BadJsonGivesTheParsersMessage) {
    auto request = valid_request();
    // Cut off after the colon, so the headers are fine and the fault shows only when the body is
    // parsed. Only "parse error" is looked for, as the rest of the text belongs to the JSON
    // parser.
    const std::string body = "{\"a\":";
    request.body.assign(body.begin(), body.end());
    auto parsed = parse_scheme_request(request);
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().message.find("parse error"), std::string::npos) << parsed.error().message;
}

TEST(SchemeRequest, ReadsCommandIdsOriginAndBody) {
    // Each field of the result is compared with the baseline, the command in its decoded form. The
    // ids arrive as header text and come out as numbers.
    auto parsed = parse_scheme_request(valid_request());
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(parsed->command, "plugin:autostart|enable");
    EXPECT_EQ(parsed->invoke_key, "k3y");
    EXPECT_EQ(parsed->origin, "https://app.example");
    EXPECT_EQ(parsed->callback, 1u);
    EXPECT_EQ(parsed->error, 2u);
    EXPECT_EQ(parsed->document, "d0c");
    // std::get throws if the body holds the other alternative, so this also checks that a JSON
    // content type gives Json and not Bytes.
    EXPECT_EQ(std::get<Json>(parsed->body), Json({{"a", 1}}));
}

TEST(SchemeRequest, TheHeaderStepJudgesTheContentTypeWithoutTheBodyAndTheRestNeedsADocument) {
    // Takes the request by value and gives the copy a body reader that fails the test when called.
    // Wrapping a request this way proves that the header step leaves the body alone, whether it
    // accepts or refuses.
    auto unread = [](shell::SchemeRequest request) {
        request.body_reader = []() -> std::vector<std::uint8_t> {
            ADD_FAILURE() << "the body was read before the key was checked";
            return {};
        };
        return request;
    };
    EXPECT_TRUE(parse_scheme_headers(unread(valid_request())));
    auto xml = valid_request();
    set_header(xml, "Content-Type", "text/xml");
    EXPECT_EQ(parse_scheme_headers(unread(xml)).error().message, "content type text/xml is not implemented");
    auto nameless = valid_request();
    drop_header(nameless, "Tessik-Document");
    // Without a document the header step still succeeds; the line below shows the second step
    // refusing the same request. That call uses the unwrapped request, because the second step is
    // allowed to read the body.
    EXPECT_TRUE(parse_scheme_headers(unread(nameless)));
    EXPECT_EQ(parse_scheme_request(nameless).error().message, "missing Tessik-Document header");
}

TEST(SchemeRequest, AcceptedForms) {
    struct Case {
        const char* name;
        std::function<void(shell::SchemeRequest&)> change;
        std::function<void(const IpcRequest&)> check;
    };
    // "+42" is read as 42: one leading plus is allowed, whereas the refusal table rejects two.
    // 4294967295 is 2^32 - 1, the last value that fits. The mixed-case row replaces the whole
    // header list, because set_header() would only append differently spelled duplicates. An empty
    // body becomes an empty object for JSON but stays an empty byte list for raw content. In "a%2"
    // the escape lacks its second digit, so it is left as it stands.
    const std::vector<Case> cases = {
        {"leading plus", [](auto& r) { set_header(r, "Tessik-Callback", "+42"); },
         [](const IpcRequest& p) { EXPECT_EQ(p.callback, 42u); }},
        {"largest u32", [](auto& r) { set_header(r, "Tessik-Error", "4294967295"); },
         [](const IpcRequest& p) { EXPECT_EQ(p.error, 4294967295u); }},
        {"header names in any case", [](auto& r) { r.headers = {{"content-type", "application/json"},
                                                                {"tessik-invoke-key", "k"}, {"origin", "https://a.example"},
                                                                {"TESSIK-CALLBACK", "7"}, {"tessik-error", "8"},
                                                                {"tessik-document", "d"}}; },
         [](const IpcRequest& p) { EXPECT_EQ(p.callback, 7u); EXPECT_EQ(p.error, 8u); }},
        {"empty JSON body", [](auto& r) { r.body.clear(); },
         [](const IpcRequest& p) { EXPECT_EQ(std::get<Json>(p.body), Json::object()); }},
        {"JSON with a charset", [](auto& r) { set_header(r, "Content-Type", "application/json; charset=UTF-8"); },
         [](const IpcRequest& p) { EXPECT_EQ(std::get<Json>(p.body), Json({{"a", 1}})); }},
        {"raw bytes stay bytes", [](auto& r) {
             set_header(r, "Content-Type", "application/octet-stream");
             // A zero byte, a byte above ASCII and an opening brace: none of them may end the
             // body, be converted, or make it pass for JSON.
             r.body = {0, 255, '{'};
         },
         [](const IpcRequest& p) { EXPECT_EQ(std::get<Bytes>(p.body), (Bytes{0, 255, '{'})); }},
        {"empty raw body", [](auto& r) { set_header(r, "Content-Type", "application/octet-stream"); r.body.clear(); },
         [](const IpcRequest& p) { EXPECT_EQ(std::get<Bytes>(p.body), Bytes{}); }},
        {"command decoded, query dropped", [](auto& r) { r.url = "ipc://localhost/plugin%3Aapp%7Cversion?x=1"; },
         [](const IpcRequest& p) { EXPECT_EQ(p.command, "plugin:app|version"); }},
        {"stray percent kept", [](auto& r) { r.url = "ipc://localhost/a%2"; },
         [](const IpcRequest& p) { EXPECT_EQ(p.command, "a%2"); }},
    };
    for (const auto& test : cases) {
        auto request = valid_request();
        test.change(request);
        auto parsed = parse_scheme_request(request);
        // The message is evaluated only when the assertion fails, so error() is not called on a
        // successful result.
        ASSERT_TRUE(parsed) << test.name << ": " << parsed.error().message;
        // The check functions do not know which case they belong to; the trace adds the name to a
        // failure inside them.
        SCOPED_TRACE(test.name);
        test.check(*parsed);
    }
}

}  // namespace tessik::bridge
