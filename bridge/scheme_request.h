#pragma once

// Reads a POST to the "ipc" scheme into a request, in two steps so that the
// invoke key can be checked before the body is read. The checks run in a
// fixed order and the first failure's message is what the page gets back.

#include "base/expected.h"
#include "bridge/ipc_request.h"
#include "shell/shell.h"

namespace tessik::bridge {

// Everything a page without the key could send.
Expected<IpcRequest> parse_scheme_headers(const shell::SchemeRequest& request);

// Once the key is known to be right: the document header, then the body by
// its content type.
Status read_scheme_rest(const shell::SchemeRequest& request, IpcRequest& parsed);

// Decimal text of an unsigned 32-bit number, with one optional leading '+'.
std::optional<std::uint32_t> parse_callback_id(std::string_view text);

}  // namespace tessik::bridge
