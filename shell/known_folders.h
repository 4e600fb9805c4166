#pragma once

// The user's folders as the desktop names them, absolute; empty when the
// desktop names none.

#include <string>

namespace tessik::shell {

struct KnownFolders {
    std::string home;
    std::string config;   // $XDG_CONFIG_HOME or ~/.config
    std::string data;     // $XDG_DATA_HOME or ~/.local/share
    std::string cache;    // $XDG_CACHE_HOME or ~/.cache
    std::string runtime;  // $XDG_RUNTIME_DIR
    std::string temp;
    std::string executables;  // $XDG_BIN_HOME or ~/.local/bin
    std::string cwd;
    // xdg-user-dirs
    std::string desktop;
    std::string documents;
    std::string download;
    std::string music;
    std::string pictures;
    std::string public_share;
    std::string templates;
    std::string videos;
};

}  // namespace tessik::shell
