#pragma once

// Info.plist files for the tests and the fuzz target, written by libplist
// in either property-list format.

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace tessik::services::testing_support {

enum class PlistFormat { Xml, Binary };

// The text of a dictionary with CFBundleIdentifier and CFBundleExecutable,
// the latter the name, or the number 7 when it is not to be text.
inline std::string info_plist_text(PlistFormat format, const char* executable_name, bool as_text = true) {
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "CFBundleIdentifier", plist_new_string("com.tessik.desktop"));
    plist_dict_set_item(root, "CFBundleExecutable", as_text ? plist_new_string(executable_name) : plist_new_uint(7));
    char* data = nullptr;
    std::uint32_t length = 0;
    if (format == PlistFormat::Xml) {
        plist_to_xml(root, &data, &length);
    } else {
        plist_to_bin(root, &data, &length);
    }
    plist_free(root);
    std::string text = data ? std::string(data, length) : std::string();
    std::free(data);
    return text;
}

}  // namespace tessik::services::testing_support
