#pragma once

// Tells the user where a finished download went, with a desktop
// notification that opens the file or shows it in its folder, and why a
// failed one did not arrive. A cancelled download says nothing: the
// program or the user chose that.

#include <memory>

#include "shell/desktop.h"
#include "shell/executor.h"
#include "shell/shell.h"

namespace tessik::main_window {

struct DownloadFeedbackServices {
    std::shared_ptr<shell::Notifier> notifier;
    std::shared_ptr<shell::Launcher> launcher;
    std::shared_ptr<shell::FileManager> file_manager;
};

inline constexpr const char* download_open_action = "open";
inline constexpr const char* download_reveal_action = "show-in-folder";

class DownloadFeedback {
public:
    // The executor posts the notices and runs what an answer asks of the
    // desktop, both of which may block, so the main thread never waits on
    // another program.
    DownloadFeedback(DownloadFeedbackServices services, shell::Executor& executor);

    // For a Finished event, on the main thread; other events are ignored.
    void finished(const shell::DownloadEvent& event);

private:
    static void answer(const DownloadFeedbackServices& services, shell::Executor& executor, const std::string& path,
                       const shell::NotificationResponse& response);

    DownloadFeedbackServices m_services;
    shell::Executor& m_executor;
    unsigned m_posted = 0;  // main thread only, as finished() is
};

}  // namespace tessik::main_window
