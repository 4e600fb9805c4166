/*
 * Builds paths by joining names; it neither creates a folder nor checks that one exists.
 */
#include "shell/config_folder.h"

#include "base/home_dir.h"

namespace tessik::shell {

Expected<std::filesystem::path> config_home(Platform platform) {
    // Only Linux asks for the XDG folder; other platforms start from the home directory.
    auto base = platform == Platform::Linux ? base::xdg_config_home() : base::home_dir();
    if (!base) return fail("no home directory");
    if (platform == Platform::MacOS) return *base / "Library" / "Application Support";
    return *base;
}

Expected<std::filesystem::path> config_folder(Platform platform, const std::string& identifier) {
    auto home = config_home(platform);
    if (!home) return home;
    return *home / identifier;
}

}  // namespace tessik::shell
