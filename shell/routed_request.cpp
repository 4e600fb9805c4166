/*
 * Translates between the bridge's JSON text and the shell's request and response types. A request
 * is checked member by member and refused at the first thing that does not fit. For a reply,
 * is_text_reply chooses how the body travels, and the base64 member tells the reader which way was
 * taken.
 */
#include "shell/routed_request.h"

#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "base/headers.h"
#include "base/utf8.h"

namespace tessik::shell {

namespace {

using nlohmann::json;

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

Expected<SchemeRequest> routed_request(std::string_view text, std::string_view scheme) {
    // With exceptions turned off, bad JSON gives a discarded value; that is no object either, so
    // the next check refuses both.
    const json fields = json::parse(text, nullptr, false);
    if (!fields.is_object()) return fail("a scheme request must be the JSON text of an object");
    // A null value that stands for an absent member and fails the type checks below like a wrong
    // one. Being static, it can be returned by reference.
    static const json missing;
    const auto member = [&fields](const char* name) -> const json& {
        auto found = fields.find(name);
        return found == fields.end() ? missing : *found;
    };
    const json& url = member("url");
    const json& origin = member("origin");
    const json& body = member("body");
    const json& headers = member("headers");
    const std::string prefix = std::string(scheme) + "://";
    if (!url.is_string() || !url.get_ref<const std::string&>().starts_with(prefix)) {
        return fail("a scheme request must name a " + std::string(scheme) + " URL");
    }
    if (!origin.is_string() || !body.is_string() || !headers.is_array()) {
        return fail("a scheme request needs an origin, a body and a header list");
    }
    SchemeRequest request;
    request.method = "POST";
    request.url = url.get<std::string>();
    for (const json& entry : headers) {
        if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string() || !entry[1].is_string()) {
            return fail("a scheme request header must be a name and a value");
        }
        const auto& name = entry[0].get_ref<const std::string&>();
        if (!base::equals_ignoring_ascii_case(name, "Origin")) request.headers.emplace_back(name, entry[1].get<std::string>());
    }
    // Added after the loop has dropped any other Origin, so the request carries exactly one.
    request.headers.emplace_back("Origin", origin.get<std::string>());
    const auto& content = body.get_ref<const std::string&>();
    request.body.assign(content.begin(), content.end());
    return request;
}

bool is_text_reply(const SchemeResponse& reply) {
    for (const auto& [name, value] : reply.headers) {
        if (!base::equals_ignoring_ascii_case(name, "Content-Type")) continue;
        // Without a comma, find gives npos and the whole value is kept; "text/plain, text/html" is
        // cut to "text/plain".
        std::string_view type = std::string_view(value).substr(0, value.find(','));
        while (!type.empty() && is_ascii_space(type.front())) type.remove_prefix(1);
        while (!type.empty() && is_ascii_space(type.back())) type.remove_suffix(1);
        // The match is exact, so a type with parameters, such as "text/plain; charset=utf-8",
        // travels as base64.
        return type == "application/json" || type == "text/plain";
    }
    return false;
}

std::string reply_text(const SchemeResponse& reply) {
    // Starts as an array so that a reply without headers still gives [] and each pair is appended
    // as a two-element list.
    json headers = json::array();
    for (const auto& [name, value] : reply.headers) headers.push_back({name, value});
    const bool text = is_text_reply(reply);
    std::string body = text ? base::with_utf8_replacements({reinterpret_cast<const char*>(reply.body.data()),
                                                             reply.body.size()})
                            : base::base64_encode(reply.body);
    json fields = {{"status", reply.status}, {"headers", std::move(headers)}, {"body", std::move(body)}, {"base64", !text}};
    // Header values may hold bytes that are not UTF-8; without the replace handler dump would
    // throw on them.
    return fields.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace tessik::shell
