#pragma once

// Info.plist files for the tests and the fuzz target, written by libplist
// in either property-list format.

#include "services/process/tests/plist_text.h"

namespace tessik::services::testing_support {

// The text of a dictionary with CFBundleIdentifier and CFBundleExecutable,
// the latter the name, or the number 7 when it is not to be text.
inline std::string info_plist_text(PlistFormat format, const char* executable_name, bool as_text = true) {
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "CFBundleIdentifier", plist_new_string("com.tessik.desktop"));
    plist_dict_set_item(root, "CFBundleExecutable", as_text ? plist_new_string(executable_name) : plist_new_uint(7));
    return plist_text(root, format);
}

}  // namespace tessik::services::testing_support
