#include "main_window/offline/load_failure_policy.h"

namespace tessik::main_window {

std::optional<FailureResponse> respond_to_load_failure(const shell::LoadFailure& failure, const web::Url& start_url) {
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
        case shell::LoadFailureReason::Cancelled:
        case shell::LoadFailureReason::Other:
            return std::nullopt;
    }
    const auto failed = web::Url::parse(failure.url);
    const bool same_origin = failed && failed->origin().same_origin(start_url.origin());
    response.retry_url = same_origin ? failed->href() : start_url.href();
    response.host = failed && !failed->hostname().empty() ? failed->hostname() : start_url.hostname();
    return response;
}

}  // namespace tessik::main_window
