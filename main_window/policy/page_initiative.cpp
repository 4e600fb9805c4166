/*
 * Decides from a request's gesture flag and its URL texts whether the user or the application
 * stands behind it.
 */
#include "main_window/policy/page_initiative.h"

#include <string>

#include "web/url.h"

namespace tessik::main_window {

bool is_application_document(std::string_view url, std::string_view application_host) {
    // An empty host must not match a URL whose own host is empty.
    if (url.empty() || application_host.empty()) return false;
    const auto parsed = web::Url::parse(std::string(url));
    return parsed && parsed->scheme() == "https" && parsed->hostname() == application_host;
}

bool hand_off_is_the_users_or_the_applications(const shell::NavigationRequest& request,
                                                std::string_view application_host) {
    if (request.user_gesture) return true;
    // Both are needed: an application page framed by another site's main document does not
    // qualify.
    return is_application_document(request.initiator, application_host) &&
           is_application_document(request.top_document, application_host);
}

bool download_is_the_users_or_the_applications(const shell::DownloadEvent& event, std::string_view application_host) {
    if (event.user_gesture || is_application_document(event.initiator, application_host)) return true;
    // Only a document of the blob's origin can have made it, and it names
    // that origin itself, whatever the request says.
    constexpr std::string_view blob = "blob:";
    const std::string_view url = event.url;
    return url.starts_with(blob) && is_application_document(url.substr(blob.size()), application_host);
}

}  // namespace tessik::main_window
