/*
 * Builds the built-in modules over a fake shell and lets a test call one command by module and
 * command name. The constructor fills the settings, builds the modules and opens the window
 * "main". Each call then goes through run(), which makes a request and a context for it and
 * invokes the command found in the module's table. The value() and error() helpers wrap run() and
 * record a test failure when the outcome is not the one they expect.
 */
#pragma once

// Runs a command of the shell's own modules as a page in the window "main"
// would, on the fake shell.

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/builtin_modules.h"
#include "bridge/page_documents.h"
#include "shell/fake/fake_shell.h"

namespace tessik::bridge::testing {

// A small standard menu for "menu|create_default" to copy.
inline shell::MenuBar sample_app_menu() {
    using shell::MenuItemKind;
    return {{{"&Edit", "edit-menu", shell::MenuRole::None,
              {{MenuItemKind::Copy, "&Copy", {}, {}}, {MenuItemKind::Separator, {}, {}, {}},
               {MenuItemKind::Paste, "&Paste", {}, {}}}}}};
}

struct ModuleCall {
    explicit ModuleCall(DevTools devtools = DevTools::Off, std::size_t image_budget = default_image_budget) {
        BuiltinModuleSettings settings{{"Tessik", "1.0.0", "com.example.app", "engine"},
                                       EventHub::create(documents), channels, sample_app_menu(),
                                       shell::Platform::Linux};
        settings.devtools = devtools;
        settings.image_budget = image_budget;
        modules = builtin_modules(settings);
        shell::WindowConfig config;
        config.label = "main";
        config.title = "Tessik";
        config.inner_size = {1280, 860};
        EXPECT_TRUE(shell.create_window(config));
    }

    // Searches by name in order and returns a reference into modules, so the result lives no
    // longer than this object. An unknown name throws, which ends the test instead of handing back
    // an empty module.
    const Plugin& module(const std::string& name) const {
        for (const auto& plugin : modules) {
            if (plugin.name == name) return plugin;
        }
        throw std::runtime_error("no module " + name);
    }

    bool has(const std::string& plugin, const std::string& command) const {
        return module(plugin).commands.contains(command);
    }

    CommandResult run(const std::string& plugin, const std::string& command, Json body = Json::object(),
                      const std::string& label = "main") {
        InvokeRequest request;
        request.plugin = plugin;
        request.command = command;
        request.body = std::move(body);
        request.window_label = label;
        request.document = documents->document(label, "token-a");
        CommandContext context(request, shell);
        // at() throws for an unknown command, so a mistyped name cannot pass as a command's own
        // error.
        return module(plugin).commands.at(command)(context);
    }

    // The JSON answer of a command that must succeed.
    Json value(const std::string& plugin, const std::string& command, Json body = Json::object()) {
        auto result = run(plugin, command, std::move(body));
        EXPECT_TRUE(result) << plugin << "|" << command << ": " << (result ? "" : result.error().message);
        // EXPECT_TRUE does not stop the test, so a failed result has to leave here before it is
        // dereferenced below.
        if (!result) return nullptr;
        const auto* json = std::get_if<Json>(&*result);
        // An answer that is not Json becomes this marker string, which then fails a comparison
        // with the expected Json.
        return json ? *json : Json("<bytes>");
    }

    std::string error(const std::string& plugin, const std::string& command, Json body = Json::object()) {
        auto result = run(plugin, command, std::move(body));
        EXPECT_FALSE(result) << plugin << "|" << command << " succeeded";
        return result ? "" : result.error().message;
    }

    shell::fake::FakeWindow& window() { return *shell.window("main"); }

    shell::fake::FakeShell shell;
    // Members are initialised in declaration order: documents attaches to shell and channels is
    // made from documents, so these three must stay in this order.
    std::shared_ptr<PageDocuments> documents = PageDocuments::attach(shell);
    std::shared_ptr<ChannelDataQueue> channels = ChannelDataQueue::create(documents);
    std::vector<Plugin> modules;
};

}  // namespace tessik::bridge::testing
