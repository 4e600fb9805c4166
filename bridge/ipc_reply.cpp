#include "bridge/ipc_reply.h"

#include <optional>
#include <span>

#include "base/base64.h"
#include "bridge/ipc_request.h"

namespace tessik::bridge {

namespace {

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// The page reads the reply of another origin's scheme only with these.
void add_cors(shell::SchemeResponse& response) {
    response.headers.emplace_back("Access-Control-Allow-Origin", "*");
    response.headers.emplace_back("Access-Control-Expose-Headers", std::string(response_header));
}

bool holds_binary(const Json& value) {
    if (value.is_binary()) return true;
    if (!value.is_structured()) return false;
    for (const Json& element : value) {
        if (holds_binary(element)) return true;
    }
    return false;
}

// The library would write a binary value as an object of its own making.
Json with_byte_arrays(const Json& value) {
    if (value.is_binary()) return Json(static_cast<const Bytes&>(value.get_binary()));
    if (!value.is_structured()) return value;
    Json copy = value.is_array() ? Json::array() : Json::object();
    for (auto entry = value.begin(); entry != value.end(); ++entry) {
        if (value.is_array()) {
            copy.push_back(with_byte_arrays(*entry));
        } else {
            copy[entry.key()] = with_byte_arrays(*entry);
        }
    }
    return copy;
}

}  // namespace

std::string json_text(const Json& value) {
    constexpr auto dump = [](const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); };
    return holds_binary(value) ? dump(with_byte_arrays(value)) : dump(value);
}

shell::SchemeResponse command_reply(CommandResult result) {
    shell::SchemeResponse response;
    response.status = 200;
    if (!result) {
        response.headers.emplace_back("Content-Type", "application/json");
        response.headers.emplace_back(std::string(response_header), "error");
        response.body = bytes_of(json_text(Json(result.error().message)));
    } else if (auto* bytes = std::get_if<Bytes>(&*result)) {
        response.headers.emplace_back("Content-Type", "application/octet-stream");
        response.headers.emplace_back(std::string(response_header), "ok");
        response.body = std::move(*bytes);
    } else {
        response.headers.emplace_back("Content-Type", "application/json");
        response.headers.emplace_back(std::string(response_header), "ok");
        response.body = bytes_of(json_text(std::get<Json>(*result)));
    }
    add_cors(response);
    return response;
}

shell::SchemeResponse transport_failure(int status, const std::string& text) {
    shell::SchemeResponse response;
    response.status = status;
    response.headers.emplace_back("Content-Type", "text/plain");
    response.body = bytes_of(text);
    add_cors(response);
    return response;
}

shell::SchemeResponse options_reply() {
    shell::SchemeResponse response;
    response.status = 200;
    response.headers.emplace_back("Access-Control-Allow-Headers", "*");
    add_cors(response);
    return response;
}

namespace {

// A Uint8Array of the bytes, decoded by the engine's own decoder where there
// is one: a megabyte in about a millisecond, against tens of them for a
// callback per byte. Written at the end of `out` with `tail` after it, in
// one allocation: the text of a large reply is not copied piece by piece.
void append_uint8_array(std::string& out, std::span<const std::uint8_t> bytes, std::string_view tail) {
    constexpr std::string_view head =
        "((t) => Uint8Array.fromBase64 ? Uint8Array.fromBase64(t) : Uint8Array.from(atob(t), (c) => "
        "c.charCodeAt(0)))(\"";
    constexpr std::string_view close = "\")";
    // Room for what a delivery puts around the call (PageDocuments::deliver),
    // so that the text is not copied into a larger buffer for it.
    constexpr std::size_t delivery_room = 128;
    out.reserve(out.size() + head.size() + (bytes.size() + 2) / 3 * 4 + close.size() + tail.size() + delivery_room);
    out += head;
    base::base64_append(bytes, out);
    out += close;
    out += tail;
}

// A long JSON array of byte values goes as bytes too: its text would be up
// to four times larger and slow to parse.
std::optional<Bytes> as_byte_list(const Json& value) {
    constexpr std::size_t worth_it = 64;
    if (!value.is_array() || value.size() < worth_it) return std::nullopt;
    Bytes bytes;
    bytes.reserve(value.size());
    for (const Json& element : value) {
        if (!element.is_number_unsigned() || element.get<std::uint64_t>() > 255) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(element.get<std::uint64_t>()));
    }
    return bytes;
}

}  // namespace

std::string array_buffer_expression(const Bytes& bytes) {
    std::string expression;
    append_uint8_array(expression, bytes, ".buffer");
    return expression;
}

std::string callback_delivery(std::uint32_t id, const Payload& value) {
    std::string call = "\"callback\", " + std::to_string(id) + ", ";
    // The page's own world makes a list of numbers out of bytes marked so: a
    // typed array crosses from the bridge's world as one copy, an array
    // element by element.
    constexpr std::string_view as_list = ", \"list\"";
    if (const auto* bytes = std::get_if<Bytes>(&value)) {
        append_uint8_array(call, *bytes, ".buffer");
    } else if (const Json& json = std::get<Json>(value); json.is_binary()) {
        // Such as a raw payload the message path handed a command.
        append_uint8_array(call, json.get_binary(), as_list);
    } else if (auto list = as_byte_list(json)) {
        append_uint8_array(call, *list, as_list);
    } else {
        call += json_text(json);
    }
    return call;
}

std::string settle_delivery(std::uint32_t callback, std::uint32_t error, const CommandResult& result) {
    if (result) return callback_delivery(callback, *result);
    return callback_delivery(error, Payload{Json(result.error().message)});
}

}  // namespace tessik::bridge
