/*
 * Turns the end of a download into a desktop notification and carries out the button pressed on
 * it. The calling thread only builds the notification; posting it goes through spawn_blocking, and
 * so does opening the file or showing it in its folder once an answer comes. What a later answer
 * needs, the services and the path, travels inside the handler.
 */
#include "main_window/policy/download_feedback.h"

#include <filesystem>

#include "base/log.h"

namespace tessik::main_window {

namespace {

// Empty when the path is empty or ends in a slash.
std::string file_name_of(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

// Handlers of posted notifications keep a reference to the executor, so it must outlive them as
// well as this object.
DownloadFeedback::DownloadFeedback(DownloadFeedbackServices services, shell::Executor& executor)
    : m_services(std::move(services)), m_executor(executor) {}

void DownloadFeedback::finished(const shell::DownloadEvent& event) {
    if (event.kind != shell::DownloadEvent::Kind::Finished || event.cancelled || !m_services.notifier) return;
    const std::string name = file_name_of(event.destination);
    shell::Notification notification;
    // Page notifications are keyed by number, so these never replace one.
    notification.id = "download-" + std::to_string(++m_posted);
    // Stays empty for a failed download, which offers no buttons.
    shell::Notifier::ResponseHandler on_response;
    if (event.success) {
        // A success without a file name has nothing to announce, while a failure is told even
        // without one.
        if (name.empty()) return;
        notification.title = name + " downloaded";
        notification.actions = {{download_open_action, "Open"}, {download_reveal_action, "Show in Folder"}};
        // The notification may outlive this object; the answer needs only
        // the services.
        on_response = [services = m_services, &executor = m_executor,
                       path = event.destination](const shell::NotificationResponse& response) {
            answer(services, executor, path, response);
        };
    } else {
        // The address stays out: download links often carry a token.
        notification.title = name.empty() ? "A download failed" : name + " was not downloaded";
        notification.body = event.failure.empty() ? "The download failed." : event.failure;
    }
    // Posting waits for the notification daemon, which the main thread
    // never does.
    m_executor.spawn_blocking([notifier = m_services.notifier, notification = std::move(notification),
                               on_response = std::move(on_response)]() mutable {
        if (auto posted = notifier->post(notification, std::move(on_response)); !posted)
            base::program_log().write(base::LogLevel::Warning,
                                      "cannot tell that a download finished: " + posted.error().message);
    });
}

void DownloadFeedback::answer(const DownloadFeedbackServices& services, shell::Executor& executor,
                              const std::string& path, const shell::NotificationResponse& response) {
    if (response.kind != shell::NotificationResponse::Kind::action) return;
    const bool open = response.action_id == download_open_action;
    // Other action ids are ignored, so from here on open being false means show in folder.
    if (!open && response.action_id != download_reveal_action) return;
    executor.spawn_blocking([services, path, open] {
        // Starts as a failure, so a missing launcher or file manager is logged instead of passing
        // for success.
        Status done = fail("there is nothing to open files with");
        if (open && services.launcher) done = services.launcher->open(path, std::nullopt);
        if (!open && services.file_manager) done = services.file_manager->reveal({path});
        if (!done)
            base::program_log().write(base::LogLevel::Warning,
                                      std::string(open ? "cannot open" : "cannot show") + " the download: " +
                                          done.error().message);
    });
}

}  // namespace tessik::main_window
