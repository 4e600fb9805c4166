// Fuzz target for the URL Pattern compiler and matcher. The input is
// "PATTERN\nURL": the pattern is compiled as given and with the permission
// rule, and each compiled pattern tests the URL.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "web/url_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tessik::web::UrlPattern;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = text.find('\n');
    const std::string_view pattern_text = text.substr(0, newline);
    const std::string_view input = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);

    if (auto pattern = UrlPattern::compile(pattern_text, std::string_view("https://example.com/base/"))) {
        (void)pattern->test(input, std::string_view("https://example.com/"));
    }
    if (auto pattern = UrlPattern::compile_for_permission(pattern_text)) {
        (void)pattern->test(input);
    }
    return 0;
}
