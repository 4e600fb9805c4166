#include "services/process/relaunch.h"

#include "base/utf8.h"
#include "services/process/property_list.h"
#include "shell/macos/bundle_relaunch.h"

namespace tessik::services {

namespace {

constexpr const char* open_tool = "/usr/bin/open";

RelaunchOutcome started(const Status& status, const std::filesystem::path& program) {
    if (status) return {};
    return {1, "cannot start " + program.string() + " again: " + status.error().message};
}

}  // namespace

std::optional<std::string> bundle_executable_name(std::string_view info_plist) {
    auto root = read_property_list(info_plist);
    if (!root || !root->is_object()) return std::nullopt;
    auto found = root->find("CFBundleExecutable");
    if (found == root->end() || !found->is_string()) return std::nullopt;
    const std::string name = found->get<std::string>();
    // The name is joined to the bundle's executable folder: anything but a
    // plain file name there would start a program outside it. File names
    // on macOS are UTF-8 and hold no NUL; other bytes cannot name it.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::nullopt;
    if (name.find('\0') != std::string::npos || !base::is_valid_utf8(name)) return std::nullopt;
    return name;
}

RelaunchOutcome relaunch_program(RelaunchProfile profile, const std::filesystem::path& executable,
                                 const std::vector<std::string>& arguments, const ProcessFiles& files,
                                 shell::Relauncher& starter) {
    if (profile == RelaunchProfile::MacBundle) {
        if (auto bundle = shell::macos::enclosing_bundle(executable)) {
            // "-n" starts a new instance even while this one is still there.
            auto opened = starter.run(open_tool, shell::macos::bundle_open_arguments(*bundle, arguments));
            if (opened && *opened == 0) return {};
            const auto macos = executable.parent_path();
            if (auto info = files.read(macos.parent_path() / "Info.plist")) {
                if (auto name = bundle_executable_name(*info)) {
                    return started(starter.relaunch(macos / *name, arguments), macos / *name);
                }
            }
        }
    }
    return started(starter.relaunch(executable, arguments), executable);
}

}  // namespace tessik::services
