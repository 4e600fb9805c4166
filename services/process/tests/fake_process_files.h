/*
 * Answers from public fields that a test sets, with no disk behind them. The defaults describe a
 * plain installation: one executable, running from its own path, with no links. The fields are not
 * checked against each other, so a test that changes one sets the others to match where it
 * matters.
 */
#pragma once

// A made-up file system for the restart: which executable runs, which
// paths are links, and what files hold.

#include <map>
#include <set>

#include "services/process/process_files.h"

namespace tessik::services::testing_support {

class FakeProcessFiles final : public ProcessFiles {
public:
    Expected<std::filesystem::path> running_executable() const override {
        if (!executable) return fail("no executable");
        return *executable;
    }
    std::optional<bool> is_symlink(const std::filesystem::path& path) const override {
        // Comes before the links, so a path in both sets has no readable status.
        if (unreadable.contains(path)) return std::nullopt;
        return links.contains(path);
    }
    Expected<std::filesystem::path> canonical(const std::filesystem::path& path) const override {
        if (!canonical_works) return fail("cannot resolve");
        // The path comes back as given; links do not change it.
        return path;
    }
    std::optional<std::string> read(const std::filesystem::path& path) const override {
        auto found = files.find(path);
        if (found == files.end()) return std::nullopt;
        return found->second;
    }

    // An empty running_file equals no path, which is how a replaced program is arranged.
    bool is_running_file(const std::filesystem::path& path) const override { return running_file == path; }
    bool is_executable_file(const std::filesystem::path& path) const override { return executables.contains(path); }

    // What the system reports, which may end in " (deleted)" while running_file is empty.
    std::optional<std::filesystem::path> executable = std::filesystem::path("/opt/tessik/tessik");
    // Where the running file has a name, if anywhere.
    std::optional<std::filesystem::path> running_file = std::filesystem::path("/opt/tessik/tessik");
    std::set<std::filesystem::path> executables{"/opt/tessik/tessik"};
    std::set<std::filesystem::path> links;
    std::set<std::filesystem::path> unreadable;
    bool canonical_works = true;
    // Contents by path; a path without an entry reads as nothing.
    std::map<std::filesystem::path, std::string> files;
};

}  // namespace tessik::services::testing_support
