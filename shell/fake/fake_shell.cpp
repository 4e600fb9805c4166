/*
 * Simulates the window system, event loop and worker pools in memory, so that a test decides when
 * anything runs. Work for the main thread waits in the shell's dispatch queue and worker tasks
 * wait in the executor's queue. The executor turns the shell's queue through a callback installed
 * by the shell's constructor, which lets a worker wait for the main thread without a deadlock.
 * Window calls change plain state and a log of operations, and simulated system events go through
 * emit to the shell's listeners and then the window's. Timers follow a simulated clock that moves
 * when the test advances it.
 */
#include "shell/fake/fake_shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "shell/launch_arguments.h"

namespace tessik::shell::fake {

void ManualExecutor::spawn(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    ++spawned;
    m_tasks.push_back(std::move(task));
}

// Both kinds of work share one queue and run in the order they were spawned; only the counters
// tell them apart.
void ManualExecutor::spawn_blocking(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    ++spawned_blocking;
    m_tasks.push_back(std::move(task));
}

std::size_t ManualExecutor::pending() const {
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

// Worker tasks take precedence: a function for the main thread is run from here only when no task
// is queued. After each step the task queue is looked at again, since that step may have spawned
// more. The loop ends when both queues are empty.
void ManualExecutor::run_pending() {
    for (;;) {
        // The task is taken out under the lock but run after it is released, because it may itself
        // call spawn, which takes the same mutex.
        std::function<void()> task;
        {
            std::lock_guard lock(m_mutex);
            if (!m_tasks.empty()) {
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
        }
        if (task) {
            run_on_worker_thread(std::move(task));
        } else if (!m_main_step || !m_main_step()) {
            return;
        }
    }
}

// The worker runs the task while the calling thread alternates between main-thread functions and
// sleeping. The lambda uses this function's locals by reference, so the join must come before they
// go out of scope.
void ManualExecutor::run_on_worker_thread(std::function<void()> task) {
    bool done = false;
    std::exception_ptr thrown;
    std::thread worker([&] {
        try {
            task();
        } catch (...) {
            // An exception leaving a std::thread's function would end the process, so it is
            // carried over and thrown again on the calling thread after the join.
            thrown = std::current_exception();
        }
        std::lock_guard lock(m_mutex);
        done = true;
        m_changed.notify_all();
    });
    for (;;) {
        // Called without the lock: the function it runs may dispatch, and that takes m_mutex to
        // report new work. Every waiting function is run before the thread goes to sleep.
        if (m_main_step && m_main_step()) continue;
        std::unique_lock lock(m_mutex);
        // Either the task's end or new main-thread work wakes this. Because the work flag is kept
        // until it is seen here, a notification sent between the step above and this wait is not
        // lost.
        m_changed.wait(lock, [&] { return done || m_main_work; });
        m_main_work = false;
        // Functions the task dispatched just before it ended may still be queued at this point.
        // run_pending picks them up in its own loop; after a direct call they wait for the next
        // turn of the main thread.
        if (done) break;
    }
    worker.join();
    if (thrown) std::rethrow_exception(thrown);
}

void ManualExecutor::main_thread_has_work() {
    std::lock_guard lock(m_mutex);
    m_main_work = true;
    m_changed.notify_all();
}

void FakeShell::dispatch(std::function<void()> fn) {
    {
        std::lock_guard lock(m_dispatch_mutex);
        m_dispatched.push_back(std::move(fn));
        m_dispatch_queued.notify_all();
    }
    // Told only after the function is in the queue, so a woken main thread finds it there. The
    // dispatch mutex has been released by now, so the two mutexes are not held together.
    m_executor.main_thread_has_work();
}

// The function runs outside the lock, so it can dispatch more work without blocking on itself.
bool FakeShell::run_one_dispatched() {
    std::function<void()> fn;
    {
        std::lock_guard lock(m_dispatch_mutex);
        if (m_dispatched.empty()) return false;
        fn = std::move(m_dispatched.front());
        m_dispatched.pop_front();
    }
    fn();
    return true;
}

// If A is queued and dispatches B while it runs, one call runs A and then B. A function that
// always dispatches another would keep this from returning.
void FakeShell::run_dispatched() {
    while (run_one_dispatched()) {
    }
}

std::size_t FakeShell::dispatched() const {
    std::lock_guard lock(m_dispatch_mutex);
    return m_dispatched.size();
}

void FakeShell::wait_for_dispatch() {
    std::unique_lock lock(m_dispatch_mutex);
    m_dispatch_queued.wait(lock, [&] { return !m_dispatched.empty(); });
}

// The configured sizes are taken over as pixel counts with no scale factor applied, and the casts
// drop a fraction if there is one. Fields not set here keep the defaults of FakeWindowState.
FakeWindow::FakeWindow(FakeShell& shell, WindowConfig config) : m_shell(shell), m_config(std::move(config)) {
    state.title = m_config.title;
    state.url = m_config.url;
    state.visible = m_config.visible;
    state.inner_size = {static_cast<std::uint32_t>(m_config.inner_size.width),
                        static_cast<std::uint32_t>(m_config.inner_size.height)};
    if (m_config.min_inner_size) {
        state.min_inner_size = {static_cast<std::uint32_t>(m_config.min_inner_size->width),
                                static_cast<std::uint32_t>(m_config.min_inner_size->height)};
    }
}

// ADD_FAILURE marks the test as failed but does not stop it, so the operation still goes on after
// the report.
void FakeWindow::require_main_thread(const char* operation) const {
    if (!m_shell.is_main_thread()) {
        ADD_FAILURE() << "window \"" << m_config.label << "\": " << operation
                      << " was called off the main thread; the real window system allows that only on the main "
                         "thread (go through Shell::run_on_main or Shell::dispatch)";
    }
}

// A configured failure is found by the operation's exact name and stays in force for later calls
// until it is cleared.
Status FakeWindow::check(const char* operation) const {
    require_main_thread(operation);
    auto failure = m_failures.find(operation);
    if (failure != m_failures.end()) return fail(failure->second);
    return {};
}

// Only a call that passes the check is logged, so operations() does not show refused calls.
Status FakeWindow::record(const char* operation) {
    auto status = check(operation);
    if (status) m_operations.emplace_back(operation);
    return status;
}

void FakeWindow::fail_on(const std::string& operation, const std::string& message) {
    m_failures[operation] = message;
}

// Defines one const getter per use. The method's own name, turned into a string, is the key for
// fail_on, so fail_on("is_visible", ...) makes is_visible() fail. Getters go through check and not
// record, which keeps them out of the operation log. An expression with a comma inside braces
// needs its own parentheses, or the preprocessor would split it into several arguments.
#define TESSIK_FAKE_QUERY(type, name, expr)              \
    Expected<type> FakeWindow::name() const {            \
        if (auto status = check(#name); !status) {       \
            return unexpected(status.error());           \
        }                                                \
        return expr;                                     \
    }

// Some answers are derived: an inner size of 1280 by 860 with a frame_extra of 10 by 30 gives an
// outer size of 1290 by 890, and is_maximizable follows the resizable field.
TESSIK_FAKE_QUERY(PhysicalSize, inner_size, state.inner_size)
TESSIK_FAKE_QUERY(PhysicalPosition, outer_position, state.outer_position)
TESSIK_FAKE_QUERY(double, scale_factor, state.scale_factor)
TESSIK_FAKE_QUERY(bool, is_maximized, state.maximized)
TESSIK_FAKE_QUERY(bool, is_minimized, state.minimized)
TESSIK_FAKE_QUERY(bool, is_fullscreen, state.fullscreen)
TESSIK_FAKE_QUERY(bool, is_decorated, state.decorated)
TESSIK_FAKE_QUERY(bool, is_resizable, state.resizable)
TESSIK_FAKE_QUERY(bool, is_visible, state.visible)
TESSIK_FAKE_QUERY(bool, is_focused, state.focused)
TESSIK_FAKE_QUERY(std::string, title, state.title)
TESSIK_FAKE_QUERY(PhysicalSize, min_inner_size, state.min_inner_size)
TESSIK_FAKE_QUERY(PhysicalSize, outer_size,
                  (PhysicalSize{state.inner_size.width + state.frame_extra.width,
                                state.inner_size.height + state.frame_extra.height}))
TESSIK_FAKE_QUERY(PhysicalPosition, inner_position,
                  (PhysicalPosition{state.outer_position.x + state.inner_offset.x,
                                    state.outer_position.y + state.inner_offset.y}))
TESSIK_FAKE_QUERY(bool, is_maximizable, state.resizable)
TESSIK_FAKE_QUERY(bool, is_minimizable, true)
TESSIK_FAKE_QUERY(bool, is_closable, state.closable)
TESSIK_FAKE_QUERY(bool, is_enabled, state.enabled)
TESSIK_FAKE_QUERY(bool, is_always_on_top, state.always_on_top)
TESSIK_FAKE_QUERY(Theme, theme, state.theme)

#undef TESSIK_FAKE_QUERY

Status FakeWindow::show() {
    auto status = record("show");
    if (status) state.visible = true;
    return status;
}

Status FakeWindow::hide() {
    auto status = record("hide");
    if (status) state.visible = false;
    return status;
}

Status FakeWindow::set_focus() {
    auto status = record("set_focus");
    if (status) state.focused = true;
    return status;
}

// Shares the log entry and the failure name "set_focus" with the plain form. The activation is
// kept only when the focus call succeeded.
Status FakeWindow::set_focus(const Activation& activation) {
    auto status = set_focus();
    if (status) activations.push_back(activation);
    return status;
}

Status FakeWindow::request_attention(bool wanted) {
    auto status = record("request_attention");
    if (status) state.wants_attention = wanted;
    return status;
}

// With answers_later set, the call is logged and reports success while the state stays as it was,
// so code that relies on the new state at once shows up in a test. The same holds for the other
// methods that test this flag.
Status FakeWindow::minimize() {
    auto status = record("minimize");
    if (status && !answers_later) state.minimized = true;
    return status;
}

Status FakeWindow::unminimize() {
    auto status = record("unminimize");
    if (status && !answers_later) state.minimized = false;
    return status;
}

Status FakeWindow::maximize() {
    auto status = record("maximize");
    if (status && !answers_later) state.maximized = true;
    return status;
}

Status FakeWindow::unmaximize() {
    auto status = record("unmaximize");
    if (status && !answers_later) state.maximized = false;
    return status;
}

Status FakeWindow::set_fullscreen(bool fullscreen) {
    auto status = record("set_fullscreen");
    if (status && !answers_later) state.fullscreen = fullscreen;
    return status;
}

Status FakeWindow::set_decorations(bool decorated) {
    auto status = record("set_decorations");
    if (status) state.decorated = decorated;
    return status;
}

Status FakeWindow::set_position(PhysicalPosition position) {
    auto status = record("set_position");
    if (status && !answers_later) state.outer_position = position;
    return status;
}

// The size is taken as given; min_inner_size is not enforced here.
Status FakeWindow::set_size(PhysicalSize size) {
    auto status = record("set_size");
    if (status && !answers_later) state.inner_size = size;
    return status;
}

// Logs "request_close" for the attempt and "closed" only when no listener prevented it; both cases
// return success. A closed window stays in the shell's list, so its label remains taken and
// window(label) still finds it.
Status FakeWindow::request_close() {
    auto status = record("request_close");
    if (!status) return status;
    WindowEvent event;
    event.kind = WindowEventKind::CloseRequested;
    // A close nobody prevents takes the window off the screen for good.
    if (!emit(event).close_prevented()) {
        state.visible = false;
        m_operations.emplace_back("closed");
    }
    return {};
}

Status FakeWindow::start_dragging() { return record("start_dragging"); }

Status FakeWindow::toggle_devtools() {
    auto status = record("toggle_devtools");
    if (status) state.devtools_open = !state.devtools_open;
    return status;
}

// A refused call leaves the previous menu and its handler in place, so the two stay a matching
// pair.
Status FakeWindow::set_menu_bar(const CustomMenu& menu, MenuActivated on_activate) {
    auto status = record("set_menu_bar");
    if (!status) return status;
    menu_bar = menu;
    m_menu_bar_handler = std::move(on_activate);
    return {};
}

Status FakeWindow::popup_menu(const CustomMenu& menu, std::optional<LogicalPosition> at, MenuActivated on_activate) {
    auto status = record("popup_menu");
    if (!status) return status;
    popup = Popup{menu, at};
    m_popup_handler = std::move(on_activate);
    return {};
}

namespace {

// Only an enabled item inside enabled submenus can be reached.
CustomMenuItem* choosable_item(std::vector<CustomMenuItem>& items, const std::string& text) {
    // Goes depth first and returns the first match, so of two items with the same text the earlier
    // one is chosen. A disabled submenu hides everything inside it, a submenu's own title is never
    // a match, and Standard items are passed over.
    for (auto& item : items) {
        if (!item.enabled) continue;
        if (item.kind == CustomMenuItem::Kind::Submenu) {
            if (auto* found = choosable_item(item.items, text)) return found;
        } else if (item.text == text && item.kind != CustomMenuItem::Kind::Standard) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

bool FakeWindow::choose_menu_item(const std::string& text, MenuPlace place) {
    // The pointer leads to the stored menu and not a copy, so a switched check mark remains
    // visible to the test in menu_bar or popup.
    CustomMenu* menu = place == MenuPlace::MenuBar ? (menu_bar ? &*menu_bar : nullptr)
                                                   : (popup ? &popup->menu : nullptr);
    const MenuActivated& handler = place == MenuPlace::MenuBar ? m_menu_bar_handler : m_popup_handler;
    CustomMenuItem* item = menu ? choosable_item(menu->items, text) : nullptr;
    if (!item || !handler) return false;
    // The mark changes before the handler is called, so a handler that looks at the item sees its
    // new state.
    if (item->kind == CustomMenuItem::Kind::Check) item->checked = !item->checked;
    // A copy: the handler may set a new menu meanwhile.
    MenuActivated call = handler;
    call(item->key);
    return true;
}

// The script is stored and not run. There is no check() here, so fail_on has no effect, and the
// call does not appear in operations().
void FakeWindow::evaluate_script(const std::string& script, ScriptWorld world) {
    require_main_thread("evaluate_script");
    m_evaluated.push_back(script);
    m_evaluated_worlds.push_back(world);
}

std::string FakeWindow::current_url() const {
    require_main_thread("current_url");
    return state.url;
}

void FakeWindow::execute_editing_command(EditCommand command) {
    require_main_thread("execute_editing_command");
    m_edits.push_back(command);
}

// The answer is not called here; the code that asked goes on waiting until the test calls it.
void FakeWindow::ask_user(const UserQuestion& question, std::function<void(bool)> answer) {
    require_main_thread("ask_user");
    questions.push_back({question, std::move(answer)});
}

void FakeWindow::add_event_listener(WindowEventListener listener) {
    require_main_thread("add_event_listener");
    m_listeners.push_back(std::move(listener));
}

// The address changes at once, but no event is sent. A test plays the rest of the load with
// commit_document and finish_load, or with fail_load.
void FakeWindow::load_url(const std::string& url) {
    require_main_thread("load_url");
    m_operations.emplace_back("load_url");
    loaded_urls.push_back(url);
    state.url = url;
}

// The window reports the address that failed, not one of the built-in page, so current_url() still
// names what the user wanted to reach.
void FakeWindow::show_builtin_page(const std::string& html, const std::string& failed_url) {
    require_main_thread("show_builtin_page");
    m_operations.emplace_back("show_builtin_page");
    builtin_pages.push_back({html, failed_url});
    state.url = failed_url;
}

void FakeWindow::commit_document() {
    WindowEvent event;
    event.kind = WindowEventKind::DocumentCommitted;
    emit(event);
}

void FakeWindow::commit_builtin_page() {
    WindowEvent event;
    event.kind = WindowEventKind::DocumentCommitted;
    event.builtin_page = true;
    emit(event);
}

WindowEvent FakeWindow::fail_load(LoadFailureReason reason, const std::string& url) {
    WindowEvent event;
    event.kind = WindowEventKind::LoadFailed;
    event.load_failure = {reason, url};
    return emit(event);
}

void FakeWindow::finish_load(bool builtin_page) {
    WindowEvent event;
    event.kind = WindowEventKind::LoadFinished;
    event.builtin_page = builtin_page;
    emit(event);
}

void FakeWindow::end_web_process(WebProcessEnd end) {
    WindowEvent event;
    event.kind = WindowEventKind::WebProcessTerminated;
    event.web_process_end = end;
    emit(event);
}

// One event object passes through every listener, so a later listener sees what an earlier one
// changed, and the caller can read the result, as request_close does with close_prevented().
WindowEvent FakeWindow::emit(WindowEvent event) {
    for (auto& listener : m_shell.m_window_listeners) listener(*this, event);
    for (auto& listener : m_listeners) listener(*this, event);
    return event;
}

FakeShell::FakeShell(std::vector<std::string> arguments) : m_arguments(std::move(arguments)) {
    // Gives the executor its way to turn this shell's main thread. Capturing this is sound because
    // the executor is a member and ends with the shell.
    m_executor.m_main_step = [this] { return run_one_dispatched(); };
}

FakeShell::~FakeShell() {
    // A scheme request still pending when the handlers go answers through
    // dispatch; the queue must still be there to take the answer.
    scheme_handlers.clear();
    message_handlers.clear();
    // The functions are destroyed without being run. Destroying one may release something that
    // dispatches again, so the queue is swapped into a local first and the loop repeats until
    // nothing new has arrived. The mutex is not held, since dispatch would need it.
    while (!m_dispatched.empty()) {
        std::deque<std::function<void()>> unrun;
        unrun.swap(m_dispatched);
    }
}

// The key is the absolute due time, counted from the simulated clock. Functions due at the same
// moment keep the order in which they were added, as std::multimap guarantees for equal keys.
void FakeShell::dispatch_after(std::chrono::milliseconds delay, std::function<void()> fn) {
    std::lock_guard lock(m_dispatch_mutex);
    m_timers.emplace(m_clock + delay, std::move(fn));
}

// Callbacks run directly on the calling thread, not through the dispatch queue; what they dispatch
// waits for a later turn.
void FakeShell::advance_clock(std::chrono::milliseconds by) {
    std::unique_lock lock(m_dispatch_mutex);
    const auto until = m_clock + by;
    while (!m_timers.empty() && m_timers.begin()->first <= until) {
        auto due = m_timers.begin();
        // The clock stands at the due time while the callback runs, so a timer it sets counts from
        // there. Advancing from 0 by 100 with a timer at 30 that sets another for 50 later runs
        // that one too, at 80; one set for 80 later falls due at 110 and stays queued.
        m_clock = due->first;
        auto fn = std::move(due->second);
        m_timers.erase(due);
        // Released for the call because the callback may use dispatch or dispatch_after, which
        // lock the same mutex. The loop then looks up the earliest timer afresh.
        lock.unlock();
        fn();
        lock.lock();
    }
    m_clock = until;
}

Expected<Window*> FakeShell::create_window(WindowConfig config) {
    if (!is_main_thread()) {
        ADD_FAILURE() << "create_window was called off the main thread";
        return fail("windows are created on the main thread");
    }
    if (m_window_creation_error) return fail(*m_window_creation_error);
    // A second window with the same label is refused, since window() finds a window by label
    // alone.
    if (window(config.label)) return fail("a window labelled `" + config.label + "` already exists");
    // Each window is held by its own unique_ptr, so pointers already handed out stay valid when
    // the list grows.
    m_windows.push_back(std::make_unique<FakeWindow>(*this, std::move(config)));
    Window* created = m_windows.back().get();
    // Hooks run after the window is in the list, so a hook can already look it up by label.
    for (auto& hook : m_created_hooks) hook(*created);
    return created;
}

FakeWindow* FakeShell::window(std::string_view label) {
    for (auto& window : m_windows) {
        if (window->label() == label) return window.get();
    }
    return nullptr;
}

std::vector<Window*> FakeShell::windows() {
    std::vector<Window*> result;
    for (auto& window : m_windows) result.push_back(window.get());
    return result;
}

void FakeShell::add_window_created_hook(std::function<void(Window&)> hook) {
    m_created_hooks.push_back(std::move(hook));
}

void FakeShell::add_window_event_listener(WindowEventListener listener) {
    m_window_listeners.push_back(std::move(listener));
}

void FakeShell::add_network_listener(std::function<void()> on_available) {
    m_network_listeners.push_back(std::move(on_available));
}

void FakeShell::network_available() {
    for (auto& listener : m_network_listeners) listener();
}

// Registering a scheme again replaces its earlier handler.
void FakeShell::register_uri_scheme(const std::string& scheme, SchemeHandler handler) {
    scheme_handlers[scheme] = std::move(handler);
}

void FakeShell::send_scheme_request(const std::string& scheme, const SchemeRequest& request,
                                    PendingReply::Finish answer) {
    // A scheme without a registered handler makes at() throw std::out_of_range. The reply is given
    // the shell so that the answer can go through its dispatch queue.
    scheme_handlers.at(scheme)(request, PendingReply(*this, std::move(answer)));
}

void FakeShell::register_script_message_handler(const std::string& name, ScriptMessageHandler handler) {
    message_handlers[name] = std::move(handler);
}

Status FakeShell::install_menu(const MenuBar& menu) {
    if (m_menu_error) return fail(*m_menu_error);
    installed_menu = menu;
    return {};
}

bool FakeShell::choose_program_item(const std::string& title) {
    if (!installed_menu) return false;
    for (const auto& submenu : installed_menu->menus) {
        for (const auto& item : submenu.items) {
            // An item without a callback is passed over, so the search goes on to a later item
            // with the same title.
            if (item.kind == MenuItemKind::Program && item.title == title && item.on_chosen) {
                item.on_chosen();
                return true;
            }
        }
    }
    return false;
}

// Both events are delivered before this returns, and nothing is read back from the first, so the
// exit always goes ahead. It does not interrupt while_running: run() returns once that script
// does, with the code stored here.
void FakeShell::request_exit(int code) {
    RunEvent requested;
    requested.kind = RunEvent::Kind::ExitRequested;
    requested.exit_code = code;
    send(requested);
    RunEvent exit;
    exit.kind = RunEvent::Kind::Exit;
    exit.exit_code = code;
    send(exit);
    exit_code = code;
    running = false;
}

std::vector<std::string> FakeShell::start_arguments() const {
    // The first argument is the program itself and is skipped below; an empty list has no such
    // element to step over.
    if (m_arguments.empty()) return {};
    return split_launch_arguments({m_arguments.begin() + 1, m_arguments.end()}, url_schemes).ordinary;
}

// The fake loop reports Ready, and the URLs on the command line as the real
// one does at a start by URL, then runs the test's script; the handler is
// dropped on return, as the program that owns it may end then.
int FakeShell::run(RunEventHandler handler) {
    m_run_handler = std::move(handler);
    running = true;
    RunEvent ready;
    ready.kind = RunEvent::Kind::Ready;
    send(ready);
    if (!m_arguments.empty()) {
        RunEvent opened;
        opened.kind = RunEvent::Kind::UrlsOpened;
        opened.urls = split_launch_arguments({m_arguments.begin() + 1, m_arguments.end()}, url_schemes).urls;
        // Sent only when the command line held URLs, so a plain start produces Ready alone.
        if (!opened.urls.empty()) send(opened);
    }
    // Without a script, run() returns right after the start events. The result is 0 unless an exit
    // code was set.
    if (while_running) while_running(*this);
    m_run_handler = nullptr;
    return exit_code.value_or(0);
}

Expected<bool> FakeShell::quit_running_instance() {
    ++quit_requests;
    return running_instance;
}

// The fake's own picture format, so that tests need no codec: "FAKEIMG",
// then width and height as one byte each, then the RGBA pixels.
Expected<RgbaImage> FakeShell::decode_image(const std::vector<std::uint8_t>& bytes, std::uint64_t max_pixels) {
    static constexpr std::string_view magic = "FAKEIMG";
    // Requires the seven magic bytes and both size bytes before anything reads them.
    if (bytes.size() < magic.size() + 2 || !std::equal(magic.begin(), magic.end(), bytes.begin())) {
        return fail("unrecognised image format");
    }
    RgbaImage image;
    image.width = bytes[magic.size()];
    image.height = bytes[magic.size() + 1];
    // Compared in 64 bits and before the length check, so an oversized picture is reported as too
    // large even when its pixels are missing.
    if (std::uint64_t{image.width} * image.height > max_pixels) return fail("image too large");
    const std::size_t length = std::size_t{image.width} * image.height * 4;
    // The length must match exactly, so surplus bytes are refused as well. A picture of 2 by 1
    // needs 7 + 2 + 8 = 17 bytes.
    if (bytes.size() != magic.size() + 2 + length) return fail("truncated image");
    image.rgba.assign(bytes.begin() + static_cast<std::ptrdiff_t>(magic.size() + 2), bytes.end());
    return image;
}

// Events sent before run() or after it has returned are dropped, since no handler is set then.
void FakeShell::send(const RunEvent& event) {
    if (m_run_handler) m_run_handler(event);
}

}  // namespace tessik::shell::fake
