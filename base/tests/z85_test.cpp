/*
 * Pins z85_encode to a known vector, to the lowest and highest four-byte groups, and to input that
 * is empty or not whole groups.
 */
#include "base/z85.h"

#include <gtest/gtest.h>

#include <array>

namespace tessik::base {

TEST(Z85, EncodesTheReferenceVector) {
    // The test vector of the Z85 definition.
    std::array<std::uint8_t, 8> bytes{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(z85_encode(bytes), "HelloWorld");
}

TEST(Z85, EdgeValuesAndLengths) {
    std::array<std::uint8_t, 4> zeros{0, 0, 0, 0};
    std::array<std::uint8_t, 4> ones{0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(z85_encode(zeros), "00000");
    EXPECT_EQ(z85_encode(ones), "%nSc0");
    EXPECT_EQ(z85_encode({}), "");
    std::array<std::uint8_t, 3> ragged{1, 2, 3};
    // Three bytes make no whole group, so the result is nullopt, while empty input gives an empty
    // string.
    EXPECT_EQ(z85_encode(ragged), std::nullopt);
}

}  // namespace tessik::base
