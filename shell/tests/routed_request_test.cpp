/*
 * Checks both directions of a scheme request carried as JSON text. routed_request() turns a
 * message into a request or refuses it with an exact error text, and reply_text() turns the
 * response into a JSON object with status, headers, body and a base64 flag. The reply tests parse
 * that object again through fields_of(), so they compare values and do not depend on how the JSON
 * is laid out.
 */
#include "shell/routed_request.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tessik::shell {
namespace {

using nlohmann::json;

std::vector<std::uint8_t> routed_bytes(std::string_view text) { return {text.begin(), text.end()}; }

json fields_of(const SchemeResponse& reply) { return json::parse(reply_text(reply)); }

TEST(RoutedRequest, BecomesThePostAFetchWouldHaveMade) {
    const json message = {{"url", "ipc://localhost/plugin%3Aapp%7Cversion"},
                          {"headers", json::array({json::array({"Content-Type", "application/json"}),
                                                   json::array({"oRiGiN", "https://evil.example"})})},
                          {"body", "{\"a\":1}"},
                          {"origin", "https://app.example"}};
    // The message names no method, yet the request comes out as a POST. Its "oRiGiN" header is
    // dropped and the separate origin field supplies the Origin, while the URL keeps its %3A and
    // %7C escapes undecoded.
    auto request = routed_request(message.dump(), "ipc");
    ASSERT_TRUE(request) << request.error().message;
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->url, "ipc://localhost/plugin%3Aapp%7Cversion");
    // The page's own Origin goes, in any letter case; the bridge world's
    // comes last.
    const std::vector<std::pair<std::string, std::string>> headers = {{"Content-Type", "application/json"},
                                                                       {"Origin", "https://app.example"}};
    EXPECT_EQ(request->headers, headers);
    EXPECT_EQ(request->body, routed_bytes("{\"a\":1}"));
}

TEST(RoutedRequest, RefusesWhatIsNotARequestOfTheScheme) {
    const json good = {{"url", "ipc://localhost/c"}, {"headers", json::array()}, {"body", ""}, {"origin", "o"}};
    // Both helpers change a copy, so each case differs from the good message in one field only.
    const auto with = [&good](const char* name, json value) {
        json changed = good;
        changed[name] = std::move(value);
        return changed.dump();
    };
    const auto without = [&good](const char* name) {
        json changed = good;
        changed.erase(name);
        return changed.dump();
    };
    const std::string not_an_object = "a scheme request must be the JSON text of an object";
    const std::string wrong_url = "a scheme request must name a ipc URL";
    const std::string incomplete = "a scheme request needs an origin, a body and a header list";
    const std::string bad_header = "a scheme request header must be a name and a value";
    // The scheme must match whole: "ipcx" begins with "ipc" and is still refused. A missing url
    // counts as a wrong URL, not as an incomplete request, and a header's value must be a string,
    // so ["a", 1] fails.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", not_an_object},
        {"[1]", not_an_object},
        {"{\"url\": ", not_an_object},
        {with("url", "https://app.example/"), wrong_url},
        {with("url", "ipcx://localhost/c"), wrong_url},
        {without("url"), wrong_url},
        {without("origin"), incomplete},
        {with("body", json::array({1})), incomplete},
        {with("headers", json::object()), incomplete},
        {with("headers", json::array({json::array({"a"})})), bad_header},
        {with("headers", json::array({json::array({"a", 1})})), bad_header},
        {with("headers", json::array({"a: b"})), bad_header},
    };
    // The unchanged message must pass, or the refusals below could come from something other than
    // the one changed field.
    ASSERT_TRUE(routed_request(good.dump(), "ipc"));
    for (const auto& [text, message] : cases) {
        auto request = routed_request(text, "ipc");
        ASSERT_FALSE(request) << text;
        EXPECT_EQ(request.error().message, message) << text;
    }
}

TEST(RoutedRequest, RepliesGoBackAsTextOrBase64ByTheirFirstContentType) {
    // Only the first item of a comma-separated list counts, with blanks around it ignored:
    // "text/html, text/plain" goes as base64. A parameter also rules text out, as in
    // "application/json; charset=utf-8".
    const std::vector<std::pair<std::string, bool>> types = {
        {"application/json", true},        {"text/plain", true},      {" \ttext/plain\r\n", true},
        {"application/json, text/html", true}, {"text/html, text/plain", false},
        {"application/json; charset=utf-8", false}, {"application/octet-stream", false},
    };
    for (const auto& [type, text] : types) {
        SchemeResponse reply{201, {{"content-type", type}, {"Tessik-Response", "ok"}}, routed_bytes("\x01\x02")};
        EXPECT_EQ(is_text_reply(reply), text) << type;
        const json fields = fields_of(reply);
        EXPECT_EQ(fields["status"], 201);
        EXPECT_EQ(fields["headers"], json::array({json::array({"content-type", type}), json::array({"Tessik-Response", "ok"})}));
        EXPECT_EQ(fields["base64"], !text) << type;
        // The bytes 01 02 split into the six-bit groups 0, 16 and 8, which are A, Q and I, with
        // one "=" as padding.
        EXPECT_EQ(fields["body"], text ? "\x01\x02" : "AQI=") << type;
    }
    // Without a content type the reply is not text.
    EXPECT_FALSE(is_text_reply(SchemeResponse{200, {}, {}}));
}

TEST(RoutedRequest, TextThatIsNotUtf8ReadsAsAFetchWouldReadIt) {
    // E2 82 is the start of a valid sequence, so it becomes one mark, as does F0 9F 98. ED cannot
    // be followed by A0, nor F4 by 90, so there each byte is bad by itself: three marks and four.
    // C0 never starts a sequence, hence two for C0 AF.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain \xe2\x98\x83 \xf0\x9f\x98\x80", "plain \xe2\x98\x83 \xf0\x9f\x98\x80"},
        {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
        // One U+FFFD for each maximal part of a sequence, one for each
        // other bad byte.
        {"caf\xc3", "caf\xef\xbf\xbd"},
        {"\xe2\x82x", "\xef\xbf\xbdx"},
        {"\xff\xfe", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"\xf0\x9f\x98", "\xef\xbf\xbd"},
        {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& [body, read] : cases) {
        // JSON text must be valid UTF-8 for json::parse to take it, so the bad bytes have to be
        // replaced before the reply is written out.
        const json fields = fields_of(SchemeResponse{200, {{"Content-Type", "text/plain"}}, routed_bytes(body)});
        EXPECT_EQ(fields["body"].get<std::string>(), read) << testing::PrintToString(body);
    }
}

}  // namespace
}  // namespace tessik::shell
