/*
 * Looks up header values by name in a linear scan.
 */
#include "base/headers.h"

#include <strings.h>

namespace tessik::base {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    // Comparing sizes first keeps strncasecmp within both views and stops a prefix from matching.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<std::string> find_header(const HeaderList& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (equals_ignoring_ascii_case(key, name)) return value;
    }
    return std::nullopt;
}

}  // namespace tessik::base
