/*
 * Turns a libplist tree into the text of a property list, so that tests need no hand-made binary
 * input.
 */
#pragma once

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace tessik::services::testing_support {

enum class PlistFormat { Xml, Binary };

// root written out in the given format; root is freed.
inline std::string plist_text(plist_t root, PlistFormat format) {
    char* data = nullptr;
    std::uint32_t length = 0;
    if (format == PlistFormat::Xml) {
        plist_to_xml(root, &data, &length);
    } else {
        plist_to_bin(root, &data, &length);
    }
    // Copied by length, since the binary format may hold NUL bytes, and before the buffer is
    // freed.
    std::string text = data ? std::string(data, length) : std::string();
    std::free(data);
    plist_free(root);
    return text;
}

}  // namespace tessik::services::testing_support
