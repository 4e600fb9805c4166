/*
 * Checks an event name character by character against a fixed ASCII set and, at the first
 * character outside it, fails with the whole name in the message.
 */
#include "bridge/events/event_name.h"

#include <string>

namespace tessik::bridge {

namespace {

bool allowed(char c) {
    // Explicit ranges keep the answer independent of the locale and turn away the bytes of
    // non-ASCII UTF-8 characters.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
}

}  // namespace

Status validate_event_name(std::string_view name) {
    for (char c : name) {
        if (!allowed(c)) {
            return fail("only alphanumeric, '-', '/', ':', '_' permitted for event names: " + std::string(name));
        }
    }
    return {};
}

}  // namespace tessik::bridge
