// A bundle's Info.plist names the executable the program restarts when the
// bundle cannot be opened; the file is read in either property-list format.
// Input: the file.
//
// Checks: a name read is a plain file name, so that it can only name a file
// in the bundle's executable folder; written into a fresh Info.plist in
// either format, it reads back the same.
#include <plist/plist.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/process/relaunch.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

enum class Format { Xml, Binary };

std::string written(Format format, const std::string& name) {
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "CFBundleExecutable", plist_new_string(name.c_str()));
    char* data = nullptr;
    std::uint32_t length = 0;
    if (format == Format::Xml) {
        plist_to_xml(root, &data, &length);
    } else {
        plist_to_bin(root, &data, &length);
    }
    plist_free(root);
    check(data != nullptr);
    std::string text(data, length);
    std::free(data);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view file(reinterpret_cast<const char*>(data), size);
    const auto name = tessik::services::bundle_executable_name(file);
    if (!name) return 0;
    check(!name->empty() && *name != "." && *name != ".." && name->find('/') == std::string::npos);
    check(tessik::services::bundle_executable_name(written(Format::Xml, *name)) == name);
    check(tessik::services::bundle_executable_name(written(Format::Binary, *name)) == name);
    return 0;
}
