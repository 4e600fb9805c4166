#include "permissions/command_name.h"

#include <gtest/gtest.h>

namespace tessik::permissions {
namespace {

struct SplitCase {
    std::string_view name;
    bool prefixed;
    std::string_view plugin;
    std::string_view command;
};

TEST(CommandName, SplitsAfterThePrefixAtTheFirstBar) {
    const SplitCase cases[] = {
        {"plugin:autostart|enable", true, "autostart", "enable"},
        // A second "|" ends the command name; the rest is ignored by the split.
        {"plugin:autostart|enable|extra", true, "autostart", "enable"},
        // No "|": the whole rest is the plugin, the command is empty.
        {"plugin:autostart", true, "autostart", ""},
        {"plugin:|enable", true, "", "enable"},
        {"plugin:__channel__|fetch", true, "__channel__", "fetch"},
        // The prefix is case-sensitive and must start the name.
        {"Plugin:autostart|enable", false, "", ""},
        {"autostart|enable", false, "", ""},
        {"enable", false, "", ""},
        {"", false, "", ""},
    };
    for (const SplitCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(has_plugin_prefix(row.name), row.prefixed);
        const auto split = split_command_name(row.name);
        ASSERT_EQ(split.has_value(), row.prefixed);
        if (!split) continue;
        EXPECT_EQ(split->plugin, row.plugin);
        EXPECT_EQ(split->command, row.command);
    }
}

TEST(CommandName, BuildsTheFullName) {
    EXPECT_EQ(plugin_command_name("window-state", "save_window_state"), "plugin:window-state|save_window_state");
}

}  // namespace
}  // namespace tessik::permissions
