#include "bridge/invoke_key_log.h"

#include <gtest/gtest.h>

namespace tessik::bridge {

TEST(InvokeKeyLog, EscapesEverythingButVisibleAscii) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain-KEY_09", "plain-KEY_09"},
        {"", ""},
        {"a b", "a b"},
        {"quote\"back\\slash", "quote\\x22back\\x5cslash"},
        {"line\nbreak\r", "line\\x0abreak\\x0d"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x1b[31m", "\\x1b[31m"},
        {"\xc3\xa9\x7f", "\\xc3\\xa9\\x7f"},
    };
    for (const auto& [received, expected] : cases) EXPECT_EQ(escape_received_key(received), expected) << expected;
}

TEST(InvokeKeyLog, CutsLongKeys) {
    EXPECT_EQ(escape_received_key(std::string(64, 'k')), std::string(64, 'k'));
    EXPECT_EQ(escape_received_key(std::string(65, 'k')), std::string(64, 'k') + "...");
    EXPECT_EQ(escape_received_key(std::string(100000, '\n')).size(), 64u * 4 + 3);
}

TEST(InvokeKeyLog, KeysMatchOnlyWhenEqual) {
    EXPECT_TRUE(keys_match("abc", "abc"));
    EXPECT_FALSE(keys_match("abc", "abd"));
    EXPECT_FALSE(keys_match("abc", "ab"));
    EXPECT_FALSE(keys_match("abc", "abcd"));
    EXPECT_FALSE(keys_match("abc", ""));
    EXPECT_FALSE(keys_match("abc", std::string("abc\0", 4)));
}

}  // namespace tessik::bridge
