/*
 * Finds a bundle from the executable's path text alone, without looking at the disk, and builds
 * the arguments that open it anew.
 */
#include "shell/macos/bundle_relaunch.h"

namespace tessik::shell::macos {

std::optional<std::filesystem::path> enclosing_bundle(const std::filesystem::path& executable) {
    const auto macos = executable.parent_path();
    const auto contents = macos.parent_path();
    // Only whole components count, and case matters: "Contents/macos" is
    // an ordinary folder.
    if (macos.filename() != "MacOS" || contents.filename() != "Contents" || !contents.has_parent_path()) {
        return std::nullopt;
    }
    return contents.parent_path();
}

std::vector<std::string> bundle_open_arguments(const std::filesystem::path& bundle,
                                               const std::vector<std::string>& arguments) {
    // The open tool hands everything after "--args" to the started program, so the caller's
    // arguments have to come last.
    std::vector<std::string> out{"-n", bundle.string(), "--args"};
    out.insert(out.end(), arguments.begin(), arguments.end());
    return out;
}

}  // namespace tessik::shell::macos
