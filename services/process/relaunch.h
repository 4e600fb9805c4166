#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/process/process_files.h"
#include "shell/desktop.h"
#include "shell/platform.h"

namespace tessik::services {

// How a program is started again. A macOS application is started through
// its bundle, so that the system treats it as the application it is; any
// other program by its executable.
enum class RelaunchProfile { Executable, MacBundle };

constexpr RelaunchProfile relaunch_profile(shell::Platform platform) {
    return platform == shell::Platform::MacOS ? RelaunchProfile::MacBundle : RelaunchProfile::Executable;
}

// How the old process ends after a relaunch: status 0 once the new one is
// on its way; otherwise a non-zero status and the line that says why, so
// that a program that does not come back is not taken for one that did.
struct RelaunchOutcome {
    int status = 0;
    std::string failure;
};

// Starts the program again with arguments (without the program path).
RelaunchOutcome relaunch_program(RelaunchProfile profile, const std::filesystem::path& executable,
                                 const std::vector<std::string>& arguments, const ProcessFiles& files,
                                 shell::Relauncher& starter);

// The text value of CFBundleExecutable in an Info.plist, in the XML or the
// binary property-list format; nothing when the file is neither, or the
// value is missing, not UTF-8 text or not a plain file name.
std::optional<std::string> bundle_executable_name(std::string_view info_plist);

}  // namespace tessik::services
