/*
 * Flattens capabilities into the per-command tables that a check reads. For each capability, the
 * contexts are compiled, the permission references are expanded into a list without repeats, and
 * each permission on it is written out as allowed entries, denied entries or scope values. Scope
 * ids are drawn from one counter across the whole run, so entries of different capabilities never
 * share one. The first error ends the run, and no partial grant is returned.
 */
#include "permissions/resolver.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "permissions/command_name.h"

namespace tessik::permissions {

namespace {

// Both pointers refer into the catalogue, which must stay unchanged and alive until the capability
// has been written to the tables.
struct CollectedPermission {
    const CatalogueEntry* entry;
    const Permission* permission;
};

// Walks references depth first, in order, and keeps each permission once.
class ReferenceExpander {
public:
    explicit ReferenceExpander(const Catalogue& catalogue) : m_catalogue(catalogue) {}

    // owner_key is the entry a bare identifier belongs to; a capability's own
    // references have no owner, so they must be qualified.
    Status expand(std::string_view reference, std::string_view owner_key) {
        std::string_view key = owner_key;
        std::string_view identifier = reference;
        // Split at the last colon, because entry keys may contain one: core:window:default gives
        // key core:window and identifier default. A bare allow-enable met inside autostart's set
        // keeps the owner and becomes autostart:allow-enable.
        if (const auto colon = reference.rfind(':'); colon != std::string_view::npos) {
            key = reference.substr(0, colon);
            identifier = reference.substr(colon + 1);
        }
        const std::string qualified = std::string(key) + ":" + std::string(identifier);
        // A bare reference in a capability has an empty key and fails here, reported with a
        // leading colon, as in :allow-enable.
        const CatalogueEntry* entry = key.empty() ? nullptr : m_catalogue.find(key);
        if (!entry) return fail("unknown permission `" + qualified + "`");
        if (identifier == default_set_name) return expand_set(*entry, qualified);
        const auto permission = entry->permissions.find(identifier);
        if (permission == entry->permissions.end()) return fail("unknown permission `" + qualified + "`");
        // A repeat is not an error. The first mention fixes the permission's place in the list,
        // and later ones are dropped.
        if (m_seen.insert(qualified).second) m_collected.push_back({entry, &permission->second});
        return {};
    }

    const std::vector<CollectedPermission>& collected() const { return m_collected; }

private:
    Status expand_set(const CatalogueEntry& entry, const std::string& qualified) {
        // Holds the sets on the current path only. A set may therefore be named twice side by
        // side, while one that leads back to itself is caught before the recursion runs away.
        if (std::ranges::find(m_open_sets, qualified) != m_open_sets.end()) {
            return fail("permission set `" + qualified + "` contains itself");
        }
        m_open_sets.push_back(qualified);
        for (const std::string& member : entry.default_set) {
            // Passes this entry as owner, so bare members resolve within it. On failure the set
            // stays on the stack, which does no harm because resolve_grant then drops the
            // expander.
            if (auto expanded = expand(member, entry.key); !expanded) return expanded;
        }
        m_open_sets.pop_back();
        return {};
    }

    const Catalogue& m_catalogue;
    std::vector<CollectedPermission> m_collected;
    std::set<std::string, std::less<>> m_seen;
    std::vector<std::string> m_open_sets;
};

// Yields one context for local pages, if allowed, followed by one per remote URL. The list is
// empty when the capability has neither.
Expected<std::vector<ExecutionContext>> compile_contexts(const Capability& capability) {
    std::vector<ExecutionContext> contexts;
    if (capability.local_pages == LocalPages::allowed) contexts.push_back({ContextKind::local, nullptr, {}});
    for (const std::string& url : capability.remote_urls) {
        auto pattern = web::UrlPattern::compile_for_permission(url);
        if (!pattern) {
            return fail("remote URL pattern `" + url + "` does not compile: " + pattern.error().message);
        }
        contexts.push_back(
            {ContextKind::remote, std::make_shared<const web::UrlPattern>(std::move(*pattern)), url});
    }
    return contexts;
}

void merge_scope(ScopeValues& into, const ScopeValues& from) {
    into.allowed.insert(into.allowed.end(), from.allowed.begin(), from.allowed.end());
    into.denied.insert(into.denied.end(), from.denied.begin(), from.denied.end());
}

// Adds the resolved entries of one capability to one table of the grant.
class TableWriter {
public:
    TableWriter(CommandTable& table, const Capability& capability, const std::vector<ExecutionContext>& contexts)
        : m_table(table), m_capability(capability), m_contexts(contexts) {}

    // Writes one entry per context: local pages plus two remote URLs make three. A scoped
    // permission is never skipped, since its id leads to values of its own that a check has to
    // collect.
    void add(const std::string& full_name, std::optional<std::uint64_t> scope_id) {
        // Two sets naming the same unscoped permission add nothing new.
        if (!scope_id && !m_unscoped.insert(full_name).second) return;
        auto& entries = m_table[full_name];
        for (const ExecutionContext& context : m_contexts) {
            entries.push_back({context, m_capability.window_patterns, m_capability.webview_patterns, scope_id});
        }
    }

private:
    CommandTable& m_table;
    const Capability& m_capability;
    const std::vector<ExecutionContext>& m_contexts;
    // Lives as long as the writer, so it covers one capability and one table. Another capability
    // may still add the same command, perhaps for other labels.
    std::set<std::string, std::less<>> m_unscoped;
};

}  // namespace

Expected<ResolvedGrant> resolve_grant(const Catalogue& catalogue, std::span<const Capability> capabilities) {
    ResolvedGrant grant;
    std::uint64_t next_scope_id = 0;
    for (const Capability& capability : capabilities) {
        auto contexts = compile_contexts(capability);
        if (!contexts) return unexpected(contexts.error());
        // Made anew for each capability, so that a permission named by two of them is written for
        // both.
        ReferenceExpander expander(catalogue);
        for (const std::string& reference : capability.permissions) {
            if (auto expanded = expander.expand(reference, {}); !expanded) return unexpected(expanded.error());
        }
        // Reaches no page, so it grants nothing; its references still had to be sound.
        if (contexts->empty()) continue;

        TableWriter allowed(grant.allowed, capability, *contexts);
        TableWriter denied(grant.denied, capability, *contexts);
        for (const auto& [entry, permission] : expander.collected()) {
            const std::string_view plugin = plugin_of_entry(entry->key);
            const bool names_commands = !permission->allowed_commands.empty() || !permission->denied_commands.empty();
            std::optional<std::uint64_t> scope_id;
            // A scope without commands has no command entry to hang on, so it is merged into the
            // plugin's global scope. The opener's allow-default-urls takes this path and ends up
            // under opener.
            if (permission->scope && !names_commands) {
                merge_scope(grant.global_scopes[std::string(plugin)], *permission->scope);
                continue;
            }
            if (permission->scope) {
                // The permission's allowed and denied commands share this one id. The first scoped
                // permission of the run gets 0, the next 1.
                scope_id = next_scope_id++;
                grant.command_scopes.emplace(*scope_id, *permission->scope);
            }
            for (const std::string& command : permission->allowed_commands) {
                allowed.add(plugin_command_name(plugin, command), scope_id);
            }
            for (const std::string& command : permission->denied_commands) {
                denied.add(plugin_command_name(plugin, command), scope_id);
            }
        }
    }
    return grant;
}

}  // namespace tessik::permissions
