/*
 * Refuses a popup without an input, with one already used, or with one more than 1000 ms old;
 * exactly 1000 ms still passes.
 */
#include "bridge/menu/popup_rule.h"

namespace tessik::bridge::menu {

Status popup_allowed(std::optional<InputTime> input, std::optional<InputTime> used, InputTime now) {
    if (!input || (used && *used == *input) || now - *input > popup_answer_time) {
        return fail("a menu pops up only in answer to the user's click or key press in the window, within a second "
                    "of it");
    }
    return {};
}

}  // namespace tessik::bridge::menu
