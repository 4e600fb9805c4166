#include "permissions/capability.h"

namespace tessik::permissions {

Capability shipped_capability(std::string_view app_host) {
    return Capability{
        .window_patterns = {"main"},
        .webview_patterns = {},
        .local_pages = LocalPages::allowed,
        .remote_urls = {"https://" + std::string(app_host) + "/*"},
        .permissions = {"core:default", "autostart:default", "deep-link:default", "notification:default",
                        "opener:allow-open-url", "process:allow-restart", "updater:default"},
    };
}

}  // namespace tessik::permissions
