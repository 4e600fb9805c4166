#include "shell/gio/gio_relauncher.h"
#include "shell/gio/nul_check.h"
#include "shell/glib/glib_ptr.h"

#include <glib.h>
#include <sys/wait.h>

#include <csignal>

namespace tessik::shell::gio {

namespace {

// The program name and the arguments as spawn wants them; the strings stay
// owned by the caller's vector.
Expected<std::vector<std::string>> command_line(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments) {
    // C strings would silently cut an argument short.
    if (program.empty() || holds_nul(program.string())) return fail("Invalid program path");
    for (const auto& argument : arguments) {
        if (holds_nul(argument)) return fail("Invalid program argument");
    }
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

std::vector<gchar*> raw_pointers(std::vector<std::string>& argv) {
    std::vector<gchar*> raw;
    for (auto& argument : argv) raw.push_back(argument.data());
    raw.push_back(nullptr);
    return raw;
}

// Runs in the child between fork and exec. This process ignores SIGPIPE,
// and an ignored signal stays ignored across exec: the new program would
// otherwise start with a disposition it never chose.
void reset_child(gpointer) { std::signal(SIGPIPE, SIG_DFL); }

Unexpected<Error> spawn_error(const glib::Error& error) {
    return fail(error && error->message ? error->message : "the program could not be started");
}

}  // namespace

Status GioRelauncher::relaunch(const std::filesystem::path& executable, const std::vector<std::string>& arguments) {
    auto argv = command_line(executable, arguments);
    if (!argv) return unexpected(argv.error());
    auto raw = raw_pointers(*argv);
    glib::Error error;
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_CHILD_INHERITS_STDIN);
    if (!g_spawn_async(nullptr, raw.data(), nullptr, flags, reset_child, nullptr, nullptr, glib::out(error))) {
        return spawn_error(error);
    }
    return {};
}

Expected<int> GioRelauncher::run(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    auto argv = command_line(program, arguments);
    if (!argv) return unexpected(argv.error());
    auto raw = raw_pointers(*argv);
    glib::Error error;
    int wait_status = 0;
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_CHILD_INHERITS_STDIN);
    if (!g_spawn_sync(nullptr, raw.data(), nullptr, flags, reset_child, nullptr, nullptr, nullptr, &wait_status,
                      glib::out(error))) {
        return spawn_error(error);
    }
    if (!WIFEXITED(wait_status)) return fail(program.string() + " did not exit normally");
    return WEXITSTATUS(wait_status);
}

}  // namespace tessik::shell::gio
