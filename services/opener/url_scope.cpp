/*
 * Checks a URL and an optional program against the scope's deny list, then its allow list, using
 * one matching test for both.
 */
#include "services/opener/url_scope.h"

#include <algorithm>

#include "web/glob.h"

namespace tessik::services::opener {

namespace {

bool any_matches(const std::vector<UrlEntry>& entries, const std::string& url,
                 const std::optional<std::string>& program) {
    // Glob and program must match within the same entry. An empty list gives false, which denies
    // nothing and allows nothing.
    return std::ranges::any_of(entries, [&](const UrlEntry& entry) {
        return web::glob_match(entry.glob, url) && entry.app.matches(program);
    });
}

}  // namespace

Status check_url(const OpenerScope& scope, const std::string& url, const std::optional<std::string>& program) {
    if (!any_matches(scope.denied_urls, url, program) && any_matches(scope.allowed_urls, url, program)) return {};
    std::string message = "Not allowed to open url " + url;
    if (program) message += " with " + *program;
    return fail(std::move(message));
}

}  // namespace tessik::services::opener
