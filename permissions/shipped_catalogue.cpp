/*
 * Builds the catalogue from a fixed table of commands and default sets. Each row is turned into an
 * entry by generate_entry(), which derives an allow and a deny permission per command; the
 * opener's entry then gains one more permission that carries link schemes instead of commands. The
 * finished entries are added one by one, and the first refusal ends the build with its error.
 * Nothing is granted here: a permission takes effect only once a capability refers to it, directly
 * or through a default set.
 */
#include "permissions/shipped_catalogue.h"

#include <string_view>
#include <vector>

namespace tessik::permissions {

namespace {

// One row of the table. The views point at string literals, which live as long as the program, so
// rows can be copied and dropped freely.
struct EntryData {
    // Catalogue key, used as the part before the last colon in a reference. The plugin name in a
    // full command leaves out the core: prefix, so core:window serves the plugin window.
    std::string_view key;
    // Command names with underscores, as the page sends them. The derived identifiers use hyphens
    // instead: is_enabled gives allow-is-enabled and deny-is-enabled. An empty list, as for core,
    // leaves the entry without permissions of its own.
    std::vector<std::string_view> commands;
    // What the entry's default reference expands to. A bare name belongs to this same entry, while
    // a name with a colon is looked up under the key before its last colon, which is how core
    // pulls in the defaults of its modules.
    std::vector<std::string_view> default_set;
};

// Builds a fresh vector on each call. The range-for in shipped_catalogue() keeps that temporary
// alive for the whole loop.
std::vector<EntryData> entry_table() {
    // The default sets are written by hand and need not cover every command: core:webview lists 18
    // commands but puts four in its default. Adding a command therefore makes it grantable without
    // granting it by default. A misspelled member surfaces when a capability expands the set, as
    // an unknown permission that fails the whole grant. The catalogue tests pin the totals at 17
    // entries and 201 commands, so a change to the rows needs a matching change there.
    return {
        {"autostart", {"disable", "enable", "is_enabled"}, {"allow-enable", "allow-disable", "allow-is-enabled"}},
        {"core",
         {},
         {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
          "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
          "core:tray:default"}},
        {"core:app",
         {"app_hide", "app_show", "bundle_type", "default_window_icon", "exit", "fetch_data_store_identifiers",
          "identifier", "name", "register_listener", "remove_data_store", "remove_listener", "set_app_theme",
          "set_dock_visibility", "supports_multiple_windows", "shell_version", "version"},
         {"allow-version", "allow-name", "allow-shell-version", "allow-identifier", "allow-bundle-type",
          "allow-register-listener", "allow-remove-listener", "allow-supports-multiple-windows"}},
        {"core:event",
         {"emit", "emit_to", "listen", "unlisten"},
         {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}},
        {"core:image",
         {"from_bytes", "from_path", "new", "rgba", "size"},
         {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"}},
        {"core:menu",
         {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
          "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
          "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
          "set_text", "text"},
         {"allow-new", "allow-append", "allow-prepend", "allow-insert", "allow-remove", "allow-remove-at",
          "allow-items", "allow-get", "allow-popup", "allow-create-default", "allow-set-as-app-menu",
          "allow-set-as-window-menu", "allow-text", "allow-set-text", "allow-is-enabled", "allow-set-enabled",
          "allow-set-accelerator", "allow-set-as-windows-menu-for-nsapp", "allow-set-as-help-menu-for-nsapp",
          "allow-is-checked", "allow-set-checked", "allow-set-icon"}},
        {"core:path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"},
         {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join", "allow-dirname",
          "allow-extname", "allow-basename", "allow-is-absolute"}},
        {"core:resources", {"close"}, {"allow-close"}},
        {"core:tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
          "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
          "set_visible"},
         {"allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu",
          "allow-set-tooltip", "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path",
          "allow-set-icon-as-template", "allow-set-icon-with-as-template", "allow-set-show-menu-on-left-click"}},
        {"core:webview",
         {"clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
          "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
          "set_webview_background_color", "set_webview_focus", "set_webview_position", "set_webview_size",
          "set_webview_zoom", "webview_close", "webview_hide", "webview_position", "webview_show",
          "webview_size"},
         {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
          "allow-internal-toggle-devtools"}},
        {"core:window",
         {"activity_name", "available_monitors", "center", "close", "create", "current_monitor",
          "cursor_position", "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
          "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
          "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
          "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point", "outer_position",
          "outer_size", "primary_monitor", "request_user_attention", "scale_factor", "scene_identifier",
          "set_always_on_bottom", "set_always_on_top", "set_background_color", "set_badge_count",
          "set_badge_label", "set_closable", "set_content_protected", "set_cursor_grab", "set_cursor_icon",
          "set_cursor_position", "set_cursor_visible", "set_decorations", "set_effects", "set_enabled",
          "set_focus", "set_focusable", "set_fullscreen", "set_fullscreen_on_monitor", "set_icon",
          "set_ignore_cursor_events", "set_max_size", "set_maximizable", "set_min_size", "set_minimizable",
          "set_overlay_icon", "set_position", "set_progress_bar", "set_resizable", "set_shadow",
          "set_simple_fullscreen", "set_size", "set_size_constraints", "set_skip_taskbar", "set_theme",
          "set_title", "set_title_bar_style", "set_visible_on_all_workspaces", "show", "start_dragging",
          "start_resize_dragging", "theme", "title", "toggle_maximize", "unmaximize", "unminimize"},
         {"allow-get-all-windows", "allow-scale-factor", "allow-inner-position", "allow-outer-position",
          "allow-inner-size", "allow-outer-size", "allow-is-fullscreen", "allow-is-minimized",
          "allow-is-maximized", "allow-is-focused", "allow-is-decorated", "allow-is-resizable",
          "allow-is-maximizable", "allow-is-minimizable", "allow-is-closable", "allow-is-visible",
          "allow-is-enabled", "allow-title", "allow-current-monitor", "allow-primary-monitor",
          "allow-monitor-from-point", "allow-available-monitors", "allow-cursor-position", "allow-theme",
          "allow-is-always-on-top", "allow-activity-name", "allow-scene-identifier",
          "allow-internal-toggle-maximize"}},
        {"deep-link", {"get_current", "is_registered", "register", "unregister"}, {"allow-get-current"}},
        {"notification",
         {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
          "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
          "register_action_types", "register_listener", "remove_active", "remove_listener",
          "request_permission", "show"},
         {"allow-is-permission-granted", "allow-request-permission", "allow-notify",
          "allow-register-action-types", "allow-register-listener", "allow-remove-listener", "allow-cancel",
          "allow-get-pending", "allow-remove-active", "allow-get-active", "allow-check-permissions",
          "allow-show", "allow-batch", "allow-list-channels", "allow-delete-channel", "allow-create-channel",
          "allow-permission-state"}},
        {"opener",
         {"open_path", "open_url", "reveal_item_in_dir"},
         {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"}},
        {"process", {"exit", "restart"}, {"allow-exit", "allow-restart"}},
        {"updater",
         {"check", "download", "download_and_install", "install"},
         {"allow-check", "allow-download", "allow-install", "allow-download-and-install"}},
        {"window-state",
         {"filename", "restore_state", "save_window_state"},
         {"allow-filename", "allow-restore-state", "allow-save-window-state"}},
    };
}

// The link schemes the opener may hand to the system when a grant includes
// this permission: the ones the new-window policy hands out too.
Permission default_urls_permission() {
    // Its denied list stays empty, so this permission adds patterns to the opener's scope and
    // takes none away.
    ScopeValues scope;
    for (const char* url : {"mailto:*", "tel:*", "http://*", "https://*"}) {
        // The inner braces make an object with one member, such as url set to mailto:*. With a
        // single pair of braces the two strings would become an array.
        scope.allowed.push_back(nlohmann::json{{"url", url}});
    }
    // Both command lists are left empty on purpose of form: the resolver reads a scope without
    // commands as belonging to the whole plugin. The four values then travel with each granted
    // opener command, but the permission alone allows no command.
    return Permission{"allow-default-urls", {}, {}, std::move(scope)};
}

}  // namespace

Expected<Catalogue> shipped_catalogue() {
    Catalogue catalogue;
    for (const EntryData& data : entry_table()) {
        CatalogueEntry entry = generate_entry(data.key, data.commands, data.default_set);
        // The opener's default set names allow-default-urls, which no command generates. Without
        // this step, expanding opener:default would fail with an unknown permission.
        if (entry.key == "opener") {
            Permission extra = default_urls_permission();
            // emplace leaves an existing identifier untouched. None clashes here, as the opener
            // has no command called default_urls.
            entry.permissions.emplace(extra.identifier, std::move(extra));
        }
        // The entry is moved away here, so additions to it have to come first. Keys must be
        // unique, since the catalogue refuses one it already holds.
        if (auto added = catalogue.add(std::move(entry)); !added) return unexpected(added.error());
    }
    return catalogue;
}

}  // namespace tessik::permissions
