#pragma once

// The permission vocabulary the grant is written in: one entry per plugin,
// each with named permissions and a "default" set of references.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/expected.h"

namespace tessik::permissions {

inline constexpr std::string_view default_set_name = "default";
inline constexpr std::string_view core_key_prefix = "core:";
// Reserved for permissions on the application's own commands.
inline constexpr std::string_view app_entry_key = "__app-acl__";

struct ScopeValues {
    std::vector<nlohmann::json> allowed;
    std::vector<nlohmann::json> denied;
};

struct Permission {
    std::string identifier;
    std::vector<std::string> allowed_commands;  // bare names, e.g. "is_enabled"
    std::vector<std::string> denied_commands;
    std::optional<ScopeValues> scope;
};

struct CatalogueEntry {
    std::string key;  // the plugin name, or "core:" + name for a built-in module
    // References in order: a bare identifier names something in this entry,
    // "key:identifier" something in another entry.
    std::vector<std::string> default_set;
    std::map<std::string, Permission, std::less<>> permissions;
};

class Catalogue {
public:
    Status add(CatalogueEntry entry);

    const CatalogueEntry* find(std::string_view key) const;
    std::size_t entry_count() const { return m_entries.size(); }
    std::size_t permission_count() const;
    bool has_app_entry() const { return find(app_entry_key) != nullptr; }
    const std::map<std::string, CatalogueEntry, std::less<>>& entries() const { return m_entries; }

private:
    std::map<std::string, CatalogueEntry, std::less<>> m_entries;
};

// The plugin an entry's commands belong to: "core:app" → "app".
std::string_view plugin_of_entry(std::string_view key);

// The rule every plugin's permissions follow: for each command c,
// "allow-" + c and "deny-" + c with "_" turned into "-".
CatalogueEntry generate_entry(std::string_view key, const std::vector<std::string_view>& commands,
                              const std::vector<std::string_view>& default_set);

std::string permission_identifier_stem(std::string_view command);

}  // namespace tessik::permissions
