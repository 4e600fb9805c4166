#pragma once

// Standard base64 (RFC 4648, section 4) with padding: the compact form bytes
// take where only text can travel.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessik::base {

std::string base64_encode(std::span<const std::uint8_t> bytes);
// The same text at the end of `text`, which grows once: for text that
// carries megabytes of bytes inside other text.
void base64_append(std::span<const std::uint8_t> bytes, std::string& text);

// Nothing for anything but the canonical encoding: a length that is not a
// multiple of four, a character outside the alphabet (whitespace included),
// padding anywhere but at the end, or stray bits in the last character.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace tessik::base
