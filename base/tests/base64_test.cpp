/*
 * Checks base64 encoding, appending and strict decoding against known pairs, round trips and
 * malformed texts.
 */
#include "base/base64.h"

#include <gtest/gtest.h>

namespace tessik::base {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    // RFC 4648, section 10.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(base64_encode(bytes_of(plain)), encoded);
        EXPECT_EQ(base64_decode(encoded), bytes_of(plain));
        // Appended, the text before it stays as it was.
        std::string text = "(\"";
        base64_append(bytes_of(plain), text);
        EXPECT_EQ(text, std::string("(\"") + encoded);
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(255 - i));
    // Divided by three, these lengths leave 2, 0 and 1 bytes over, so the endings with one, no and
    // two '=' all occur. Only the longest part includes the final byte, 0.
    for (std::size_t length : {254u, 255u, 256u}) {
        std::vector<std::uint8_t> part(all.begin(), all.begin() + length);
        EXPECT_EQ(base64_decode(base64_encode(part)), part) << length;
    }
}

TEST(Base64, RefusesAnythingButTheCanonicalForm) {
    // "Zh==" and "Zm9=" have valid length and padding, but the unused low bits of their last
    // letter are not zero. '-' and '_' belong to the URL-safe alphabet.
    for (const char* text : {"Zg=", "Zg", "Z===", "Zm9v\n", "Zm 9", "Zm9-", "Zm_v", "=Zm9", "Zg==Zg==", "Zh==",
                             "Zm9=", "Zm8=Zm8="}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(base64_decode(text));
    }
}

}  // namespace
}  // namespace tessik::base
