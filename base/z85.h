#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tessik::base {

// Z85 (ZeroMQ RFC 32): every 4 bytes, read as a big-endian number, become 5
// characters. The input length must be a multiple of 4.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);

}  // namespace tessik::base
