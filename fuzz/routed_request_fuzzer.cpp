// A routed scheme request is the text the bridge's script world posts, and
// its reply goes back as text: both are outside input's way in and out.
// Input: the message text, also used as the body of a reply, once as text
// and once as bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "base/headers.h"
#include "base/utf8.h"
#include "shell/routed_request.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// The reply's JSON text as the bridge reads it back: the body's text.
std::string body_of(const std::string& text) {
    auto fields = nlohmann::json::parse(text, nullptr, false);
    check(fields.is_object() && fields["body"].is_string());
    return fields["body"].get<std::string>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // A request taken is a POST of the scheme, with exactly one Origin,
    // the one the bridge's world read, last.
    if (auto request = tessik::shell::routed_request(text, "ipc")) {
        check(request->method == "POST" && request->url.starts_with("ipc://"));
        check(!request->headers.empty() && request->headers.back().first == "Origin");
        std::size_t origins = 0;
        for (const auto& [name, value] : request->headers) {
            if (tessik::base::equals_ignoring_ascii_case(name, "Origin")) ++origins;
        }
        check(origins == 1);
    }

    // A text body arrives as valid UTF-8, untouched where it was already;
    // bytes arrive whole.
    const std::vector<std::uint8_t> bytes(data, data + size);
    tessik::shell::SchemeResponse as_text{200, {{"Content-Type", "text/plain"}}, bytes};
    const std::string body = body_of(tessik::shell::reply_text(as_text));
    check(tessik::base::is_valid_utf8(body));
    check(!tessik::base::is_valid_utf8(text) || body == text);
    tessik::shell::SchemeResponse as_bytes{200, {{"Content-Type", "application/octet-stream"}}, bytes};
    check(tessik::base::base64_decode(body_of(tessik::shell::reply_text(as_bytes))) == bytes);
    return 0;
}
