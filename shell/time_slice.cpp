#include "shell/time_slice.h"

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#endif

namespace tessik::shell {

#if defined(__linux__) && defined(SYS_sched_setattr)

namespace {

// The kernel's struct sched_attr; the C library declares no wrapper.
struct SchedulingAttributes {
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime;
    std::uint64_t deadline;
    std::uint64_t period;
};

// The shortest slice the kernel grants a normal thread (0.1 ms); its default
// is several times longer.
constexpr std::uint64_t short_slice_ns = 100'000;

}  // namespace

void ask_for_short_time_slices() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    if (nice == -1 && errno != 0) return;
    // The same policy and niceness: only the slice changes, which needs no
    // privilege. Kernels before custom slices ignore the runtime.
    SchedulingAttributes attributes{};
    attributes.size = sizeof attributes;
    attributes.policy = SCHED_OTHER;
    attributes.nice = nice;
    attributes.runtime = short_slice_ns;
    syscall(SYS_sched_setattr, 0, &attributes, 0u);
}

#else

void ask_for_short_time_slices() {}

#endif

}  // namespace tessik::shell
