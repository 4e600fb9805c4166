/*
 * Turns the variable names of path patterns into folders by comparing the name and asking the
 * platform on each call, so nothing is cached between calls.
 */
#include "services/opener/base_directories.h"

#include <system_error>

#include "base/home_dir.h"
#include "shell/config_folder.h"

namespace tessik::services::opener {

namespace {

// Passes a missing folder on as nothing; joining regardless would leave a relative path made of
// the identifier alone.
std::optional<std::filesystem::path> under(const std::optional<std::filesystem::path>& folder,
                                           const std::string& identifier) {
    if (!folder) return std::nullopt;
    return *folder / identifier;
}

// Uses the overload that reports through an error code, so an unusable temporary folder becomes
// "nothing" and not an exception.
std::optional<std::filesystem::path> temp_folder() {
    std::error_code failure;
    auto folder = std::filesystem::temp_directory_path(failure);
    if (failure) return std::nullopt;
    return folder;
}

}  // namespace

BaseDirectories standard_base_directories(shell::Platform platform, std::string identifier) {
    // The closure owns its copies of platform and identifier, because it outlives this call.
    return [platform, identifier = std::move(identifier)](std::string_view name) -> std::optional<std::filesystem::path> {
        auto config = [platform]() -> std::optional<std::filesystem::path> {
            auto home = shell::config_home(platform);
            return home ? std::optional(*home) : std::nullopt;
        };
        // Neither desktop keeps roaming data apart from local data; macOS
        // keeps both beside the configuration, in Application Support.
        auto data = [&] { return platform == shell::Platform::MacOS ? config() : base::xdg_data_home(); };
        if (name == "HOME") return base::home_dir();
        if (name == "CONFIG") return config();
        if (name == "DATA" || name == "LOCALDATA") return data();
        if (name == "TEMP") return temp_folder();
        if (name == "APPCONFIG") return under(config(), identifier);
        if (name == "APPDATA" || name == "APPLOCALDATA") return under(data(), identifier);
        // Names are compared exactly, so "home" ends up here just as an unknown name does.
        return std::nullopt;
    };
}

}  // namespace tessik::services::opener
