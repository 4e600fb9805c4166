/*
 * Gives the download folder GLib knows, copied because GLib keeps the string, or nothing when it
 * is missing or empty.
 */
#include "shell/user_dirs.h"

#include <glib.h>

namespace tessik::shell {

std::optional<std::filesystem::path> user_download_dir() {
    const gchar* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (!dir || !*dir) return std::nullopt;
    return std::filesystem::path(dir);
}

}  // namespace tessik::shell
