/*
 * Draws two invoke keys and checks that they have the expected length, differ from each other and,
 * for the first, use only the 85 characters of the Z85 alphabet.
 */
#include <gtest/gtest.h>

#include "app/invoke_key.h"

namespace tessik::app {

TEST(InvokeKey, EachDrawIsTwentyZ85CharactersAndFresh) {
    auto first = draw_invoke_key();
    auto second = draw_invoke_key();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->size(), 20u);
    EXPECT_EQ(second->size(), 20u);
    EXPECT_NE(*first, *second);
    const std::string alphabet =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
    for (char c : *first) EXPECT_NE(alphabet.find(c), std::string::npos) << c;
}

}  // namespace tessik::app
