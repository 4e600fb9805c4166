/*
 * Keeps permission entries by key and builds the usual ones from a plugin's command list.
 * generate_entry makes an allow and a deny permission per command, add stores a finished entry
 * under its key and refuses a second one, and find looks it up again.
 */
#include "permissions/catalogue.h"

#include <algorithm>

namespace tessik::permissions {

Status Catalogue::add(CatalogueEntry entry) {
    // Copied out first, because the entry is moved into the map by the same call that needs the
    // key.
    std::string key = entry.key;
    if (m_entries.contains(key)) return fail("duplicate catalogue entry `" + key + "`");
    m_entries.emplace(std::move(key), std::move(entry));
    return {};
}

const CatalogueEntry* Catalogue::find(std::string_view key) const {
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : &found->second;
}

std::size_t Catalogue::permission_count() const {
    std::size_t count = 0;
    for (const auto& [key, entry] : m_entries) count += entry.permissions.size();
    return count;
}

std::string_view plugin_of_entry(std::string_view key) {
    if (key.starts_with(core_key_prefix)) key.remove_prefix(core_key_prefix.size());
    return key;
}

std::string permission_identifier_stem(std::string_view command) {
    std::string stem(command);
    std::ranges::replace(stem, '_', '-');
    return stem;
}

CatalogueEntry generate_entry(std::string_view key, const std::vector<std::string_view>& commands,
                              const std::vector<std::string_view>& default_set) {
    CatalogueEntry entry{std::string(key), {default_set.begin(), default_set.end()}, {}};
    for (const std::string_view command : commands) {
        const std::string stem = permission_identifier_stem(command);
        // For "is_enabled" the identifier becomes "allow-is-enabled", while the command in the
        // list keeps its underscore.
        Permission allow{"allow-" + stem, {std::string(command)}, {}, std::nullopt};
        Permission deny{"deny-" + stem, {}, {std::string(command)}, std::nullopt};
        // The map key is copied from the identifier before the permission is moved, as a pair
        // builds its first member first.
        entry.permissions.emplace(allow.identifier, std::move(allow));
        entry.permissions.emplace(deny.identifier, std::move(deny));
    }
    return entry;
}

}  // namespace tessik::permissions
