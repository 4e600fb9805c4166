// Menus the page builds, as GTK widgets, and where the window shows them.
// Unlike the standard menu bar, which GTK draws from a menu model, these are
// widgets of our own, so that check marks, icons and disabled items show as
// the page set them and each choice reaches the page's handler.

#include <algorithm>
#include <string_view>
#include <utility>

#include "shell/accelerator_key.h"
#include "shell/glib/glib_ptr.h"
#include "shell/glib/guarded.h"
#include "shell/gtk/gtk_backend.h"

namespace tessik::shell::gtk {

namespace {

constexpr int icon_size = 16;

struct Build {
    GtkWindowImpl& window;
    std::shared_ptr<const MenuActivated> on_activate;
    // The window's group for the menu bar's shortcuts; none for a popup,
    // whose shortcuts are only shown.
    GtkAccelGroup* accelerators = nullptr;
};

// What one item's "activate" signal carries.
struct Choice {
    std::shared_ptr<const MenuActivated> on_activate;
    std::uint64_t key;
};

struct StandardChoice {
    GtkWindowImpl* window;
    MenuItem item;
};

// The data is the item's own. A choice that points at its window needs
// nothing more: the items go with the window (its menu bar is inside it,
// and it destroys its last popup), so none is chosen after.
template <class T>
void connect_activate(GtkWidget* item, GCallback callback, T* data) {
    g_signal_connect_data(item, "activate", callback, data,
                          [](gpointer data, GClosure*) { delete static_cast<T*>(data); }, GConnectFlags(0));
}

// Key and modifiers of an accelerator text GTK understands; a key of 0
// when it names none.
std::pair<guint, GdkModifierType> parse(const std::string& text) {
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(text.c_str(), &key, &modifiers);
    return {key, modifiers};
}

std::pair<guint, GdkModifierType> parse(const Accelerator& accelerator) {
    return parse(gtk_accelerator_text(accelerator));
}

GtkWidget* icon_image(const RgbaImage& icon) {
    if (icon.width == 0 || icon.height == 0) return nullptr;
    const glib::Bytes bytes{g_bytes_new(icon.rgba.data(), icon.rgba.size())};
    const glib::Owned<GdkPixbuf> pixbuf{gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                                  static_cast<int>(icon.width),
                                                                  static_cast<int>(icon.height),
                                                                  static_cast<int>(icon.width * 4))};
    // Scaled into the size of a menu icon, its shape kept.
    const double scale = static_cast<double>(icon_size) / std::max(icon.width, icon.height);
    const int width = std::max(1, static_cast<int>(icon.width * scale));
    const int height = std::max(1, static_cast<int>(icon.height * scale));
    const glib::Owned<GdkPixbuf> scaled{gdk_pixbuf_scale_simple(pixbuf.get(), width, height, GDK_INTERP_BILINEAR)};
    return gtk_image_new_from_pixbuf(scaled.get());
}

// Puts the item's text (and icon) into a bare menu item; the label shows
// the item's shortcut.
GtkAccelLabel* fill(GtkWidget* item, const std::string& text, const std::shared_ptr<const RgbaImage>& icon) {
    GtkWidget* label = gtk_accel_label_new("");
    gtk_label_set_text_with_mnemonic(GTK_LABEL(label), gtk_label(text).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
    GtkWidget* image = icon ? icon_image(*icon) : nullptr;
    if (image) {
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
        gtk_container_add(GTK_CONTAINER(item), box);
    } else {
        gtk_container_add(GTK_CONTAINER(item), label);
    }
    return GTK_ACCEL_LABEL(label);
}

void set_shortcut(GtkWidget* item, GtkAccelLabel* label, std::pair<guint, GdkModifierType> shortcut,
                  GtkAccelGroup* accelerators) {
    if (shortcut.first == 0) return;
    if (accelerators) {
        gtk_widget_add_accelerator(item, "activate", accelerators, shortcut.first, shortcut.second, GTK_ACCEL_VISIBLE);
    } else {
        gtk_accel_label_set_accel(label, shortcut.first, shortcut.second);
    }
}

void choose(GtkWidget*, gpointer data) {
    glib::guarded("a page's menu item", [data] {
        auto* choice = static_cast<Choice*>(data);
        (*choice->on_activate)(choice->key);
    });
}

void activate_standard(const StandardChoice* choice) {
    // The page's About shows the page's own name and version.
    if (choice->item.kind == MenuItemKind::About) {
        show_about_panel(choice->item.about_name, choice->item.about_version);
        return;
    }
    auto action = standard_action(choice->item.kind);
    if (!action) return;
    const std::string_view name = action->action;
    GActionGroup* group = name.starts_with("app.")
                              ? G_ACTION_GROUP(gtk_window_get_application(choice->window->gtk_window()))
                              : G_ACTION_GROUP(choice->window->gtk_window());
    g_action_group_activate_action(group, std::string(name.substr(4)).c_str(), nullptr);
}

void choose_standard(GtkWidget*, gpointer data) {
    glib::guarded("a page's standard menu item", [data] { activate_standard(static_cast<StandardChoice*>(data)); });
}

void fill_shell(GtkMenuShell* shell, const std::vector<CustomMenuItem>& items, Build& build);

// nullptr for a standard item this desktop has no counterpart of.
GtkWidget* build_item(const CustomMenuItem& item, Build& build) {
    using Kind = CustomMenuItem::Kind;
    if (item.kind == Kind::Standard) {
        if (item.standard.kind == MenuItemKind::Separator) return gtk_separator_menu_item_new();
        auto action = standard_action(item.standard.kind);
        if (!action) return nullptr;
        GtkWidget* widget = gtk_menu_item_new();
        GtkAccelLabel* label = fill(widget, item.text, nullptr);
        // Shown only: the application's own shortcut for it acts already.
        if (action->accelerator) {
            auto [key, modifiers] = parse(*action->accelerator);
            gtk_accel_label_set_accel(label, key, modifiers);
        }
        connect_activate(widget, G_CALLBACK(choose_standard), new StandardChoice{&build.window, item.standard});
        return widget;
    }
    GtkWidget* widget = item.kind == Kind::Check ? gtk_check_menu_item_new() : gtk_menu_item_new();
    GtkAccelLabel* label = fill(widget, item.text, item.kind == Kind::Check ? nullptr : item.icon);
    gtk_widget_set_sensitive(widget, item.enabled);
    if (item.kind == Kind::Submenu) {
        GtkWidget* submenu = gtk_menu_new();
        if (build.accelerators) gtk_menu_set_accel_group(GTK_MENU(submenu), build.accelerators);
        fill_shell(GTK_MENU_SHELL(submenu), item.items, build);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
        return widget;
    }
    // Set before the handler is connected: setting the mark activates the
    // item, which must not count as the user's choice.
    if (item.kind == Kind::Check) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
    if (item.accelerator) set_shortcut(widget, label, parse(*item.accelerator), build.accelerators);
    connect_activate(widget, G_CALLBACK(choose), new Choice{build.on_activate, item.key});
    return widget;
}

void fill_shell(GtkMenuShell* shell, const std::vector<CustomMenuItem>& items, Build& build) {
    for (const auto& item : items) {
        if (GtkWidget* widget = build_item(item, build)) gtk_menu_shell_append(shell, widget);
    }
}

}  // namespace

GtkWidget* build_page_menu_bar(GtkWindowImpl& window, const CustomMenu& menu, MenuActivated on_activate,
                               GtkAccelGroup* accelerators) {
    Build build{window, std::make_shared<const MenuActivated>(std::move(on_activate)), accelerators};
    GtkWidget* bar = gtk_menu_bar_new();
    fill_shell(GTK_MENU_SHELL(bar), menu.items, build);
    return bar;
}

GtkWidget* build_page_popup(GtkWindowImpl& window, const CustomMenu& menu, MenuActivated on_activate) {
    Build build{window, std::make_shared<const MenuActivated>(std::move(on_activate)), nullptr};
    GtkWidget* popup = gtk_menu_new();
    fill_shell(GTK_MENU_SHELL(popup), menu.items, build);
    return popup;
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

}  // namespace tessik::shell::gtk
