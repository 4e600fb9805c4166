/*
 * Chooses the launcher at compile time, so a build holds one of the two; each call makes a new
 * one.
 */
#include "services/system_open/system_open.h"

#if defined(__APPLE__)
#include "services/system_open/open_tool.h"
#else
#include "shell/gio/gio_launcher.h"
#endif

namespace tessik::services {

std::shared_ptr<shell::Launcher> platform_launcher() {
#if defined(__APPLE__)
    return std::make_shared<OpenTool>();
#else
    return std::make_shared<shell::gio::GioLauncher>();
#endif
}

}  // namespace tessik::services
