#include <algorithm>
#include <cmath>
#include <limits>

#include "shell/gtk/gtk_backend.h"

namespace tessik::shell::gtk {

namespace {

// GTK 3 speaks logical pixels; the program stores device pixels.
int to_logical(double physical, double scale) { return static_cast<int>(std::lround(physical / scale)); }

Expected<bool> state_flag(GdkWindowState state, GdkWindowState flag) { return (state & flag) != 0; }

// Dark when the desktop asks applications for their dark variant, or when
// its theme is itself a dark variant ("Adwaita-dark", "Adwaita:dark").
Theme desktop_theme() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return Theme::Light;
    gboolean prefer_dark = FALSE;
    gchar* name = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
    std::string theme = name ? name : "";
    g_free(name);
    for (auto& c : theme) c = static_cast<char>(g_ascii_tolower(c));
    const bool dark_name = theme.ends_with("-dark") || theme.ends_with(":dark");
    return prefer_dark || dark_name ? Theme::Dark : Theme::Light;
}

// Quit and Close Window act even on a page that hangs or takes every key.
bool is_reserved_key(GtkApplication* application, const GdkEventKey& event) {
    const auto modifiers = GdkModifierType(event.state & gtk_accelerator_get_default_mod_mask());
    const guint key = gdk_keyval_to_lower(event.keyval);
    bool reserved = false;
    for (const char* action : {"app.quit", "win.close"}) {
        gchar** accelerators = gtk_application_get_accels_for_action(application, action);
        for (gchar** accelerator = accelerators; accelerator && *accelerator && !reserved; ++accelerator) {
            guint accelerator_key = 0;
            GdkModifierType accelerator_modifiers{};
            gtk_accelerator_parse(*accelerator, &accelerator_key, &accelerator_modifiers);
            reserved = accelerator_key == key && accelerator_modifiers == modifiers;
        }
        g_strfreev(accelerators);
    }
    return reserved;
}

// The page keeps the keys it uses, so the list of keys sent its way is cut
// to the latest ones; far more than can wait for the page at a time.
constexpr std::size_t max_keys_at_page = 64;

bool is_builtin_page_url(const char* uri) {
    // The scheme comes back in lower case, however the page spelt it.
    const char* scheme = uri ? g_uri_peek_scheme(uri) : nullptr;
    return scheme && builtin_page_scheme == scheme;
}

LoadFailureReason failure_reason(const GError* error) {
    // Stopped rather than failed: a newer load, a refused navigation, a
    // response that became a download or went to the media player.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
        g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD)) {
        return LoadFailureReason::Cancelled;
    }
    if (error->domain == G_TLS_ERROR) return LoadFailureReason::Tls;
    // What the web view refused to show, and addresses that lead nowhere
    // whatever the network does.
    if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR ||
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL) ||
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST)) {
        return LoadFailureReason::Other;
    }
    // The rest come from the connection: a refused or reset one, a name
    // that does not resolve, no route, a time-out.
    return LoadFailureReason::Network;
}

}  // namespace

GtkWindowImpl::GtkWindowImpl(GtkShell& shell, WindowConfig config) : m_shell(shell), m_config(std::move(config)) {
    m_window = GTK_WINDOW(gtk_application_window_new(shell.application()));
    // The menu bar is ours rather than the application window's, so that
    // its height is known: the sizes the program speaks of are the web
    // view's, and the menu bar comes on top of them.
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(m_window), FALSE);
    gtk_window_set_title(m_window, m_config.title.c_str());
    m_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    if (GMenuModel* model = gtk_application_get_menubar(shell.application())) {
        m_menu_bar = gtk_menu_bar_new_from_model(model);
        gtk_widget_show(m_menu_bar);
        gtk_box_pack_start(GTK_BOX(m_box), m_menu_bar, FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(m_window), m_box);
    gtk_window_set_default_size(m_window, static_cast<int>(m_config.inner_size.width),
                                static_cast<int>(m_config.inner_size.height) + menu_bar_height());
    apply_size_limits();
    const auto& icon = shell.options().window_icon_rgba;
    if (icon.size() == 32 * 32 * 4) {
        GBytes* bytes = g_bytes_new(icon.data(), icon.size());
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4);
        gtk_window_set_icon(m_window, pixbuf);
        g_object_unref(pixbuf);
        g_bytes_unref(bytes);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Built-in pages get no user script, so neither the bridge nor its key.
    const std::string builtin_pages = std::string(builtin_page_scheme) + "://*/*";
    const char* const no_scripts_on[] = {builtin_pages.c_str(), nullptr};
    for (const auto& user_script : m_config.user_scripts) {
        const char* source = user_script.source.c_str();
        // Top frame only: no frame, whatever its origin, gets the bridge.
        WebKitUserScript* script =
            user_script.world == ScriptWorld::Bridge
                ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, bridge_world_name,
                                                   nullptr, no_scripts_on)
                : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, no_scripts_on);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }
    for (const auto& [name, handler] : shell.message_handlers()) {
        // Only the bridge world sees the handler, so page code and frames
        // have nothing to post to.
        webkit_user_content_manager_register_script_message_handler_in_world(content, name.c_str(),
                                                                             bridge_world_name);
        std::string signal = "script-message-received::" + name;
        m_message_routes.push_back(std::make_unique<MessageRoute>(MessageRoute{this, name}));
        g_signal_connect(content, signal.c_str(),
                         G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result,
                                        MessageRoute* route) { route->window->on_script_message(route->name, result); }),
                         m_message_routes.back().get());
    }
    for (const auto& [scheme, handler] : shell.scheme_handlers()) attach_scheme_route(shell, content, scheme, m_config.label);
    m_web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context(),
                                              "user-content-manager", content, nullptr));
    g_object_unref(content);
    apply_media_settings();
    g_signal_connect(m_web_view, "permission-request",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* request, GtkWindowImpl* window) -> gboolean {
                         return window->on_permission_request(request);
                     }),
                     this);

    gtk_box_pack_start(GTK_BOX(m_box), GTK_WIDGET(m_web_view), TRUE, TRUE, 0);
    gtk_widget_show_all(m_box);

    g_signal_connect(m_window, "delete-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, GtkWindowImpl* window) -> gboolean {
                         return window->on_delete();
                     }),
                     this);
    // GtkWindow's own handler stops the emission, so a handler connected
    // after it never runs; this one runs first and reads the new size from
    // the event, as the window has not taken it yet.
    g_signal_connect(m_window, "configure-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventConfigure* event, GtkWindowImpl* window) -> gboolean {
                         window->on_configure(*event);
                         return FALSE;
                     }),
                     this);
    g_signal_connect(m_window, "window-state-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, GtkWindowImpl* window) -> gboolean {
                         window->on_window_state(event->new_window_state);
                         return FALSE;
                     }),
                     this);
    g_signal_connect(m_window, "key-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, GtkWindowImpl* window) -> gboolean {
                         return window->on_key_press(*event);
                     }),
                     this);
    g_signal_connect(m_window, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, GtkWindowImpl* window) {
                         window->on_focus(true);
                         return FALSE;
                     }),
                     this);
    g_signal_connect(m_window, "focus-out-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, GtkWindowImpl* window) {
                         window->on_focus(false);
                         return FALSE;
                     }),
                     this);
    g_signal_connect(m_window, "notify::scale-factor",
                     G_CALLBACK(+[](GObject*, GParamSpec*, GtkWindowImpl* window) { window->on_scale_factor(); }),
                     this);
    m_theme = desktop_theme();
    if (GtkSettings* settings = gtk_settings_get_default()) {
        for (const char* signal : {"notify::gtk-application-prefer-dark-theme", "notify::gtk-theme-name"}) {
            g_signal_connect(settings, signal,
                             G_CALLBACK(+[](GObject*, GParamSpec*, GtkWindowImpl* window) { window->on_theme_setting(); }),
                             this);
        }
    }
    g_signal_connect(m_web_view, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    GtkWindowImpl* window) -> gboolean {
                         return window->on_decide_policy(decision, type);
                     }),
                     this);
    g_signal_connect(m_web_view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent load_event, GtkWindowImpl* window) {
                         if (load_event == WEBKIT_LOAD_COMMITTED) window->on_document_committed();
                     }),
                     this);
    g_signal_connect(m_web_view, "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                                    GtkWindowImpl* window) -> gboolean {
                         return window->on_load_failed(uri, failure_reason(error));
                     }),
                     this);
    // A certificate that is not trusted comes here instead; nothing is ever
    // allowed past it.
    g_signal_connect(m_web_view, "load-failed-with-tls-errors",
                     G_CALLBACK(+[](WebKitWebView*, const char* uri, GTlsCertificate*, GTlsCertificateFlags,
                                    GtkWindowImpl* window) -> gboolean {
                         return window->on_load_failed(uri, LoadFailureReason::Tls);
                     }),
                     this);
    if (shell.options().test_hooks) {
        g_signal_connect(m_web_view, "context-menu",
                         G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                        gpointer) -> gboolean {
                             report_spelling_guesses(menu);
                             return FALSE;
                         }),
                         nullptr);
    }
    g_signal_connect(m_web_view, "create",
                     G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action,
                                    GtkWindowImpl* window) -> GtkWidget* {
                         window->on_create(action);
                         return nullptr;
                     }),
                     this);

    add_window_actions(shell, *this);
    // Shown once the created hooks have had their say: a window placed and
    // maximised before it is first mapped goes straight to where it belongs,
    // and the window manager keeps the placed geometry to un-maximise to.
    m_show_pending = m_config.visible;
}

void GtkWindowImpl::show_if_pending() {
    if (m_show_pending) (void)show();
}

GtkWindowImpl::~GtkWindowImpl() {
    // The settings object outlives every window.
    if (GtkSettings* settings = gtk_settings_get_default()) g_signal_handlers_disconnect_by_data(settings, this);
    if (m_popup) gtk_widget_destroy(m_popup);
    if (m_page_accelerators) g_object_unref(m_page_accelerators);
    if (m_window) gtk_widget_destroy(GTK_WIDGET(m_window));
}

double GtkWindowImpl::scale() const { return gtk_widget_get_scale_factor(GTK_WIDGET(m_window)); }

int GtkWindowImpl::menu_bar_height() const {
    if (!m_menu_bar || !gtk_widget_get_visible(m_menu_bar)) return 0;
    int natural = 0;
    gtk_widget_get_preferred_height(m_menu_bar, nullptr, &natural);
    return natural;
}

void GtkWindowImpl::apply_size_limits() {
    // The hints hold for the whole window; the limits are the web view's.
    if (!m_config.min_inner_size && !m_config.max_inner_size) return;
    const int bar = menu_bar_height();
    GdkGeometry geometry{};
    int hints = 0;
    if (m_config.min_inner_size) {
        geometry.min_width = static_cast<int>(m_config.min_inner_size->width);
        geometry.min_height = static_cast<int>(m_config.min_inner_size->height) + bar;
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (m_config.max_inner_size) {
        geometry.max_width = static_cast<int>(m_config.max_inner_size->width);
        geometry.max_height = static_cast<int>(m_config.max_inner_size->height) + bar;
        hints |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(m_window, nullptr, &geometry, GdkWindowHints(hints));
}

PhysicalSize GtkWindowImpl::inner_of(int window_width, int window_height) const {
    const double factor = scale();
    const int height = std::max(0, window_height - menu_bar_height());
    return PhysicalSize{static_cast<std::uint32_t>(window_width * factor),
                        static_cast<std::uint32_t>(height * factor)};
}

Expected<PhysicalSize> GtkWindowImpl::inner_size() const {
    int width = 0;
    int height = 0;
    gtk_window_get_size(m_window, &width, &height);
    return inner_of(width, height);
}

Expected<PhysicalPosition> GtkWindowImpl::outer_position() const {
    int x = 0;
    int y = 0;
    gtk_window_get_position(m_window, &x, &y);
    double factor = scale();
    return PhysicalPosition{static_cast<std::int32_t>(x * factor), static_cast<std::int32_t>(y * factor)};
}

Expected<double> GtkWindowImpl::scale_factor() const { return scale(); }
Expected<bool> GtkWindowImpl::is_maximized() const { return static_cast<bool>(gtk_window_is_maximized(m_window)); }
Expected<bool> GtkWindowImpl::is_minimized() const { return state_flag(m_state, GDK_WINDOW_STATE_ICONIFIED); }
Expected<bool> GtkWindowImpl::is_fullscreen() const { return state_flag(m_state, GDK_WINDOW_STATE_FULLSCREEN); }
Expected<bool> GtkWindowImpl::is_decorated() const { return static_cast<bool>(gtk_window_get_decorated(m_window)); }
Expected<bool> GtkWindowImpl::is_resizable() const { return static_cast<bool>(gtk_window_get_resizable(m_window)); }
Expected<bool> GtkWindowImpl::is_visible() const {
    return m_show_pending || static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(m_window)));
}
Expected<bool> GtkWindowImpl::is_focused() const { return static_cast<bool>(gtk_window_is_active(m_window)); }
Expected<std::string> GtkWindowImpl::title() const {
    const char* text = gtk_window_get_title(m_window);
    return std::string(text ? text : "");
}

Status GtkWindowImpl::show() {
    m_show_pending = false;
    gtk_widget_show(GTK_WIDGET(m_window));
    return {};
}

Status GtkWindowImpl::hide() {
    m_show_pending = false;
    gtk_widget_hide(GTK_WIDGET(m_window));
    return {};
}

Status GtkWindowImpl::set_focus() {
    m_show_pending = false;
    gtk_window_present_with_time(m_window, GDK_CURRENT_TIME);
    return {};
}

Status GtkWindowImpl::minimize() {
    gtk_window_iconify(m_window);
    return {};
}

Status GtkWindowImpl::unminimize() {
    gtk_window_deiconify(m_window);
    return {};
}

Status GtkWindowImpl::maximize() {
    gtk_window_maximize(m_window);
    return {};
}

Status GtkWindowImpl::unmaximize() {
    gtk_window_unmaximize(m_window);
    return {};
}

Status GtkWindowImpl::set_fullscreen(bool fullscreen) {
    if (fullscreen) {
        gtk_window_fullscreen(m_window);
    } else {
        gtk_window_unfullscreen(m_window);
    }
    return {};
}

Status GtkWindowImpl::set_decorations(bool decorated) {
    gtk_window_set_decorated(m_window, decorated);
    return {};
}

Status GtkWindowImpl::set_position(PhysicalPosition position) {
    double factor = scale();
    gtk_window_move(m_window, to_logical(position.x, factor), to_logical(position.y, factor));
    return {};
}

Status GtkWindowImpl::set_size(PhysicalSize size) {
    double factor = scale();
    int width = to_logical(size.width, factor);
    int height = to_logical(size.height, factor);
    if (width <= 0 || height <= 0) return fail("a window size must be at least 1x1");
    gtk_window_resize(m_window, width, height + menu_bar_height());
    return {};
}

Expected<PhysicalSize> GtkWindowImpl::min_inner_size() const {
    if (!m_config.min_inner_size) return PhysicalSize{1, 1};
    double factor = scale();
    return PhysicalSize{static_cast<std::uint32_t>(m_config.min_inner_size->width * factor),
                        static_cast<std::uint32_t>(m_config.min_inner_size->height * factor)};
}

Status GtkWindowImpl::request_close() {
    gtk_window_close(m_window);
    return {};
}

Status GtkWindowImpl::start_dragging() {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(m_window));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(m_window, 1, x, y, GDK_CURRENT_TIME);
    return {};
}

void GtkWindowImpl::evaluate_script(const std::string& script, ScriptWorld world) {
    const char* world_name = world == ScriptWorld::Bridge ? bridge_world_name : nullptr;
    webkit_web_view_evaluate_javascript(m_web_view, script.c_str(), static_cast<gssize>(script.size()), world_name,
                                        nullptr, nullptr, nullptr, nullptr);
}

std::string GtkWindowImpl::current_url() const {
    const char* uri = webkit_web_view_get_uri(m_web_view);
    return uri ? uri : "";
}

void GtkWindowImpl::load_url(const std::string& url) { webkit_web_view_load_uri(m_web_view, url.c_str()); }

void GtkWindowImpl::show_builtin_page(const std::string& html, const std::string& failed_url) {
    // Shown for the failed address, which the web view keeps reporting, but
    // as a document of the built-in scheme, which no user script matches.
    // A page shown for a failed load skips the navigation policy.
    const std::string base = std::string(builtin_page_scheme) + "://window/";
    const std::string shown_for = failed_url.empty() ? base : failed_url;
    webkit_web_view_load_alternate_html(m_web_view, html.c_str(), shown_for.c_str(), base.c_str());
}

void GtkWindowImpl::execute_editing_command(EditCommand command) {
    const char* name = WEBKIT_EDITING_COMMAND_COPY;
    switch (command) {
        case EditCommand::Undo: name = WEBKIT_EDITING_COMMAND_UNDO; break;
        case EditCommand::Redo: name = WEBKIT_EDITING_COMMAND_REDO; break;
        case EditCommand::Cut: name = WEBKIT_EDITING_COMMAND_CUT; break;
        case EditCommand::Copy: name = WEBKIT_EDITING_COMMAND_COPY; break;
        case EditCommand::Paste: name = WEBKIT_EDITING_COMMAND_PASTE; break;
        case EditCommand::SelectAll: name = WEBKIT_EDITING_COMMAND_SELECT_ALL; break;
    }
    webkit_web_view_execute_editing_command(m_web_view, name);
}

Expected<PhysicalSize> GtkWindowImpl::outer_size() const {
    const double factor = scale();
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window));
    if (!window) {
        // Not on screen yet: no frame, so the outer size is the window's.
        int width = 0;
        int height = 0;
        gtk_window_get_size(m_window, &width, &height);
        return PhysicalSize{static_cast<std::uint32_t>(width * factor), static_cast<std::uint32_t>(height * factor)};
    }
    GdkRectangle frame;
    gdk_window_get_frame_extents(window, &frame);
    return PhysicalSize{static_cast<std::uint32_t>(frame.width * factor),
                        static_cast<std::uint32_t>(frame.height * factor)};
}

Expected<PhysicalPosition> GtkWindowImpl::inner_position() const {
    const double factor = scale();
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window));
    int x = 0;
    int y = 0;
    if (window) {
        gdk_window_get_origin(window, &x, &y);
    } else {
        gtk_window_get_position(m_window, &x, &y);
    }
    y += menu_bar_height();
    return PhysicalPosition{static_cast<std::int32_t>(x * factor), static_cast<std::int32_t>(y * factor)};
}

// GTK has no separate switch for these: a window that can be resized can be
// maximised, and every managed window can be minimised.
Expected<bool> GtkWindowImpl::is_maximizable() const { return static_cast<bool>(gtk_window_get_resizable(m_window)); }
Expected<bool> GtkWindowImpl::is_minimizable() const { return true; }
Expected<bool> GtkWindowImpl::is_closable() const { return static_cast<bool>(gtk_window_get_deletable(m_window)); }
Expected<bool> GtkWindowImpl::is_enabled() const {
    return static_cast<bool>(gtk_widget_get_sensitive(GTK_WIDGET(m_window)));
}
Expected<bool> GtkWindowImpl::is_always_on_top() const { return state_flag(m_state, GDK_WINDOW_STATE_ABOVE); }

Status GtkWindowImpl::toggle_devtools() {
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(m_web_view), TRUE);
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(m_web_view);
    // The inspector has a view of its own only while it is open.
    if (webkit_web_inspector_get_web_view(inspector)) {
        webkit_web_inspector_close(inspector);
    } else {
        webkit_web_inspector_show(inspector);
    }
    return {};
}

Status GtkWindowImpl::set_menu_bar(const CustomMenu& menu, MenuActivated on_activate) {
    int width = 0;
    int height = 0;
    gtk_window_get_size(m_window, &width, &height);
    const int old_bar = menu_bar_height();
    if (m_page_accelerators) {
        gtk_window_remove_accel_group(m_window, m_page_accelerators);
        g_object_unref(m_page_accelerators);
    }
    m_page_accelerators = gtk_accel_group_new();
    gtk_window_add_accel_group(m_window, m_page_accelerators);
    if (m_menu_bar) gtk_widget_destroy(m_menu_bar);
    m_menu_bar = build_page_menu_bar(*this, menu, std::move(on_activate), m_page_accelerators);
    gtk_box_pack_start(GTK_BOX(m_box), m_menu_bar, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(m_box), m_menu_bar, 0);
    // A menu without items leaves the window without a bar.
    if (!menu.items.empty()) gtk_widget_show_all(m_menu_bar);
    apply_size_limits();
    // The web view keeps its size: a bar of another height takes its
    // difference from the window, unless the desktop fixes the window's size.
    const int new_bar = menu_bar_height();
    if (new_bar != old_bar && !(m_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN))) {
        gtk_window_resize(m_window, width, std::max(1, height - old_bar + new_bar));
    }
    return {};
}

Status GtkWindowImpl::popup_menu(const CustomMenu& menu, std::optional<LogicalPosition> at,
                                 MenuActivated on_activate) {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window));
    if (!window || !gtk_widget_get_mapped(GTK_WIDGET(m_window))) return fail("the window is not shown");
    if (m_popup) gtk_widget_destroy(m_popup);
    m_popup = build_page_popup(*this, menu, std::move(on_activate));
    gtk_menu_attach_to_widget(GTK_MENU(m_popup), GTK_WIDGET(m_web_view), nullptr);
    gtk_widget_show_all(m_popup);
    // The place is the web view's; the menu goes against the window.
    GdkRectangle place{0, 0, 1, 1};
    if (at) {
        gtk_widget_translate_coordinates(GTK_WIDGET(m_web_view), GTK_WIDGET(m_window), static_cast<int>(at->x),
                                         static_cast<int>(at->y), &place.x, &place.y);
    } else {
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
        gdk_window_get_device_position(window, pointer, &place.x, &place.y, nullptr);
    }
    gtk_menu_popup_at_rect(GTK_MENU(m_popup), window, &place, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
    return {};
}

void GtkWindowImpl::add_event_listener(WindowEventListener listener) { m_listeners.push_back(std::move(listener)); }

void GtkWindowImpl::emit(WindowEvent& event) {
    for (const auto& listener : m_shell.window_listeners()) listener(*this, event);
    for (const auto& listener : m_listeners) listener(*this, event);
}

bool GtkWindowImpl::on_delete() {
    WindowEvent event;
    event.kind = WindowEventKind::CloseRequested;
    emit(event);
    return event.close_prevented();
}

// GtkWindow tries the accelerators before the focused widget, so the page
// would never see Ctrl+Z, Ctrl+C or Ctrl+A. Keys go to the web view first
// instead. It answers at once that it took the key, asks the page, and when
// the page did not use it dispatches the same event again; only that second
// round may reach the accelerators, through GtkWindow's own handler, which
// then finds the web view passing the key on.
bool GtkWindowImpl::on_key_press(GdkEventKey& event) {
    if (is_reserved_key(m_shell.application(), event)) return false;
    const KeyPress key{event.time, event.keyval, event.state, event.hardware_keycode};
    auto handed_back = std::find(m_keys_at_page.begin(), m_keys_at_page.end(), key);
    if (handed_back != m_keys_at_page.end()) {
        m_keys_at_page.erase(handed_back);
        return false;
    }
    // Noted even when nothing took it: a key the web view handed back after
    // it was forgotten goes round once more, then ends here above.
    m_keys_at_page.push_back(key);
    if (m_keys_at_page.size() > max_keys_at_page) m_keys_at_page.pop_front();
    return gtk_window_propagate_key_event(m_window, &event);
}

void GtkWindowImpl::on_configure(const GdkEventConfigure& configure) {
    std::optional<PhysicalSize> size = inner_of(configure.width, configure.height);
    auto position = outer_position();
    if (size && (!m_last_size || !(*m_last_size == *size))) {
        m_last_size = *size;
        WindowEvent event;
        event.kind = WindowEventKind::Resized;
        event.size = *size;
        emit(event);
    }
    if (position && (!m_last_position || !(*m_last_position == *position))) {
        m_last_position = *position;
        WindowEvent event;
        event.kind = WindowEventKind::Moved;
        event.position = *position;
        emit(event);
    }
}

void GtkWindowImpl::on_window_state(GdkWindowState state) { m_state = state; }

void GtkWindowImpl::on_focus(bool focused) {
    WindowEvent event;
    event.kind = focused ? WindowEventKind::Focused : WindowEventKind::Blurred;
    emit(event);
}

void GtkWindowImpl::on_scale_factor() {
    WindowEvent event;
    event.kind = WindowEventKind::ScaleFactorChanged;
    event.scale_factor = scale();
    if (auto size = inner_size()) event.size = *size;
    emit(event);
}

void GtkWindowImpl::on_theme_setting() {
    // Both settings may change for one switch of theme; the page hears of
    // each change of the outcome once.
    Theme theme = desktop_theme();
    if (theme == m_theme) return;
    m_theme = theme;
    WindowEvent event;
    event.kind = WindowEventKind::ThemeChanged;
    event.theme = theme;
    emit(event);
}

bool GtkWindowImpl::on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
            WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
            const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            // Built-in pages are only ever shown in place of a failed load.
            if (is_builtin_page_url(uri)) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            if (!m_config.on_navigation) return FALSE;
            if (m_config.on_navigation(uri ? uri : "")) {
                webkit_policy_decision_use(decision);
            } else {
                webkit_policy_decision_ignore(decision);
            }
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
            auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
            WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
            const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            if (m_config.on_new_window && !is_builtin_page_url(uri)) (void)m_config.on_new_window(uri ? uri : "");
            // No second window, whatever the handler says: there is nowhere
            // to put one.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            if (!webkit_response_policy_decision_is_mime_type_supported(response) && m_config.on_download) {
                webkit_policy_decision_download(decision);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

void GtkWindowImpl::on_create(WebKitNavigationAction* action) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (m_config.on_new_window && !is_builtin_page_url(uri)) (void)m_config.on_new_window(uri ? uri : "");
}

void GtkWindowImpl::on_document_committed() {
    // The main resource of a built-in page is its base, on the built-in
    // scheme, while the web view's address is the page that failed.
    WebKitWebResource* resource = webkit_web_view_get_main_resource(m_web_view);
    WindowEvent event;
    event.kind = WindowEventKind::DocumentCommitted;
    event.builtin_page = resource && is_builtin_page_url(webkit_web_resource_get_uri(resource));
    emit(event);
}

bool GtkWindowImpl::on_load_failed(const char* uri, LoadFailureReason reason) {
    WindowEvent event;
    event.kind = WindowEventKind::LoadFailed;
    event.load_failure = {reason, uri ? uri : ""};
    emit(event);
    return event.failure_handled();
}

void GtkWindowImpl::on_script_message(const std::string& name, WebKitJavascriptResult* result) {
    auto handler = m_shell.message_handlers().find(name);
    if (handler == m_shell.message_handlers().end()) return;
    // Whole, with any NUL in it: the bridge separates parts of a message so.
    auto text = script_string(webkit_javascript_result_get_js_value(result));
    if (!text) return;
    handler->second(ScriptMessage{m_config.label, std::move(*text)});
}

}  // namespace tessik::shell::gtk
