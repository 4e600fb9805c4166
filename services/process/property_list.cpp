/*
 * Parses a property list with libplist and copies its node tree into JSON, recursing through
 * dictionaries and arrays. read_property_list owns the tree and frees it after the copy, so the
 * JSON must not keep pointers into it.
 */
#include "services/process/property_list.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

namespace tessik::services {

namespace {

// Takes over a string that libplist allocated; null becomes an empty string.
std::string owned_text(char* text) {
    std::string copy = text ? text : "";
    std::free(text);
    return copy;
}

// Deeper than any Info.plist goes; a deeper list is cut off there rather
// than running the stack out.
constexpr int max_depth = 64;

// The root has depth 0, so a node at depth 64 is still converted and one at 65 becomes null, its
// key or array place kept.
nlohmann::json to_json(plist_t node, int depth = 0) {
    if (depth > max_depth) return nullptr;
    switch (plist_get_node_type(node)) {
        case PLIST_DICT: {
            auto object = nlohmann::json::object();
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            for (;;) {
                // The key is a copy to be freed here, while the value still belongs to the tree. A
                // null value marks the end.
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, iter, &key, &value);
                if (!value) {
                    std::free(key);
                    break;
                }
                object[owned_text(key)] = to_json(value, depth + 1);
            }
            std::free(iter);
            return object;
        }
        case PLIST_ARRAY: {
            auto array = nlohmann::json::array();
            const std::uint32_t size = plist_array_get_size(node);
            for (std::uint32_t i = 0; i < size; ++i) array.push_back(to_json(plist_array_get_item(node, i), depth + 1));
            return array;
        }
        case PLIST_STRING: {
            // By pointer and length: a string holding a NUL byte is a failed
            // assertion in plist_get_string_val.
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            return text ? std::string(text, length) : std::string();
        }
        case PLIST_BOOLEAN: {
            std::uint8_t value = 0;
            plist_get_bool_val(node, &value);
            // The comparison yields a JSON boolean instead of the number 0 or 1.
            return value != 0;
        }
        case PLIST_UINT: {
            std::uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return value;
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return value;
        }
        default:
            return nullptr;
    }
}

}  // namespace

std::optional<nlohmann::json> read_property_list(std::string_view text) {
    // The length passed below has 32 bits; a text of 4294967297 bytes would be read as 1 byte.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    plist_t root = nullptr;
    // Tells the binary format from XML by its leading "bplist00".
    plist_from_memory(text.data(), static_cast<std::uint32_t>(text.size()), &root);
    if (!root) return std::nullopt;
    // Frees the whole tree, also when to_json throws.
    std::unique_ptr<void, void (*)(plist_t)> owner(root, plist_free);
    return to_json(root);
}

}  // namespace tessik::services
