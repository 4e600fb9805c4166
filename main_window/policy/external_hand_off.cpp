/*
 * Passes a URL to the opener once its scheme and then the shared budget allow it, and logs a link
 * that the budget held back.
 */
#include "main_window/policy/external_hand_off.h"

namespace tessik::main_window {

bool is_hand_off_scheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

ExternalHandOff::Shared::Shared(const HandOffBudget::Clock& clock)
    : budget(clock),
      log([](const std::string& line) { base::program_log().write(base::LogLevel::Warning, line); }, clock) {}

ExternalHandOff::ExternalHandOff(OpenUrl open_url, HandOffBudget::Clock clock)
    : m_open_url(std::move(open_url)), m_shared(std::make_shared<Shared>(clock)) {}

void ExternalHandOff::open_externally(const web::Url& url) const {
    // Checked before take(), so a link that may not go uses up no budget; it is dropped without a
    // log line.
    if (!is_hand_off_scheme(url.scheme())) return;
    if (!m_shared->budget.take()) {
        log_refusal("too many links at once");
        return;
    }
    static_cast<void>(m_open_url(url.href()));
}

void ExternalHandOff::log_refusal(std::string_view why) const {
    m_shared->log.write("kept a link from the system: " + std::string(why));
}

}  // namespace tessik::main_window
