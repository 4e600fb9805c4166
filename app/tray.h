#pragma once

// The program's item in the desktop's status area, the stand-in for a dock
// icon while the window is hidden: what its menu holds, when it asks for
// the user, and the one notice given on desktops without a status area.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/desktop.h"
#include "shell/image.h"
#include "shell/shell.h"
#include "shell/status_item.h"

namespace tessik::app {

// The icon with a red dot in its upper right corner: the item's picture
// while it asks for the user. An incomplete icon comes back as it is.
shell::RgbaImage attention_icon(const shell::RgbaImage& icon);

// The item: "Show <product>" (and a click on the item) runs show, "Quit
// <product>" ends the program the normal way, as the menu bar's Quit does.
shell::StatusItemContent tray_item_content(shell::Shell& shell, const std::string& identifier,
                                     const std::string& product_name, shell::RgbaImage icon,
                                     std::function<void(const shell::Activation&)> show);

// The main window's and the item's call for the user: put up when a
// notification goes out while the window is hidden or not focused, taken
// down when the window is shown or focused. Main thread.
class Attention {
public:
    Attention(shell::Shell& shell, std::shared_ptr<shell::StatusItem> item)
        : m_shell(shell), m_item(std::move(item)) {}

    void notification_posted();
    void clear();
    // Takes the call down when the main window gets the focus.
    void on_window_event(shell::Window& window, const shell::WindowEvent& event);
    bool wanted() const { return m_wanted; }

private:
    shell::Shell& m_shell;
    std::shared_ptr<shell::StatusItem> m_item;
    bool m_wanted = false;
};

// Passes each notification on and, once the desktop has taken it, tells
// the attention on the main thread.
class AttentionNotifier final : public shell::Notifier {
public:
    AttentionNotifier(std::shared_ptr<shell::Notifier> notifier, shell::Shell& shell, std::weak_ptr<Attention> attention)
        : m_notifier(std::move(notifier)), m_shell(shell), m_attention(std::move(attention)) {}

    Status post(const shell::Notification& notification, ResponseHandler on_response) override;
    void remove(const std::string& id) override { m_notifier->remove(id); }

private:
    std::shared_ptr<shell::Notifier> m_notifier;
    shell::Shell& m_shell;
    std::weak_ptr<Attention> m_attention;
};

// Where the program remembers that it has told the user it runs on.
std::filesystem::path background_notice_marker(const std::filesystem::path& config_folder);

// With no status area to show the item, the first time the window is
// closed to the background the user is told once that the program still
// runs and how to get it back: "once" across runs, through a marker file.
// The marker is written before the notice goes out, and anything but a
// marker known to be missing counts as shown, so that a folder the program
// cannot write can never bring the notice back at each start.
class BackgroundNotice {
public:
    struct Settings {
        std::shared_ptr<shell::Notifier> notifier;
        std::shared_ptr<shell::StatusItem> item;
        // Nothing when the program has no configuration folder: then it
        // cannot remember, and says nothing.
        std::optional<std::filesystem::path> marker;
        std::string product_name;
    };

    explicit BackgroundNotice(Settings settings) : m_settings(std::move(settings)) {}

    // The main window was closed to the background. Main thread; the file
    // and the notification are handled on a blocking-pool thread.
    void window_hidden(shell::Executor& executor);

private:
    Settings m_settings;
    bool m_considered = false;
};

// The notice's text.
shell::Notification background_notice(const std::string& product_name);

// Writes the marker and posts the notice unless the marker is (or may be)
// there already; what window_hidden runs off the main thread.
Status give_background_notice(const std::filesystem::path& marker, shell::Notifier& notifier,
                              const std::string& product_name);

}  // namespace tessik::app
