#pragma once

// Shared between the files of the GTK backend; nothing outside shell/gtk/
// includes this.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/gtk_signals.h"
#include "shell/menu_label.h"
#include "shell/thread_pool.h"

namespace tessik::shell::gtk {

// The script world of the bridge's transport; see ScriptWorld.
inline constexpr const char* bridge_world_name = "tessik-bridge";
// Where built-in pages are shown from; see Window::show_builtin_page.
inline constexpr std::string_view builtin_page_scheme = "tessik-builtin";

class GtkShell;

// The Referer a request carries, or nothing.
std::string referrer_of(WebKitURIRequest* request);

class GtkWindowImpl final : public Window {
public:
    GtkWindowImpl(GtkShell& shell, WindowConfig config);
    ~GtkWindowImpl() override;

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
    Expected<Theme> theme() const override { return m_theme; }
    Status toggle_devtools() override;
    Status set_menu_bar(const CustomMenu& menu, MenuActivated on_activate) override;
    Status popup_menu(const CustomMenu& menu, std::optional<LogicalPosition> at, MenuActivated on_activate) override;
    std::optional<std::chrono::steady_clock::time_point> last_user_input() const override { return m_last_input; }

    GtkWindow* gtk_window() const { return m_window; }
    WebKitWebView* web_view() const { return m_web_view; }
    const WindowConfig& config() const { return m_config; }
    void emit(WindowEvent& event);
    // A window created visible is shown after the created hooks ran; until
    // then it counts as visible.
    void show_if_pending();

    // Signal handlers.
    bool on_delete();
    bool on_key_press(GdkEventKey& event);
    void on_user_input() { m_last_input = std::chrono::steady_clock::now(); }
    void on_configure(const GdkEventConfigure& configure);
    void on_window_state(GdkWindowState state);
    void on_focus(bool focused);
    void on_scale_factor();
    void on_theme_setting();
    bool on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    // The latest navigation to uri this window let through, if it is
    // among the last few.
    std::optional<NavigationRequest> recent_navigation_to(const std::string& uri) const;
    void on_create(WebKitNavigationAction* action);
    void on_script_message(const std::string& name, WebKitJavascriptResult* result);
    void on_load_started();
    void on_document_committed();
    void on_load_finished();
    bool on_permission_request(WebKitPermissionRequest* request);
    bool on_load_failed(const char* uri, LoadFailureReason reason);
    bool on_tls_failure(const char* uri, GTlsCertificate* certificate);
    void on_web_process_terminated(WebKitWebProcessTerminationReason reason);

private:
    // gtk_window.cpp: the window, its box and the standard menu bar.
    void create_frame();
    void connect_window_signals();
    // gtk_desktop_theme.cpp
    void follow_desktop_theme();
    // gtk_web_view.cpp: the web view, packed into the box.
    void create_web_view();
    WebKitUserContentManager* create_content_manager();
    void connect_web_view_signals();

    double scale() const;
    // The menu bar sits inside the window above the web view; every size
    // the program sees or sets is the web view's.
    int menu_bar_height() const;
    void apply_size_limits();
    void apply_media_settings();
    PhysicalSize inner_of(int window_width, int window_height) const;
    bool hidden() const;
    // Before a hidden window shows: back to where it stood.
    void place_where_it_was();
    // gtk_navigation.cpp
    bool on_server_error(WebKitResponsePolicyDecision* decision);
    NavigationRequest navigation_request(WebKitNavigationAction* action) const;
    void remember_navigation(NavigationRequest request);
    bool showing_builtin_page() const;

    // A key press as the web view hands it back when the page did not use
    // it: the same event, copied.
    struct KeyPress {
        guint32 time;
        guint keyval;
        guint state;
        guint16 keycode;
        bool operator==(const KeyPress&) const = default;
    };

    struct MessageRoute {
        GtkWindowImpl* window;
        std::string name;
    };

    GtkShell& m_shell;
    WindowConfig m_config;
    // Every handler whose data is this window or one of its routes.
    SignalConnections m_signals;
    std::vector<std::unique_ptr<MessageRoute>> m_message_routes;
    GtkWindow* m_window = nullptr;
    WebKitWebView* m_web_view = nullptr;
    GtkWidget* m_box = nullptr;
    GtkWidget* m_menu_bar = nullptr;
    // The shortcuts of the page's menu bar, while it has one.
    GtkAccelGroup* m_page_accelerators = nullptr;
    // The page's menu last popped up, kept until the next one.
    GtkWidget* m_popup = nullptr;
    GdkWindowState m_state = GdkWindowState(0);
    bool m_show_pending = false;
    std::optional<PhysicalSize> m_last_size;
    std::optional<PhysicalPosition> m_last_position;
    // Where the window stood when it was hidden, or was moved to while
    // hidden: GTK answers (0, 0) for a window it hid, and places it anew
    // when it shows it again.
    std::optional<PhysicalPosition> m_position_while_hidden;
    // Key presses sent to the page, oldest first.
    std::deque<KeyPress> m_keys_at_page;
    std::optional<std::chrono::steady_clock::time_point> m_last_input;
    Theme m_theme = Theme::Light;
    std::vector<WindowEventListener> m_listeners;
    // The navigations let through lately, oldest first.
    std::deque<NavigationRequest> m_recent_navigations;
    // The main frame's current load failed, even if after its commit.
    bool m_load_failed = false;
    // The developer certificate was trusted again for a failed load; once
    // is enough until a load finishes.
    bool m_certificate_trust_renewed = false;
};

class GtkShell final : public Shell {
public:
    GtkShell(int argc, char** argv, ShellOptions options);
    ~GtkShell() override;

    void dispatch(std::function<void()> fn) override;
    void dispatch_after(std::chrono::milliseconds delay, std::function<void()> fn) override;
    bool is_main_thread() const override { return std::this_thread::get_id() == m_main_thread; }
    Executor& executor() override { return m_executor; }
    const std::vector<std::string>& arguments() const override { return m_arguments; }
    void accept_url_schemes(std::vector<std::string> schemes) override { m_url_schemes = std::move(schemes); }
    std::vector<std::string> start_arguments() const override;

    Expected<Window*> create_window(WindowConfig config) override;
    Window* window(std::string_view label) override;
    std::vector<Window*> windows() override;
    std::vector<Monitor> monitors() override;
    Expected<PhysicalPosition> cursor_position() override;
    KnownFolders known_folders() override;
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

    // For the backend's own files.
    GtkApplication* application() const { return m_application; }
    WebKitWebContext* web_context() const { return m_context; }
    const std::map<std::string, ScriptMessageHandler>& message_handlers() const { return m_message_handlers; }
    const std::map<std::string, SchemeHandler>& scheme_handlers() const { return m_scheme_handlers; }
    const std::vector<WindowEventListener>& window_listeners() const { return m_window_listeners; }
    const ShellOptions& options() const { return m_options; }
    GtkWindowImpl* window_for(WebKitWebView* view);
    void send(const RunEvent& event);
    void on_startup();
    void on_activate();
    void on_open(GFile** files, int count);
    void on_download_started(WebKitDownload* download);
    void on_network_available();
    // Developer builds: trusts the developer certificate again for the
    // host of uri when certificate is that one and the host one it is
    // trusted for. A network process that crashed and was started again
    // has forgotten the trust; false when there was none to renew.
    bool renew_developer_certificate_trust(const char* uri, GTlsCertificate* certificate);

private:
    // gtk_web_context.cpp
    void create_web_context();
    void trust_developer_certificate();
    void enable_spell_checking();
    void watch_network();

    // Every handler whose data is this shell.
    SignalConnections m_signals;
    std::thread::id m_main_thread;
    std::vector<std::string> m_arguments;
    std::vector<std::string> m_url_schemes;
    ShellOptions m_options;
    PoolExecutor m_executor;
    GtkApplication* m_application = nullptr;
    WebKitWebContext* m_context = nullptr;
    std::vector<std::unique_ptr<GtkWindowImpl>> m_windows;
    std::vector<std::function<void(Window&)>> m_created_hooks;
    std::vector<WindowEventListener> m_window_listeners;
    std::vector<std::function<void()>> m_network_listeners;
    std::map<std::string, SchemeHandler> m_scheme_handlers;
    std::map<std::string, ScriptMessageHandler> m_message_handlers;
    std::optional<MenuBar> m_menu;
    RunEventHandler m_handler;
    bool m_first_launch_seen = false;
    // This process only passes a request on to the running instance.
    bool m_launcher = false;
    bool m_exiting = false;
    int m_exit_code = 0;
    // The sources that turn SIGTERM, SIGINT and SIGHUP into an exit.
    std::vector<guint> m_exit_signal_sources;
};

// gtk_activation.cpp
// The program's GtkApplication, which also passes what a second launch
// brings for the focus to the program already running.
GtkApplication* new_application(const std::string& id, GApplicationFlags flags);
// While the running program emits a later launch's activation or URLs:
// what that launch brought; nothing otherwise.
Activation launch_activation(GtkApplication* application);
// The X server's time now; nothing on any other window system.
std::optional<guint32> x11_server_time(GdkDisplay* display);
// Gives the window system what came with the user's request before the
// window is presented; returns the time to present it with, GDK_CURRENT_TIME
// when there is none.
guint32 hand_over_activation(GtkWindow* window, const Activation& activation);

// gtk_menu.cpp
void install_menu_bar(GtkShell& shell, const MenuBar& menu);
void add_window_actions(GtkShell& shell, GtkWindowImpl& window);

// gtk_page_menu.cpp
// A page's menu as a GtkMenuBar whose shortcuts go into accelerators, the
// window's group for them.
GtkWidget* build_page_menu_bar(GtkWindowImpl& window, const CustomMenu& menu, MenuActivated on_activate,
                               GtkAccelGroup* accelerators);
// A page's menu as a GtkMenu to pop up; its shortcuts are only shown.
GtkWidget* build_page_popup(GtkWindowImpl& window, const CustomMenu& menu, MenuActivated on_activate);
// The action ("app.quit", "win.copy") and shortcut of a standard item;
// nothing for the kinds a Linux desktop has no counterpart of.
struct StandardAction {
    const char* action;
    std::optional<Accelerator> accelerator;
};
std::optional<StandardAction> standard_action(MenuItemKind kind);
// The accelerator as GTK's accelerator parser reads it ("<Control>q").
std::string gtk_accelerator_text(const Accelerator& accelerator);
// Opens the about panel with the name and version.
void show_about_panel(const std::string& name, const std::string& version);

// gtk_navigation.cpp
// Why a load failed, as the program tells the reasons apart.
LoadFailureReason load_failure_reason_of(const GError* error);

// gtk_scheme.cpp
void attach_scheme_handler(GtkShell& shell, const std::string& scheme, SchemeHandler handler);
// The bridge's script world may send the same requests as the reply-capable
// message "<scheme>-request", the JSON text of {url, headers, body, origin},
// and gets back that of {status, headers, body, base64}: a round trip
// without WebKit's resource loader, which costs a fetch most of its time.
void attach_scheme_route(GtkShell& shell, WebKitUserContentManager* content, const std::string& scheme,
                         const std::string& window_label);
// A script's string as UTF-8, whole even where it holds a NUL; nothing for
// any other value.
std::optional<std::string> script_string(JSCValue* value);

// gtk_test_hooks.cpp, for ShellOptions::test_hooks. Developer builds only;
// in any other build there is nothing to install or report.
#ifdef TESSIK_TEST_HOOKS
void install_test_actions(GtkShell& shell);
void report_spelling_guesses(WebKitContextMenu* menu);
#else
inline void install_test_actions(GtkShell&) {}
inline void report_spelling_guesses(WebKitContextMenu*) {}
#endif

}  // namespace tessik::shell::gtk
