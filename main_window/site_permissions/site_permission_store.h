#pragma once

// The user's answers to a site's requests for the camera, the microphone
// and the location, remembered per origin and kind in a small file, so the
// hosted app does not ask again at every call or start.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "base/expected.h"
#include "shell/shell.h"

namespace tessik::main_window {

// Main thread only, as the requests and the menu that resets it are.
class SitePermissionStore {
public:
    // A missing or damaged file holds no answers and is replaced at the
    // next answer. One that cannot be read at all (a folder, a FIFO, too
    // large) holds none either, which the program's log says once; what is
    // not a regular file is never replaced.
    explicit SitePermissionStore(std::filesystem::path file);

    // The remembered answer: true allowed, false denied.
    std::optional<bool> answer(const std::string& origin, shell::SitePermission kind) const;
    // Remembers the answer and writes the file whole. On failure the answer
    // still holds until the program ends.
    Status remember(const std::string& origin, shell::SitePermission kind, bool allowed);
    // Forgets every answer, on disk too.
    Status reset();

private:
    using Answers = std::map<std::string, std::map<std::string, bool>>;
    Status save() const;

    std::filesystem::path m_file;
    Answers m_answers;
};

// The name a kind is stored under; nothing for kinds never remembered.
std::optional<std::string> stored_name(shell::SitePermission kind);

}  // namespace tessik::main_window
