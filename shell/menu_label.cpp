/*
 * Rewrites access-key marks for GTK in one pass: "C&lose a_b" becomes "C_lose a__b".
 */
#include "shell/menu_label.h"

namespace tessik::shell {

std::string gtk_label(std::string_view title) {
    std::string label;
    for (char c : title) {
        if (c == '&') {
            label += '_';
        } else if (c == '_') {
            label += "__";
        } else {
            label += c;
        }
    }
    return label;
}

}  // namespace tessik::shell
