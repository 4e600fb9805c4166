/*
 * Turns version text into its parts and back. parse_semver cuts from the right: the build after
 * the first '+', then the pre-release after the first '-' in what is left, then three dotted
 * numbers. One invalid part makes the whole result empty.
 */
#include "base/semver.h"

#include <cctype>
#include <charconv>

namespace tessik::base {

namespace {

// A numeric part: digits without a leading zero (except "0" itself).
std::optional<std::uint64_t> parse_number(std::string_view text) {
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops without an error at the first non-digit, so "1x" is caught by the end
    // check. A number beyond 64 bits sets error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Dot-separated identifiers of [0-9A-Za-z-], none empty; numeric ones in a
// pre-release may not have leading zeros.
bool valid_identifiers(std::string_view text, bool numeric_rule) {
    if (text.empty()) return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = text.find('.', start);
        // For the last part dot is npos, which substr takes as "to the end". After a trailing dot
        // start equals the size, which substr allows, and the empty part is refused.
        std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (part.empty()) return false;
        bool all_digits = true;
        for (char c : part) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
            if (!std::isdigit(static_cast<unsigned char>(c))) all_digits = false;
        }
        // "rc.01" fails as a pre-release but passes as a build.
        if (numeric_rule && all_digits && part.size() > 1 && part[0] == '0') return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

}  // namespace

std::optional<SemanticVersion> parse_semver(std::string_view text) {
    SemanticVersion version;
    // The build goes first because it may hold a '-' itself: "1.0.0+a-b" has the build "a-b" and
    // no pre-release.
    if (auto plus = text.find('+'); plus != std::string_view::npos) {
        version.build = std::string(text.substr(plus + 1));
        if (!valid_identifiers(version.build, false)) return std::nullopt;
        text = text.substr(0, plus);
    }
    if (auto minus = text.find('-'); minus != std::string_view::npos) {
        version.pre_release = std::string(text.substr(minus + 1));
        if (!valid_identifiers(version.pre_release, true)) return std::nullopt;
        text = text.substr(0, minus);
    }
    auto first = text.find('.');
    auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    auto major = parse_number(text.substr(0, first));
    auto minor = parse_number(text.substr(first + 1, second - first - 1));
    auto patch = parse_number(text.substr(second + 1));
    if (!major || !minor || !patch) return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

std::string SemanticVersion::to_string() const {
    std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre_release.empty()) text += "-" + pre_release;
    if (!build.empty()) text += "+" + build;
    return text;
}

}  // namespace tessik::base
