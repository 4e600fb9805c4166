/*
 * Reads a bounded whole number from an environment variable, in developer builds only.
 */
#include "app/developer_settings.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "app/build_settings.h"

namespace tessik::app {

std::optional<long> developer_number(const char* variable, long lowest, long highest) {
    if (!build::developer_build) return std::nullopt;
    const char* text = std::getenv(variable);
    if (!text) return std::nullopt;
    long number = 0;
    const char* end = text + std::strlen(text);
    auto [stopped, error] = std::from_chars(text, end, number);
    // Trailing text is refused too: "12ms" parses as 12 but stops before the end.
    if (error != std::errc() || stopped != end || number < lowest || number > highest) return std::nullopt;
    return number;
}

}  // namespace tessik::app
