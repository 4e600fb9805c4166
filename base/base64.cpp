/*
 * Converts between bytes and padded base64 text, using one alphabet and a reverse table built from
 * it at compile time. Encoding packs three bytes into a 24-bit group and cuts it into four six-bit
 * digits; base64_encode is base64_append on an empty string. Decoding reverses this and gives up
 * at the first malformed group.
 */
#include "base/base64.h"

#include <array>

namespace tessik::base {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 marks bytes outside the alphabet. '=' is one of them, so padding in the middle fails like any
// bad character.
constexpr std::array<std::int8_t, 256> decoding_table() {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto decoding = decoding_table();

}  // namespace

// Both directions write into a buffer sized up front: appending a character
// at a time made a megabyte take milliseconds.
std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    base64_append(bytes, text);
    return text;
}

void base64_append(std::span<const std::uint8_t> bytes, std::string& text) {
    const std::size_t start = text.size();
    // Rounds up to whole groups: 4 bytes give 2 groups, 8 characters. The '=' fill is the padding,
    // so a short last group only writes its digits.
    text.resize(start + (bytes.size() + 2) / 3 * 4, '=');
    char* out = text.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3, out += 4) {
        const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out[0] = alphabet[group >> 18];
        out[1] = alphabet[(group >> 12) & 63];
        out[2] = alphabet[(group >> 6) & 63];
        out[3] = alphabet[group & 63];
    }
    if (const std::size_t left = bytes.size() - i; left > 0) {
        // Missing bytes count as zero: 0x4d alone gives the group 0x4d0000, digits 19 and 16,
        // hence "TQ==".
        std::uint32_t group = bytes[i] << 16;
        if (left == 2) group |= bytes[i + 1] << 8;
        out[0] = alphabet[group >> 18];
        out[1] = alphabet[(group >> 12) & 63];
        if (left == 2) out[2] = alphabet[(group >> 6) & 63];
    }
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // A non-empty text has at least four characters here, so size() - 2 is in range.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 - padding);
    std::uint8_t* out = bytes.data();
    auto digit = [&](std::size_t at) { return decoding[static_cast<unsigned char>(text[at])]; };
    const std::size_t whole = padding > 0 ? text.size() - 4 : text.size();
    for (std::size_t i = 0; i < whole; i += 4, out += 3) {
        const std::int8_t a = digit(i), b = digit(i + 1), c = digit(i + 2), d = digit(i + 3);
        // A -1 keeps its sign through the OR, so one test covers all four digits.
        if ((a | b | c | d) < 0) return std::nullopt;
        const std::uint32_t group = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | std::uint32_t(d);
        out[0] = static_cast<std::uint8_t>(group >> 16);
        out[1] = static_cast<std::uint8_t>(group >> 8);
        out[2] = static_cast<std::uint8_t>(group);
    }
    if (padding > 0) {
        const std::size_t i = whole;
        // Padding is not looked up, as its -1 would fail the test. "TQ==" gives 0x4d0000 and one
        // byte, 0x4d; "TR==" gives 0x4d1000 and is refused for its stray bit.
        const std::int8_t a = digit(i), b = digit(i + 1), c = padding == 1 ? digit(i + 2) : 0;
        if ((a | b | c) < 0) return std::nullopt;
        const std::uint32_t group = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6);
        // The bits below the last whole byte must be zero in the canonical form.
        if ((padding == 2 ? group & 0xffff : group & 0xff) != 0) return std::nullopt;
        out[0] = static_cast<std::uint8_t>(group >> 16);
        if (padding == 1) out[1] = static_cast<std::uint8_t>(group >> 8);
    }
    return bytes;
}

}  // namespace tessik::base
