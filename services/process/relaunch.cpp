#include "services/process/relaunch.h"

#include <plist/plist.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "base/utf8.h"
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
    if (info_plist.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    plist_t root = nullptr;
    // Tells the binary format from XML by its leading "bplist00".
    plist_from_memory(info_plist.data(), static_cast<std::uint32_t>(info_plist.size()), &root);
    if (!root) return std::nullopt;
    std::unique_ptr<void, void (*)(plist_t)> owner(root, plist_free);
    if (plist_get_node_type(root) != PLIST_DICT) return std::nullopt;
    plist_t value = plist_dict_get_item(root, "CFBundleExecutable");
    if (!value || plist_get_node_type(value) != PLIST_STRING) return std::nullopt;
    // By pointer and length: a string holding a NUL byte is a failed
    // assertion in plist_get_string_val, and no file name either.
    std::uint64_t length = 0;
    const char* text = plist_get_string_ptr(value, &length);
    if (!text) return std::nullopt;
    const std::string name(text, length);
    if (name.find('\0') != std::string::npos) return std::nullopt;
    // The name is joined to the bundle's executable folder: anything but a
    // plain file name there would start a program outside it. File names
    // on macOS are UTF-8; bytes that are not cannot name the executable.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::nullopt;
    if (!base::is_valid_utf8(name)) return std::nullopt;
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
