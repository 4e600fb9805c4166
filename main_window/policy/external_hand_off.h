#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "web/url.h"

namespace tessik::main_window {

// Opens a URL text with the system's default handler.
using OpenUrl = std::function<Status(const std::string& url)>;

// Only web, mail and telephone links are ever given to the system; any
// other scheme could start arbitrary local handlers.
bool is_hand_off_scheme(std::string_view scheme);

// Gives links that leave the window to the system's default handlers.
class ExternalHandOff {
public:
    explicit ExternalHandOff(OpenUrl open_url);

    // Hands the whole serialised URL over when its scheme may go; a failure
    // is dropped, since neither the page nor the user asked to hear of it.
    void open_externally(const web::Url& url) const;

private:
    OpenUrl m_open_url;
};

}  // namespace tessik::main_window
