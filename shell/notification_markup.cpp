/*
 * Leaves the escaping to base::escape_markup and tells it to keep quotes.
 */
#include "shell/notification_markup.h"

#include "base/markup_escape.h"

namespace tessik::shell {

std::string escape_notification_markup(std::string_view text) {
    return base::escape_markup(text, base::QuoteEscaping::Keep);
}

}  // namespace tessik::shell
