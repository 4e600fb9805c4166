/*
 * Turns a failed load into the built-in page to show, with its retry settings and host, or into
 * nothing when no page is due. The retry URL keeps to the start URL's origin, falling back to the
 * start URL itself.
 */
#include "main_window/offline/load_failure_policy.h"

namespace tessik::main_window {

namespace {

// A URL that did not parse counts as off the origin, so a true result means url can be
// dereferenced.
bool on_origin_of(const std::optional<web::Url>& url, const web::Url& start_url) {
    return url && url->origin().same_origin(start_url.origin());
}

}  // namespace

std::optional<FailureResponse> respond_to_load_failure(const shell::LoadFailure& failure, const web::Url& start_url) {
    const auto failed = web::Url::parse(failure.url);
    FailureResponse response;
    switch (failure.reason) {
        case shell::LoadFailureReason::Network:
            response.page = BuiltinPageKind::Offline;
            response.auto_retry = AutoRetry::Yes;
            break;
        case shell::LoadFailureReason::Tls:
            response.page = BuiltinPageKind::NotSecure;
            response.auto_retry = AutoRetry::No;
            break;
        case shell::LoadFailureReason::ServerError:
            // Only server errors depend on the origin; network and TLS failures get a page
            // wherever they happened.
            if (!on_origin_of(failed, start_url)) return std::nullopt;
            response.page = BuiltinPageKind::ServerError;
            response.auto_retry = AutoRetry::Yes;
            break;
        case shell::LoadFailureReason::Cancelled:
        case shell::LoadFailureReason::Other:
            return std::nullopt;
    }
    response.retry_url = url_to_load_again(failure.url, start_url);
    // A failure on another origin names that host, though its retry URL is the start URL.
    response.host = failed && !failed->hostname().empty() ? failed->hostname() : start_url.hostname();
    return response;
}

std::string url_to_load_again(const std::string& url, const web::Url& start_url) {
    const auto parsed = web::Url::parse(url);
    return on_origin_of(parsed, start_url) ? parsed->href() : start_url.href();
}

}  // namespace tessik::main_window
