/*
 * Checks that parse_semver splits text into three numbers, a pre-release part and a build part,
 * which to_string joins again, and that malformed text gives an empty result.
 */
#include "base/semver.h"

#include <gtest/gtest.h>

namespace tessik::base {

TEST(SemanticVersion, ParsesValidForms) {
    auto plain = parse_semver("1.0.0");
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, (SemanticVersion{1, 0, 0, "", ""}));
    auto full = parse_semver("2.10.3-rc.1+build.7");
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (SemanticVersion{2, 10, 3, "rc.1", "build.7"}));
    EXPECT_EQ(full->to_string(), "2.10.3-rc.1+build.7");
}

TEST(SemanticVersion, RejectsMalformedText) {
    // 01.0.0 and 1.0.0-01 each fail for a leading zero in a number.
    for (const char* text : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.0.0-", "1.0.0-01", "1.0.0+", "1..0", "a.b.c",
                             "1.0.0-rc..1", " 1.0.0"}) {
        EXPECT_FALSE(parse_semver(text)) << text;
    }
}

}  // namespace tessik::base
