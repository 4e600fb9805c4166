/*
 * Checks activation tokens, reads the time out of startup ids and reports tokens on stderr. The
 * checks keep no state; the reports depend on one atomic switch, which any thread may read.
 */
#include "shell/activation.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <string>

namespace tessik::shell {

namespace {

std::atomic<bool> reporting{false};

}  // namespace

std::optional<std::string> checked_activation_token(std::string_view token) {
    if (token.empty() || token.size() > max_activation_token) return std::nullopt;
    for (char c : token) {
        // The space is refused too. Bytes from 0x80 up fail either way: as negative values where
        // char is signed, above '~' where it is not.
        if (c <= ' ' || c > '~') return std::nullopt;
    }
    return std::string(token);
}

std::optional<std::uint32_t> startup_id_time(std::string_view startup_id) {
    constexpr std::string_view marker = "_TIME";
    // The last marker counts: "a_TIME1_TIME25" gives 25.
    const auto at = startup_id.rfind(marker);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view digits = startup_id.substr(at + marker.size());
    if (digits.empty()) return std::nullopt;
    std::uint32_t time = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
    // The end check refuses trailing text such as "25x"; 4294967296 fails as out of range.
    if (error != std::errc() || end != digits.data() + digits.size() || time == 0) return std::nullopt;
    return time;
}

void report_activation_tokens(bool on) { reporting = on; }

void report_activation_token(std::string_view token, std::string_view what) {
    if (!reporting) return;
    const std::string line = "Tessik test activation: activation token " + std::string(token) + " " + std::string(what) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace tessik::shell
