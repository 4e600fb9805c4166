#pragma once

// The one interface between the program and the desktop: windows with a web
// view, the event loop, the menu bar and the threads. Nothing above shell/
// sees GTK, GLib or WebKit; the real backend lives in shell/gtk/, an
// in-memory one for unit tests in shell/fake/.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "shell/activation.h"
#include "shell/executor.h"
#include "shell/image.h"
#include "shell/known_folders.h"
#include "shell/menu.h"

namespace tessik::shell {

// Sizes and positions that windows report and take are device pixels, so a
// record made on a scale-2 display holds twice the logical numbers.
struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const PhysicalPosition&) const = default;
};

// Logical (device-independent) pixels, as window descriptions give them.
struct LogicalSize {
    double width = 0;
    double height = 0;
};

struct LogicalPosition {
    double x = 0;
    double y = 0;
};

struct Monitor {
    std::string name;
    PhysicalPosition position;
    PhysicalSize size;
    double scale_factor = 1.0;
    // The part of the monitor that panels and docks leave to windows; the
    // whole monitor when the desktop names none.
    PhysicalPosition work_area_position;
    PhysicalSize work_area_size;
    bool primary = false;
};

enum class Theme { Light, Dark };

enum class WindowEventKind {
    Resized,         // size: the new inner size
    Moved,           // position: the new outer position
    CloseRequested,  // the listener may call prevent_close()
    Focused,
    Blurred,
    ScaleFactorChanged,  // scale_factor, size
    ThemeChanged,        // theme
    // The main frame committed a new document: whatever the host still
    // holds for the old one (listeners, queued data, replies) is void.
    // builtin_page tells a page of the program's own from a loaded one.
    DocumentCommitted,
    // A load of the main frame failed: load_failure says why and of what.
    // A listener that shows something in its place calls handle_failure(),
    // else the web view shows its own error text.
    LoadFailed,
    // The main frame's document and everything it loads at start came in
    // whole. A load that failed, even after its commit, never gets here.
    // builtin_page as for DocumentCommitted.
    LoadFinished,
    // The process that ran the window's pages ended, and the document with
    // it: web_process_end says why. The host drops whatever it held for
    // that document, as for a new one; the view shows nothing live until
    // something is loaded again.
    WebProcessTerminated,
};

enum class WebProcessEnd {
    Crashed,
    // Stopped by the web view for using more memory than it allows.
    ExceededMemoryLimit,
    // The program asked for it.
    TerminatedByProgram,
};

// Why a load of the main frame failed, in the terms that decide what comes
// next.
enum class LoadFailureReason {
    // Stopped rather than failed: a newer load took its place, the
    // navigation policy refused it, or it turned into a download.
    Cancelled,
    // The server could not be reached, or the connection to it broke.
    Network,
    // The secure connection could not be made: a certificate that is not
    // trusted, or a handshake that failed.
    Tls,
    // The server answered the main frame's document with an error of its
    // own (a 5xx status). Reported before the body is shown; when no
    // listener handles it, the body is shown as it came.
    ServerError,
    // Anything else, such as content the web view cannot show.
    Other,
};

struct LoadFailure {
    LoadFailureReason reason = LoadFailureReason::Other;
    std::string url;
};

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::Resized;
    PhysicalSize size;
    PhysicalPosition position;
    double scale_factor = 1.0;
    Theme theme = Theme::Light;
    bool builtin_page = false;
    LoadFailure load_failure;
    WebProcessEnd web_process_end = WebProcessEnd::Crashed;

    void prevent_close() { m_close_prevented = true; }
    bool close_prevented() const { return m_close_prevented; }
    void handle_failure() { m_failure_handled = true; }
    bool failure_handled() const { return m_failure_handled; }

private:
    bool m_close_prevented = false;
    bool m_failure_handled = false;
};

class Window;
using WindowEventListener = std::function<void(Window&, WindowEvent&)>;

// --- Web view hooks -------------------------------------------------------

// A navigation of any frame, or a request for a new window, as the web view
// describes it.
struct NavigationRequest {
    // The raw text the web view is about to load.
    std::string url;
    // It follows a click or key press of the user's, however late.
    bool user_gesture = false;
    // The address of the document that started it, as far as the request
    // tells (its Referer, often cut down to an origin); empty when it does
    // not say.
    std::string initiator;
    // The address of the document the window's main frame shows.
    std::string top_document;
};

// Asked for every navigation of every frame. true lets it proceed.
using NavigationHandler = std::function<bool(const NavigationRequest&)>;

enum class NewWindowAnswer { Allow, Deny };
using NewWindowHandler = std::function<NewWindowAnswer(const NavigationRequest&)>;

struct DownloadEvent {
    enum class Kind { Requested, Finished };
    Kind kind = Kind::Requested;
    std::string url;
    // Requested: the file name the web view suggests for the server's
    // response, a name without a folder.
    std::string suggested_file_name;
    // Requested: whether the navigation that became the download followed
    // a user's click or key press, and the document that started it, as
    // for NavigationRequest (empty when unknown).
    bool user_gesture = false;
    std::string initiator;
    // Requested: empty; the handler sets the absolute path the file goes
    // to, and one it leaves without a path is cancelled.
    // Finished: the final path, when there is one.
    std::string destination;
    bool success = false;  // Finished only
    // Finished only: stopped on purpose, by the program or the user, rather
    // than failed; and for a failure, why, in words for the user.
    bool cancelled = false;
    std::string failure;
};
// Requested: false cancels the download. Finished: the answer is not used.
using DownloadHandler = std::function<bool(DownloadEvent&)>;

// Page code runs in the page's own script world. The bridge's transport, the
// only holder of the invoke key, runs in a world of its own that neither page
// code nor any frame can reach; the two talk through DOM events.
enum class ScriptWorld { Page, Bridge };

struct UserScript {
    std::string source;
    ScriptWorld world = ScriptWorld::Page;
    bool operator==(const UserScript&) const = default;
};

// What a page may ask the user for beyond what every page may do.
enum class SitePermission { Camera, Microphone, Screen, Location, Notifications, DeviceList };

struct SitePermissionRequest {
    // The address of the document the window shows, even when a frame
    // asked: the web view does not say which frame did.
    std::string url;
    std::vector<SitePermission> asked;
};
// To be called once, on the main thread, at once or later; a reply never
// given counts as a refusal.
using SitePermissionReply = std::function<void(bool granted)>;
class Window;
using SitePermissionHandler = std::function<void(Window&, const SitePermissionRequest&, SitePermissionReply)>;

// A yes-or-no question for the user, in a dialog over the window.
struct UserQuestion {
    std::string title;
    std::string text;
    // The buttons' titles; declining is the default.
    std::string accept;
    std::string decline;
};

struct WindowConfig {
    std::string label;
    std::string title;
    std::string url;
    LogicalSize inner_size;
    std::optional<LogicalSize> min_inner_size;
    std::optional<LogicalSize> max_inner_size;
    bool visible = true;
    bool zoom_hotkeys = false;
    // Injected in the main frame at document start, in this order.
    std::vector<UserScript> user_scripts;
    NavigationHandler on_navigation;
    NewWindowHandler on_new_window;
    DownloadHandler on_download;
    // Without one, every such request is refused.
    SitePermissionHandler on_site_permission;
    // Lets the page capture camera, microphone or screen and use WebRTC;
    // each capture still needs on_site_permission's yes.
    bool media_capture = false;
    // Stand-in capture devices, for tests on machines without a camera.
    bool mock_capture_devices = false;
};

enum class EditCommand { Undo, Redo, Cut, Copy, Paste, SelectAll };

// A window with its one web view. Every method must be called on the main
// thread; workers go through Shell::run_on_main.
class Window {
public:
    virtual ~Window() = default;

    virtual const std::string& label() const = 0;

    virtual Expected<PhysicalSize> inner_size() const = 0;
    // While the window is hidden: where it stood when it was last shown, or
    // where it was moved to since; it shows there again.
    virtual Expected<PhysicalPosition> outer_position() const = 0;
    virtual Expected<double> scale_factor() const = 0;
    virtual Expected<bool> is_maximized() const = 0;
    virtual Expected<bool> is_minimized() const = 0;
    virtual Expected<bool> is_fullscreen() const = 0;
    virtual Expected<bool> is_decorated() const = 0;
    virtual Expected<bool> is_resizable() const = 0;
    virtual Expected<bool> is_visible() const = 0;
    virtual Expected<bool> is_focused() const = 0;
    virtual Expected<std::string> title() const = 0;

    virtual Status show() = 0;
    virtual Status hide() = 0;
    // Brings the window up and gives it the keyboard, as the program's own
    // wish: a desktop that guards the focus may only flash it.
    virtual Status set_focus() = 0;
    // The same because the user asked for the program: activation is what
    // came with the request. With neither a token nor a time, the backend
    // takes the request as made now where the window system lets it.
    virtual Status set_focus(const Activation& activation) = 0;
    // Marks the window as wanting the user (the window system's urgency
    // hint), or takes the mark off.
    virtual Status request_attention(bool wanted) = 0;
    virtual Status minimize() = 0;
    virtual Status unminimize() = 0;
    virtual Status maximize() = 0;
    virtual Status unmaximize() = 0;
    virtual Status set_fullscreen(bool fullscreen) = 0;
    virtual Status set_decorations(bool decorated) = 0;
    virtual Status set_position(PhysicalPosition position) = 0;
    virtual Status set_size(PhysicalSize size) = 0;
    // The smallest inner size the window accepts, in physical pixels.
    virtual Expected<PhysicalSize> min_inner_size() const = 0;
    // Asks the window to close, as its close button does: listeners see a
    // close request and may prevent it.
    virtual Status request_close() = 0;
    // Begins a window move driven by the pointer (a press on a drag region).
    virtual Status start_dragging() = 0;

    // The web view.
    // Runs script in the current document of the main frame, in the given
    // world; nothing waits for it.
    virtual void evaluate_script(const std::string& script, ScriptWorld world) = 0;
    virtual std::string current_url() const = 0;
    virtual void execute_editing_command(EditCommand command) = 0;
    // Shows the question and returns at once; answer hears true for accept,
    // false for decline or a dialog closed unanswered. It is never called
    // when the window goes away first.
    virtual void ask_user(const UserQuestion& question, std::function<void(bool accepted)> answer) = 0;
    // Loads url in the main frame, as a navigation of the program's own.
    virtual void load_url(const std::string& url) = 0;
    // Shows html, a page the program wrote, in place of the document at
    // failed_url that could not be loaded. It is a document of a scheme of
    // the backend's own, which no user script matches, so neither the
    // bridge nor its key reaches it, and no page can navigate to. The web
    // view keeps reporting failed_url as its address.
    virtual void show_builtin_page(const std::string& html, const std::string& failed_url) = 0;

    virtual void add_event_listener(WindowEventListener listener) = 0;

    // --- Queries and tools the page's window and webview modules use ------
    // The window with its frame, and where the web view's area begins.
    virtual Expected<PhysicalSize> outer_size() const = 0;
    virtual Expected<PhysicalPosition> inner_position() const = 0;
    virtual Expected<bool> is_maximizable() const = 0;
    virtual Expected<bool> is_minimizable() const = 0;
    virtual Expected<bool> is_closable() const = 0;
    virtual Expected<bool> is_enabled() const = 0;
    virtual Expected<bool> is_always_on_top() const = 0;
    virtual Expected<Theme> theme() const = 0;
    // Opens the web inspector, or closes it when it is open.
    virtual Status toggle_devtools() = 0;

    // --- Menus the page builds -------------------------------------------
    // Replaces the window's menu bar. The web view keeps its size: a menu
    // bar of another height changes the window's outer height. An empty
    // menu leaves the window without a menu bar.
    virtual Status set_menu_bar(const CustomMenu& menu, MenuActivated on_activate) = 0;
    // Shows menu as a context menu with its corner at `at` (logical pixels
    // from the web view's top left), or at the pointer. Returns at once;
    // a choice arrives later through on_activate.
    virtual Status popup_menu(const CustomMenu& menu, std::optional<LogicalPosition> at,
                              MenuActivated on_activate) = 0;
    // When the user last pressed a key or a mouse button in the window,
    // as the window system delivered it; nothing before the first. Nothing
    // the page does moves it.
    virtual std::optional<std::chrono::steady_clock::time_point> last_user_input() const = 0;
};

// --- Page bridge transport --------------------------------------------------

struct SchemeRequest {
    std::string method;
    std::string url;
    // Header names as the web view gives them; look them up case-insensitively
    // with header().
    std::vector<std::pair<std::string, std::string>> headers;
    // The body as given; a backend that reads it from a stream sets
    // body_reader instead, so a request refused on its headers is never read.
    std::vector<std::uint8_t> body;
    // The label of the web view that sent the request, when it can be told.
    std::optional<std::string> window_label;
    // Fails, rather than giving part of the body, when the body cannot be
    // read to its end.
    std::function<Expected<std::vector<std::uint8_t>>()> body_reader;

    std::optional<std::string> header(std::string_view name) const;
    Expected<std::vector<std::uint8_t>> read_body() const;
};

struct SchemeResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
};

class Shell;

// The one answer a pending scheme request gets. It moves but never copies,
// so there is one owner at a time, on whatever thread it is; the owner's
// first answer() is the only one, a later one is ignored. The backend's
// finish step always runs on the main thread, never inside answer().
// Dropped unanswered, it answers unanswered_reply(), so no request waits
// forever for a handler that lost it.
class PendingReply {
public:
    using Finish = std::function<void(SchemeResponse)>;

    PendingReply(Shell& shell, Finish finish);
    PendingReply(PendingReply&& other) noexcept;
    // The reply replaced, if still unanswered, answers as one dropped.
    PendingReply& operator=(PendingReply&& other) noexcept;
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply();

    void answer(SchemeResponse response);

private:
    Shell* m_shell;
    Finish m_finish;
};

// What a request dropped unanswered gets: 500 with a plain-text reason. It
// allows every origin to read it, as the program's schemes do, so that a
// page sees the failure itself rather than a load that failed.
SchemeResponse unanswered_reply();

using SchemeHandler = std::function<void(const SchemeRequest&, PendingReply)>;

// A message posted to a handler, which only the bridge world of a window's
// main frame can reach; the message itself says which document sent it.
struct ScriptMessage {
    std::string window_label;
    std::string body;
};
using ScriptMessageHandler = std::function<void(const ScriptMessage&)>;

// --- Application ----------------------------------------------------------

struct RunEvent {
    enum class Kind {
        Ready,          // the loop runs; create windows now
        Reactivated,    // the program was launched again while running
        UrlsOpened,     // urls: a batch of URLs handed to the program
        ExitRequested,  // exit_code; never refused
        Exit,           // the loop is about to end
    };
    Kind kind = Kind::Ready;
    std::vector<std::string> urls;
    // UrlsOpened: the batch came with a launch while the program already
    // ran, which is a reactivation as well; false for the URLs of this
    // process's own start.
    bool while_running = false;
    // Reactivated, and UrlsOpened while running: what the launch brought
    // to pass on to the window it shows.
    Activation activation;
    int exit_code = 0;
};
using RunEventHandler = std::function<void(const RunEvent&)>;

struct AboutInfo {
    std::string name;
    std::string version;
    std::string comments;
};

// The running application: the event loop and the windows in it. Created by
// a backend before anything else; the program's setup attaches handlers and
// then hands the main thread to run().
class Shell {
public:
    virtual ~Shell() = default;

    // Cross-thread. Queues fn on the main thread and returns at once.
    virtual void dispatch(std::function<void()> fn) = 0;
    // Cross-thread. Runs fn on the main thread once delay has passed.
    virtual void dispatch_after(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
    virtual bool is_main_thread() const = 0;

    // Runs fn on the main thread and waits for its result; inline when
    // already on the main thread, so it cannot deadlock against itself. The
    // caller must not hold a lock the main thread may want meanwhile.
    template <class F>
    auto run_on_main(F&& fn) -> decltype(fn());

    virtual Executor& executor() = 0;

    // The command line, starting with the program path.
    virtual const std::vector<std::string>& arguments() const = 0;

    // The URL schemes the program takes in; set before run(). A URL of one
    // of them on the command line is handed over as UrlsOpened (to this
    // process at start, or by a second launch to the one already running)
    // instead of staying an ordinary argument; opened URLs of any other
    // scheme are dropped.
    virtual void accept_url_schemes(std::vector<std::string> schemes) = 0;
    // The command line without the program path and without the URLs taken
    // in that way: what a new start of the program is given again.
    virtual std::vector<std::string> start_arguments() const = 0;

    virtual Expected<Window*> create_window(WindowConfig config) = 0;
    virtual Window* window(std::string_view label) = 0;
    virtual std::vector<Window*> windows() = 0;
    virtual std::vector<Monitor> monitors() = 0;
    // Where the pointer is, in desktop coordinates.
    virtual Expected<PhysicalPosition> cursor_position() = 0;
    virtual KnownFolders known_folders() = 0;
    // PNG, JPEG or ICO file bytes to pixels. A picture of more than
    // max_pixels is refused before its pixels are allocated. Any thread.
    virtual Expected<RgbaImage> decode_image(const std::vector<std::uint8_t>& bytes, std::uint64_t max_pixels) = 0;

    // Called for every window right after it was created. A window created
    // visible is first shown after the hooks, so a hook that places it does
    // so before the window system puts it anywhere; until then it counts as
    // visible.
    virtual void add_window_created_hook(std::function<void(Window&)> hook) = 0;
    // Called for every event of every window, before per-window listeners.
    virtual void add_window_event_listener(WindowEventListener listener) = 0;
    // Called on the main thread whenever the system reports a change of the
    // network after which it is available.
    virtual void add_network_listener(std::function<void()> on_available) = 0;

    virtual void register_uri_scheme(const std::string& scheme, SchemeHandler handler) = 0;
    // Registered in the bridge world only: page code and frames cannot post.
    virtual void register_script_message_handler(const std::string& name,
                                                 ScriptMessageHandler handler) = 0;

    virtual Status install_menu(const MenuBar& menu) = 0;

    // Asks the loop to end. Listeners see ExitRequested then Exit, after
    // which run() returns code.
    virtual void request_exit(int code) = 0;

    // Takes over the main thread until the program ends; returns the exit code.
    virtual int run(RunEventHandler handler) = 0;

    // Instead of run(): asks the instance of this program that is already
    // running to quit, as its Quit would. false when none is running; this
    // process never becomes one.
    virtual Expected<bool> quit_running_instance() = 0;
};

template <class F>
auto Shell::run_on_main(F&& fn) -> decltype(fn()) {
    using R = decltype(fn());
    if (is_main_thread()) return fn();
    auto done = std::make_shared<std::promise<detail::Slot<R>>>();
    auto result = done->get_future();
    dispatch([done, fn = std::forward<F>(fn)]() mutable {
        if constexpr (std::is_void_v<R>) {
            fn();
            done->set_value({});
        } else {
            done->set_value(detail::Slot<R>{fn()});
        }
    });
    if constexpr (std::is_void_v<R>) {
        result.get();
    } else {
        return std::move(*result.get().value);
    }
}

}  // namespace tessik::shell
