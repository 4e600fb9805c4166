// The desktop's light or dark theme, as the window reports it to the page.

#include "shell/glib/glib_ptr.h"
#include "shell/glib/guarded.h"
#include "shell/gtk/gtk_backend.h"

namespace tessik::shell::gtk {

namespace {

// Dark when the desktop asks applications for their dark variant, or when
// its theme is itself a dark variant ("Adwaita-dark", "Adwaita:dark").
Theme desktop_theme() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return Theme::Light;
    gboolean prefer_dark = FALSE;
    gchar* name = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
    const glib::Text owned_name{name};
    std::string theme = name ? name : "";
    for (auto& c : theme) c = static_cast<char>(g_ascii_tolower(c));
    const bool dark_name = theme.ends_with("-dark") || theme.ends_with(":dark");
    return prefer_dark || dark_name ? Theme::Dark : Theme::Light;
}

}  // namespace

void GtkWindowImpl::follow_desktop_theme() {
    m_theme = desktop_theme();
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return;
    // The settings object outlives every window, so the window's handlers
    // must go with the window.
    for (const char* signal : {"notify::gtk-application-prefer-dark-theme", "notify::gtk-theme-name"}) {
        m_signals.connect(settings, signal,
                          G_CALLBACK(+[](GObject*, GParamSpec*, GtkWindowImpl* window) {
                              glib::guarded("a theme change", [window] { window->on_theme_setting(); });
                          }),
                          this);
    }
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

}  // namespace tessik::shell::gtk
