#include "main_window/policy/navigation_policy.h"

#include "main_window/policy/page_initiative.h"

namespace tessik::main_window {

NavigationPolicy::NavigationPolicy(TrustedHosts hosts, ExternalHandOff hand_off)
    : m_hosts(std::move(hosts)), m_hand_off(std::move(hand_off)) {}

bool NavigationPolicy::stays_in_window(const web::Url& target) const {
    // Schemes and hosts are compared exactly as parsed; port, credentials,
    // path, query and fragment never matter.
    const std::string scheme = target.scheme();
    if (scheme == "blob" || scheme == "data" || scheme == "about") return true;
    if (scheme == "https") {
        const std::string host = target.hostname();
        if (host == m_hosts.application || host == m_hosts.challenge) return true;
    }
    return false;
}

bool NavigationPolicy::allow_navigation(const shell::NavigationRequest& request) const {
    const auto target = web::Url::parse(request.url);
    if (!target) return false;
    if (stays_in_window(*target)) return true;
    hand_off(*target, request);
    return false;
}

shell::NewWindowAnswer NavigationPolicy::answer_new_window(const shell::NavigationRequest& request) const {
    if (const auto target = web::Url::parse(request.url)) hand_off(*target, request);
    return shell::NewWindowAnswer::Deny;
}

void NavigationPolicy::hand_off(const web::Url& target, const shell::NavigationRequest& request) const {
    if (!is_hand_off_scheme(target.scheme())) return;
    // A frame of another site, or nested frames it adds, could otherwise
    // open page after page on the desktop without the user doing anything.
    if (!hand_off_is_the_users_or_the_applications(request, m_hosts.application)) {
        m_hand_off.log_refusal("it was asked for without a user's action, and not by the application's own page");
        return;
    }
    m_hand_off.open_externally(target);
}

}  // namespace tessik::main_window
