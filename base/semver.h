/*
 * Holds a parsed semantic version and declares its parser.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessik::base {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    // Kept without the leading '-'; empty means there is none.
    std::string pre_release;
    std::string build;

    std::string to_string() const;
    // Compares the build too, so 1.0.0+a and 1.0.0+b differ.
    bool operator==(const SemanticVersion&) const = default;
};

// MAJOR.MINOR.PATCH[-PRE][+BUILD] as semver.org 2.0.0 defines it.
std::optional<SemanticVersion> parse_semver(std::string_view text);

}  // namespace tessik::base
