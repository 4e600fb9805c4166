#include "main_window/policy/web_content_policy.h"

#include "main_window/policy/download_policy.h"
#include "main_window/policy/navigation_policy.h"

namespace tessik::main_window {

WebContentHandlers make_web_content_handlers(WebContentPolicySettings settings) {
    const DownloadPolicy downloads(settings.application_host, std::move(settings.desktop_downloads_folder));
    const NavigationPolicy navigation({std::move(settings.application_host), std::move(settings.challenge_host)},
                                      ExternalHandOff(std::move(settings.open_url), std::move(settings.clock)));
    return {
        [navigation](const shell::NavigationRequest& request) { return navigation.allow_navigation(request); },
        [navigation](const shell::NavigationRequest& request) { return navigation.answer_new_window(request); },
        [downloads, feedback = std::move(settings.download_feedback)](shell::DownloadEvent& event) {
            if (event.kind == shell::DownloadEvent::Kind::Finished && feedback) feedback->finished(event);
            return downloads.place_download(event);
        },
    };
}

}  // namespace tessik::main_window
