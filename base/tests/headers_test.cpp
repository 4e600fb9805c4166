/*
 * Checks header lookup and the name comparison beneath it.
 */
#include "base/headers.h"

#include <gtest/gtest.h>

namespace tessik::base {

TEST(Headers, NamesMatchInAnyLetterCaseAndTheFirstWins) {
    // The last two names differ only in letter case, so the lookup below must give "7", the
    // earlier entry.
    HeaderList headers{{"content-type", "application/json"}, {"Tessik-Callback", "7"}, {"TESSIK-CALLBACK", "8"}};
    EXPECT_EQ(find_header(headers, "Content-Type"), "application/json");
    EXPECT_EQ(find_header(headers, "tessik-callback"), "7");
    EXPECT_EQ(find_header(headers, "Tessik-Error"), std::nullopt);
    // One letter short: a prefix must not match.
    EXPECT_EQ(find_header(headers, "content-typ"), std::nullopt);
    EXPECT_TRUE(equals_ignoring_ascii_case("Application/JSON", "application/json"));
    EXPECT_FALSE(equals_ignoring_ascii_case("application/json", "application/jso"));
}

}  // namespace tessik::base
