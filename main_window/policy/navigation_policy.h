#pragma once

#include <string>

#include "shell/shell.h"
#include "web/url.h"
#include "main_window/policy/external_hand_off.h"

namespace tessik::main_window {

// Hosts as the URL parser serialises them (lower case, IDNA applied), since
// they are compared byte for byte with parsed URLs.
struct TrustedHosts {
    std::string application;
    std::string challenge;
};

// Keeps the window on the hosted application: its own host over https, the
// bot-challenge host and local content stay; everything else is refused,
// and web, mail and telephone links go to the system instead, when the
// user or the application itself asked (see page_initiative.h). No second
// window is ever opened.
class NavigationPolicy {
public:
    NavigationPolicy(TrustedHosts hosts, ExternalHandOff hand_off);

    // true lets the navigation proceed in the window.
    bool stays_in_window(const web::Url& target) const;

    // The web view's raw URL texts. A text that does not parse is refused
    // and goes nowhere: the web view may read it differently than we do,
    // and a disagreement must not open the window to an unchecked address.
    bool allow_navigation(const shell::NavigationRequest& request) const;
    shell::NewWindowAnswer answer_new_window(const shell::NavigationRequest& request) const;

private:
    void hand_off(const web::Url& target, const shell::NavigationRequest& request) const;

    TrustedHosts m_hosts;
    ExternalHandOff m_hand_off;
};

}  // namespace tessik::main_window
