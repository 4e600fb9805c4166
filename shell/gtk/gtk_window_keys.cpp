// Which keys the page sees first, and which never reach it.

#include <algorithm>

#include "shell/gtk/gtk_backend.h"

namespace tessik::shell::gtk {

namespace {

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

}  // namespace

// GtkWindow tries the accelerators before the focused widget, so the page
// would never see Ctrl+Z, Ctrl+C or Ctrl+A. Keys go to the web view first
// instead. It answers at once that it took the key, asks the page, and when
// the page did not use it dispatches the same event again; only that second
// round may reach the accelerators, through GtkWindow's own handler, which
// then finds the web view passing the key on.
bool GtkWindowImpl::on_key_press(GdkEventKey& event) {
    on_user_input();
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

}  // namespace tessik::shell::gtk
