/*
 * Translates a shell window event into a named page event and hands it to the hub, addressed by
 * label to the window it came from. The translation depends on nothing but the event; the listener
 * adds the target and drops events that have no page counterpart.
 */
#include "bridge/events/window_events.h"

namespace tessik::bridge {

namespace {

Json size_json(const shell::PhysicalSize& size) { return {{"width", size.width}, {"height", size.height}}; }

std::string named(const char* suffix) { return std::string(window_event_prefix) + suffix; }

}  // namespace

std::optional<PageEvent> page_event_for(const shell::WindowEvent& event) {
    using Kind = shell::WindowEventKind;
    switch (event.kind) {
        case Kind::Resized: return PageEvent{named("resize"), size_json(event.size)};
        case Kind::Moved: return PageEvent{named("move"), {{"x", event.position.x}, {"y", event.position.y}}};
        // There are no details to carry, so the payload is JSON null, as for focus and blur below.
        case Kind::CloseRequested: return PageEvent{named("close-requested"), nullptr};
        case Kind::Focused: return PageEvent{named("focus"), nullptr};
        case Kind::Blurred: return PageEvent{named("blur"), nullptr};
        case Kind::ScaleFactorChanged:
            return PageEvent{named("scale-change"), {{"scaleFactor", event.scale_factor}, {"size", size_json(event.size)}}};
        case Kind::ThemeChanged:
            return PageEvent{named("theme-changed"), event.theme == shell::Theme::Dark ? "dark" : "light"};
        // The page that would hear of it is already gone, or not there yet.
        case Kind::DocumentCommitted:
        case Kind::LoadFailed:
        case Kind::LoadFinished:
        case Kind::WebProcessTerminated: return std::nullopt;
    }
    // Reached only if the kind holds a value outside the enumerators above. Without a default
    // case, the compiler can warn when a new kind is left unhandled.
    return std::nullopt;
}

void forward_window_events(shell::Shell& shell, std::shared_ptr<EventHub> hub) {
    // The lambda holds a share of the hub, which therefore lives at least as long as the listener
    // does.
    shell.add_window_event_listener([hub = std::move(hub)](shell::Window& window, shell::WindowEvent& event) {
        auto page_event = page_event_for(event);
        if (!page_event) return;
        // The names are fixed above and pass the name rule.
        (void)hub->emit_to(EventTarget::window(window.label()), page_event->name, page_event->payload);
    });
}

}  // namespace tessik::bridge
