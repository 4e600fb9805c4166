#include "shell/user_dirs.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>

#include "shell/gio/tests/desktop_sandbox.h"

namespace tessik::shell {
namespace {

// GLib keeps a folder it once knew when a reload no longer finds it, so the
// absent case comes first.
TEST(UserDownloadDir, IsAbsentUntilTheUserDirsFileNamesIt) {
    auto& sandbox = gio::DesktopSandbox::instance();
    const auto dirs_file = sandbox.config_home() / "user-dirs.dirs";

    std::ofstream(dirs_file) << "XDG_MUSIC_DIR=\"$HOME/Music\"\n";
    g_reload_user_special_dirs_cache();
    EXPECT_EQ(user_download_dir(), std::nullopt);

    std::ofstream(dirs_file) << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";
    g_reload_user_special_dirs_cache();
    EXPECT_EQ(user_download_dir(), sandbox.home() / "Fetched");
}

}  // namespace
}  // namespace tessik::shell
