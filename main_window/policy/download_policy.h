#pragma once

#include "shell/shell.h"
#include "main_window/policy/downloads_folder.h"

namespace tessik::main_window {

// Puts every download into the downloads folder under a name that
// overwrites nothing.
class DownloadPolicy {
public:
    explicit DownloadPolicy(DesktopDownloadsFolder desktop_folder);

    // Requested: sets the destination to a free plain path in the downloads
    // folder under the suggested name and answers true, or answers false to
    // cancel, the destination left as it was, when no folder or no usable
    // name can be found. Finished: answers true.
    bool place_download(shell::DownloadEvent& event) const;

private:
    DesktopDownloadsFolder m_desktop_folder;
};

}  // namespace tessik::main_window
