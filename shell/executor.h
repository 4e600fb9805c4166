#pragma once

#include <functional>
#include <future>
#include <optional>

namespace tessik::shell {

namespace detail {
// Carries a result through a future for types without a default constructor.
template <class R>
struct Slot {
    std::optional<R> value;
};
template <>
struct Slot<void> {};
}  // namespace detail

// Runs page commands and background work off the main thread. Blocking work
// (waiting for a notification click, running a system tool) goes to its own
// pool so it never starves commands.
class Executor {
public:
    virtual ~Executor() = default;
    virtual void spawn(std::function<void()> task) = 0;
    virtual void spawn_blocking(std::function<void()> task) = 0;
};

}  // namespace tessik::shell
