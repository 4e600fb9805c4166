/*
 * Builds the status item's content, keeps the call for the user and gives the one-time notice that
 * the program runs on. AttentionNotifier posts through the notifier it wraps and, on success,
 * dispatches to Attention, which marks the status item and the main window together.
 * BackgroundNotice decides on the calling thread whether a notice is due, then leaves the file
 * work and the post to the executor. m_wanted and m_considered last as long as their objects; the
 * marker file lasts across runs.
 */
#include "app/tray.h"

#include <system_error>

#include "app/application.h"
#include "base/atomic_file.h"
#include "base/log.h"

namespace tessik::app {

shell::RgbaImage attention_icon(const shell::RgbaImage& icon) {
    shell::RgbaImage marked = icon;
    // Widened before multiplying: a 32-bit product could wrap and let a short buffer pass the
    // check below.
    const std::size_t pixels = std::size_t{icon.width} * icon.height;
    if (pixels == 0 || icon.rgba.size() != pixels * 4) return marked;
    // A dot a third of the icon across, in the corner, as badges sit.
    const double radius = std::min(icon.width, icon.height) / 6.0;
    // Whole coordinates stand for pixel centres, hence the half. For 32 by 32 the radius is about
    // 5.33 and the centre about (26.17, 4.83), so the circle just touches the top and right edges.
    const double centre_x = icon.width - radius - 0.5;
    const double centre_y = radius - 0.5;
    for (std::uint32_t y = 0; y < icon.height; ++y) {
        for (std::uint32_t x = 0; x < icon.width; ++x) {
            const double dx = x - centre_x;
            const double dy = y - centre_y;
            if (dx * dx + dy * dy > radius * radius) continue;
            auto* pixel = &marked.rgba[(std::size_t{y} * icon.width + x) * 4];
            pixel[0] = 0xe0;
            pixel[1] = 0x1b;
            pixel[2] = 0x24;
            // Opaque also where the icon is transparent, so the dot shows in an empty corner.
            pixel[3] = 0xff;
        }
    }
    return marked;
}

// The Quit entry keeps a reference to shell, so the shell must outlive the content.
shell::StatusItemContent tray_item_content(shell::Shell& shell, const std::string& identifier,
                                     const std::string& product_name, shell::RgbaImage icon,
                                     std::function<void(const shell::Activation&)> show) {
    shell::StatusItemContent content;
    content.id = identifier;
    content.title = product_name;
    // Must come before icon is moved away on the next line.
    content.attention_icon = attention_icon(icon);
    content.icon = std::move(icon);
    content.menu.push_back({"Show " + product_name, show});
    // The same exit as the menu bar's Quit: the exit event runs and the
    // state is saved.
    content.menu.push_back({"Quit " + product_name, [&shell](const shell::Activation&) { shell.request_exit(0); }});
    content.on_activate = std::move(show);
    return content;
}

void Attention::notification_posted() {
    shell::Window* main = m_shell.window("main");
    if (!main) return;
    const auto visible = main->is_visible();
    const auto focused = main->is_focused();
    // A query without an answer counts as not seen: the call is left out only when both answer and
    // both say true.
    if (visible && *visible && focused && *focused) return;
    m_wanted = true;
    if (m_item) m_item->set_attention(true);
    (void)main->request_attention(true);
}

void Attention::clear() {
    // Focus events arrive whether or not a call is up; without one, item and window are left
    // alone.
    if (!m_wanted) return;
    m_wanted = false;
    if (m_item) m_item->set_attention(false);
    // Looked up afresh, as the window may have gone since the call went up; the item is cleared
    // either way.
    if (shell::Window* main = m_shell.window("main")) (void)main->request_attention(false);
}

void Attention::on_window_event(shell::Window& window, const shell::WindowEvent& event) {
    if (event.kind == shell::WindowEventKind::Focused && window.label() == "main") clear();
}

Status AttentionNotifier::post(const shell::Notification& notification, ResponseHandler on_response) {
    auto status = m_notifier->post(notification, std::move(on_response));
    if (status) {
        // Captures the weak pointer and not this, so the task may run after the notifier or the
        // Attention is gone; lock then gives null and nothing happens.
        m_shell.dispatch([attention = m_attention] {
            if (auto held = attention.lock()) held->notification_posted();
        });
    }
    return status;
}

std::filesystem::path background_notice_marker(const std::filesystem::path& config_folder) {
    return config_folder / "background-notice-shown";
}

shell::Notification background_notice(const std::string& product_name) {
    shell::Notification notice;
    notice.id = "background-notice";
    notice.title = product_name + " is still running";
    notice.body = "Open " + product_name +
                  " again from your applications to show its window; choose Quit from its launcher's menu to end it.";
    return notice;
}

Status give_background_notice(const std::filesystem::path& marker, shell::Notifier& notifier,
                              const std::string& product_name) {
    std::error_code error;
    // Does not follow links, so even a dangling link in the marker's place counts as there. A
    // missing file may set error too, which is why the type is tested first.
    const auto status = std::filesystem::symlink_status(marker, error);
    if (status.type() != std::filesystem::file_type::not_found) {
        // There, or unknown: either way not shown again.
        if (error) return fail("cannot tell whether the notice was given: " + error.message());
        return {};
    }
    std::filesystem::create_directories(marker.parent_path(), error);
    if (error) return fail("cannot make the configuration folder: " + error.message());
    if (auto written = base::write_file_atomically(marker, "shown\n"); !written) {
        return fail("cannot remember the notice: " + written.error().message);
    }
    // If this fails the marker stays, so later runs do not try again.
    return notifier.post(background_notice(product_name), nullptr);
}

void BackgroundNotice::window_hidden(shell::Executor& executor) {
    if (m_considered) return;
    // Leaves m_considered false, so if the status area goes away, a later close can still bring
    // the notice.
    if (m_settings.item && m_settings.item->shown()) return;
    m_considered = true;
    if (!m_settings.marker || !m_settings.notifier) return;
    // The task holds its own copies and may outlive this object.
    executor.spawn_blocking([marker = *m_settings.marker, notifier = m_settings.notifier,
                             product = m_settings.product_name] {
        if (auto given = give_background_notice(marker, *notifier, product); !given) {
            base::program_log().write(base::LogLevel::Warning,
                                      "cannot say that the program runs on: " + given.error().message);
        }
    });
}

}  // namespace tessik::app
