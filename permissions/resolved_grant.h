#pragma once

// The grant in the form in which it is checked: per full command name, the
// contexts and labels it is allowed or denied for.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "permissions/catalogue.h"
#include "web/url_pattern.h"

namespace tessik::permissions {

enum class ContextKind { local, remote };

struct ExecutionContext {
    ContextKind kind = ContextKind::local;
    // Compiled once and shared by every entry of the capability it came from.
    std::shared_ptr<const web::UrlPattern> url_pattern;
    std::string url_pattern_text;
};

struct ResolvedEntry {
    ExecutionContext context;
    std::vector<std::string> window_patterns;
    std::vector<std::string> webview_patterns;
    std::optional<std::uint64_t> scope_id;
};

// Keyed by the full command name as the page sends it.
using CommandTable = std::map<std::string, std::vector<ResolvedEntry>, std::less<>>;

struct ResolvedGrant {
    CommandTable allowed;
    CommandTable denied;
    std::map<std::uint64_t, ScopeValues> command_scopes;
    std::map<std::string, ScopeValues, std::less<>> global_scopes;  // by plugin name
};

}  // namespace tessik::permissions
