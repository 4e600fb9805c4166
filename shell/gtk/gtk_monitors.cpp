// The monitors and the pointer, in device pixels.

#include <algorithm>

#include "shell/gtk/gtk_backend.h"

namespace tessik::shell::gtk {

// Asks GDK afresh on each call and keeps nothing; without a display the list is empty.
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
        // GDK reports both rectangles in logical pixels, so position and size are multiplied by
        // this whole number: 1280 by 720 at scale 2 becomes 2560 by 1440.
        int scale = gdk_monitor_get_scale_factor(monitor);
        // May be null, in which case the index names the monitor, as in "monitor-0".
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
        // Leaves a non-empty list with at least one primary monitor.
        result.front().primary = true;
    }
    return result;
}

// Fails when there is no display or no pointer device, rather than returning a made-up position.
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
    // The scale is that of the monitor under the pointer, or 1 if GDK names none.
    const int scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
    // A pointer at 700, 300 on a monitor of scale 2 is returned as 1400, 600.
    return PhysicalPosition{x * scale, y * scale};
}

}  // namespace tessik::shell::gtk
