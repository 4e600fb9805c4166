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

}  // namespace

std::string json_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

shell::SchemeResponse command_reply(const CommandResult& result) {
    shell::SchemeResponse response;
    response.status = 200;
    if (!result) {
        response.headers.emplace_back("Content-Type", "application/json");
        response.headers.emplace_back(std::string(response_header), "error");
        response.body = bytes_of(json_text(Json(result.error().message)));
    } else if (const auto* bytes = std::get_if<Bytes>(&*result)) {
        response.headers.emplace_back("Content-Type", "application/octet-stream");
        response.headers.emplace_back(std::string(response_header), "ok");
        response.body = *bytes;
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
// callback per byte.
std::string uint8_array_expression(std::span<const std::uint8_t> bytes) {
    return "((t) => Uint8Array.fromBase64 ? Uint8Array.fromBase64(t) : Uint8Array.from(atob(t), (c) => "
           "c.charCodeAt(0)))(\"" +
           base::base64_encode(bytes) + "\")";
}

// A JSON array of byte values, such as a raw payload the message path
// handed a command, goes as bytes too: its text would be up to four times
// larger and slow to parse. The page still receives an array of numbers.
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

std::string array_buffer_expression(const Bytes& bytes) { return uint8_array_expression(bytes) + ".buffer"; }

std::string callback_delivery(std::uint32_t id, const Payload& value) {
    std::string argument;
    if (const auto* bytes = std::get_if<Bytes>(&value)) {
        argument = array_buffer_expression(*bytes);
    } else if (auto list = as_byte_list(std::get<Json>(value))) {
        // The page's own world makes the array: a typed array crosses from
        // the bridge's world as one copy, an array element by element.
        return "\"callback\", " + std::to_string(id) + ", " + uint8_array_expression(*list) + ", \"list\"";
    } else {
        argument = json_text(std::get<Json>(value));
    }
    return "\"callback\", " + std::to_string(id) + ", " + argument;
}

std::string settle_delivery(std::uint32_t callback, std::uint32_t error, const CommandResult& result) {
    if (result) return callback_delivery(callback, *result);
    return callback_delivery(error, Payload{Json(result.error().message)});
}

}  // namespace tessik::bridge
