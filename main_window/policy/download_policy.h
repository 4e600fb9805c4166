#pragma once

#include <memory>
#include <string>

#include "base/log.h"

#include "shell/shell.h"
#include "main_window/policy/downloads_folder.h"

namespace tessik::main_window {

// Puts every download into the downloads folder under a name that
// overwrites nothing, when the user or the application asked for it.
class DownloadPolicy {
public:
    // application_host as the URL parser serialises it.
    DownloadPolicy(std::string application_host, DesktopDownloadsFolder desktop_folder);

    // Requested: sets the destination to a free plain path in the downloads
    // folder under the suggested name and answers true, or answers false to
    // cancel, the destination left as it was, when no folder or no usable
    // name can be found, or when a document of another site started the
    // download without a user's click or key press (logged, one line per
    // download, while a page asking again and again cannot flood the log).
    // Finished: answers true.
    bool place_download(shell::DownloadEvent& event) const;

private:
    std::string m_application_host;
    DesktopDownloadsFolder m_desktop_folder;
    // Shared by the copies the web view's handlers hold.
    std::shared_ptr<base::RateLimitedLog> m_refusals;
};

}  // namespace tessik::main_window
