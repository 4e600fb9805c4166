/*
 * Runs the open tool as a child process and turns its end into a Status. The command is built as
 * strings, passed to posix_spawn as C pointers, and waited for, so open() blocks until the tool
 * exits. If the tool fails, the same strings are rendered into the error text.
 */
#include "shell/macos/open_tool.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

extern char** environ;

namespace tessik::shell::macos {

namespace {

// Quoted and escaped, so that an argument with spaces or quotes still reads
// as one argument in an error text.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    // Read as unsigned, since a signed byte from 0x80 up would be negative and fall under 0x20;
    // this way UTF-8 text passes through unchanged. A newline comes out as \x0a.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string rendered_command(const std::vector<std::string>& argv) {
    std::string out;
    for (const auto& argument : argv) {
        if (!out.empty()) out += ' ';
        out += quoted(argument);
    }
    return out;
}

// The number from waitpid packs the kind of end and its value together, so it must go through
// these macros before it is shown.
std::string rendered_status(int status) {
    if (WIFEXITED(status)) return "exit status: " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal: " + std::to_string(WTERMSIG(status));
    return "wait status: " + std::to_string(status);
}

Unexpected<Error> os_error(int number) { return fail(std::generic_category().message(number)); }

bool holds_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

}  // namespace

OpenTool::OpenTool(std::string tool) : m_tool(std::move(tool)) {}

std::vector<std::string> OpenTool::arguments(const std::string& target, const std::optional<std::string>& program) {
    std::vector<std::string> arguments;
    if (program) {
        arguments.push_back("-a");
        arguments.push_back(*program);
    }
    arguments.push_back("--");
    arguments.push_back(target);
    return arguments;
}

Status OpenTool::open(const std::string& target, const std::optional<std::string>& program) {
    // C strings would silently cut the text short and open something else.
    if (holds_nul(target) || (program && holds_nul(*program))) return os_error(EINVAL);

    std::vector<std::string> argv{m_tool};
    for (auto& argument : arguments(target, program)) argv.push_back(std::move(argument));
    std::vector<char*> raw;
    // These pointers lead into argv's own strings, so argv must be complete by now and stay
    // untouched until the spawn; growing it later could move the strings.
    for (auto& argument : argv) raw.push_back(argument.data());
    // The spawned program finds the end of its arguments by this null pointer.
    raw.push_back(nullptr);

    pid_t child = 0;
    // posix_spawn reports a tool that cannot be executed as its result.
    if (int failure = posix_spawn(&child, m_tool.c_str(), nullptr, nullptr, raw.data(), environ); failure != 0) {
        return os_error(failure);
    }
    int status = 0;
    // A signal can interrupt the wait while the child still runs; giving up then would lose the
    // verdict and leave the child unreaped.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return os_error(errno);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    return fail("Launcher " + rendered_command(argv) + " failed with " + rendered_status(status));
}

}  // namespace tessik::shell::macos
