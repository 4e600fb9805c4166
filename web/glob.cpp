#include "web/glob.h"

#include <fnmatch.h>

#include <string>

namespace tessik::web {

bool glob_match(std::string_view pattern, std::string_view text) {
    // fnmatch reads C strings: a NUL inside either would cut it short and
    // match a different text, so such input never matches.
    if (pattern.find('\0') != std::string_view::npos || text.find('\0') != std::string_view::npos) return false;
    // Without FNM_PATHNAME "*" and "?" cross "/", and without FNM_PERIOD a
    // leading "." is an ordinary character. Serialised URLs are ASCII, so the
    // locale's idea of a character does not matter for them.
    const std::string pattern_text(pattern);
    const std::string subject(text);
    return fnmatch(pattern_text.c_str(), subject.c_str(), 0) == 0;
}

}  // namespace tessik::web
