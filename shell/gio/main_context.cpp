#include "shell/gio/main_context.h"

#include <glib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "shell/glib/guarded.h"

namespace tessik::shell::gio {

bool on_the_main_loop() { return g_main_context_is_owner(g_main_context_default()) && g_main_depth() > 0; }

namespace {

// One wait for work on the main context. Shared by the waiter and the
// source that starts the work, either of which may be gone first.
struct MainContextCall {
    std::function<void(Finish)> start;
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    // The waiter gave up, or start failed: start no longer runs, finish
    // changes nothing, and why says what the waiter reports.
    bool abandoned = false;
    std::string why;

    void finish() {
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        changed.notify_all();
    }
    void abandon(std::string reason) {
        {
            std::lock_guard lock(mutex);
            if (!abandoned && !finished) why = std::move(reason);
            abandoned = true;
        }
        changed.notify_all();
    }
};

using CallPointer = std::shared_ptr<MainContextCall>;

// The calls waiting for the main loop, so that its end can release them.
struct Waiting {
    std::mutex mutex;
    bool loop_ended = false;
    std::set<CallPointer> calls;
};

Waiting& waiting() {
    static Waiting* const instance = new Waiting;  // never destroyed: threads may outlive exit
    return *instance;
}

const char* const loop_ended_text = "the main loop has ended";
const char* const timed_out_text = "the main loop did not finish the work in time";

Finish finisher(const CallPointer& call) {
    return [weak = std::weak_ptr<MainContextCall>(call)] {
        if (auto call = weak.lock()) call->finish();
    };
}

gboolean start_on_main_context(gpointer data) {
    const CallPointer& call = *static_cast<CallPointer*>(data);
    {
        std::lock_guard lock(call->mutex);
        if (call->abandoned) return G_SOURCE_REMOVE;
    }
    const bool started = glib::guarded("work handed to the main loop", false, [&] {
        call->start(finisher(call));
        return true;
    });
    if (!started) call->abandon("the work handed to the main loop failed");
    return G_SOURCE_REMOVE;
}

// The caller holds the main context: it turns the context itself until the
// work finishes or limit passes.
Status run_here(const CallPointer& call, bool inside_the_loop,
                std::optional<std::chrono::steady_clock::time_point> deadline) {
    GMainContext* main = g_main_context_default();
    call->start(finisher(call));
    for (;;) {
        {
            std::lock_guard lock(call->mutex);
            if (call->finished) return {};
        }
        if (inside_the_loop) {
            call->abandon("the main loop cannot wait for its own work");
            return fail(call->why);
        }
        if (deadline && std::chrono::steady_clock::now() >= *deadline) {
            call->abandon(timed_out_text);
            return fail(call->why);
        }
        // Wakes for the deadline even when nothing else happens.
        GSource* alarm = nullptr;
        if (deadline) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline -
                                                                              std::chrono::steady_clock::now());
            alarm = g_timeout_source_new(static_cast<guint>(std::max<std::int64_t>(left.count(), 0) + 1));
            g_source_set_callback(alarm, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
            g_source_attach(alarm, main);
        }
        g_main_context_iteration(main, TRUE);
        if (alarm) {
            g_source_destroy(alarm);
            g_source_unref(alarm);
        }
    }
}

}  // namespace

Status await_on_main_context(const std::function<void(Finish)>& start, std::optional<std::chrono::milliseconds> limit) {
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (limit) deadline = std::chrono::steady_clock::now() + *limit;
    auto call = std::make_shared<MainContextCall>();
    call->start = start;
    GMainContext* main = g_main_context_default();

    if (g_main_context_is_owner(main)) {
        // The main thread itself: inside a dispatch it is the loop.
        return run_here(call, g_main_depth() > 0, deadline);
    }
    auto& all = waiting();
    {
        std::lock_guard lock(all.mutex);
        if (all.loop_ended) return fail(loop_ended_text);
        all.calls.insert(call);
    }
    Status result;
    if (g_main_context_acquire(main)) {
        // Nobody runs the loop (a test, or the time before it starts).
        result = run_here(call, false, deadline);
        g_main_context_release(main);
    } else {
        // Never run inline: only the main loop touches what start touches.
        GSource* source = g_idle_source_new();
        g_source_set_callback(source, start_on_main_context, new CallPointer(call),
                              [](gpointer data) { delete static_cast<CallPointer*>(data); });
        g_source_attach(source, main);
        g_source_unref(source);
        std::unique_lock lock(call->mutex);
        auto over = [&] { return call->finished || call->abandoned; };
        if (deadline) {
            call->changed.wait_until(lock, *deadline, over);
        } else {
            call->changed.wait(lock, over);
        }
        if (!call->finished) {
            if (!call->abandoned) call->why = timed_out_text;
            call->abandoned = true;
            result = fail(call->why);
        }
    }
    std::lock_guard lock(all.mutex);
    all.calls.erase(call);
    return result;
}

void end_main_context_calls() {
    auto& all = waiting();
    std::lock_guard lock(all.mutex);
    all.loop_ended = true;
    for (const auto& call : all.calls) call->abandon(loop_ended_text);
}

}  // namespace tessik::shell::gio
