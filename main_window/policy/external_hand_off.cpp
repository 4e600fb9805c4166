#include "main_window/policy/external_hand_off.h"

namespace tessik::main_window {

bool is_hand_off_scheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

ExternalHandOff::ExternalHandOff(OpenUrl open_url) : m_open_url(std::move(open_url)) {}

void ExternalHandOff::open_externally(const web::Url& url) const {
    if (!is_hand_off_scheme(url.scheme())) return;
    static_cast<void>(m_open_url(url.href()));
}

}  // namespace tessik::main_window
