#include "services/process/relaunch.h"

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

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
    char* text = nullptr;
    plist_get_string_val(value, &text);
    if (!text) return std::nullopt;
    std::string name = text;
    std::free(text);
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
