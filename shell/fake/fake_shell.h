#pragma once

// An in-memory shell for unit tests. The "main thread" is the thread that
// made the shell; a window touched from any other thread fails the test, as
// it would break the real window system. dispatch only queues, as the real
// one does, and the test lets the main thread turn with run_dispatched() or
// executor().run_pending(). Windows keep their state in plain fields that a
// test can read and set, log every operation, and fail on request.

#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/shell.h"

namespace tessik::shell::fake {

// Worker tasks wait in a queue until the test runs them, each on a thread
// of its own, as the real pools do.
class ManualExecutor final : public Executor {
public:
    void spawn(std::function<void()> task) override;
    void spawn_blocking(std::function<void()> task) override;
    // Runs the queued tasks one after the other, each on a new thread while
    // the calling thread turns the main thread meanwhile (a task may wait
    // for it in Shell::run_on_main), then what they handed to the main
    // thread, including whatever those queue, until nothing is left. An
    // exception a task throws comes out here.
    void run_pending();
    // Runs task alone on a new thread, now, turning the main thread until
    // it ends: a command run where it says it runs, outside the queue.
    void run_on_worker_thread(std::function<void()> task);
    std::size_t pending() const;
    // How many tasks went to each pool.
    std::size_t spawned = 0;
    std::size_t spawned_blocking = 0;

private:
    friend class FakeShell;
    // The shell queued something for the main thread.
    void main_thread_has_work();

    // Runs one function the shell queued for the main thread; false when
    // there was none.
    std::function<bool()> m_main_step;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_main_work = false;
    std::deque<std::function<void()>> m_tasks;
};

struct FakeWindowState {
    PhysicalSize inner_size{1280, 860};
    PhysicalPosition outer_position{0, 0};
    PhysicalSize min_inner_size{0, 0};
    double scale_factor = 1.0;
    bool maximized = false;
    bool minimized = false;
    bool fullscreen = false;
    bool decorated = true;
    bool resizable = true;
    bool visible = true;
    bool focused = false;
    // The urgency hint.
    bool wants_attention = false;
    bool closable = true;
    bool enabled = true;
    bool always_on_top = false;
    Theme theme = Theme::Light;
    bool devtools_open = false;
    // The frame around the web view's area: what the outer size and the
    // inner position add.
    PhysicalSize frame_extra{0, 0};
    PhysicalPosition inner_offset{0, 0};
    std::string title;
    std::string url;
};

class FakeShell;

class FakeWindow final : public Window {
public:
    FakeWindow(FakeShell& shell, WindowConfig config);

    const std::string& label() const override { return m_config.label; }

    Expected<PhysicalSize> inner_size() const override;
    Expected<PhysicalPosition> outer_position() const override;
    Expected<double> scale_factor() const override;
    Expected<bool> is_maximized() const override;
    Expected<bool> is_minimized() const override;
    Expected<bool> is_fullscreen() const override;
    Expected<bool> is_decorated() const override;
    Expected<bool> is_resizable() const override;
    Expected<bool> is_visible() const override;
    Expected<bool> is_focused() const override;
    Expected<std::string> title() const override;

    Status show() override;
    Status hide() override;
    Status set_focus() override;
    Status set_focus(const Activation& activation) override;
    Status request_attention(bool wanted) override;
    Status minimize() override;
    Status unminimize() override;
    Status maximize() override;
    Status unmaximize() override;
    Status set_fullscreen(bool fullscreen) override;
    Status set_decorations(bool decorated) override;
    Status set_position(PhysicalPosition position) override;
    Status set_size(PhysicalSize size) override;
    Expected<PhysicalSize> min_inner_size() const override;
    Status request_close() override;
    Status start_dragging() override;

    void evaluate_script(const std::string& script, ScriptWorld world) override;
    std::string current_url() const override;
    void execute_editing_command(EditCommand command) override;
    void ask_user(const UserQuestion& question, std::function<void(bool)> answer) override;
    void load_url(const std::string& url) override;
    void show_builtin_page(const std::string& html, const std::string& failed_url) override;
    void add_event_listener(WindowEventListener listener) override;

    Expected<PhysicalSize> outer_size() const override;
    Expected<PhysicalPosition> inner_position() const override;
    Expected<bool> is_maximizable() const override;
    Expected<bool> is_minimizable() const override;
    Expected<bool> is_closable() const override;
    Expected<bool> is_enabled() const override;
    Expected<bool> is_always_on_top() const override;
    Expected<Theme> theme() const override;
    Status toggle_devtools() override;
    Status set_menu_bar(const CustomMenu& menu, MenuActivated on_activate) override;
    Status popup_menu(const CustomMenu& menu, std::optional<LogicalPosition> at, MenuActivated on_activate) override;
    std::optional<std::chrono::steady_clock::time_point> last_user_input() const override { return last_input; }

    // The user chooses the enabled item titled text, in submenus too, in
    // the page's menu bar or in the menu last popped up, as the window
    // system would: a check item switches its mark, then the handler hears
    // of it. false when no such item can be chosen.
    enum class MenuPlace { MenuBar, Popup };
    bool choose_menu_item(const std::string& text, MenuPlace place = MenuPlace::MenuBar);

    // Delivers an event as the window system would: app-wide listeners
    // first, then this window's own. Returns the event as they left it.
    WindowEvent emit(WindowEvent event);

    // The main frame commits a new document, as after a navigation or a
    // reload: the DocumentCommitted event.
    void commit_document();
    // The same for the built-in page show_builtin_page asked for.
    void commit_builtin_page();
    // A load of the main frame fails; returns the event as the listeners
    // left it.
    WindowEvent fail_load(LoadFailureReason reason, const std::string& url);
    // The committed document finished loading: the LoadFinished event.
    void finish_load(bool builtin_page = false);
    // The web process ends, as after a crash: the WebProcessTerminated event.
    void end_web_process(WebProcessEnd end);

    // Makes every later call of the named operation ("show", "is_minimized",
    // ...) fail with message, until cleared.
    void fail_on(const std::string& operation, const std::string& message);
    void clear_failures() { m_failures.clear(); }

    FakeWindowState state;
    // The questions asked and not yet answered; a test answers one by
    // calling its answer.
    struct Question {
        UserQuestion question;
        std::function<void(bool)> answer;
    };
    std::vector<Question> questions;
    // Like a real window system: requests to move, resize, maximise,
    // minimise or go full screen are logged but not carried out; the test
    // changes the state and reports it with emit() when it likes.
    bool answers_later = false;
    const WindowConfig& config() const { return m_config; }
    // Operations in call order, by name; only those that change something.
    const std::vector<std::string>& operations() const { return m_operations; }
    void clear_operations() { m_operations.clear(); }
    const std::vector<std::string>& evaluated_scripts() const { return m_evaluated; }
    // The world of each evaluated script, in the same order.
    const std::vector<ScriptWorld>& evaluated_worlds() const { return m_evaluated_worlds; }
    const std::vector<EditCommand>& edit_commands() const { return m_edits; }
    // The page's menu bar as last set, and the menu last popped up.
    std::optional<CustomMenu> menu_bar;
    struct Popup {
        CustomMenu menu;
        std::optional<LogicalPosition> at;
    };
    std::optional<Popup> popup;
    // The user's last key or button press in the window; press_input()
    // makes one now.
    std::optional<std::chrono::steady_clock::time_point> last_input;
    void press_input() { last_input = std::chrono::steady_clock::now(); }
    // What each set_focus for the user's request was given, in order.
    std::vector<Activation> activations;
    // What load_url was given, in order.
    std::vector<std::string> loaded_urls;
    struct BuiltinPage {
        std::string html;
        std::string failed_url;
    };
    // What show_builtin_page was given, in order.
    std::vector<BuiltinPage> builtin_pages;

private:
    // Fails the test when called off the main thread.
    void require_main_thread(const char* operation) const;
    Status check(const char* operation) const;
    Status record(const char* operation);

    FakeShell& m_shell;
    WindowConfig m_config;
    std::map<std::string, std::string> m_failures;
    std::vector<std::string> m_operations;
    std::vector<std::string> m_evaluated;
    std::vector<ScriptWorld> m_evaluated_worlds;
    std::vector<EditCommand> m_edits;
    std::vector<WindowEventListener> m_listeners;
    MenuActivated m_menu_bar_handler;
    MenuActivated m_popup_handler;
};

class FakeShell final : public Shell {
public:
    explicit FakeShell(std::vector<std::string> arguments = {"tessik"});
    ~FakeShell() override;

    // Queues, from any thread, as the real loop does: nothing runs until
    // the test lets the main thread turn with run_dispatched() or
    // executor().run_pending().
    void dispatch(std::function<void()> fn) override;
    // Runs what was dispatched, including what that dispatches, in order.
    void run_dispatched();
    std::size_t dispatched() const;
    // Blocks until something is queued for the main thread, for a test
    // that lets a worker thread of its own get that far.
    void wait_for_dispatch();
    // Waits for advance_clock().
    void dispatch_after(std::chrono::milliseconds delay, std::function<void()> fn) override;
    bool is_main_thread() const override { return std::this_thread::get_id() == m_main_thread; }
    ManualExecutor& executor() override { return m_executor; }
    const std::vector<std::string>& arguments() const override { return m_arguments; }
    void accept_url_schemes(std::vector<std::string> schemes) override { url_schemes = std::move(schemes); }
    std::vector<std::string> start_arguments() const override;

    Expected<Window*> create_window(WindowConfig config) override;
    FakeWindow* window(std::string_view label) override;
    std::vector<Window*> windows() override;
    std::vector<Monitor> monitors() override { return monitor_list; }
    Expected<PhysicalPosition> cursor_position() override { return cursor; }
    KnownFolders known_folders() override { return folders; }
    Expected<RgbaImage> decode_image(const std::vector<std::uint8_t>& bytes, std::uint64_t max_pixels) override;

    void add_window_created_hook(std::function<void(Window&)> hook) override;
    void add_window_event_listener(WindowEventListener listener) override;
    void add_network_listener(std::function<void()> on_available) override;
    void register_uri_scheme(const std::string& scheme, SchemeHandler handler) override;
    void register_script_message_handler(const std::string& name, ScriptMessageHandler handler) override;
    Status install_menu(const MenuBar& menu) override;
    void request_exit(int code) override;
    int run(RunEventHandler handler) override;
    Expected<bool> quit_running_instance() override;

    // Test controls.
    void send(const RunEvent& event);
    // The system reports that the network is available.
    void network_available();
    // Lets time pass: runs what dispatch_after queued for up to then, in the
    // order it falls due.
    void advance_clock(std::chrono::milliseconds by);
    // Hands request to the handler of scheme as the web view would; answer
    // hears the one reply when the main thread turns.
    void send_scheme_request(const std::string& scheme, const SchemeRequest& request, PendingReply::Finish answer);
    void fail_window_creation(std::string message) { m_window_creation_error = std::move(message); }
    void fail_menu(std::string message) { m_menu_error = std::move(message); }
    // The user chooses the program's own item titled title in the installed
    // menu bar; false if there is none.
    bool choose_program_item(const std::string& title);

    // What a launch with --quit finds: a running instance, none, or an error.
    Expected<bool> running_instance = false;
    int quit_requests = 0;

    // What happens while run() holds the "main thread", after Ready: a test
    // drives the program from here, as the user and the system would.
    std::function<void(FakeShell&)> while_running;

    std::vector<std::string> url_schemes;

    std::vector<Monitor> monitor_list{{"fake-0", {0, 0}, {1920, 1080}, 1.0, {0, 0}, {1920, 1080}, true}};
    Expected<PhysicalPosition> cursor = PhysicalPosition{0, 0};
    KnownFolders folders;
    std::optional<MenuBar> installed_menu;
    std::map<std::string, SchemeHandler> scheme_handlers;
    std::map<std::string, ScriptMessageHandler> message_handlers;
    std::optional<int> exit_code;
    bool running = false;

private:
    friend class FakeWindow;
    // Runs the first function queued for the main thread; false when none.
    bool run_one_dispatched();

    const std::thread::id m_main_thread = std::this_thread::get_id();
    std::vector<std::string> m_arguments;
    mutable std::mutex m_dispatch_mutex;
    std::condition_variable m_dispatch_queued;
    std::deque<std::function<void()>> m_dispatched;
    ManualExecutor m_executor;
    std::vector<std::unique_ptr<FakeWindow>> m_windows;
    std::vector<std::function<void(Window&)>> m_created_hooks;
    std::vector<WindowEventListener> m_window_listeners;
    std::vector<std::function<void()>> m_network_listeners;
    RunEventHandler m_run_handler;
    // Guarded by the dispatch mutex; advance_clock runs on the main thread.
    std::chrono::milliseconds m_clock{0};
    std::multimap<std::chrono::milliseconds, std::function<void()>> m_timers;
    std::optional<std::string> m_window_creation_error;
    std::optional<std::string> m_menu_error;
};

}  // namespace tessik::shell::fake
