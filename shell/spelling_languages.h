#pragma once

#include <string>
#include <vector>

namespace tessik::shell {

// The languages to check spelling in, from the user's locale names, most
// preferred first, as the system lists them ("en_US.UTF-8", "en_US",
// "en.UTF-8", "en", "C"): each without its codeset, one per language (the
// first, most specific one: two dictionaries of one language would offer
// each suggestion twice), and none for the "C" and "POSIX" locales, which
// name no language. Names with a modifier ("sr_RS@latin") are left out;
// the list carries them without it too.
std::vector<std::string> spell_checking_languages(const std::vector<std::string>& locale_names);

}  // namespace tessik::shell
