#pragma once

// Reads a fallback message (the JSON string the page posts to the "ipc"
// handler) into a request. The message names its document's serialised
// origin, which the permission check judges as it judges a scheme request's
// Origin header; a message that names a URL instead is refused.

#include <optional>

#include "base/expected.h"
#include "bridge/ipc_request.h"
#include "shell/shell.h"

namespace tessik::bridge {

struct MessageParse {
    // The key as received, so that a mismatch can be reported even when the
    // rest of the message is malformed; empty when there was none.
    std::string invoke_key;
    Expected<IpcRequest> request;
    // Where a malformed message's failure can be answered, when known: the
    // error id and the sending document's token.
    std::optional<std::uint32_t> error_id;
    std::string document;
};

MessageParse parse_script_message(const shell::ScriptMessage& message);

}  // namespace tessik::bridge
