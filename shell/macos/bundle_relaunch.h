#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessik::shell::macos {

// The application bundle an executable runs from: for
// "<bundle>/Contents/MacOS/<program>", the bundle; nothing for an
// executable that lies outside one.
std::optional<std::filesystem::path> enclosing_bundle(const std::filesystem::path& executable);

// The arguments of "/usr/bin/open" after its own name that start a new
// instance of bundle, even while this one still runs, with arguments.
std::vector<std::string> bundle_open_arguments(const std::filesystem::path& bundle,
                                               const std::vector<std::string>& arguments);

}  // namespace tessik::shell::macos
