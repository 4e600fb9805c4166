#include "bridge/events/window_events.h"

namespace tessik::bridge {

namespace {

Json size_json(const shell::PhysicalSize& size) { return {{"width", size.width}, {"height", size.height}}; }

std::string named(const char* suffix) { return std::string(window_event_prefix) + suffix; }

}  // namespace

PageEvent page_event_for(const shell::WindowEvent& event) {
    using Kind = shell::WindowEventKind;
    switch (event.kind) {
        case Kind::Resized: return {named("resize"), size_json(event.size)};
        case Kind::Moved: return {named("move"), {{"x", event.position.x}, {"y", event.position.y}}};
        case Kind::CloseRequested: return {named("close-requested"), nullptr};
        case Kind::Focused: return {named("focus"), nullptr};
        case Kind::Blurred: return {named("blur"), nullptr};
        case Kind::ScaleFactorChanged:
            return {named("scale-change"), {{"scaleFactor", event.scale_factor}, {"size", size_json(event.size)}}};
        case Kind::ThemeChanged:
            return {named("theme-changed"), event.theme == shell::Theme::Dark ? "dark" : "light"};
    }
    return {named("unknown"), nullptr};
}

void forward_window_events(shell::Shell& shell, std::shared_ptr<EventHub> hub) {
    shell.add_window_event_listener([hub = std::move(hub)](shell::Window& window, shell::WindowEvent& event) {
        PageEvent page_event = page_event_for(event);
        // The names are fixed above and pass the name rule.
        (void)hub->emit_to(EventTarget::window(window.label()), page_event.name, page_event.payload);
    });
}

}  // namespace tessik::bridge
