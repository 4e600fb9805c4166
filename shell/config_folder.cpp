#include "shell/config_folder.h"

#include "base/home_dir.h"

namespace tessik::shell {

Expected<std::filesystem::path> config_folder(Platform platform, const std::string& identifier) {
    auto base = platform == Platform::Linux ? base::xdg_config_home() : base::home_dir();
    if (!base) return fail("no home directory");
    if (platform == Platform::MacOS) return *base / "Library" / "Application Support" / identifier;
    return *base / identifier;
}

}  // namespace tessik::shell
