#pragma once

// Notification daemons that announce "body-markup" read the body as a small
// XML-like markup; a page's text must reach them as text, whatever it holds.

#include <string>
#include <string_view>

namespace tessik::shell {

// The body as markup that shows exactly text. Only '&', '<' and '>' become
// entities: quotes mean nothing outside a tag, and these three are the
// entities that every daemon's markup reader decodes.
std::string escape_notification_markup(std::string_view text);

}  // namespace tessik::shell
