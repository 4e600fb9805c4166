#pragma once

#include <optional>
#include <string>

#include "shell/shell.h"
#include "web/url.h"

namespace tessik::main_window {

enum class BuiltinPageKind {
    // The server could not be reached.
    Offline,
    // The connection to it could not be made secure.
    NotSecure,
    // It answered, but with an error instead of the page.
    ServerError,
    // The page kept taking the process that shows it down.
    Crashed,
};

enum class AutoRetry { No, Yes };

// What the window does about a failed load of its main frame.
struct FailureResponse {
    BuiltinPageKind page = BuiltinPageKind::Offline;
    // The host the page names: the one that could not be reached.
    std::string host;
    // What Try Again, and a retry of its own, loads.
    std::string retry_url;
    AutoRetry auto_retry = AutoRetry::No;
};

// Nothing when the failure is not one the built-in pages stand for: a load
// that was only stopped (a newer one, a refused navigation, a download),
// content the web view explains better itself, or a server error of a site
// other than the application, whose own error page is the page. A network
// failure and a server error of the application are tried again on their
// own; a failed secure connection never is, as trying until it works would
// only wait for an attacker to step aside or give up. The URL to load again
// is the failed one when it is on the start URL's origin, so a page of the
// application comes back where it was; anything else starts over at the
// start URL.
std::optional<FailureResponse> respond_to_load_failure(const shell::LoadFailure& failure, const web::Url& start_url);

// The URL that brings the window back to where it was at url: url itself on
// the start URL's origin, else the start URL.
std::string url_to_load_again(const std::string& url, const web::Url& start_url);

}  // namespace tessik::main_window
