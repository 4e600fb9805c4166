/*
 * Turns the plugin's JSON section into a DeepLinkConfig, checking the shape as it goes. The
 * desktop part may be one record or a list and ends up as a list either way; the mobile part is
 * only checked to be a list of objects and kept as JSON. Parsing stops at the first problem and
 * returns an error, never a partly filled configuration.
 */
#include "services/deep_link/deep_link_config.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tessik::services {

namespace {

using Json = nlohmann::json;

// Shared by every fault in the desktop part, so the message does not tell which key or record was
// wrong.
constexpr std::string_view shape_error = "data did not match any variant of untagged enum DesktopProtocol";
constexpr std::array<std::string_view, 4> roles{"Editor", "Viewer", "Shell", "None"};

// A list of texts under key, or nothing when the key is absent.
bool read_texts(const Json& record, const char* key, std::vector<std::string>& out) {
    // On a false return, out may already hold the items before the bad one; read_protocol then
    // drops the whole record.
    const auto found = record.find(key);
    if (found == record.end()) return true;
    if (!found->is_array()) return false;
    for (const auto& item : *found) {
        if (!item.is_string()) return false;
        out.push_back(item.get<std::string>());
    }
    return true;
}

std::optional<DesktopProtocol> read_protocol(const Json& record) {
    if (!record.is_object()) return std::nullopt;
    DesktopProtocol protocol;
    if (!read_texts(record, "schemes", protocol.schemes) || !read_texts(record, "domains", protocol.domains)) {
        return std::nullopt;
    }
    // A null name counts as absent. The role below has no such exception: a null there rejects the
    // record.
    if (auto name = record.find("name"); name != record.end() && !name->is_null()) {
        if (!name->is_string()) return std::nullopt;
        protocol.name = name->get<std::string>();
    }
    if (auto role = record.find("role"); role != record.end()) {
        if (!role->is_string()) return std::nullopt;
        protocol.role = role->get<std::string>();
        // The match is exact, so "editor" is refused. An absent role keeps the default and is not
        // looked up here.
        if (std::find(roles.begin(), roles.end(), protocol.role) == roles.end()) return std::nullopt;
    }
    return protocol;
}

// One record, or a list of records; nothing else.
Expected<std::vector<DesktopProtocol>> read_desktop(const Json& value) {
    // A malformed single record also gives nothing here; not being an array, it falls through to
    // the shape error at the end.
    if (auto one = read_protocol(value)) return std::vector<DesktopProtocol>{std::move(*one)};
    if (value.is_array()) {
        std::vector<DesktopProtocol> list;
        for (const auto& item : value) {
            auto protocol = read_protocol(item);
            // One bad record rejects the whole list. A nested list is refused here too, since
            // read_protocol takes objects only.
            if (!protocol) return fail(std::string(shape_error));
            list.push_back(std::move(*protocol));
        }
        return list;
    }
    return fail(std::string(shape_error));
}

}  // namespace

std::vector<std::string> DeepLinkConfig::schemes() const {
    std::vector<std::string> all;
    for (const auto& protocol : desktop) {
        for (const auto& scheme : protocol.schemes) {
            // The first occurrence sets the place: records with [a] and [b, a] give a, b. Case
            // counts, so "A" and "a" both stay.
            if (std::find(all.begin(), all.end(), scheme) == all.end()) all.push_back(scheme);
        }
    }
    return all;
}

Expected<DeepLinkConfig> parse_deep_link_config(const std::optional<Json>& section) {
    DeepLinkConfig config;
    if (!section || section->is_null()) return config;
    if (!section->is_object()) return fail("invalid type: expected the deep-link configuration object");
    if (auto desktop = section->find("desktop"); desktop != section->end()) {
        auto list = read_desktop(*desktop);
        if (!list) return unexpected(list.error());
        config.desktop = std::move(*list);
    }
    if (auto mobile = section->find("mobile"); mobile != section->end()) {
        // all_of is true for an empty list, so "mobile": [] is accepted.
        const bool records = mobile->is_array() &&
                             std::all_of(mobile->begin(), mobile->end(), [](const Json& item) { return item.is_object(); });
        if (!records) return fail("invalid type: expected `mobile` to be a list of associated domains");
        config.mobile = *mobile;
    }
    return config;
}

}  // namespace tessik::services
