#include "main_window/policy/navigation_policy.h"

namespace tessik::main_window {

NavigationPolicy::NavigationPolicy(TrustedHosts hosts, ExternalHandOff hand_off)
    : m_hosts(std::move(hosts)), m_hand_off(std::move(hand_off)) {}

bool NavigationPolicy::allow_navigation(const web::Url& target) const {
    // Schemes and hosts are compared exactly as parsed; port, credentials,
    // path, query and fragment never matter.
    const std::string scheme = target.scheme();
    if (scheme == "blob" || scheme == "data" || scheme == "about") return true;
    if (scheme == "https") {
        const std::string host = target.hostname();
        if (host == m_hosts.application || host == m_hosts.challenge) return true;
    }
    m_hand_off.open_externally(target);
    return false;
}

shell::NewWindowAnswer NavigationPolicy::answer_new_window(const web::Url& requested) const {
    m_hand_off.open_externally(requested);
    return shell::NewWindowAnswer::Deny;
}

bool NavigationPolicy::allow_navigation_to(const std::string& text) const {
    const auto target = web::Url::parse(text);
    return target && allow_navigation(*target);
}

shell::NewWindowAnswer NavigationPolicy::answer_new_window_for(const std::string& text) const {
    if (const auto requested = web::Url::parse(text)) return answer_new_window(*requested);
    return shell::NewWindowAnswer::Deny;
}

}  // namespace tessik::main_window
