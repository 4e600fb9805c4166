// The top-level window itself: its frame, geometry and state, and the
// events the desktop sends it. The web view inside it is gtk_web_view.cpp's.

#include <algorithm>
#include <cmath>

#include "shell/glib/glib_ptr.h"
#include "shell/glib/guarded.h"
#include "shell/gtk/gtk_backend.h"

namespace tessik::shell::gtk {

namespace {

// GTK 3 speaks logical pixels; the program stores device pixels.
int to_logical(double physical, double scale) { return static_cast<int>(std::lround(physical / scale)); }

// Wrapped in Expected so that the queries on m_state can return it directly.
Expected<bool> state_flag(GdkWindowState state, GdkWindowState flag) { return (state & flag) != 0; }

}  // namespace

// The order matters: create_frame() makes the box and packs the menu bar, so the web view that
// create_web_view() packs next lands below it. The signals come only after both, once the web view
// and the geometry they report on exist. The parameter is moved from at once, so everything here
// reads m_config.
GtkWindowImpl::GtkWindowImpl(GtkShell& shell, WindowConfig config) : m_shell(shell), m_config(std::move(config)) {
    create_frame();
    create_web_view();
    // Shows the box and what it holds, not the window, which stays hidden until show() or a focus
    // request.
    gtk_widget_show_all(m_box);
    connect_window_signals();
    follow_desktop_theme();
    add_window_actions(shell, *this);
    // Shown once the created hooks have had their say: a window placed and
    // maximised before it is first mapped goes straight to where it belongs,
    // and the window manager keeps the placed geometry to un-maximise to.
    m_show_pending = m_config.visible;
}

// Destroying the window takes its children with it, so the box, the menu bar and the web view are
// not released one by one. GTK keeps its own reference to a top-level window, which is why it is
// destroyed rather than unreferenced.
GtkWindowImpl::~GtkWindowImpl() {
    // First, so that nothing the teardown emits reaches a window half gone.
    m_signals.disconnect_all();
    if (m_popup) gtk_widget_destroy(m_popup);
    if (m_page_accelerators) g_object_unref(m_page_accelerators);
    if (m_window) gtk_widget_destroy(GTK_WIDGET(m_window));
}

void GtkWindowImpl::create_frame() {
    m_window = GTK_WINDOW(gtk_application_window_new(m_shell.application()));
    // The menu bar is ours rather than the application window's, so that
    // its height is known: the sizes the program speaks of are the web
    // view's, and the menu bar comes on top of them.
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(m_window), FALSE);
    gtk_window_set_title(m_window, m_config.title.c_str());
    m_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    if (GMenuModel* model = gtk_application_get_menubar(m_shell.application())) {
        m_menu_bar = gtk_menu_bar_new_from_model(model);
        // Must be visible before the sizes below are worked out: menu_bar_height() gives 0 for a
        // hidden bar, and the constructor shows the box only later.
        gtk_widget_show(m_menu_bar);
        gtk_box_pack_start(GTK_BOX(m_box), m_menu_bar, FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(m_window), m_box);
    // The configured size is already in logical pixels, so unlike set_size() nothing is divided by
    // the scale. An inner size of 800x600 with a bar 25 high makes a window of 800x625.
    gtk_window_set_default_size(m_window, static_cast<int>(m_config.inner_size.width),
                                static_cast<int>(m_config.inner_size.height) + menu_bar_height());
    apply_size_limits();
    const auto& icon = m_shell.options().window_icon_rgba;
    // Only a 32x32 RGBA image, 4096 bytes, is taken; with any other length, empty included, no
    // icon is set here. g_bytes_new copies the pixels, so the pixbuf does not depend on the
    // options staying alive.
    if (icon.size() == 32 * 32 * 4) {
        glib::Bytes bytes{g_bytes_new(icon.data(), icon.size())};
        glib::Owned<GdkPixbuf> pixbuf{
            gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4)};
        gtk_window_set_icon(m_window, pixbuf.get());
    }
}

void GtkWindowImpl::connect_window_signals() {
    m_signals.connect(m_window, "delete-event",
                      G_CALLBACK(+[](GtkWidget*, GdkEvent*, GtkWindowImpl* window) -> gboolean {
                          // TRUE keeps the window open. FALSE, also the fallback when the handler
                          // fails, lets GTK go on to destroy it, so a broken listener cannot make
                          // a window impossible to close.
                          return glib::guarded("a close request", FALSE, [window] { return window->on_delete(); });
                      }),
                      this);
    // GtkWindow's own handler stops the emission, so a handler connected
    // after it never runs; this one runs first and reads the new size from
    // the event, as the window has not taken it yet.
    m_signals.connect(m_window, "configure-event",
                      G_CALLBACK(+[](GtkWidget*, GdkEventConfigure* event, GtkWindowImpl* window) -> gboolean {
                          glib::guarded("a window move or resize", [&] { window->on_configure(*event); });
                          // Has to be FALSE, or GtkWindow's own handler would not run and the
                          // window would never take its new size.
                          return FALSE;
                      }),
                      this);
    m_signals.connect(m_window, "window-state-event",
                      G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, GtkWindowImpl* window) -> gboolean {
                          // The complete set of flags after the change, not just those that
                          // changed, so on_window_state() can replace the old set outright.
                          glib::guarded("a window state change",
                                        [&] { window->on_window_state(event->new_window_state); });
                          return FALSE;
                      }),
                      this);
    m_signals.connect(m_window, "key-press-event",
                      G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, GtkWindowImpl* window) -> gboolean {
                          // TRUE uses the key up here, before GTK tries it as an accelerator or
                          // passes it to the focused widget, the web view included.
                          return glib::guarded("a key press", FALSE, [&] { return window->on_key_press(*event); });
                      }),
                      this);
    m_signals.connect(m_window, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, GtkWindowImpl* window) {
                          glib::guarded("a focus change", [window] { window->on_focus(true); });
                          // GTK's own handler must still run after this one, as it updates the
                          // active state that is_focused() reads.
                          return FALSE;
                      }),
                      this);
    m_signals.connect(m_window, "focus-out-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, GtkWindowImpl* window) {
                          glib::guarded("a focus change", [window] { window->on_focus(false); });
                          return FALSE;
                      }),
                      this);
    m_signals.connect(m_window, "notify::scale-factor",
                      G_CALLBACK(+[](GObject*, GParamSpec*, GtkWindowImpl* window) {
                          glib::guarded("a scale change", [window] { window->on_scale_factor(); });
                      }),
                      this);
}

// Does nothing once show(), hide() or set_focus() has been called, as each clears the flag. A
// window hidden by a created hook therefore stays hidden, even if its configuration says visible.
void GtkWindowImpl::show_if_pending() {
    if (m_show_pending) (void)show();
}

// GTK 3 knows whole factors only, such as 1 or 2; the double is for the divisions and products
// elsewhere.
double GtkWindowImpl::scale() const { return gtk_widget_get_scale_factor(GTK_WIDGET(m_window)); }

// In logical pixels, and 0 without a visible bar, so callers can add or subtract it
// unconditionally. The preferred height is asked for, not the allocated one, because
// create_frame() needs it before any layout has taken place.
int GtkWindowImpl::menu_bar_height() const {
    if (!m_menu_bar || !gtk_widget_get_visible(m_menu_bar)) return 0;
    int natural = 0;
    gtk_widget_get_preferred_height(m_menu_bar, nullptr, &natural);
    return natural;
}

// Needs the menu bar in place already. A minimum of 400x300 under a bar 25 high becomes 400x325
// for the window.
void GtkWindowImpl::apply_size_limits() {
    // The hints hold for the whole window; the limits are the web view's.
    if (!m_config.min_inner_size && !m_config.max_inner_size) return;
    const int bar = menu_bar_height();
    GdkGeometry geometry{};
    // GTK heeds only the fields whose bit is set, so a missing maximum stays 0 in the geometry
    // without limiting anything.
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

// The bar is taken off before scaling, since both heights are logical: a window of 800x625 with a
// bar of 25 at scale 2 gives 1600x1200. A window shorter than its bar counts as height 0, as a
// negative height has no meaning in the unsigned result.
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

// A minimised window is not hidden: it is off the screen but still counts as visible to GTK.
bool GtkWindowImpl::hidden() const { return !gtk_widget_get_visible(GTK_WIDGET(m_window)); }

// Has to run before the window is shown, because it acts only on a hidden one. The window manager
// may place a window afresh each time it appears, so the remembered device position is asked for
// again, then dropped so that GTK's answer counts from there on.
void GtkWindowImpl::place_where_it_was() {
    if (!m_position_while_hidden || !hidden()) return;
    const double factor = scale();
    gtk_window_move(m_window, to_logical(m_position_while_hidden->x, factor),
                    to_logical(m_position_while_hidden->y, factor));
    m_position_while_hidden.reset();
}

Expected<PhysicalPosition> GtkWindowImpl::outer_position() const {
    // While hidden, the remembered position is the answer, being what the window will return to.
    if (m_position_while_hidden && hidden()) return *m_position_while_hidden;
    int x = 0;
    int y = 0;
    gtk_window_get_position(m_window, &x, &y);
    double factor = scale();
    return PhysicalPosition{static_cast<std::int32_t>(x * factor), static_cast<std::int32_t>(y * factor)};
}

Expected<double> GtkWindowImpl::scale_factor() const { return scale(); }
Expected<bool> GtkWindowImpl::is_maximized() const { return static_cast<bool>(gtk_window_is_maximized(m_window)); }
// Read from the last state event, so just after minimize() it still gives the old answer until the
// desktop reports the change. is_fullscreen() and is_always_on_top() work the same way.
Expected<bool> GtkWindowImpl::is_minimized() const { return state_flag(m_state, GDK_WINDOW_STATE_ICONIFIED); }
Expected<bool> GtkWindowImpl::is_fullscreen() const { return state_flag(m_state, GDK_WINDOW_STATE_FULLSCREEN); }
Expected<bool> GtkWindowImpl::is_decorated() const { return static_cast<bool>(gtk_window_get_decorated(m_window)); }
Expected<bool> GtkWindowImpl::is_resizable() const { return static_cast<bool>(gtk_window_get_resizable(m_window)); }
Expected<bool> GtkWindowImpl::is_visible() const {
    // A window waiting for its first show already counts as visible, so code that asks during
    // creation gets the intended state.
    return m_show_pending || static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(m_window)));
}
Expected<bool> GtkWindowImpl::is_focused() const { return static_cast<bool>(gtk_window_is_active(m_window)); }
Expected<std::string> GtkWindowImpl::title() const {
    const char* text = gtk_window_get_title(m_window);
    return std::string(text ? text : "");
}

// Placing comes first, as place_where_it_was() does nothing for a window already visible.
Status GtkWindowImpl::show() {
    m_show_pending = false;
    place_where_it_was();
    gtk_widget_show(GTK_WIDGET(m_window));
    return {};
}

Status GtkWindowImpl::hide() {
    m_show_pending = false;
    // The position is taken before hiding, while GTK still knows it. A window that is not mapped
    // keeps what was remembered earlier, so hiding twice does not overwrite it.
    if (gtk_widget_get_mapped(GTK_WIDGET(m_window))) {
        if (auto position = outer_position()) m_position_while_hidden = *position;
    }
    gtk_widget_hide(GTK_WIDGET(m_window));
    return {};
}

Status GtkWindowImpl::set_focus() {
    m_show_pending = false;
    // Presenting a hidden window shows it.
    place_where_it_was();
    // No user event is at hand to give a time, so the window manager may decline to hand over the
    // focus.
    gtk_window_present_with_time(m_window, GDK_CURRENT_TIME);
    return {};
}

Status GtkWindowImpl::set_focus(const Activation& activation) {
    m_show_pending = false;
    place_where_it_was();
    // Here the time comes from the activation, which gives the window manager something to judge
    // the focus request by.
    gtk_window_present_with_time(m_window, hand_over_activation(m_window, activation));
    return {};
}

Status GtkWindowImpl::request_attention(bool wanted) {
    gtk_window_set_urgency_hint(m_window, wanted);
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

// Only a request to the window manager; is_fullscreen() follows once the state event arrives.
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
    // Kept in device pixels as given, so nothing is lost to rounding while hidden: x = 101 at
    // scale 2 is moved to logical 51, which would read back as 102, yet outer_position() still
    // says 101.
    if (hidden()) m_position_while_hidden = position;
    double factor = scale();
    gtk_window_move(m_window, to_logical(position.x, factor), to_logical(position.y, factor));
    return {};
}

Status GtkWindowImpl::set_size(PhysicalSize size) {
    double factor = scale();
    int width = to_logical(size.width, factor);
    int height = to_logical(size.height, factor);
    // Checked after rounding and before the bar is added, so that the bar cannot mask an empty web
    // view. At scale 2 a height of 1 rounds to 1 and passes, while 0 is refused.
    if (width <= 0 || height <= 0) return fail("a window size must be at least 1x1");
    gtk_window_resize(m_window, width, height + menu_bar_height());
    return {};
}

// The limit is the web view's, without the menu bar, and is scaled from logical pixels: 400x300 at
// scale 2 gives 800x600.
Expected<PhysicalSize> GtkWindowImpl::min_inner_size() const {
    if (!m_config.min_inner_size) return PhysicalSize{1, 1};
    double factor = scale();
    return PhysicalSize{static_cast<std::uint32_t>(m_config.min_inner_size->width * factor),
                        static_cast<std::uint32_t>(m_config.min_inner_size->height * factor)};
}

Status GtkWindowImpl::request_close() {
    // Goes through delete-event like a click on the close button, so listeners can still refuse.
    // The event comes later from the main loop, and the window is still there when this returns.
    gtk_window_close(m_window);
    return {};
}

Status GtkWindowImpl::start_dragging() {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(m_window));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0;
    int y = 0;
    // There is no button event to take coordinates from, so the pointer is asked; the move needs
    // them relative to the root window, as given here. The drag is begun for button 1, the primary
    // one.
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(m_window, 1, x, y, GDK_CURRENT_TIME);
    return {};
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
    // Includes the borders and title bar the window manager adds, which gtk_window_get_size leaves
    // out.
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
        // The origin is that of the window's content, inside any frame the window manager draws.
        gdk_window_get_origin(window, &x, &y);
    } else {
        gtk_window_get_position(m_window, &x, &y);
    }
    // Added while still logical, to reach the web view's corner: origin (100, 50) with a bar of 25
    // at scale 2 gives (200, 150).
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

void GtkWindowImpl::add_event_listener(WindowEventListener listener) { m_listeners.push_back(std::move(listener)); }

// Shell-wide listeners run first, then the window's own in the order added. All share one event
// object, so what one sets, such as preventing a close, is seen by those after it and by the
// caller; nothing stops the round early.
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

// GTK sends this for moves and resizes alike, so each value is compared with the last one
// reported, and a plain move emits Moved alone. The first event reports both, Resized before
// Moved.
void GtkWindowImpl::on_configure(const GdkEventConfigure& configure) {
    std::optional<PhysicalSize> size = inner_of(configure.width, configure.height);
    auto position = outer_position();
    if (size && (!m_last_size || !(*m_last_size == *size))) {
        // Stored before emitting, so that a listener which causes another configure event is
        // compared with the new size.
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

// Emits nothing; the state is only kept for the queries.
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
    // The device size changes with the scale even if the logical one does not: 800x600 is
    // 1600x1200 at scale 2. m_last_size is left alone, so the next configure event still reports
    // Resized.
    if (auto size = inner_size()) event.size = *size;
    emit(event);
}

}  // namespace tessik::shell::gtk
