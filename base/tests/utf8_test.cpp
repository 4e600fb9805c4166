#include "base/utf8.h"

#include <gtest/gtest.h>

namespace tessik::base {
namespace {

TEST(Utf8, TakesWellFormedTextOnly) {
    struct Case {
        std::string_view text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"B\xc3\xbc" "cher \xe2\x98\x83 \xf0\x9f\x98\x80", true},
        {"\xf4\x8f\xbf\xbf", true},    // U+10FFFF, the last code point
        {"caf\xc3", false},            // cut short
        {"\x80", false},               // a continuation byte alone
        {"\xc0\xaf", false},           // overlong '/'
        {"\xed\xa0\x80", false},       // a surrogate
        {"\xf4\x90\x80\x80", false},   // past U+10FFFF
        {"\xff", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(is_valid_utf8(c.text), c.valid);
    }
}

}  // namespace
}  // namespace tessik::base
