/*
 * Chooses the concrete launcher and login-item store for a platform and returns each behind its
 * shared interface. The test is only for macOS, so any other platform value falls through to the
 * GIO and XDG kinds.
 */
#include "app/platform_services.h"

#include "shell/gio/gio_launcher.h"
#include "shell/macos/launch_agent.h"
#include "shell/macos/open_tool.h"
#include "shell/xdg_autostart.h"

namespace tessik::app {

std::shared_ptr<shell::Launcher> system_launcher(shell::Platform platform) {
    if (platform == shell::Platform::MacOS) return std::make_shared<shell::macos::OpenTool>();
    return std::make_shared<shell::gio::GioLauncher>();
}

std::shared_ptr<shell::AutostartStore> login_item_store(shell::Platform platform, const std::string& product_name) {
    if (platform == shell::Platform::MacOS) return std::make_shared<shell::macos::LaunchAgentStore>(product_name);
    return std::make_shared<shell::XdgAutostartStore>(product_name);
}

}  // namespace tessik::app
