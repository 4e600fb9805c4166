// Cost of one permission check of the shipped grant, as the bridge pays it
// once per page request, and what it allocates: a refused check should
// allocate nothing, so a page flooding refused calls costs no memory.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "permissions/permission_grant.h"

namespace {

// Counts this thread's allocations; a benchmark reads it around its loop.
thread_local std::size_t allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
    ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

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

enum class Call { allows, authorize };

void run_check(benchmark::State& state, CommandRequest request, bool expect_granted, Call call = Call::allows) {
    // Once outside the loop, as the page's first call of a session would.
    (void)grant().allows(request);
    const std::size_t before = allocations;
    for (auto _ : state) {
        bool granted = false;
        if (call == Call::allows) {
            granted = grant().allows(request);
        } else {
            auto scope = grant().authorize(request);
            granted = scope.has_value();
            benchmark::DoNotOptimize(scope);
        }
        if (granted != expect_granted) {
            state.SkipWithError("unexpected decision");
            break;
        }
        benchmark::DoNotOptimize(granted);
    }
    state.counters["allocs_per_check"] =
        benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
}

void granted_from_app_page(benchmark::State& state) {
    run_check(state, {"plugin:notification|notify", "main", "main", "https://app.tessik.com"}, true);
}

// What the bridge calls: the decision with the scope values the command gets.
void granted_with_scope(benchmark::State& state) {
    run_check(state, {"plugin:opener|open_url", "main", "main", "https://app.tessik.com"}, true, Call::authorize);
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
BENCHMARK(granted_with_scope);
BENCHMARK(refused_from_other_host);
BENCHMARK(refused_other_window);
BENCHMARK(refused_command_not_in_grant);
BENCHMARK(channel_fetch);
BENCHMARK(granted_from_app_page)->Threads(2);

}  // namespace
}  // namespace tessik::permissions
