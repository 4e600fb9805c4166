#pragma once

// Reads a POST to the "ipc" scheme into a request. The checks run in a fixed
// order and the first failure's message is what the page gets back.

#include "base/expected.h"
#include "bridge/ipc_request.h"
#include "shell/shell.h"

namespace tessik::bridge {

Expected<IpcRequest> parse_scheme_request(const shell::SchemeRequest& request);

// Decimal text of an unsigned 32-bit number, with one optional leading '+'.
std::optional<std::uint32_t> parse_callback_id(std::string_view text);

}  // namespace tessik::bridge
