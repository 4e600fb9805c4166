#pragma once

#include <optional>
#include <string>

#include "base/expected.h"

namespace tessik::shell {

// Hands a URL or a file to the desktop to be opened, by its default handler
// or by a named application. Returns once the desktop has accepted or
// refused the request; it never waits for the opened application to exit.
class Launcher {
public:
    virtual ~Launcher() = default;

    // target: a URL text, or a filesystem path. program: the application to
    // use, or nothing for the desktop's default handler.
    virtual Status open(const std::string& target, const std::optional<std::string>& program) = 0;
};

}  // namespace tessik::shell
