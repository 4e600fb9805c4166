#pragma once

// The "__channel__" plugin: its one command, "fetch", hands the page a
// queued channel message named by the Tessik-Channel-Id header.

#include <memory>
#include <string_view>

#include "bridge/channels/channel_data_queue.h"
#include "bridge/plugin.h"

namespace tessik::bridge {

inline constexpr std::string_view channel_id_header = "Tessik-Channel-Id";

Plugin channel_fetch_plugin(std::shared_ptr<ChannelDataQueue> queue);

}  // namespace tessik::bridge
