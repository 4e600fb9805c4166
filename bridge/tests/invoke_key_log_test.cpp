/*
 * Checks how a received invoke key is compared and how it is shown in the log. The text is cut to
 * eight bytes and then escaped, so a log line stays short and on one line whatever was sent.
 */
#include "bridge/invoke_key_log.h"

#include <gtest/gtest.h>

namespace tessik::bridge {

TEST(InvokeKeyLog, EscapesEverythingButVisibleAscii) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain-K", "plain-K"},
        {"", ""},
        {"a b", "a b"},
        {"q\"b\\s", "q\\x22b\\x5cs"},
        {"l\nb\r", "l\\x0ab\\x0d"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x1b[31m", "\\x1b[31m"},
        {"\xc3\xa9\x7f", "\\xc3\\xa9\\x7f"},
    };
    for (const auto& [received, expected] : cases) EXPECT_EQ(escape_received_key(received), expected) << expected;
}

TEST(InvokeKeyLog, ShowsOnlyAPrefixFarShorterThanAKey) {
    EXPECT_EQ(escape_received_key(std::string(8, 'k')), std::string(8, 'k'));
    EXPECT_EQ(escape_received_key(std::string(9, 'k')), std::string(8, 'k') + "...");
    // Eight bytes at four characters each, plus three dots, is the longest result.
    EXPECT_EQ(escape_received_key(std::string(100000, '\n')).size(), 8u * 4 + 3);
    EXPECT_EQ(key_mismatch_line("0123456789ABCDEFGHIJ0123456789"),
              "dropped a page request with a wrong invoke key (received 30 bytes: \"01234567...\")");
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
