#pragma once

// Reads a POST to the "ipc" scheme into a request, in two steps so that the
// invoke key can be checked before the body is read. The headers a page
// without the key could send are checked first, in a fixed order (the key
// header, Origin, the callback and error ids, the content type), and the first
// failure's message is what the page gets back. Then the key is compared; the
// document token, which like the key only the bridge world holds, and the body
// are read only once it matched.

#include "base/expected.h"
#include "bridge/ipc_request.h"
#include "shell/shell.h"

namespace tessik::bridge {

// Everything a page without the key could send; the body is not read.
Expected<IpcRequest> parse_scheme_headers(const shell::SchemeRequest& request);

// Once the key is known to be right: the document header, then the body as
// its content type says.
Status read_scheme_rest(const shell::SchemeRequest& request, IpcRequest& parsed);

// Decimal text of an unsigned 32-bit number, with one optional leading '+'.
std::optional<std::uint32_t> parse_callback_id(std::string_view text);

}  // namespace tessik::bridge
