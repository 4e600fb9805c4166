#include "bridge/ipc_reply.h"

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

std::string array_buffer_expression(const Bytes& bytes) {
    return "Uint8Array.from(atob(\"" + base::base64_encode(bytes) + "\"), (c) => c.charCodeAt(0)).buffer";
}

std::string callback_delivery(std::uint32_t id, const Payload& value) {
    std::string argument;
    if (const auto* bytes = std::get_if<Bytes>(&value)) {
        argument = array_buffer_expression(*bytes);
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
