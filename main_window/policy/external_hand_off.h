#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "base/log.h"
#include "web/url.h"
#include "main_window/policy/hand_off_budget.h"

namespace tessik::main_window {

// Opens a URL text with the system's default handler.
using OpenUrl = std::function<Status(const std::string& url)>;

// Only web, mail and telephone links are ever given to the system; any
// other scheme could start arbitrary local handlers.
bool is_hand_off_scheme(std::string_view scheme);

// Gives links that leave the window to the system's default handlers, a
// few a second at most. Copies share one budget and one log.
class ExternalHandOff {
public:
    explicit ExternalHandOff(OpenUrl open_url, HandOffBudget::Clock clock = std::chrono::steady_clock::now);

    // Hands the whole serialised URL over when its scheme may go and the
    // budget allows; a failure is dropped, since neither the page nor the
    // user asked to hear of it.
    void open_externally(const web::Url& url) const;

    // Writes why a link was kept from the system, in a line that a page
    // asking again and again cannot turn into a flood. The address stays
    // out: it is the page's text, and may carry a token.
    void log_refusal(std::string_view why) const;

private:
    struct Shared {
        explicit Shared(const HandOffBudget::Clock& clock);
        HandOffBudget budget;
        base::RateLimitedLog log;
    };

    OpenUrl m_open_url;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace tessik::main_window
