/*
 * Sends three commands of one plugin through the router and checks that each is handed to the
 * place its descriptor names. The fake executor counts what it was given and holds it until
 * run_pending, so the test reads the counters first and then lets the work run and reply.
 */
#include "bridge/command_router.h"

#include <gtest/gtest.h>

#include "shell/fake/fake_shell.h"

namespace tessik::bridge {

TEST(CommandRouter, EachCommandRunsWhereItsDescriptorSays) {
    shell::fake::FakeShell shell;
    auto grant = permissions::PermissionGrant::shipped({"https://app.example/"});
    ASSERT_TRUE(grant);
    // Three granted commands of one plugin, one per place to run.
    Plugin plugin;
    plugin.name = "autostart";
    std::vector<std::string> ran;
    // The handlers write to `ran` by reference, so it has to outlive the router that holds them.
    auto note = [&ran](const char* what) {
        return [&ran, what](CommandContext&) -> CommandResult {
            ran.push_back(what);
            return null_result();
        };
    };
    // With no place given, a command goes to the ordinary worker pool, as the first case shows.
    plugin.commands["enable"] = Command(note("worker"));
    plugin.commands["disable"] = Command(note("blocking"), RunsOn::Blocking);
    plugin.commands["is_enabled"] = Command(note("main"), RunsOn::MainThread);
    CommandRouter router(shell, std::make_shared<const permissions::PermissionGrant>(std::move(*grant)), {plugin});

    struct Case {
        const char* command;
        std::size_t spawned;
        std::size_t spawned_blocking;
        const char* ran;
    };
    // The counts are running totals over the loop: "disable" leaves the first at 1 and raises the
    // second, and "is_enabled" moves neither.
    const Case cases[] = {
        {"enable", 1, 0, "worker"},
        {"disable", 1, 1, "blocking"},
        // Not on a pool at all.
        {"is_enabled", 1, 1, "main"},
    };
    for (const auto& c : cases) {
        IpcRequest request;
        request.command = std::string("plugin:autostart|") + c.command;
        // Must match the page the grant was made for, here written as an origin without the
        // closing slash.
        request.origin = "https://app.example";
        int replies = 0;
        router.route(std::move(request), {"main", "token", 0}, [&replies](CommandResult) { ++replies; });
        EXPECT_EQ(shell.executor().spawned, c.spawned) << c.command;
        EXPECT_EQ(shell.executor().spawned_blocking, c.spawned_blocking) << c.command;
        shell.executor().run_pending();
        // The reply has to arrive exactly once, and within this round, as the counter is a local
        // of the loop body.
        EXPECT_EQ(replies, 1) << c.command;
        ASSERT_FALSE(ran.empty());
        EXPECT_EQ(ran.back(), c.ran);
    }
}

}  // namespace tessik::bridge
