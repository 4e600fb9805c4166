#include "permissions/capability.h"

namespace tessik::permissions {

Capability shipped_capability(std::string_view app_host) {
    return Capability{
        .window_patterns = {"main"},
        .webview_patterns = {},
        .local_pages = LocalPages::allowed,
        .remote_urls = {"https://" + std::string(app_host) + "/*"},
        // The opener's default URLs (web, mail, telephone) come with its
        // open_url: without a scope every call would be refused, and links
        // the page sends out would open nowhere.
        .permissions = {"core:default", "autostart:default", "deep-link:default", "notification:default",
                        "opener:allow-open-url", "opener:allow-default-urls", "process:allow-restart",
                        "updater:default"},
    };
}

}  // namespace tessik::permissions
