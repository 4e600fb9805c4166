/*
 * Looks up a request header by name, ignoring case; the first match wins.
 */
#include <strings.h>

#include "shell/shell.h"

namespace tessik::shell {

std::optional<std::string> SchemeRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // Without the equal lengths, "Content" would match "Content-Type".
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace tessik::shell
