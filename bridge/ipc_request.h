#pragma once

// A page request as both transports deliver it, before any check has run.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/command.h"

namespace tessik::bridge {

inline constexpr std::string_view ipc_name = "ipc";
inline constexpr std::string_view callback_header = "Tessik-Callback";
inline constexpr std::string_view error_header = "Tessik-Error";
inline constexpr std::string_view invoke_key_header = "Tessik-Invoke-Key";
inline constexpr std::string_view response_header = "Tessik-Response";
inline constexpr std::string_view document_header = "Tessik-Document";
inline constexpr std::string_view invoke_key_property = "__tessikInvokeKey";
inline constexpr std::string_view document_property = "__tessikDocument";
inline constexpr std::string_view origin_property = "__tessikOrigin";
// Raw bytes of the message path follow the JSON text, after this separator,
// as base64 in place of "payload": no JSON text holds it unescaped, and the
// JSON parser never has to read the bytes. The command sees them as a JSON
// binary value, which reaches the page as the list of numbers the message
// path has always given.
inline constexpr char bytes_separator = '\0';

// The bridge's own headers that carry the key and the document token: never
// handed to a command, on either path.
bool is_bridge_secret_header(std::string_view name);

struct IpcRequest {
    std::string command;  // the full name as the page sent it
    std::string invoke_key;
    // The token of the document whose bridge world sent the request.
    std::string document;
    // What the permission check judges the page by: the serialised origin of
    // the sending document, from the Origin header on the scheme path and as
    // its bridge world read it on the message path; "null" for an opaque one.
    std::string origin;
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    Payload body = Json::object();
    // The page's headers; the invoke key and the document token are not
    // among them, so no command can hand them back.
    std::vector<std::pair<std::string, std::string>> headers;
};

}  // namespace tessik::bridge
