#pragma once

// A scheme request that comes as a reply-capable script message instead of
// a fetch, and its reply as text. The bridge's script world sends the
// JSON text {url, headers: [[name, value], ...], body, origin} and reads
// back {status, headers: [[name, value], ...], body, base64}: one string
// each way keeps the web view's script heap from filling up with objects
// between its collections.

#include <string>
#include <string_view>

#include "base/expected.h"
#include "shell/shell.h"

namespace tessik::shell {

// The POST a fetch of the same URL would have made. The origin is the one
// the bridge's own script world read from its document, which page code can
// neither post from nor change; an Origin among the headers is dropped, as a
// fetch never lets a page set it. Refused unless the URL is of scheme.
Expected<SchemeRequest> routed_request(std::string_view text, std::string_view scheme);

// Whether the bridge reads the reply's body as text (JSON or plain text),
// by the first of its Content-Types.
bool is_text_reply(const SchemeResponse& reply);

// The reply as JSON text: a text body decoded as a fetch decodes it, bad
// bytes becoming U+FFFD; any other body as base64, since a reply carries
// no binary value.
std::string reply_text(const SchemeResponse& reply);

}  // namespace tessik::shell
