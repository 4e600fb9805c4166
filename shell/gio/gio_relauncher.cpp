#include "shell/gio/gio_relauncher.h"

#include <glib.h>

namespace tessik::shell::gio {

namespace {

bool holds_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

}  // namespace

Status GioRelauncher::relaunch(const std::filesystem::path& executable, const std::vector<std::string>& arguments) {
    // C strings would silently cut an argument short.
    if (executable.empty() || holds_nul(executable.string())) return fail("Invalid program path");
    for (const auto& argument : arguments) {
        if (holds_nul(argument)) return fail("Invalid program argument");
    }
    std::vector<std::string> argv{executable.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<gchar*> raw;
    for (auto& argument : argv) raw.push_back(argument.data());
    raw.push_back(nullptr);

    GError* error = nullptr;
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_CHILD_INHERITS_STDIN);
    if (!g_spawn_async(nullptr, raw.data(), nullptr, flags, nullptr, nullptr, nullptr, &error)) {
        std::string message = error->message;
        g_error_free(error);
        return fail(std::move(message));
    }
    return {};
}

}  // namespace tessik::shell::gio
