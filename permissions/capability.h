#pragma once

// A grant rule written at build time: which windows, web views and pages it
// covers, and which permissions it hands them.

#include <string>
#include <string_view>
#include <vector>

namespace tessik::permissions {

enum class LocalPages { allowed, refused };

struct Capability {
    std::vector<std::string> window_patterns;   // globs against the whole label
    std::vector<std::string> webview_patterns;  // globs against the whole label
    LocalPages local_pages = LocalPages::refused;
    std::vector<std::string> remote_urls;  // URL patterns, constructor-string form
    std::vector<std::string> permissions;  // "entry-key:identifier", e.g. "core:path:default"
};

// The one capability this program ships: the window "main", local pages and
// https pages on the application's host. app_host may carry a ":port".
Capability shipped_capability(std::string_view app_host);

}  // namespace tessik::permissions
