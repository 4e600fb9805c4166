#include "services/opener/base_directories.h"

#include <system_error>

#include "base/home_dir.h"

namespace tessik::services::opener {

namespace {

std::optional<std::filesystem::path> under(const std::optional<std::filesystem::path>& folder,
                                           const std::string& identifier) {
    if (!folder) return std::nullopt;
    return *folder / identifier;
}

std::optional<std::filesystem::path> temp_folder() {
    std::error_code failure;
    auto folder = std::filesystem::temp_directory_path(failure);
    if (failure) return std::nullopt;
    return folder;
}

}  // namespace

BaseDirectories standard_base_directories(shell::Platform platform, std::string identifier) {
    if (platform == shell::Platform::MacOS) {
        return [identifier = std::move(identifier)](std::string_view name) -> std::optional<std::filesystem::path> {
            auto home = base::home_dir();
            auto support = home ? std::optional(*home / "Library" / "Application Support") : std::nullopt;
            if (name == "HOME") return home;
            if (name == "CONFIG" || name == "DATA" || name == "LOCALDATA") return support;
            if (name == "TEMP") return temp_folder();
            if (name == "APPCONFIG" || name == "APPDATA" || name == "APPLOCALDATA") return under(support, identifier);
            return std::nullopt;
        };
    }
    return [identifier = std::move(identifier)](std::string_view name) -> std::optional<std::filesystem::path> {
        if (name == "HOME") return base::home_dir();
        if (name == "CONFIG") return base::xdg_config_home();
        // Linux keeps no roaming data apart from local data.
        if (name == "DATA" || name == "LOCALDATA") return base::xdg_data_home();
        if (name == "TEMP") return temp_folder();
        if (name == "APPCONFIG") return under(base::xdg_config_home(), identifier);
        if (name == "APPDATA" || name == "APPLOCALDATA") return under(base::xdg_data_home(), identifier);
        return std::nullopt;
    };
}

}  // namespace tessik::services::opener
