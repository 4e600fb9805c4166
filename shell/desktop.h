#pragma once

// What the services ask of the desktop besides windows. Each interface is
// small so that a service's tests can script it (shell/fake/fake_desktop.h)
// and each platform can supply it on its own terms.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"
#include "shell/activation.h"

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

struct NotificationAction {
    std::string id;
    std::string title;
};

struct Notification {
    // The caller's key for remove(); posting again under a key still shown
    // replaces that notification.
    std::string id;
    std::string title;
    std::string body;
    // A sound theme name; nothing plays no sound.
    std::optional<std::string> sound;
    // Offered as buttons, in this order.
    std::vector<NotificationAction> actions;
};

// How a notification ended. The page tells a click on the body apart from a
// button, so the click is never folded into an action id a page could pick.
struct NotificationResponse {
    enum class Kind { clicked, action, dismissed };
    Kind kind = Kind::dismissed;
    // The chosen action's id, for Kind::action.
    std::string action_id;
    // For a click or an action: what the desktop gave to pass on to the
    // window the answer brings up.
    Activation activation;

    bool operator==(const NotificationResponse&) const = default;
};

class Notifier {
public:
    // Called once per posted notification, on the main thread, when the
    // user answers or the notification goes away by any other means.
    using ResponseHandler = std::function<void(const NotificationResponse&)>;

    virtual ~Notifier() = default;

    // Returns once the desktop has taken the notification or refused it,
    // or has not answered within a bounded time, which is a failure too; a
    // notification that failed never calls on_response. It waits on another
    // program, so it is for a thread of the blocking pool, never the main
    // thread.
    virtual Status post(const Notification& notification, ResponseHandler on_response) = 0;
    // Takes a notification off the screen; its handler sees it dismissed.
    virtual void remove(const std::string& id) = 0;
};

class FileManager {
public:
    virtual ~FileManager() = default;

    // Shows the file manager with the items selected. items: absolute
    // paths. Blocks until the desktop has taken the request, or for a
    // bounded time; never from the main thread.
    virtual Status reveal(const std::vector<std::filesystem::path>& items) = 0;
};

// What starts the program when the user logs in.
struct LoginEntry {
    std::string name;
    std::filesystem::path program;
    std::vector<std::string> arguments;
};

// The file that makes the desktop start the program at login. The store
// writes, reads and removes it whole; deciding what to write is the
// caller's business. It finds its folder under the home directory anew for
// each call, so a store made at start-up follows the environment as the
// calls find it.
class AutostartStore {
public:
    virtual ~AutostartStore() = default;

    // Fails with "Failed to find home directory" when there is none.
    virtual Status write(const LoginEntry& entry) = 0;
    // Success when there is no entry to remove, and when there is no home
    // directory to look in.
    virtual Status remove() = 0;
    // Whether an entry is there, whatever it holds.
    virtual Expected<bool> exists() = 0;
    // Whether the desktop will act on the entry at login: it is there and
    // nothing in it switches it off.
    virtual Expected<bool> enabled() = 0;
    // The entry's text; nothing when there is none.
    virtual Expected<std::optional<std::string>> read() = 0;
};

// What an autostart store says when it cannot name its folder.
inline constexpr const char* no_home_directory = "Failed to find home directory";

class Relauncher {
public:
    virtual ~Relauncher() = default;

    // Starts executable with arguments (not counting the program name) and
    // returns without waiting: the new instance outlives this one. It gets
    // this process's standard streams and environment, the default action
    // for every signal, and no other descriptor.
    virtual Status relaunch(const std::filesystem::path& executable, const std::vector<std::string>& arguments) = 0;

    // Runs program with arguments as relaunch does, and waits for it to end:
    // its exit status, or a failure when it could not run or did not exit
    // normally.
    virtual Expected<int> run(const std::filesystem::path& program, const std::vector<std::string>& arguments) = 0;
};

}  // namespace tessik::shell
