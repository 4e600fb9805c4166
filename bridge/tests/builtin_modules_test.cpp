/*
 * Pins the set of modules the bridge puts together for itself and the commands its app module
 * answers. Both tests compare whole lists, so adding, dropping, renaming or reordering an entry
 * fails here until the expectation is changed too.
 */
#include "bridge/builtin_modules.h"

#include <gtest/gtest.h>

#include "shell/fake/fake_shell.h"

namespace tessik::bridge {

TEST(BuiltinModules, AreTheShellsModulesWithoutTrayOrUpdaterInPageScriptOrder) {
    shell::fake::FakeShell shell;
    std::vector<std::string> names;
    std::vector<std::string> with_scripts;
    for (const auto& module : builtin_modules({{"Tessik", "1.0.0", "id", "engine"}, EventHub::create(PageDocuments::attach(shell))})) {
        names.push_back(module.name);
        if (!module.page_script.empty()) with_scripts.push_back(module.name);
    }
    // The comparison covers order as well as membership: the same eight names in another sequence
    // fail.
    EXPECT_EQ(names, (std::vector<std::string>{"path", "event", "window", "webview", "app", "image", "menu", "resources"}));
    // Path separators, the event global, drag regions, the print override.
    EXPECT_EQ(with_scripts, (std::vector<std::string>{"path", "event", "window", "webview"}));
}

TEST(BuiltinModules, AppAnswersOnlyItsQueries) {
    std::vector<std::string> commands;
    // The expected names stand in alphabetical order, which is the order this loop has to yield
    // them in.
    for (const auto& [name, handler] : app_module({"Tessik", "1.0.0", "id", "engine"}).commands) commands.push_back(name);
    EXPECT_EQ(commands, (std::vector<std::string>{"bundle_type", "identifier", "name", "register_listener",
                                                  "remove_listener", "shell_version", "supports_multiple_windows",
                                                  "version"}));
}

}  // namespace tessik::bridge
