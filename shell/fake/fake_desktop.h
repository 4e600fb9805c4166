#pragma once

// Scriptable desktop interfaces for unit tests. Each records what it was
// asked, in order, and fails every call while its failure is set. They run
// on the calling thread, as the fake shell's main thread does.

#include <optional>
#include <string>
#include <vector>

#include "shell/desktop.h"
#include "shell/status_item.h"

namespace tessik::shell::fake {

class FakeLauncher final : public Launcher {
public:
    struct Open {
        std::string target;
        std::optional<std::string> program;
        bool operator==(const Open&) const = default;
    };

    Status open(const std::string& target, const std::optional<std::string>& program) override;

    std::vector<Open> opened;
    std::optional<Error> failure;
};

class FakeNotifier final : public Notifier {
public:
    struct Posted {
        Notification notification;
        ResponseHandler on_response;
        bool answered = false;
    };

    Status post(const Notification& notification, ResponseHandler on_response) override;
    // Ends the notification as a desktop would: dismissed.
    void remove(const std::string& id) override;

    // Answers the newest unanswered notification posted under id, as the
    // user would; false when there is none.
    bool respond(const std::string& id, const NotificationResponse& response);

    std::vector<Posted> posted;
    std::vector<std::string> removed;
    std::optional<Error> failure;
};

// An item a test shows or hides as a status area would.
class FakeStatusItem final : public StatusItem {
public:
    void start(StatusItemContent content) override { started = std::move(content); }
    bool shown() const override { return hosted; }
    void set_attention(bool wanted) override { attention = wanted; }

    std::optional<StatusItemContent> started;
    // Whether a status area has the item.
    bool hosted = false;
    bool attention = false;
};

class FakeFileManager final : public FileManager {
public:
    Status reveal(const std::vector<std::filesystem::path>& items) override;

    std::vector<std::vector<std::filesystem::path>> revealed;
    std::optional<Error> failure;
};

// Holds the entry instead of a file. read() gives the program and its
// arguments, one a line, or whatever a test puts into `text`.
class FakeAutostartStore final : public AutostartStore {
public:
    Status write(const LoginEntry& entry) override;
    Status remove() override;
    Expected<bool> exists() override;
    // There and not switched off.
    Expected<bool> enabled() override;
    Expected<std::optional<std::string>> read() override;

    std::optional<std::string> text;
    // As a desktop's settings do to an entry the user turned off.
    bool switched_off = false;
    std::vector<LoginEntry> written;
    std::size_t removals = 0;
    std::optional<Error> write_failure;
    std::optional<Error> remove_failure;
    std::optional<Error> read_failure;
};

class FakeRelauncher final : public Relauncher {
public:
    struct Relaunch {
        std::filesystem::path executable;
        std::vector<std::string> arguments;
        bool operator==(const Relaunch&) const = default;
    };

    Status relaunch(const std::filesystem::path& executable, const std::vector<std::string>& arguments) override;
    // Records the run in `ran` and answers with `run_outcome`.
    Expected<int> run(const std::filesystem::path& program, const std::vector<std::string>& arguments) override;

    std::vector<Relaunch> relaunched;
    std::optional<Error> failure;
    std::vector<Relaunch> ran;
    Expected<int> run_outcome = 0;
};

}  // namespace tessik::shell::fake
