#pragma once

#include <map>
#include <memory>
#include <string>

#include "bridge/command.h"
#include "services/window_state/window_state_service.h"

namespace tessik::services::window_state {

// `filename`, `save_window_state` and `restore_state`. They run on the
// command executor; the save and the restore are carried out whole on the
// main thread, where the window operations and the event listeners run, so
// the command holds no lock while it waits.
std::map<std::string, bridge::CommandHandler> make_window_state_commands(std::shared_ptr<WindowStateService> service);

}  // namespace tessik::services::window_state
