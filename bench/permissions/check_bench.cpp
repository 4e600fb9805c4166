// Cost of one permission check of the shipped grant, as the bridge pays it
// once per page request.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "permissions/permission_grant.h"

namespace tessik::permissions {
namespace {

const PermissionGrant& grant() {
    static const PermissionGrant shipped = [] {
        auto built = PermissionGrant::shipped({"https://app.tessik.com/"});
        if (!built) std::abort();
        return std::move(*built);
    }();
    return shipped;
}

void run_check(benchmark::State& state, CommandRequest request, bool expect_granted) {
    for (auto _ : state) {
        const Status result = grant().check(request);
        if (result.has_value() != expect_granted) {
            state.SkipWithError("unexpected decision");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}

void granted_from_app_page(benchmark::State& state) {
    run_check(state, {"plugin:notification|notify", "main", "main", "https://app.tessik.com"}, true);
}

void refused_from_other_host(benchmark::State& state) {
    run_check(state, {"plugin:notification|notify", "main", "main", "https://example.org"}, false);
}

void refused_other_window(benchmark::State& state) {
    run_check(state, {"plugin:notification|notify", "other", "other", "https://app.tessik.com"}, false);
}

void refused_command_not_in_grant(benchmark::State& state) {
    run_check(state, {"plugin:window|start_dragging", "main", "main", "https://app.tessik.com"}, false);
}

void channel_fetch(benchmark::State& state) {
    run_check(state, {"plugin:__channel__|fetch", "main", "main", "https://app.tessik.com"}, true);
}

BENCHMARK(granted_from_app_page);
BENCHMARK(refused_from_other_host);
BENCHMARK(refused_other_window);
BENCHMARK(refused_command_not_in_grant);
BENCHMARK(channel_fetch);
BENCHMARK(granted_from_app_page)->Threads(2);

}  // namespace
}  // namespace tessik::permissions
