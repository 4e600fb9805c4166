/*
 * Sorts the raw JSON values of a grant into four typed lists, URLs and paths, each allowed and
 * denied, and stops at the first value that is not a proper entry.
 */
#include "services/opener/opener_scope.h"

namespace tessik::services::opener {

namespace {

using nlohmann::json;

// The pointer refers into value and is null when the key is absent, so it must not outlive value.
const json* member(const json& value, const char* key) {
    auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
}

Error not_an_entry(const json& value) {
    // Invalid UTF-8 is replaced in the message; the default handler would throw while reporting
    // the error.
    return Error{"invalid opener scope entry: " +
                 value.dump(-1, ' ', false, json::error_handler_t::replace)};
}

Status add_entry(const json& value, std::vector<UrlEntry>& urls, std::vector<PathEntry>& paths) {
    if (!value.is_object()) return unexpected(not_an_entry(value));
    const json* url = member(value, "url");
    const json* path = member(value, "path");
    // A present url decides the kind of entry: a number there is refused even beside a good path,
    // while a string there makes a URL entry and path is ignored.
    if (url && !url->is_string()) return unexpected(not_an_entry(value));
    if (!url && (!path || !path->is_string())) return unexpected(not_an_entry(value));
    auto app = ProgramRule::parse(member(value, "app"));
    if (!app) return unexpected(app.error());
    if (url) {
        urls.push_back({url->get<std::string>(), *app});
    } else {
        paths.push_back({path->get<std::string>(), *app});
    }
    return {};
}

}  // namespace

Expected<OpenerScope> OpenerScope::parse(const permissions::ScopeValues& values) {
    OpenerScope scope;
    // A failure discards the entries gathered so far, so callers never see half a scope.
    for (const json& value : values.allowed) {
        if (auto added = add_entry(value, scope.allowed_urls, scope.allowed_paths); !added) {
            return unexpected(added.error());
        }
    }
    for (const json& value : values.denied) {
        if (auto added = add_entry(value, scope.denied_urls, scope.denied_paths); !added) {
            return unexpected(added.error());
        }
    }
    return scope;
}

}  // namespace tessik::services::opener
