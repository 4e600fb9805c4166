#pragma once

#include <memory>

#include "bridge/plugin.h"
#include "services/process/process_control.h"
#include "services/process/process_files.h"
#include "services/process/relaunch.h"

namespace tessik::services {

struct ProcessSettings {
    RelaunchProfile profile;
    // The real file system when not given.
    std::shared_ptr<const ProcessFiles> files;
    // The steady clock when not given.
    ProcessClock clock;
    // How long after the start a restart is refused.
    std::chrono::seconds refused_after_start = restart_refused_after_start;
};

// Builds the plugin `process`: "exit" and "restart". The program starts
// again, with the arguments it was started with (the URLs it was handed
// left out), once the loop has ended.
bridge::Plugin make_process_plugin(ProcessSettings settings);

}  // namespace tessik::services
