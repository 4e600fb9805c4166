#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "bridge/plugin.h"
#include "bridge/plugin_context.h"
#include "services/window_state/state_file_format.h"
#include "base/testing/temp_home.h"
#include "shell/fake/fake_shell.h"
#include "services/window_state/window_state_plugin.h"

namespace tessik::services::window_state {

using base::testing_support::TempHome;
using Json = bridge::Json;

// A page command runs on a worker and needs the main thread for the window;
// the main thread meanwhile handles moves and resizes, whose listeners need
// the cache. Had the worker taken a lock before waiting, the listeners would
// wait for the worker and the worker for them, and this test would hang.
// Had it touched the window itself, the fake shell would fail the test.
class CommandsOffTheMainThread : public testing::Test {
protected:
    CommandsOffTheMainThread() {
        shell.add_window_created_hook([this](shell::Window& window) { plugin.on_window_created(window); });
    }

    // Runs the command on a worker while the main thread delivers the
    // events, and only then lets the command's main-thread work run.
    bridge::CommandResult invoke_while_busy(const std::string& command, Json body,
                                            const std::vector<shell::WindowEvent>& events) {
        std::optional<bridge::CommandResult> result;
        std::thread worker([&] {
            bridge::InvokeRequest request;
            request.plugin = "window-state";
            request.command = command;
            request.body = std::move(body);
            bridge::CommandContext context(request, shell);
            result = plugin.commands.at(command)(context);
        });
        shell.wait_for_dispatch();
        auto& window = *shell.window("main");
        for (auto event : events) window.emit(event);
        shell.run_dispatched();
        worker.join();
        return *result;
    }

    TempHome home;
    shell::fake::FakeShell shell;
    bridge::Plugin plugin = make_window_state_plugin(shell, shell::Platform::Linux, "com.tessik.test");
};

TEST_F(CommandsOffTheMainThread, RestoreAndSaveWaitForTheMainThreadHoldingNoLock) {
    auto context = bridge::shell_only_context(shell);
    ASSERT_TRUE(plugin.initialise(context));
    shell::WindowConfig config;
    config.label = "main";
    config.inner_size = {1280, 860};
    ASSERT_TRUE(shell.create_window(config));
    auto& window = *shell.window("main");

    shell::WindowEvent resized;
    resized.kind = shell::WindowEventKind::Resized;
    resized.size = {700, 800};
    shell::WindowEvent moved;
    moved.kind = shell::WindowEventKind::Moved;
    moved.position = {10, 20};
    window.state.inner_size = {300, 300};

    auto restored = invoke_while_busy("restore_state", {{"label", "main"}}, {resized, moved});
    ASSERT_TRUE(restored) << restored.error().message;
    // The events reached the cache, and the restore then applied them.
    EXPECT_EQ(window.state.inner_size, (shell::PhysicalSize{700, 800}));
    EXPECT_EQ(window.state.outer_position, (shell::PhysicalPosition{10, 20}));

    moved.position = {30, 40};
    auto saved = invoke_while_busy("save_window_state", {{"flags", 0}}, {moved});
    ASSERT_TRUE(saved) << saved.error().message;
    std::ifstream in(home.config() / "com.tessik.test" / ".window-state.json");
    auto cache = parse_state_file(std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_TRUE(cache) << cache.error().message;
    EXPECT_EQ(cache->at("main").x, 30);
    EXPECT_EQ(cache->at("main").prev_x, 10);
}

}  // namespace tessik::services::window_state
