// The application: its start, the single instance, the event loop and the
// windows it holds.

#include <glib-unix.h>

#include <csignal>

#include "shell/glib/glib_ptr.h"
#include "shell/glib/guarded.h"
#include "shell/gtk/gtk_backend.h"
#include "shell/launch_arguments.h"

namespace tessik::shell::gtk {

namespace {

gboolean run_dispatched(gpointer data) {
    glib::guarded("work run on the main thread", [data] { (*static_cast<std::function<void()>*>(data))(); });
    return G_SOURCE_REMOVE;
}

void free_dispatched(gpointer data) { delete static_cast<std::function<void()>*>(data); }

void quit(GSimpleAction*, GVariant*, gpointer data) {
    glib::guarded("Quit", [data] { static_cast<GtkShell*>(data)->request_exit(0); });
}

gboolean on_exit_signal(gpointer data) {
    glib::guarded("the exit signal", [data] { static_cast<GtkShell*>(data)->request_exit(0); });
    return G_SOURCE_CONTINUE;
}

}  // namespace

GtkShell::GtkShell(int argc, char** argv, ShellOptions options)
    : m_main_thread(std::this_thread::get_id()), m_options(std::move(options)) {
    for (int i = 0; i < argc; ++i) m_arguments.emplace_back(argv[i]);
    // The desktop matches windows to the installed entry by their class,
    // which GTK otherwise takes from the executable's name: with the
    // identifier as name and class (on_startup), the X11 class, the Wayland
    // application id, the entry's name and its StartupWMClass all agree.
    g_set_prgname(m_options.application_id.c_str());
    m_application = gtk_application_new(m_options.application_id.c_str(), G_APPLICATION_HANDLES_OPEN);
    m_signals.connect(m_application, "startup",
                      G_CALLBACK(+[](GtkShell* shell) { glib::guarded("the start", [shell] { shell->on_startup(); }); }),
                      this, G_CONNECT_SWAPPED);
    m_signals.connect(m_application, "activate", G_CALLBACK(+[](GtkShell* shell) {
                          glib::guarded("an activation", [shell] { shell->on_activate(); });
                      }),
                      this, G_CONNECT_SWAPPED);
    m_signals.connect(m_application, "open",
                      G_CALLBACK(+[](GApplication*, GFile** files, int count, const char*, GtkShell* shell) {
                          glib::guarded("opening URLs", [&] { shell->on_open(files, count); });
                      }),
                      this);
}

GtkShell::~GtkShell() {
    // The network monitor is the process's, and the application may be held
    // past the shell by whoever else took a reference.
    m_signals.disconnect_all();
    // A signal that comes while the program tears down finds no shell.
    for (guint source : m_exit_signal_sources) g_source_remove(source);
    m_windows.clear();
    if (m_context) g_object_unref(m_context);
    g_object_unref(m_application);
}

void GtkShell::dispatch(std::function<void()> fn) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_dispatched, new std::function<void()>(std::move(fn)), free_dispatched);
}

void GtkShell::dispatch_after(std::chrono::milliseconds delay, std::function<void()> fn) {
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), run_dispatched,
                       new std::function<void()>(std::move(fn)), free_dispatched);
}

void GtkShell::on_startup() {
    if (m_launcher) return;
    // GTK's start-up has just set the class to the capitalised program
    // name; windows made from now on take this one.
    gdk_set_program_class(m_options.application_id.c_str());
    // Hidden windows must not end the program: it runs until Quit.
    g_application_hold(G_APPLICATION(m_application));
    // Exported on the session bus with the application, so Quit is there
    // for a second launch with --quit even while the window and its menu
    // are hidden.
    const GActionEntry quit_action[] = {{"quit", quit, nullptr, nullptr, nullptr, {}}};
    g_action_map_add_action_entries(G_ACTION_MAP(m_application), quit_action, G_N_ELEMENTS(quit_action), this);
    create_web_context();
    watch_network();
    if (m_options.test_hooks) install_test_actions(*this);
    if (m_menu) install_menu_bar(*this, *m_menu);
    RunEvent ready;
    ready.kind = RunEvent::Kind::Ready;
    send(ready);
}

void GtkShell::on_activate() {
    // The first activation is this process's own start, not a reactivation.
    if (!m_first_launch_seen) {
        m_first_launch_seen = true;
        return;
    }
    RunEvent event;
    event.kind = RunEvent::Kind::Reactivated;
    send(event);
}

void GtkShell::on_open(GFile** files, int count) {
    RunEvent event;
    event.kind = RunEvent::Kind::UrlsOpened;
    // GApplication presents a launch with URLs as "open" in place of
    // "activate": after the first, each one is the user bringing the
    // program back.
    event.while_running = m_first_launch_seen;
    m_first_launch_seen = true;
    for (int i = 0; i < count; ++i) {
        glib::Text uri{g_file_get_uri(files[i])};
        // Whatever else another process hands over (a file, a web page) is
        // not the program's to take.
        if (uri && is_url_of(uri.get(), m_url_schemes)) event.urls.emplace_back(uri.get());
    }
    if (!event.urls.empty()) send(event);
}

std::vector<std::string> GtkShell::start_arguments() const {
    if (m_arguments.empty()) return {};
    return split_launch_arguments({m_arguments.begin() + 1, m_arguments.end()}, m_url_schemes).ordinary;
}

void GtkShell::send(const RunEvent& event) {
    if (m_handler) m_handler(event);
}

Expected<Window*> GtkShell::create_window(WindowConfig config) {
    if (!is_main_thread()) return fail("windows are created on the main thread");
    if (window(config.label)) return fail("a window labelled `" + config.label + "` already exists");
    if (!m_context) return fail("the event loop is not running");
    auto created = std::make_unique<GtkWindowImpl>(*this, std::move(config));
    GtkWindowImpl* raw = created.get();
    m_windows.push_back(std::move(created));
    for (auto& hook : m_created_hooks) hook(*raw);
    raw->show_if_pending();
    webkit_web_view_load_uri(raw->web_view(), raw->config().url.c_str());
    return static_cast<Window*>(raw);
}

Window* GtkShell::window(std::string_view label) {
    for (auto& window : m_windows) {
        if (window->label() == label) return window.get();
    }
    return nullptr;
}

std::vector<Window*> GtkShell::windows() {
    std::vector<Window*> result;
    for (auto& window : m_windows) result.push_back(window.get());
    return result;
}

GtkWindowImpl* GtkShell::window_for(WebKitWebView* view) {
    for (auto& window : m_windows) {
        if (window->web_view() == view) return window.get();
    }
    return nullptr;
}

std::string engine_version() {
    return "WebKitGTK " + std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) +
           "." + std::to_string(webkit_get_micro_version());
}

void GtkShell::add_window_created_hook(std::function<void(Window&)> hook) {
    m_created_hooks.push_back(std::move(hook));
}

void GtkShell::add_window_event_listener(WindowEventListener listener) {
    m_window_listeners.push_back(std::move(listener));
}

void GtkShell::register_uri_scheme(const std::string& scheme, SchemeHandler handler) {
    m_scheme_handlers[scheme] = handler;
    if (m_context) attach_scheme_handler(*this, scheme, std::move(handler));
}

void GtkShell::register_script_message_handler(const std::string& name, ScriptMessageHandler handler) {
    m_message_handlers[name] = std::move(handler);
}

Status GtkShell::install_menu(const MenuBar& menu) {
    m_menu = menu;
    if (m_context) install_menu_bar(*this, menu);
    return {};
}

void GtkShell::request_exit(int code) {
    if (!is_main_thread()) {
        dispatch([this, code] { request_exit(code); });
        return;
    }
    if (m_exiting) return;
    m_exiting = true;
    RunEvent requested;
    requested.kind = RunEvent::Kind::ExitRequested;
    requested.exit_code = code;
    send(requested);
    RunEvent exit;
    exit.kind = RunEvent::Kind::Exit;
    exit.exit_code = code;
    send(exit);
    m_exit_code = code;
    g_application_release(G_APPLICATION(m_application));
    g_application_quit(G_APPLICATION(m_application));
}

int GtkShell::run(RunEventHandler handler) {
    m_handler = std::move(handler);
    // Logout, shutdown and a terminal's ^C all end the program the normal
    // way, so the plugins see the exit and state is saved.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        m_exit_signal_sources.push_back(g_unix_signal_add(signal, on_exit_signal, this));
    }

    // Only the URLs of our schemes reach GApplication, which opens them here
    // or hands them to the running instance. Our own flags would be refused
    // as unknown options, and any other word taken for a file to open.
    std::vector<std::string> urls;
    if (!m_arguments.empty()) {
        urls = split_launch_arguments({m_arguments.begin() + 1, m_arguments.end()}, m_url_schemes).urls;
    }
    std::vector<char*> argv{const_cast<char*>(m_arguments.empty() ? "tessik" : m_arguments[0].c_str())};
    for (auto& url : urls) argv.push_back(url.data());
    argv.push_back(nullptr);
    // When this returns GApplication has given up the single-instance name
    // (GLib 2.74 does so at the end of its run), so a program started from
    // now on, a restart among them, is an instance of its own rather than a
    // launch handed to this one, whose loop no longer listens.
    int status = g_application_run(G_APPLICATION(m_application), static_cast<int>(argv.size() - 1), argv.data());
    return m_exiting ? m_exit_code : status;
}

Expected<bool> GtkShell::quit_running_instance() {
    m_launcher = true;
    GApplication* application = G_APPLICATION(m_application);
    g_application_set_flags(application,
                            GApplicationFlags(g_application_get_flags(application) | G_APPLICATION_IS_LAUNCHER));
    glib::Error error;
    if (!g_application_register(application, nullptr, glib::out(error))) {
        // A launcher's registration looks the running instance up; nobody
        // owning the name means there is none.
        const bool none_running = g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                                  g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
        if (none_running) return false;
        return fail(std::string("cannot reach the running instance: ") + error->message);
    }
    // Without a session bus no instance can be reached, nor could one run
    // as the single instance.
    if (!g_application_get_is_remote(application)) return false;
    if (!g_action_group_has_action(G_ACTION_GROUP(application), "quit")) {
        return fail("the running instance offers no quit action");
    }
    g_action_group_activate_action(G_ACTION_GROUP(application), "quit", nullptr);
    // The request only leaves with the next write to the bus; this process
    // ends right after.
    if (!g_dbus_connection_flush_sync(g_application_get_dbus_connection(application), nullptr, glib::out(error))) {
        return fail(std::string("cannot reach the running instance: ") + error->message);
    }
    return true;
}

std::unique_ptr<Shell> make_shell(int argc, char** argv, ShellOptions options) {
    return std::make_unique<GtkShell>(argc, argv, std::move(options));
}

}  // namespace tessik::shell::gtk
