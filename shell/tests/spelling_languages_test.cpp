#include "shell/spelling_languages.h"

#include <gtest/gtest.h>

namespace tessik::shell {
namespace {

using Names = std::vector<std::string>;

TEST(SpellCheckingLanguages, OneLanguagePerLanguageOfTheLocale) {
    const struct {
        Names locale_names;
        Names languages;
    } cases[] = {
        // LANG=en_US.UTF-8
        {{"en_US.UTF-8", "en_US", "en.UTF-8", "en", "C"}, {"en_US"}},
        // LANGUAGE=de_CH:en_GB, in the user's order
        {{"de_CH.UTF-8", "de_CH", "de.UTF-8", "de", "en_GB", "en", "C"}, {"de_CH", "en_GB"}},
        // Two regions of one language: the first only.
        {{"pt_BR", "pt", "pt_PT"}, {"pt_BR"}},
        // A bare language is kept when it comes alone.
        {{"fr", "C"}, {"fr"}},
        // Modifiers are dropped; the names without them are there too.
        {{"sr_RS.UTF-8@latin", "sr_RS@latin", "sr@latin", "sr_RS.UTF-8", "sr_RS", "sr", "C"}, {"sr_RS"}},
        // No language at all.
        {{"C.UTF-8", "C", "C"}, {}},
        {{"POSIX"}, {}},
        {{"", ".UTF-8"}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(spell_checking_languages(c.locale_names), c.languages) << testing::PrintToString(c.locale_names);
    }
}

}  // namespace
}  // namespace tessik::shell
