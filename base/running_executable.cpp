/*
 * Asks the system where the running program lies, through dyld on Apple platforms and the
 * /proc/self/exe link elsewhere.
 */
#include "base/running_executable.h"

#include <system_error>

#if defined(__APPLE__)
#include <mach-o/dyld.h>

#include <cstdint>
#include <vector>
#endif

namespace tessik::base {

Expected<std::filesystem::path> running_executable() {
#if defined(__APPLE__)
    std::uint32_t size = 0;
    // With size 0 this call cannot succeed; it only stores the needed length in size for the
    // buffer below.
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buffer(size + 1, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0) return fail("cannot find the program's executable");
    return std::filesystem::path(buffer.data());
#else
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return fail("cannot find the program's executable: " + error.message());
    return path;
#endif
}

}  // namespace tessik::base
