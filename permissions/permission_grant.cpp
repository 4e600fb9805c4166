/*
 * Decides whether a command sent by a page may run, using tables built once from a catalogue and a
 * list of capabilities. Building goes one way: the shipped catalogue gains the extension's
 * entries, the start URL supplies the host, and resolve() turns the result into lookup tables. A
 * check first classifies the origin through a small cache, then decide() reads the denied table
 * before the allowed one. Both steps lock the same non-recursive mutex, so origin_of() has to
 * return before decide() starts; evaluating it as an argument of that call ensures this.
 */
#include "permissions/permission_grant.h"

#include <mutex>

#include "permissions/command_name.h"
#include "permissions/resolver.h"
#include "permissions/shipped_catalogue.h"
#include "web/glob.h"

namespace tessik::permissions {

// The catalogue travels with the grant so that grants could be added by
// reference later; the lock is what would make that safe.
struct PermissionGrant::State {
    mutable std::mutex lock;
    ResolvedGrant grant;
    Catalogue catalogue;
    // Copied out of the catalogue when the grant is built. While false, an unprefixed command from
    // a local page passes decide() without a table lookup.
    bool has_app_entry = false;
    // Request origins by their text, classified once: a page sends the same
    // one or two with every call, and parsing is the costly part of a check.
    // Entries are never removed, so one found stays valid after the lock.
    std::map<std::string, RequestOrigin, std::less<>> origins;
};

namespace {

// Enough for the app's pages and frames; a page making up origins beyond
// this gets each classified afresh.
constexpr std::size_t remembered_origins = 64;

// The host goes into a URL pattern, where these characters have meaning.
std::string escape_pattern_text(std::string_view text) {
    // Puts a backslash before each special character and copies the rest, so [::1] becomes [\:\:1]
    // and a plain host name comes out unchanged.
    std::string escaped;
    for (const char c : text) {
        if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string pattern_host(const web::Url& start) {
    std::string host = escape_pattern_text(start.hostname());
    // The port's colon is added after escaping so that it stays a separator in the pattern: host
    // app.example with port 8443 gives app.example:8443.
    if (const std::string port = start.port(); !port.empty()) host += ":" + port;
    return host;
}

// A local context matches local pages alone, and a remote one never matches a local page. The URL
// is tested for presence before it is dereferenced, so a remote origin without one matches
// nothing.
bool context_matches(const ExecutionContext& context, const RequestOrigin& origin) {
    if (context.kind == ContextKind::local) return origin.kind == OriginKind::local;
    return origin.kind == OriginKind::remote && origin.url && context.url_pattern->test(*origin.url);
}

bool any_glob_matches(const std::vector<std::string>& patterns, std::string_view label) {
    for (const std::string& pattern : patterns) {
        if (web::glob_match(pattern, label)) return true;
    }
    return false;
}

// One matching label is enough, from either list. An entry whose two lists are both empty matches
// no request, because an empty list yields false.
bool labels_match(const ResolvedEntry& entry, const CommandRequest& request) {
    return any_glob_matches(entry.webview_patterns, request.webview_label) ||
           any_glob_matches(entry.window_patterns, request.window_label);
}

// Returns a pointer into the table, or null for an unknown name. The transparent comparator lets
// the view be looked up without building a string.
const std::vector<ResolvedEntry>* find_entries(const CommandTable& table, std::string_view name) {
    const auto found = table.find(name);
    return found == table.end() ? nullptr : &found->second;
}

Error refusal(std::string_view command) {
    return Error{"Command " + std::string(command) + " not allowed by ACL"};
}

}  // namespace

PermissionGrant::PermissionGrant(OriginClassifier classifier, std::unique_ptr<State> state)
    : m_classifier(std::move(classifier)), m_state(std::move(state)) {}

// Defaulted here because State is complete only in this file. Moving hands over the pointer, so
// the mutex itself never moves; a moved-from grant has no state and must not be queried.
PermissionGrant::PermissionGrant(PermissionGrant&&) noexcept = default;
PermissionGrant& PermissionGrant::operator=(PermissionGrant&&) noexcept = default;
PermissionGrant::~PermissionGrant() = default;

Expected<PermissionGrant> PermissionGrant::shipped(const BuildSettings& settings) {
    return shipped_with(settings, {});
}

Expected<PermissionGrant> PermissionGrant::shipped_with(const BuildSettings& settings, Extension extension) {
    auto catalogue = shipped_catalogue();
    if (!catalogue) return unexpected(catalogue.error());
    for (auto& entry : extension.entries) {
        // A key the catalogue already holds is refused, so an extension can add entries but not
        // replace a shipped one.
        if (auto added = catalogue->add(std::move(entry)); !added) return unexpected(added.error());
    }
    const auto start = web::Url::parse(settings.start_url);
    if (!start || start->scheme() != "https") {
        return fail("the start URL `" + settings.start_url + "` is not an https URL");
    }
    // The shipped capability comes first and the extension's follow, which is also the order in
    // which their scope ids are handed out and their scope values collected.
    std::vector<Capability> capabilities{shipped_capability(pattern_host(*start))};
    for (auto& capability : extension.capabilities) capabilities.push_back(std::move(capability));
    return resolve(settings, std::move(*catalogue), capabilities);
}

Expected<PermissionGrant> PermissionGrant::resolve(const BuildSettings& settings, Catalogue catalogue,
                                                   std::span<const Capability> capabilities) {
    auto classifier = OriginClassifier::create(settings.start_url);
    if (!classifier) return unexpected(classifier.error());
    // Has to run while the catalogue is still in place, since it is moved into the state below.
    // The resolved grant copies what it needs and keeps no pointers into it.
    auto grant = resolve_grant(catalogue, capabilities);
    if (!grant) return unexpected(grant.error());
    auto state = std::make_unique<State>();
    state->grant = std::move(*grant);
    state->has_app_entry = catalogue.has_app_entry();
    state->catalogue = std::move(catalogue);
    return PermissionGrant(std::move(*classifier), std::move(state));
}

// The result refers either to a map entry or to scratch, so the caller must keep scratch alive as
// long as it uses the reference.
const RequestOrigin& PermissionGrant::origin_of(std::string_view origin, RequestOrigin& scratch) const {
    {
        const std::lock_guard guard(m_state->lock);
        if (auto found = m_state->origins.find(origin); found != m_state->origins.end()) return found->second;
    }
    // Parsed outside the lock: other checks need not wait for it.
    scratch = m_classifier.classify(origin);
    const std::lock_guard guard(m_state->lock);
    if (m_state->origins.size() >= remembered_origins) return scratch;
    // If another thread stored the same text meanwhile, try_emplace keeps that entry and returns
    // it, leaving scratch unmoved.
    return m_state->origins.try_emplace(std::string(origin), std::move(scratch)).first->second;
}

bool PermissionGrant::decide(const CommandRequest& request, const RequestOrigin& origin, ScopeValues* scope) const {
    const bool prefixed = has_plugin_prefix(request.command);
    const std::lock_guard guard(m_state->lock);
    if (!prefixed && origin.kind == OriginKind::local && !m_state->has_app_entry) return true;
    // Denials compare the context alone, so one holds for every window and web view of a matching
    // origin, whatever label patterns its entry carries.
    if (const auto* denied = find_entries(m_state->grant.denied, request.command)) {
        for (const ResolvedEntry& entry : *denied) {
            if (context_matches(entry.context, origin)) return false;
        }
    }
    // Copies the values, so the caller's result does not depend on the lock. It dereferences
    // scope, hence the null checks ahead of both calls.
    auto add = [scope](const ScopeValues& values) {
        scope->allowed.insert(scope->allowed.end(), values.allowed.begin(), values.allowed.end());
        scope->denied.insert(scope->denied.end(), values.denied.begin(), values.denied.end());
    };
    bool granted = false;
    if (const auto* allowed = find_entries(m_state->grant.allowed, request.command)) {
        for (const ResolvedEntry& entry : *allowed) {
            if (!context_matches(entry.context, origin) || !labels_match(entry, request)) continue;
            granted = true;
            // Without a scope to fill, the first match settles the answer. With one, the loop goes
            // on, because later matches may carry further scope ids.
            if (!scope) return true;
            if (!entry.scope_id) continue;
            if (auto values = m_state->grant.command_scopes.find(*entry.scope_id);
                values != m_state->grant.command_scopes.end()) {
                add(values->second);
            }
        }
    }
    if (!granted || !scope) return granted;
    // Global scopes are keyed by plugin name alone, so what is added here comes from every
    // capability that contributed to the plugin, not just from those that matched above.
    if (auto name = split_command_name(request.command)) {
        if (auto values = m_state->grant.global_scopes.find(name->plugin); values != m_state->grant.global_scopes.end()) {
            add(values->second);
        }
    }
    return true;
}

bool PermissionGrant::allows(const CommandRequest& request) const {
    // Answered before the origin is looked at, so this command neither parses an origin nor takes
    // up a place in the cache.
    if (request.command == channel_fetch_command) return true;
    RequestOrigin scratch;
    return decide(request, origin_of(request.origin, scratch), nullptr);
}

Status PermissionGrant::check(const CommandRequest& request) const {
    if (!allows(request)) return unexpected(refusal(request.command));
    return {};
}

Expected<ScopeValues> PermissionGrant::authorize(const CommandRequest& request) const {
    if (request.command == channel_fetch_command) return ScopeValues{};
    RequestOrigin scratch;
    ScopeValues scope;
    if (!decide(request, origin_of(request.origin, scratch), &scope)) return unexpected(refusal(request.command));
    return scope;
}

std::size_t PermissionGrant::allowed_command_count() const {
    const std::lock_guard guard(m_state->lock);
    // Counts distinct command names, not entries: a command allowed by two capabilities counts
    // once.
    return m_state->grant.allowed.size();
}

std::vector<std::string> PermissionGrant::allowed_commands() const {
    const std::lock_guard guard(m_state->lock);
    std::vector<std::string> names;
    names.reserve(m_state->grant.allowed.size());
    for (const auto& [name, entries] : m_state->grant.allowed) names.push_back(name);
    return names;
}

std::size_t PermissionGrant::catalogue_entry_count() const {
    const std::lock_guard guard(m_state->lock);
    return m_state->catalogue.entry_count();
}

std::size_t PermissionGrant::catalogue_permission_count() const {
    const std::lock_guard guard(m_state->lock);
    return m_state->catalogue.permission_count();
}

}  // namespace tessik::permissions
