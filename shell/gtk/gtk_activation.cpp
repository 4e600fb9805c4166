// What a launch or a click brings for the focus, passed on to the window
// system: the application object that sends and takes it between a second
// launch and the running program, and the hand-over to the window shown.

#include <unistd.h>

#include <string>

#include "shell/activation.h"
#include "shell/glib/glib_ptr.h"
#include "shell/glib/guarded.h"
#include "shell/gtk/gtk_backend.h"

// Last: Xlib's macros (Status, None, ...) would clash with our names.
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace {

// The keys of a launch's platform data: X11's startup notification id, as
// GTK sends it from DESKTOP_STARTUP_ID, and a Wayland activation token from
// XDG_ACTIVATION_TOKEN, which GTK 3 leaves behind.
constexpr const char* startup_id_key = "desktop-startup-id";
constexpr const char* activation_token_key = "activation-token";

struct TessikApplication {
    GtkApplication parent;
    // What the launch being handed over brought; set only while its
    // activation or URLs are emitted.
    tessik::shell::Activation* launch;
};

struct TessikApplicationClass {
    GtkApplicationClass parent_class;
};

G_DEFINE_TYPE(TessikApplication, tessik_application, GTK_TYPE_APPLICATION)

#define TESSIK_APPLICATION(object) G_TYPE_CHECK_INSTANCE_CAST((object), tessik_application_get_type(), TessikApplication)

void tessik_application_init(TessikApplication* application) { application->launch = new tessik::shell::Activation; }

void tessik_application_finalize(GObject* object) {
    delete TESSIK_APPLICATION(object)->launch;
    G_OBJECT_CLASS(tessik_application_parent_class)->finalize(object);
}

std::string environment_token(const char* name) {
    const char* value = g_getenv(name);
    auto token = value ? tessik::shell::checked_activation_token(value) : std::nullopt;
    return token.value_or("");
}

// Sent by a second launch, which is the user's own doing: the startup id
// or token its launcher gave it, and when it has neither (started from a
// terminal), an id that carries the X server's time now, so that the
// running program can show that the request is fresh.
void add_launch_data(GApplication*, GVariantBuilder* builder) {
    tessik::shell::glib::guarded("the data a launch sends", [builder] {
        std::string startup_id = environment_token("DESKTOP_STARTUP_ID");
        const std::string token = environment_token("XDG_ACTIVATION_TOKEN");
        if (startup_id.empty() && token.empty() && gdk_init_check(nullptr, nullptr)) {
            if (auto time = tessik::shell::gtk::x11_server_time(gdk_display_get_default())) {
                startup_id = std::string(g_get_prgname() ? g_get_prgname() : "tessik") + "-" +
                             std::to_string(getpid()) + "_TIME" + std::to_string(*time);
            }
        }
        if (!startup_id.empty()) {
            g_variant_builder_add(builder, "{sv}", startup_id_key, g_variant_new_string(startup_id.c_str()));
        }
        if (!token.empty()) {
            g_variant_builder_add(builder, "{sv}", activation_token_key, g_variant_new_string(token.c_str()));
        }
    });
}

std::string platform_token(GVariant* platform_data, const char* key) {
    const char* value = nullptr;
    if (!platform_data || !g_variant_lookup(platform_data, key, "&s", &value)) return "";
    return tessik::shell::checked_activation_token(value).value_or("");
}

// The running program takes what the launch sent, for the window it shows.
void take_launch_data(GApplication* application, GVariant* platform_data) {
    // GTK hands the startup id to the display first, as it always has.
    G_APPLICATION_CLASS(tessik_application_parent_class)->before_emit(application, platform_data);
    tessik::shell::glib::guarded("the data a launch brought", [&] {
        tessik::shell::Activation& launch = *TESSIK_APPLICATION(application)->launch;
        launch = {};
        GdkDisplay* display = gdk_display_get_default();
        bool wayland = false;
#ifdef GDK_WINDOWING_WAYLAND
        wayland = display && GDK_IS_WAYLAND_DISPLAY(display);
#endif
        // A Wayland compositor takes either; an X11 window manager only
        // the startup id.
        if (wayland) launch.token = platform_token(platform_data, activation_token_key);
        if (launch.token.empty()) launch.token = platform_token(platform_data, startup_id_key);
        if (!wayland) launch.time = tessik::shell::startup_id_time(launch.token).value_or(0);
        if (!launch.token.empty()) tessik::shell::report_activation_token(launch.token, "received from a second launch");
    });
}

void forget_launch_data(GApplication* application, GVariant* platform_data) {
    *TESSIK_APPLICATION(application)->launch = {};
    G_APPLICATION_CLASS(tessik_application_parent_class)->after_emit(application, platform_data);
}

void tessik_application_class_init(TessikApplicationClass* type) {
    G_OBJECT_CLASS(type)->finalize = tessik_application_finalize;
    auto* application = G_APPLICATION_CLASS(type);
    application->add_platform_data = add_launch_data;
    application->before_emit = take_launch_data;
    application->after_emit = forget_launch_data;
}

}  // namespace

namespace tessik::shell::gtk {

GtkApplication* new_application(const std::string& id, GApplicationFlags flags) {
    return GTK_APPLICATION(g_object_new(tessik_application_get_type(), "application-id", id.c_str(), "flags", flags,
                                        nullptr));
}

Activation launch_activation(GtkApplication* application) { return *TESSIK_APPLICATION(application)->launch; }

std::optional<guint32> x11_server_time(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
    if (!display || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;
    // The server stamps a property change with its time; the window only
    // needs to hear of changes to its own properties.
    GdkWindowAttr attributes{};
    attributes.wclass = GDK_INPUT_ONLY;
    attributes.window_type = GDK_WINDOW_TEMP;
    attributes.width = 1;
    attributes.height = 1;
    attributes.event_mask = GDK_PROPERTY_CHANGE_MASK;
    GdkWindow* window = gdk_window_new(gdk_screen_get_root_window(gdk_display_get_default_screen(display)), &attributes, 0);
    const guint32 time = gdk_x11_get_server_time(window);
    gdk_window_destroy(window);
    if (time == 0) return std::nullopt;
    return time;
#else
    (void)display;
    return std::nullopt;
#endif
}

guint32 hand_over_activation(GtkWindow* window, const Activation& activation) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    guint32 time = activation.time;
    if (time == 0) time = startup_id_time(activation.token).value_or(0);
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) {
        // The user asked, but nothing said when: asking now is as late as
        // the request can have been, and still before anything else they
        // do.
        if (time == 0) time = x11_server_time(display).value_or(0);
        // A launch's startup id went to the display as the launch came in
        // (GtkApplication does that); what X11 needs of the rest is the time.
        gtk_widget_realize(GTK_WIDGET(window));
        // Before the window is mapped again, so that a window manager
        // deciding on the focus as it maps sees the request's time.
        if (time != 0) gdk_x11_window_set_user_time(gtk_widget_get_window(GTK_WIDGET(window)), time);
    }
#endif
#ifdef GDK_WINDOWING_WAYLAND
    // Taken by the next focus request, which is the present that follows.
    if (GDK_IS_WAYLAND_DISPLAY(display) && !activation.token.empty()) {
        gdk_wayland_display_set_startup_notification_id(display, activation.token.c_str());
    }
#endif
    if (!activation.token.empty()) report_activation_token(activation.token, "handed to the window");
    return time;
}

}  // namespace tessik::shell::gtk
