#pragma once

// The "path" module: the user's folders by number, and path arithmetic on
// text, with the path separators script.

#include <string>

#include "bridge/plugin.h"
#include "shell/known_folders.h"
#include "shell/platform.h"

namespace tessik::bridge {

// The numbers the page's client library gives the folders it can ask for.
enum class BaseDirectory {
    Audio = 1,
    Cache,
    Config,
    Data,
    LocalData,
    Document,
    Download,
    Picture,
    Public,
    Video,
    Resource,
    Temp,
    AppConfig,
    AppData,
    AppLocalData,
    AppCache,
    AppLog,
    Desktop,
    Executable,
    Font,
    Home,
    Runtime,
    Template,
};

// The folder, with the application's own folders under identifier; an
// error when the desktop names none. On macOS the configuration, data,
// cache, log and font folders are those under ~/Library, whatever the
// desktop's folders say.
Expected<std::string> base_directory(shell::Platform platform, const shell::KnownFolders& folders,
                                     const std::string& identifier, int directory);

// The folder, then path inside it; a path that climbs out with ".." is
// refused.
Expected<std::string> resolve_directory(shell::Platform platform, const shell::KnownFolders& folders,
                                        const std::string& identifier, int directory,
                                        const std::optional<std::string>& path);

Plugin path_module(const std::string& identifier, shell::Platform platform);

}  // namespace tessik::bridge
