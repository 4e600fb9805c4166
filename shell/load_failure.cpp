#include "shell/load_failure.h"

namespace tessik::shell {

namespace {

// Stopped rather than failed: a newer load, a refused navigation, a
// response that became a download or went to the media player.
bool is_stop(LoadErrorDomain domain, int code) {
    using namespace load_error_code;
    switch (domain) {
        case LoadErrorDomain::WebKitNetwork: return code == network_cancelled;
        case LoadErrorDomain::GioIo: return code == io_cancelled;
        case LoadErrorDomain::WebKitPolicy: return code == policy_interrupted_by_policy_change;
        case LoadErrorDomain::WebKitPlugin: return code == plugin_will_handle_load;
        case LoadErrorDomain::GioTls:
        case LoadErrorDomain::Other: return false;
    }
    return false;
}

// What the web view refused to show, and addresses that lead nowhere
// whatever the network does.
bool is_unreachable_whatever_the_network(LoadErrorDomain domain, int code) {
    using namespace load_error_code;
    if (domain == LoadErrorDomain::WebKitPolicy || domain == LoadErrorDomain::WebKitPlugin) return true;
    return domain == LoadErrorDomain::WebKitNetwork &&
           (code == network_unknown_protocol || code == network_file_does_not_exist);
}

}  // namespace

LoadFailureReason load_failure_reason(LoadErrorDomain domain, int code) {
    if (is_stop(domain, code)) return LoadFailureReason::Cancelled;
    if (domain == LoadErrorDomain::GioTls) return LoadFailureReason::Tls;
    if (is_unreachable_whatever_the_network(domain, code)) return LoadFailureReason::Other;
    // The rest come from the connection: a refused or reset one, a name
    // that does not resolve, no route, a time-out.
    return LoadFailureReason::Network;
}

bool is_server_error_status(int status) { return status >= 500 && status <= 599; }

}  // namespace tessik::shell
