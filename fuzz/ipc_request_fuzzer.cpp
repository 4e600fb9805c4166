// Page requests are outside input on both transports. Input: the first line
// is the Content-Type of a scheme request, the rest its body; the whole
// input is also posted as a fallback message.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bridge/message_request.h"
#include "bridge/scheme_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);

    tessik::shell::ScriptMessage message{"main", text};
    (void)tessik::bridge::parse_script_message(message);

    auto newline = text.find('\n');
    tessik::shell::SchemeRequest request;
    request.method = "POST";
    request.url = "ipc://localhost/plugin%3Aapp%7Cversion";
    request.headers = {{"Content-Type", text.substr(0, newline)},
                       {"Origin", "https://app.example.com"},
                       {"Tessik-Invoke-Key", "0123456789abcdefghij"},
                       {"Tessik-Callback", "1"},
                       {"Tessik-Error", "2"},
                       {"Tessik-Document", "0123456789abcdef0123456789abcdef"}};
    if (newline != std::string::npos) {
        request.body.assign(text.begin() + static_cast<std::ptrdiff_t>(newline) + 1, text.end());
    }
    request.window_label = "main";
    if (auto parsed = tessik::bridge::parse_scheme_headers(request)) {
        (void)tessik::bridge::read_scheme_rest(request, *parsed);
    }
    return 0;
}
