#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/build_settings.h"
#include "app/developer_settings.h"
#include "app/platform_services.h"
#include "app/process.h"
#include "app/startup.h"
#include "base/home_dir.h"
#include "shell/activation.h"
#include "shell/gio/dbus_file_manager.h"
#include "shell/gio/dbus_notifier.h"
#include "shell/gio/gio_relauncher.h"
#include "shell/gio/main_context.h"
#include "shell/gio/status_notifier_item.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/user_dirs.h"
#include "web/url.h"

namespace tessik::app::embedded {
extern const unsigned char default_window_icon[];
extern const std::size_t default_window_icon_size;
}  // namespace tessik::app::embedded

namespace {

tessik::shell::gtk::ShellOptions shell_options(const tessik::app::BuildSettings& settings) {
    namespace app = tessik::app;
    tessik::shell::gtk::ShellOptions options;
    options.application_id = settings.identifier;
    // Without a home folder the page's data lives in memory only.
    if (auto data = tessik::base::xdg_data_home()) options.data_directory = *data / settings.identifier;
    if (app::build::developer_build && *app::build::trusted_certificate) {
        // The local certificate is good for this machine's own names only,
        // never for a real host.
        options.trusted_certificate = app::build::trusted_certificate;
        std::vector<std::string> hosts{settings.challenge_host};
        if (auto start = tessik::web::Url::parse(settings.start_url)) hosts.push_back(start->hostname());
        for (const auto& host : hosts) {
            if (host == "localhost" || host == "127.0.0.1") options.trusted_hosts.push_back(host);
        }
    }
    options.test_hooks = app::build::developer_build;
    options.window_icon_rgba.assign(app::embedded::default_window_icon,
                                    app::embedded::default_window_icon + app::embedded::default_window_icon_size);
    return options;
}

// The name the desktop shows for the program (notifications, login entry).
constexpr const char* product = tessik::app::build::product_name;

// This entry point is the GTK build's; every difference between desktops
// above the shell follows from this one value.
constexpr tessik::shell::Platform platform = tessik::shell::Platform::Linux;

// How long the desktop's services may take to answer on the session bus.
// The end-to-end tests shorten or lengthen it, so that they can act while a
// call still hangs, or see it time out soon.
std::chrono::milliseconds bus_call_timeout() {
    if (auto milliseconds = tessik::app::developer_number("TESSIK_TEST_BUS_TIMEOUT_MS", 100, 600000)) {
        return std::chrono::milliseconds(*milliseconds);
    }
    return tessik::shell::gio::bus_call_timeout;
}

// The desktop as the services reach it on this platform.
tessik::bridge::DesktopAccess desktop_access(const tessik::app::BuildSettings& settings) {
    namespace shell = tessik::shell;
    tessik::bridge::DesktopAccess access;
    access.launcher = tessik::app::system_launcher(platform);
    const auto timeout = bus_call_timeout();
    // The file manager falls back to the launcher, which it must not outlive.
    access.file_manager = std::shared_ptr<shell::FileManager>(
        new shell::gio::DbusFileManager(*access.launcher, timeout),
        [launcher = access.launcher](shell::FileManager* manager) { delete manager; });
    // Every notification carries the program's own icon, whatever the page asks.
    shell::gio::NotificationIcon icon{32, 32, {tessik::app::embedded::default_window_icon,
                                               tessik::app::embedded::default_window_icon +
                                                   tessik::app::embedded::default_window_icon_size}};
    access.notifier =
        std::make_shared<shell::gio::DbusNotifier>(product, settings.identifier, std::move(icon), timeout);
    access.autostart = tessik::app::login_item_store(platform, product);
    access.relauncher = std::make_shared<shell::gio::GioRelauncher>();
    return access;
}

}  // namespace

int main(int argc, char** argv) {
    tessik::app::prepare_process();
    tessik::shell::report_activation_tokens(tessik::app::build::developer_build);
    auto settings = tessik::app::compiled_build_settings();
    auto shell = tessik::shell::gtk::make_shell(argc, argv, shell_options(settings));
    tessik::app::DesktopServices desktop;
    desktop.access = desktop_access(settings);
    desktop.downloads_folder = tessik::shell::user_download_dir;
    desktop.engine_version = tessik::shell::gtk::engine_version();
    desktop.status_item = std::make_shared<tessik::shell::gio::StatusNotifierItem>(bus_call_timeout());
    desktop.icon = {32, 32, {tessik::app::embedded::default_window_icon,
                             tessik::app::embedded::default_window_icon + tessik::app::embedded::default_window_icon_size}};
    int code = tessik::app::run_program(*shell, platform, settings, std::move(desktop));
    // A thread still waiting for the main loop (a notification on its way)
    // gives up now instead of holding the exit.
    tessik::shell::gio::end_main_context_calls();
    // Everything worth keeping was saved when the loop reported its exit. A
    // page command still running on a worker may be waiting for the main
    // thread, which no longer turns; tearing the shell down would wait for
    // it forever, so the process ends here instead.
    std::fflush(nullptr);
    std::exit(code);
}
