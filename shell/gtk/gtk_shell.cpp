#include <glib-unix.h>

#include <algorithm>
#include <csignal>

#include "base/log.h"
#include "shell/gtk/gtk_backend.h"
#include "shell/launch_arguments.h"
#include "shell/spelling_languages.h"

namespace tessik::shell::gtk {

namespace {

gboolean run_dispatched(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void free_dispatched(gpointer data) { delete static_cast<std::function<void()>*>(data); }

void quit(GSimpleAction*, GVariant*, gpointer data) { static_cast<GtkShell*>(data)->request_exit(0); }

gboolean on_exit_signal(gpointer data) {
    static_cast<GtkShell*>(data)->request_exit(0);
    return G_SOURCE_CONTINUE;
}

struct DownloadContext {
    DownloadHandler handler;
    std::string url;
};

void report_finished(WebKitDownload* download, DownloadContext* context) {
    DownloadEvent event;
    event.kind = DownloadEvent::Kind::Finished;
    event.url = context->url;
    if (const char* destination = webkit_download_get_destination(download)) {
        if (char* path = g_filename_from_uri(destination, nullptr, nullptr)) {
            event.destination = path;
            g_free(path);
        }
    }
    const auto* failure = static_cast<const std::string*>(g_object_get_data(G_OBJECT(download), "tessik-failed"));
    event.success = failure == nullptr;
    event.cancelled = g_object_get_data(G_OBJECT(download), "tessik-cancelled") != nullptr;
    if (failure) event.failure = *failure;
    (void)context->handler(event);
}

// The file name as the response gives it, before the web view tidies it up
// for its suggestion: the Content-Disposition's, read as WebKit reads it,
// else the last segment of the address.
std::string sent_file_name(WebKitDownload* download) {
    WebKitURIResponse* response = webkit_download_get_response(download);
    if (!response) return {};
    GHashTable* parameters = nullptr;
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    if (headers && soup_message_headers_get_content_disposition(headers, nullptr, &parameters)) {
        const auto* name = static_cast<const char*>(g_hash_table_lookup(parameters, "filename"));
        std::string sent = name ? name : "";
        g_hash_table_destroy(parameters);
        if (!sent.empty()) return sent;
    }
    const char* uri = webkit_uri_response_get_uri(response);
    GUri* address = uri ? g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr) : nullptr;
    if (!address) return {};
    std::string path = g_uri_get_path(address);
    g_uri_unref(address);
    // An escaped NUL or slash would make the segment something else.
    char* segment = g_uri_unescape_string(path.substr(path.rfind('/') + 1).c_str(), "/");
    std::string sent = segment ? segment : "";
    g_free(segment);
    return sent;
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
    g_signal_connect_swapped(m_application, "startup", G_CALLBACK(+[](GtkShell* shell) { shell->on_startup(); }),
                             this);
    g_signal_connect_swapped(m_application, "activate",
                             G_CALLBACK(+[](GtkShell* shell) { shell->on_activate(); }), this);
    g_signal_connect(m_application, "open",
                     G_CALLBACK(+[](GApplication*, GFile** files, int count, const char*, GtkShell* shell) {
                         shell->on_open(files, count);
                     }),
                     this);
}

GtkShell::~GtkShell() {
    // The monitor is the process's and outlives the shell.
    g_signal_handlers_disconnect_by_data(g_network_monitor_get_default(), this);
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

void GtkShell::create_web_context() {
    if (m_options.data_directory.empty()) {
        WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new_ephemeral();
        m_context = webkit_web_context_new_with_website_data_manager(data_manager);
        g_object_unref(data_manager);
    } else {
        auto data = m_options.data_directory.string();
        auto cache = (m_options.data_directory / "cache").string();
        WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
            "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
        m_context = webkit_web_context_new_with_website_data_manager(data_manager);
        // Without this WebKitGTK keeps cookies in memory only and every start
        // would sign the user out.
        g_mkdir_with_parents(data.c_str(), 0777);
        auto cookies = (m_options.data_directory / "cookies.sqlite").string();
        webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data_manager),
                                                     cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
        g_object_unref(data_manager);
    }

    if (!m_options.trusted_certificate.empty() && !m_options.trusted_hosts.empty()) {
        GError* error = nullptr;
        GTlsCertificate* certificate = g_tls_certificate_new_from_file(m_options.trusted_certificate.c_str(), &error);
        if (certificate) {
            for (const auto& host : m_options.trusted_hosts) {
                webkit_web_context_allow_tls_certificate_for_host(m_context, certificate, host.c_str());
            }
            g_object_unref(certificate);
        } else {
            base::program_log().write(base::LogLevel::Error,
                                      std::string("cannot read the trusted certificate: ") + error->message);
            g_error_free(error);
        }
    }

    enable_spell_checking();
    g_signal_connect(m_context, "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, GtkShell* shell) {
                         shell->on_download_started(download);
                     }),
                     this);
    for (auto& [scheme, handler] : m_scheme_handlers) attach_scheme_handler(*this, scheme, handler);
}

void GtkShell::enable_spell_checking() {
    std::vector<std::string> names;
    for (const gchar* const* name = g_get_language_names(); *name; ++name) names.emplace_back(*name);
    const auto languages = spell_checking_languages(names);
    // A locale that names no language has nothing to check against; the
    // web view would otherwise pick a dictionary of its own.
    if (languages.empty()) return;
    std::vector<const char*> list;
    for (const auto& language : languages) list.push_back(language.c_str());
    list.push_back(nullptr);
    // Languages without an installed dictionary are left out by the web
    // view itself.
    webkit_web_context_set_spell_checking_languages(m_context, list.data());
    webkit_web_context_set_spell_checking_enabled(m_context, TRUE);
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
    // A start at login often comes before the network: the window waiting
    // on a failed page tries again as soon as the network is there.
    g_signal_connect(g_network_monitor_get_default(), "network-changed",
                     G_CALLBACK(+[](GNetworkMonitor*, gboolean available, GtkShell* shell) {
                         if (available) shell->on_network_available();
                     }),
                     this);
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
    m_first_launch_seen = true;
    RunEvent event;
    event.kind = RunEvent::Kind::UrlsOpened;
    for (int i = 0; i < count; ++i) {
        char* uri = g_file_get_uri(files[i]);
        // Whatever else another process hands over (a file, a web page) is
        // not the program's to take.
        if (uri && is_url_of(uri, m_url_schemes)) event.urls.emplace_back(uri);
        g_free(uri);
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

std::vector<Monitor> GtkShell::monitors() {
    std::vector<Monitor> result;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return result;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle area;
        GdkRectangle work;
        gdk_monitor_get_geometry(monitor, &area);
        gdk_monitor_get_workarea(monitor, &work);
        int scale = gdk_monitor_get_scale_factor(monitor);
        const char* model = gdk_monitor_get_model(monitor);
        result.push_back(Monitor{
            model ? model : "monitor-" + std::to_string(i),
            {area.x * scale, area.y * scale},
            {static_cast<std::uint32_t>(area.width * scale), static_cast<std::uint32_t>(area.height * scale)},
            static_cast<double>(scale),
            {work.x * scale, work.y * scale},
            {static_cast<std::uint32_t>(work.width * scale), static_cast<std::uint32_t>(work.height * scale)},
            static_cast<bool>(gdk_monitor_is_primary(monitor))});
    }
    // X servers without RandR name no primary; the first monitor is then
    // where new windows go.
    if (!result.empty() && std::none_of(result.begin(), result.end(), [](const Monitor& m) { return m.primary; })) {
        result.front().primary = true;
    }
    return result;
}

Expected<PhysicalPosition> GtkShell::cursor_position() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return fail("no display");
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    if (!pointer) return fail("no pointer");
    GdkScreen* screen = nullptr;
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, &screen, &x, &y);
    // The pointer's coordinates are logical, like the monitors'.
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
    const int scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
    return PhysicalPosition{x * scale, y * scale};
}

void GtkShell::add_window_created_hook(std::function<void(Window&)> hook) {
    m_created_hooks.push_back(std::move(hook));
}

void GtkShell::add_window_event_listener(WindowEventListener listener) {
    m_window_listeners.push_back(std::move(listener));
}

void GtkShell::add_network_listener(std::function<void()> on_available) {
    m_network_listeners.push_back(std::move(on_available));
}

void GtkShell::on_network_available() {
    for (const auto& listener : m_network_listeners) listener();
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
    g_unix_signal_add(SIGTERM, on_exit_signal, this);
    g_unix_signal_add(SIGINT, on_exit_signal, this);
    g_unix_signal_add(SIGHUP, on_exit_signal, this);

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
    GError* error = nullptr;
    if (!g_application_register(application, nullptr, &error)) {
        // A launcher's registration looks the running instance up; nobody
        // owning the name means there is none.
        const bool none_running = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                                  g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
        std::string message = error->message;
        g_error_free(error);
        if (none_running) return false;
        return fail("cannot reach the running instance: " + message);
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
    if (!g_dbus_connection_flush_sync(g_application_get_dbus_connection(application), nullptr, &error)) {
        std::string message = error->message;
        g_error_free(error);
        return fail("cannot reach the running instance: " + message);
    }
    return true;
}

void GtkShell::on_download_started(WebKitDownload* download) {
    GtkWindowImpl* owner = window_for(webkit_download_get_web_view(download));
    if (!owner || !owner->config().on_download) return;
    DownloadHandler handler = owner->config().on_download;
    WebKitURIRequest* request = webkit_download_get_request(download);
    auto* context = new DownloadContext{handler, request ? webkit_uri_request_get_uri(request) : ""};
    g_object_set_data_full(G_OBJECT(download), "tessik-download", context,
                           [](gpointer data) { delete static_cast<DownloadContext*>(data); });

    g_signal_connect(download, "decide-destination",
                     G_CALLBACK(+[](WebKitDownload* download, const char* suggested, DownloadContext* context) -> gboolean {
                         const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
                         std::string base = folder ? folder : g_get_home_dir();
                         DownloadEvent event;
                         event.kind = DownloadEvent::Kind::Requested;
                         event.url = context->url;
                         event.destination = base + "/" + (suggested ? suggested : "");
                         event.sent_file_name = sent_file_name(download);
                         if (!context->handler(event)) {
                             webkit_download_cancel(download);
                             return TRUE;
                         }
                         // A file name with "#" or "%" must name that file,
                         // not a fragment or an escape.
                         char* uri = g_filename_to_uri(event.destination.c_str(), nullptr, nullptr);
                         if (!uri) {
                             webkit_download_cancel(download);
                             return TRUE;
                         }
                         webkit_download_set_allow_overwrite(download, FALSE);
                         webkit_download_set_destination(download, uri);
                         g_free(uri);
                         return TRUE;
                     }),
                     context);
    g_signal_connect(download, "failed",
                     G_CALLBACK(+[](WebKitDownload* download, GError* error, DownloadContext*) {
                         std::string why = error && error->message ? error->message : "unknown error";
                         g_object_set_data_full(G_OBJECT(download), "tessik-failed", new std::string(why),
                                                [](gpointer data) { delete static_cast<std::string*>(data); });
                         // A cancel is ours (a refused name) and needs no line; anything
                         // else would leave the user wondering where the file went. The
                         // address stays out: download links often carry a token.
                         if (error && g_error_matches(error, WEBKIT_DOWNLOAD_ERROR,
                                                      WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
                             g_object_set_data(G_OBJECT(download), "tessik-cancelled", GINT_TO_POINTER(1));
                         } else {
                             base::program_log().write(base::LogLevel::Error, "a download failed: " + why);
                         }
                     }),
                     context);
    // "failed" comes before "finished"; finished reports once either way.
    g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload* download, DownloadContext* context) {
                         report_finished(download, context);
                     }),
                     context);
}

std::unique_ptr<Shell> make_shell(int argc, char** argv, ShellOptions options) {
    return std::make_unique<GtkShell>(argc, argv, std::move(options));
}

}  // namespace tessik::shell::gtk
