/*
 * Runs the plugin against a fake shell whose created hook gives each new window first to
 * before_restore and then to the plugin. A test writes the state file if it wants one, then calls
 * start, then open, and afterwards sends events, calls invoke or exit, and reads the file back
 * through saved. The file is the only view these helpers give of the plugin's records.
 */
#pragma once

// A fake shell with the plugin wired as the application wires it, a private
// home folder, and helpers to read and write the real state file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "bridge/plugin.h"
#include "shell/fake/fake_shell.h"
#include "bridge/plugin_context.h"
#include "bridge/tests/run_command.h"
#include "services/window_state/state_file_format.h"
#include "base/testing/temp_home.h"
#include "services/window_state/window_state_plugin.h"

namespace tessik::services::window_state::testing_support {

enum class Visibility { Shown, Hidden };

// Reports as the window system sends them.
inline shell::WindowEvent resized(std::uint32_t width, std::uint32_t height) {
    shell::WindowEvent event;
    event.kind = shell::WindowEventKind::Resized;
    event.size = {width, height};
    return event;
}

inline shell::WindowEvent moved(std::int32_t x, std::int32_t y) {
    shell::WindowEvent event;
    event.kind = shell::WindowEventKind::Moved;
    event.position = {x, y};
    return event;
}

class WindowStateFixture : public ::testing::Test {
protected:
    static constexpr const char* identifier = "com.tessik.test";

    WindowStateFixture() {
        // The shell calls this from create_window, so before_restore has to be set before open. It
        // is tested first because calling an empty std::function throws. The cast holds because
        // the fake shell makes only its own kind of window.
        shell.add_window_created_hook([this](shell::Window& window) {
            if (before_restore) before_restore(static_cast<shell::fake::FakeWindow&>(window));
            plugin.on_window_created(window);
        });
    }

    std::filesystem::path state_path() const { return home.config() / identifier / ".window-state.json"; }

    void write_state_text(const std::string& text) {
        std::filesystem::create_directories(state_path().parent_path());
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the next call, and older content is replaced.
        std::ofstream(state_path(), std::ios::binary) << text;
    }

    void write_state(const WindowStateCache& cache) { write_state_text(format_state_file(cache)); }

    std::string read_state_text() const {
        // A missing file is no error here: the stream fails to open and the result is an empty
        // string.
        std::ifstream in(state_path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The records in the file; fails the test when it cannot be read.
    WindowStateCache saved() const {
        auto cache = parse_state_file(read_state_text());
        EXPECT_TRUE(cache) << "unreadable state file: " << read_state_text();
        // EXPECT lets the test go on, so a caller gets an empty cache here, and a later at("main")
        // on it throws.
        return cache ? *cache : WindowStateCache{};
    }

    // The cache as it stands, written without refreshing anything.
    WindowStateCache cache() {
        // Goes through the real command and the real file, so calling this replaces whatever the
        // state file held.
        auto result = invoke("save_window_state", {{"flags", 0}});
        EXPECT_TRUE(result) << error_of(result);
        return saved();
    }

    void start() {
        auto context = bridge::shell_only_context(shell);
        // A failed ASSERT leaves only this helper; the calling test carries on after start.
        ASSERT_TRUE(plugin.initialise(context));
    }

    shell::fake::FakeWindow& open(const std::string& label = "main", Visibility visibility = Visibility::Shown) {
        shell::WindowConfig config;
        config.label = label;
        config.inner_size = {1280, 860};
        config.min_inner_size = shell::LogicalSize{360, 560};
        config.visible = visibility == Visibility::Shown;
        auto created = shell.create_window(config);
        EXPECT_TRUE(created) << created.error().message;
        return *shell.window(label);
    }

    void exit() {
        shell::RunEvent event;
        event.kind = shell::RunEvent::Kind::Exit;
        // Handed straight to the plugin, not through the shell. The plugin writes its records on
        // this event.
        plugin.on_run_event(event);
    }

    bridge::CommandResult invoke(const std::string& command, bridge::Json body = bridge::Json::object()) {
        bridge::InvokeRequest request;
        request.plugin = "window-state";
        request.command = command;
        request.body = std::move(body);
        request.window_label = "main";
        bridge::CommandContext context(request, shell);
        // An unknown command name throws from at instead of giving an error result.
        return bridge::testing::run_where_declared(plugin.commands.at(command), context, shell);
    }

    static std::string error_of(const bridge::CommandResult& result) {
        return result ? std::string("(no error)") : result.error().message;
    }

    // Members are built in this order and destroyed in reverse: the private home and the shell
    // exist before the plugin is made and outlast it.
    base::testing_support::TempHome home;
    shell::fake::FakeShell shell;
    // Runs on every new window before the plugin sees it.
    std::function<void(shell::fake::FakeWindow&)> before_restore;
    bridge::Plugin plugin = make_window_state_plugin(shell, shell::Platform::Linux, identifier);
};

}  // namespace tessik::services::window_state::testing_support
