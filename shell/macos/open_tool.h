#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/desktop.h"

namespace tessik::shell::macos {

// The macOS way to open things: run the system's "open" tool and wait for
// its verdict. Portable POSIX, so it is built and tested everywhere.
class OpenTool final : public Launcher {
public:
    static constexpr const char* system_tool = "/usr/bin/open";

    // tool: the program to run; only tests name another one.
    explicit OpenTool(std::string tool = system_tool);

    Status open(const std::string& target, const std::optional<std::string>& program) override;

    // The tool's arguments after its own name: "-a" and the program first
    // when one is named, then "--" so that a target beginning with "-" is
    // never read as an option, then the target as one argument.
    static std::vector<std::string> arguments(const std::string& target, const std::optional<std::string>& program);

private:
    std::string m_tool;
};

}  // namespace tessik::shell::macos
