/*
 * Gives command handlers their view of a request's headers and JSON arguments, and words the
 * errors for bad ones. The optional template finds its value through lookup and reports a misfit
 * through invalid; required builds on it and adds missing.
 */
#include "bridge/command.h"

#include "base/headers.h"

namespace tessik::bridge {

std::optional<std::string> InvokeRequest::header(std::string_view name) const {
    return base::find_header(headers, name);
}

const Json* CommandContext::lookup(const std::string& key) const {
    const auto* body = std::get_if<Json>(&m_request.body);
    // A raw-byte or non-object body counts as having no arguments, so required reports a missing
    // key instead of a type error.
    if (!body || !body->is_object()) return nullptr;
    auto found = body->find(key);
    return found == body->end() ? nullptr : &*found;
}

Error CommandContext::invalid(const std::string& key, const std::string& why) const {
    return Error{"invalid args `" + key + "` for command `" + m_request.command + "`: " + why};
}

Error CommandContext::missing(const std::string& key) const {
    return Error{"command " + m_request.command + " missing required key " + key};
}

}  // namespace tessik::bridge
