/*
 * Puts a hand-operated queue in front of a fake shell. Functions passed to dispatch, from
 * whichever thread, collect in a queue guarded by a mutex until the test's thread takes them out
 * and runs them. The usual order is to start a command on a worker, call wait_for_dispatch, do
 * something on the main thread, then call run_dispatched. Everything that is not about this queue
 * or the main thread's identity goes to the embedded fake.
 */
#pragma once

// A shell whose main thread is the test's own thread and whose dispatch only
// queues: work that a command sends to the main thread waits until the test
// runs the queue, so a test can keep the main thread busy in between, as a
// real event loop busy with window events would be.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "shell/fake/fake_shell.h"

namespace tessik::services::window_state::testing_support {

class QueuedMainShell final : public shell::Shell {
public:
    // Returns before fn has run, also when called on the main thread, so a main thread that then
    // waits for fn without running the queue waits forever.
    void dispatch(std::function<void()> fn) override {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(fn));
        m_queued.notify_all();
    }
    // Delayed work goes to the fake and not into m_queue: run_dispatched does not run it and
    // wait_for_dispatch does not wake for it.
    void dispatch_after(std::chrono::milliseconds delay, std::function<void()> fn) override {
        fake.dispatch_after(delay, std::move(fn));
    }
    bool is_main_thread() const override { return std::this_thread::get_id() == m_main; }

    // Blocks the test until a worker has sent something to the main thread.
    void wait_for_dispatch() {
        std::unique_lock lock(m_mutex);
        // The condition lets the wait end at once if work is already queued and ignores spurious
        // wake-ups. There is no time limit, so a test in which nothing is dispatched hangs here.
        m_queued.wait(lock, [&] { return !m_queue.empty(); });
    }

    // Runs, in order of dispatch, what is queued at the moment of the call. Work that these
    // functions dispatch in turn waits for the next call.
    void run_dispatched() {
        std::deque<std::function<void()>> queue;
        {
            std::lock_guard lock(m_mutex);
            // Taken out under the lock but run after its release: a function that calls dispatch
            // would otherwise lock a mutex its own thread already holds.
            queue.swap(m_queue);
        }
        for (auto& fn : queue) fn();
    }

    shell::Executor& executor() override { return fake.executor(); }
    const std::vector<std::string>& arguments() const override { return fake.arguments(); }
    void accept_url_schemes(std::vector<std::string> schemes) override { fake.accept_url_schemes(std::move(schemes)); }
    std::vector<std::string> start_arguments() const override { return fake.start_arguments(); }
    Expected<shell::Window*> create_window(shell::WindowConfig config) override {
        return fake.create_window(std::move(config));
    }
    shell::Window* window(std::string_view label) override { return fake.window(label); }
    std::vector<shell::Window*> windows() override { return fake.windows(); }
    std::vector<shell::Monitor> monitors() override { return fake.monitors(); }
    Expected<shell::PhysicalPosition> cursor_position() override { return fake.cursor_position(); }
    shell::KnownFolders known_folders() override { return fake.known_folders(); }
    Expected<shell::RgbaImage> decode_image(const std::vector<std::uint8_t>& bytes, std::uint64_t max_pixels) override {
        return fake.decode_image(bytes, max_pixels);
    }
    void add_window_created_hook(std::function<void(shell::Window&)> hook) override {
        fake.add_window_created_hook(std::move(hook));
    }
    void add_window_event_listener(shell::WindowEventListener listener) override {
        fake.add_window_event_listener(std::move(listener));
    }
    void add_network_listener(std::function<void()> on_available) override {
        fake.add_network_listener(std::move(on_available));
    }
    void register_uri_scheme(const std::string& scheme, shell::SchemeHandler handler) override {
        fake.register_uri_scheme(scheme, std::move(handler));
    }
    void register_script_message_handler(const std::string& name, shell::ScriptMessageHandler handler) override {
        fake.register_script_message_handler(name, std::move(handler));
    }
    Status install_menu(const shell::MenuBar& menu) override { return fake.install_menu(menu); }
    void request_exit(int code) override { fake.request_exit(code); }
    int run(shell::RunEventHandler handler) override { return fake.run(std::move(handler)); }
    Expected<bool> quit_running_instance() override { return fake.quit_running_instance(); }

    shell::fake::FakeShell fake;

private:
    // Remembers the constructing thread, so the object must be created on the thread that later
    // runs the queue.
    const std::thread::id m_main = std::this_thread::get_id();
    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::deque<std::function<void()>> m_queue;
};

}  // namespace tessik::services::window_state::testing_support
