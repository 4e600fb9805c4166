/*
 * Splits a posted message into JSON text and an optional base64 tail, and builds a request from
 * the two. The result is filled in as members are read, so a refusal further down still carries
 * the key, error id and document token found before it. The small readers treat a member of the
 * wrong type like an absent one, and the checks on required members then turn that into a refusal.
 */
#include "bridge/message_request.h"

#include <limits>

#include "base/base64.h"
#include "permissions/origin.h"

namespace tessik::bridge {

namespace {

std::string text_member(const Json& object, std::string_view name) {
    auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Takes unsigned integers up to 4294967295. For -1, 1.5 or 4294967296 it gives nullopt, so the
// cast can't turn an id that is too large into another valid one.
std::optional<std::uint32_t> id_member(const Json& object, const char* name) {
    auto found = object.find(name);
    if (found == object.end() || !found->is_number_unsigned()) return std::nullopt;
    auto value = found->get<std::uint64_t>();
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::vector<std::pair<std::string, std::string>> option_headers(const Json& object) {
    std::vector<std::pair<std::string, std::string>> headers;
    auto options = object.find("options");
    if (options == object.end() || !options->is_object()) return headers;
    auto entries = options->find("headers");
    if (entries == options->end() || !entries->is_object()) return headers;
    for (const auto& [name, value] : entries->items()) {
        // A header left out here does not fail the message; the others still go through.
        if (value.is_string() && !is_bridge_secret_header(name)) headers.emplace_back(name, value.get<std::string>());
    }
    return headers;
}

}  // namespace

MessageParse parse_script_message(const shell::ScriptMessage& message) {
    MessageParse parse{{}, fail("the message is not a JSON object"), std::nullopt, {}};
    std::string_view text = message.body;
    std::optional<std::string_view> bytes;
    // The first separator decides. One with nothing after it still sets bytes, and then payload is
    // ignored below.
    if (auto separator = text.find(bytes_separator); separator != std::string_view::npos) {
        bytes = text.substr(separator + 1);
        text = text.substr(0, separator);
    }
    // With exceptions off, bad JSON gives a discarded value, which is not an object, so the
    // failure set at the start is returned.
    Json object = Json::parse(text, nullptr, false);
    if (!object.is_object()) return parse;

    parse.invoke_key = text_member(object, invoke_key_property);
    parse.error_id = id_member(object, "error");
    parse.document = text_member(object, document_property);
    const std::string origin = text_member(object, origin_property);

    IpcRequest request;
    auto command = object.find("cmd");
    if (command == object.end() || !command->is_string()) {
        parse.request = fail("the message has no command");
        return parse;
    }
    request.command = command->get<std::string>();
    auto callback = id_member(object, "callback");
    if (!callback || !parse.error_id) {
        parse.request = fail("the message has no callback ids");
        return parse;
    }
    request.callback = *callback;
    request.error = *parse.error_id;
    if (parse.document.empty() || !permissions::is_serialised_origin(origin)) {
        parse.request = fail("the message does not say which document sent it");
        return parse;
    }
    request.invoke_key = parse.invoke_key;
    request.document = parse.document;
    request.origin = origin;
    auto payload = object.find("payload");
    if (bytes) {
        auto decoded = base::base64_decode(*bytes);
        if (!decoded) {
            parse.request = fail("the message's bytes are not base64");
            return parse;
        }
        // The bytes become a binary JSON value, which keeps them apart from a payload that is a
        // string.
        request.body = Json::binary(std::move(*decoded));
    } else if (payload != object.end() && !payload->is_null()) {
        request.body = std::move(*payload);
    }
    request.headers = option_headers(object);
    parse.request = std::move(request);
    return parse;
}

}  // namespace tessik::bridge
