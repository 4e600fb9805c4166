/*
 * Reduces the locale names to spelling languages in one pass, keeping their order, so an earlier
 * name decides which region a language gets.
 */
#include "shell/spelling_languages.h"

#include <algorithm>
#include <string_view>

namespace tessik::shell {

namespace {

std::string_view language_of(std::string_view name) { return name.substr(0, name.find('_')); }

}  // namespace

std::vector<std::string> spell_checking_languages(const std::vector<std::string>& locale_names) {
    std::vector<std::string> languages;
    for (std::string_view name : locale_names) {
        if (name.find('@') != std::string_view::npos) continue;
        // Cut before the comparison, so "C.UTF-8" is dropped just as "C" is.
        name = name.substr(0, name.find('.'));
        if (name.empty() || name == "C" || name == "POSIX") continue;
        // Only the part before "_" counts: once "en_US" is kept, "en" and "en_GB" are dropped.
        const bool known = std::any_of(languages.begin(), languages.end(), [&](const std::string& kept) {
            return language_of(kept) == language_of(name);
        });
        if (!known) languages.emplace_back(name);
    }
    return languages;
}

}  // namespace tessik::shell
