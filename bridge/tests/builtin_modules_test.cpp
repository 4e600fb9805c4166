#include "bridge/builtin_modules.h"

#include <gtest/gtest.h>

namespace tessik::bridge {

TEST(BuiltinModules, AreTheShellsModulesWithoutTrayOrUpdater) {
    std::vector<std::string> names;
    for (const auto& module : builtin_modules({"Tessik", "1.0.0", "id", "engine"})) names.push_back(module.name);
    EXPECT_EQ(names, (std::vector<std::string>{"app", "event", "image", "menu", "path", "resources", "webview", "window"}));
}

TEST(BuiltinModules, AppAnswersOnlyItsQueries) {
    std::vector<std::string> commands;
    for (const auto& [name, handler] : app_module({"Tessik", "1.0.0", "id", "engine"}).commands) commands.push_back(name);
    EXPECT_EQ(commands, (std::vector<std::string>{"bundle_type", "identifier", "name", "shell_version",
                                                  "supports_multiple_windows", "version"}));
}

}  // namespace tessik::bridge
