/*
 * Pins down how text that comes with an activation is checked: which startup ids yield a time, and
 * which tokens are passed on unchanged. Input that breaks the rules must give nullopt, not a
 * shortened or repaired value.
 */
#include "shell/activation.h"

#include <gtest/gtest.h>

namespace tessik::shell {
namespace {

TEST(Activation, TheTimeIsTheDecimalAfterTheLastTimeMarker) {
    struct Case {
        const char* id;
        std::optional<std::uint32_t> time;
    };
    // The limits are those of 32 bits: 4294967295 is the largest time taken and 4294967296 is
    // refused rather than wrapped to 0. A literal 0 counts as no time.
    const Case cases[] = {
        {"tessik-4711_TIME123456", 123456u},
        {"_TIME1", 1u},
        {"a_TIME5-b_TIME77", 77u},
        {"xterm-0-host-1_TIME4294967295", 4294967295u},
        // Nothing a window system could take as a time.
        {"no-time-here", std::nullopt},
        {"x_TIME", std::nullopt},
        {"x_TIME0", std::nullopt},
        {"x_TIME4294967296", std::nullopt},
        {"x_TIME12abc", std::nullopt},
        {"x_TIME-5", std::nullopt},
        {"x_TIME+5", std::nullopt},
        {"x_TIME 5", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(startup_id_time(c.id), c.time) << c.id;
}

TEST(Activation, OnlyPrintableTokensOfSaneLengthArePassedOn) {
    EXPECT_EQ(checked_activation_token("kwin-3f9a_TIME12"), "kwin-3f9a_TIME12");
    EXPECT_EQ(checked_activation_token(std::string(max_activation_token, 'a')), std::string(max_activation_token, 'a'));
    // The explicit length 5 keeps the NUL and the "x" after it in the string; without it the text
    // would end at "nul" and be a valid token. The last case is refused for its two bytes outside
    // ASCII.
    for (const std::string bad : {std::string(), std::string(max_activation_token + 1, 'a'), std::string("two words"),
                                  std::string("line\nbreak"), std::string("nul\0x", 5), std::string("caf\xc3\xa9")}) {
        EXPECT_EQ(checked_activation_token(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace tessik::shell
