#pragma once

// What goes back to the page: scheme responses, and the delivery that
// settles a callback on the message path.

#include <cstdint>
#include <string>

#include "bridge/command.h"
#include "shell/shell.h"

namespace tessik::bridge {

// JSON text that never fails: bytes that are not UTF-8 are replaced, and a
// binary value is written as the array of its byte values.
std::string json_text(const Json& value);

// 200 with the response-status header: "ok" with the result, or "error"
// with the error's message as a JSON string.
shell::SchemeResponse command_reply(CommandResult result);

// A transport failure: text/plain, no response-status header, so the page
// rejects with the text itself.
shell::SchemeResponse transport_failure(int status, const std::string& text);

shell::SchemeResponse options_reply();

// A script expression, for the bridge's own script world, that makes an
// ArrayBuffer of the bytes. They travel as base64: a third larger than the
// bytes, where a list of numbers would be three to four times larger and
// slow to parse.
std::string array_buffer_expression(const Bytes& bytes);

// The arguments of a "callback" delivery (see PageDocuments): the page's
// runCallback(id, value); raw bytes arrive as an ArrayBuffer, as they do on
// the scheme path. A JSON binary value, and a long JSON array of byte
// values, travel as bytes marked "list" and reach the page as that array.
std::string callback_delivery(std::uint32_t id, const Payload& value);

// The delivery that settles a request on the message path.
std::string settle_delivery(std::uint32_t callback, std::uint32_t error, const CommandResult& result);

}  // namespace tessik::bridge
