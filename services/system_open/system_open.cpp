#include "services/system_open/system_open.h"

#if defined(__APPLE__)
#include "services/system_open/open_tool.h"
#else
#include "shell/gio/gio_launcher.h"
#endif

namespace tessik::services {

SystemOpen SystemOpen::for_this_platform() {
#if defined(__APPLE__)
    return SystemOpen(std::make_unique<OpenTool>());
#else
    return SystemOpen(std::make_unique<shell::gio::GioLauncher>());
#endif
}

SystemOpen::SystemOpen(std::unique_ptr<shell::Launcher> launcher) : m_launcher(std::move(launcher)) {}

Status SystemOpen::open(const std::string& target, const std::optional<std::string>& program) const {
    return m_launcher->open(target, program);
}

}  // namespace tessik::services
