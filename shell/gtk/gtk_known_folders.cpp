/*
 * Gathers the user's folders from GLib, two environment variables and the working directory. A
 * folder that cannot be found does not fail the call: a null from GLib becomes an empty string.
 */
#include <filesystem>
#include <system_error>

#include "shell/gtk/gtk_backend.h"

namespace tessik::shell::gtk {

namespace {

std::string text(const char* value) { return value ? value : ""; }

std::string special(GUserDirectory directory) { return text(g_get_user_special_dir(directory)); }

// An XDG variable counts only when it holds an absolute path.
std::string xdg(const char* variable, const std::string& fallback) {
    const char* value = g_getenv(variable);
    // An empty value fails the test too, since its first character is the terminating NUL, so ""
    // and "bin" both give the fallback.
    return value && value[0] == '/' ? value : fallback;
}

}  // namespace

KnownFolders GtkShell::known_folders() {
    KnownFolders folders;
    folders.home = text(g_get_home_dir());
    folders.config = text(g_get_user_config_dir());
    folders.data = text(g_get_user_data_dir());
    folders.cache = text(g_get_user_cache_dir());
    folders.runtime = xdg("XDG_RUNTIME_DIR", "");
    folders.temp = text(g_get_tmp_dir());
    // Reads home, so home must be filled in first. With no home this stays empty instead of
    // becoming "/.local/bin" at the root.
    folders.executables = xdg("XDG_BIN_HOME", folders.home.empty() ? "" : folders.home + "/.local/bin");
    // With an error code, current_path does not throw when the working directory has been deleted;
    // cwd then keeps its initial value.
    std::error_code error;
    auto cwd = std::filesystem::current_path(error);
    if (!error) folders.cwd = cwd.string();
    folders.desktop = special(G_USER_DIRECTORY_DESKTOP);
    folders.documents = special(G_USER_DIRECTORY_DOCUMENTS);
    folders.download = special(G_USER_DIRECTORY_DOWNLOAD);
    folders.music = special(G_USER_DIRECTORY_MUSIC);
    folders.pictures = special(G_USER_DIRECTORY_PICTURES);
    folders.public_share = special(G_USER_DIRECTORY_PUBLIC_SHARE);
    folders.templates = special(G_USER_DIRECTORY_TEMPLATES);
    folders.videos = special(G_USER_DIRECTORY_VIDEOS);
    return folders;
}

}  // namespace tessik::shell::gtk
