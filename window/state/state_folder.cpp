/*
 * Picks the base folder by profile, then appends the identifier to it.
 */
#include "window/state/state_folder.h"

#include "base/home_dir.h"

namespace tessik::window {

Expected<std::filesystem::path> state_folder(StateFolderProfile profile, const std::string& identifier) {
    auto base = profile == StateFolderProfile::Linux ? base::xdg_config_home() : base::home_dir();
    if (!base) return fail("no home directory");
    // With home `/Users/a` and identifier `x.y`, this gives `/Users/a/Library/Application
    // Support/x.y`.
    if (profile == StateFolderProfile::MacOS) return *base / "Library" / "Application Support" / identifier;
    return *base / identifier;
}

}  // namespace tessik::window
