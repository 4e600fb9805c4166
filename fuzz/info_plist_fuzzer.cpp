// A bundle's Info.plist names the executable the program restarts when the
// bundle cannot be opened; the file is read in either property-list format.
// Input: the file.
//
// Checks: a name read is a plain file name, so that it can only name a file
// in the bundle's executable folder; written into a fresh Info.plist in
// either format, it reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/process/relaunch.h"
#include "services/process/tests/info_plist_text.h"

namespace {

using tessik::services::testing_support::info_plist_text;
using tessik::services::testing_support::PlistFormat;

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view file(reinterpret_cast<const char*>(data), size);
    const auto name = tessik::services::bundle_executable_name(file);
    if (!name) return 0;
    check(!name->empty() && *name != "." && *name != ".." && name->find('/') == std::string::npos);
    for (auto format : {PlistFormat::Xml, PlistFormat::Binary}) {
        check(tessik::services::bundle_executable_name(info_plist_text(format, name->c_str())) == name);
    }
    return 0;
}
