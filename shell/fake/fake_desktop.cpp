/*
 * Stands in for the desktop services by writing each request into public vectors and answering
 * from fields a test sets beforehand. A set failure field decides a call's outcome before any
 * later step takes effect. Notifications keep their response handler after post returns, so a test
 * can answer them later, while the autostart store keeps its entry as optional text that the other
 * calls read back.
 */
#include "shell/fake/fake_desktop.h"

namespace tessik::shell::fake {

namespace {

// A failed call is recorded too: the test sees that it was tried.
Status outcome(const std::optional<Error>& failure) {
    if (failure) return unexpected(*failure);
    return {};
}

}  // namespace

Status FakeLauncher::open(const std::string& target, const std::optional<std::string>& program) {
    opened.push_back({target, program});
    return outcome(failure);
}

Status FakeNotifier::post(const Notification& notification, ResponseHandler on_response) {
    // Failure is looked at first, so a refused post is not listed and leaves an earlier
    // notification under the same id unanswered.
    if (failure) return unexpected(*failure);
    // A repost under a key still shown replaces that notification.
    for (auto& earlier : posted) {
        if (earlier.notification.id == notification.id && !earlier.answered) {
            earlier.answered = true;
            earlier.on_response({});
        }
    }
    posted.push_back({notification, std::move(on_response)});
    return {};
}

// The empty response stands for a dismissal. An id with nothing left to answer is still recorded.
void FakeNotifier::remove(const std::string& id) {
    removed.push_back(id);
    respond(id, {});
}

bool FakeNotifier::respond(const std::string& id, const NotificationResponse& response) {
    // Searches from the newest back, and marks the entry before calling out, so one notification
    // is answered once.
    for (auto it = posted.rbegin(); it != posted.rend(); ++it) {
        if (it->notification.id != id || it->answered) continue;
        it->answered = true;
        it->on_response(response);
        return true;
    }
    return false;
}

Status FakeFileManager::reveal(const std::vector<std::filesystem::path>& items) {
    revealed.push_back(items);
    return outcome(failure);
}

// The attempt is recorded even if it fails, but then the old text stays. Program /bin/app with
// argument --quiet gives "/bin/app\n--quiet\n"; the entry's name is not part of the text.
Status FakeAutostartStore::write(const LoginEntry& entry) {
    written.push_back(entry);
    if (write_failure) return unexpected(*write_failure);
    text = entry.program.string() + "\n";
    for (const auto& argument : entry.arguments) *text += argument + "\n";
    return {};
}

Status FakeAutostartStore::remove() {
    ++removals;
    if (remove_failure) return unexpected(*remove_failure);
    text.reset();
    return {};
}

Expected<bool> FakeAutostartStore::exists() {
    if (read_failure) return unexpected(*read_failure);
    return text.has_value();
}

Expected<bool> FakeAutostartStore::enabled() {
    if (read_failure) return unexpected(*read_failure);
    return text.has_value() && !switched_off;
}

Expected<std::optional<std::string>> FakeAutostartStore::read() {
    if (read_failure) return unexpected(*read_failure);
    return text;
}

Status FakeRelauncher::relaunch(const std::filesystem::path& executable, const std::vector<std::string>& arguments) {
    relaunched.push_back({executable, arguments});
    return outcome(failure);
}

Expected<int> FakeRelauncher::run(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    ran.push_back({program, arguments});
    return run_outcome;
}

}  // namespace tessik::shell::fake
