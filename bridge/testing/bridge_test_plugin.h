#pragma once

// Developer builds only: commands that let the end-to-end tests and the
// benchmark exercise the bridge itself, and the grant that lets the page
// reach them. A release build neither compiles nor links this.

#include <atomic>
#include <memory>
#include <vector>

#include "base/expected.h"
#include "bridge/channels/channel_data_queue.h"
#include "bridge/events/event_hub.h"
#include "bridge/plugin.h"
#include "permissions/permission_grant.h"

namespace tessik::bridge::testing {

inline constexpr const char* test_plugin_name = "bridge-test";
// A scheme that answers with the request body and does nothing else: the
// floor a bridge round trip is measured against.
inline constexpr const char* bench_scheme = "bench";

// Commands of the program's own plugins that the tests must reach but the
// shipped grant refuses the page: the opener's reveal (the real file
// manager client) and saving the window state on demand (to kill the
// program mid-write). This plugin answers each under the same name with its
// owner's own command, so the page keeps exactly the grant that ships.
struct BorrowedCommand {
    const char* plugin;
    const char* command;
};
inline constexpr BorrowedCommand borrowed_commands[] = {
    {"opener", "reveal_item_in_dir"},
    {"window-state", "save_window_state"},
};

struct TestPluginLinks {
    // Set by block_scheme; the ipc host then fails every scheme request.
    std::shared_ptr<std::atomic<bool>> scheme_blocked;
    // The program's plugins, which own the borrowed commands.
    std::vector<Plugin> program_plugins;
};

// echo: the body back as it came, JSON or raw bytes. header: the request
// header named by the argument `name`, or null. fail: an error with the
// argument `message`. emit: the host emits `event` with `payload`, to
// `target` when given, `count` times (default 1). stream: on the channel
// `channel`, the JSON values of `messages`, then raw messages of the
// lengths in `bytes`, all of it `repeat` times (default 1), then the end.
// queued_channel_data: how many large channel messages wait to be fetched.
// block_scheme: from now on the "ipc" scheme fails, as a page sees a scheme
// that is blocked, so the fallback to messages runs in the real window.
// reveal_item_in_dir, save_window_state: the borrowed commands, which fail
// with a clear error when the program has no such plugin.
// Its initialise registers the bench scheme.
Plugin bridge_test_plugin(TestPluginLinks links);

// The shipped grant plus, for the same pages, the test plugin's commands;
// nothing of the program's own plugins beyond what ships.
Expected<permissions::PermissionGrant> grant_with_test_plugin(const permissions::BuildSettings& settings);

}  // namespace tessik::bridge::testing
