#pragma once

#include <memory>
#include <string>

#include "shell/shell.h"
#include "main_window/policy/download_feedback.h"
#include "main_window/policy/downloads_folder.h"
#include "main_window/policy/external_hand_off.h"

namespace tessik::main_window {

struct WebContentPolicySettings {
    // The start URL's host and the bot-challenge host, as the URL parser
    // serialises them.
    std::string application_host;
    std::string challenge_host;
    // Opens a URL with the system's default handler, no program named.
    OpenUrl open_url;
    // May be empty; downloads then go to "Downloads" in the home directory.
    DesktopDownloadsFolder desktop_downloads_folder;
    // Hears of every finished download; may be empty.
    std::shared_ptr<DownloadFeedback> download_feedback;
    // Paces the links handed to the system.
    HandOffBudget::Clock clock = std::chrono::steady_clock::now;
};

// What the main window's web view asks about navigations, new windows and
// downloads. The handlers are meant for the main thread; the only state
// they keep between calls is how many links went to the system lately.
struct WebContentHandlers {
    shell::NavigationHandler on_navigation;
    shell::NewWindowHandler on_new_window;
    shell::DownloadHandler on_download;
};

WebContentHandlers make_web_content_handlers(WebContentPolicySettings settings);

}  // namespace tessik::main_window
