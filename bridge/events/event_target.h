#pragma once

// Who an event is meant for, and who a page listener listens as.
//
// A window here always carries exactly one web view under the same label, so
// a listener on the pair (WebviewWindow) hears what is sent to its window or
// to its web view, and a listener on the window or on the web view hears
// what is sent to the pair.

#include <string>

#include <nlohmann/json.hpp>

#include "base/expected.h"

namespace tessik::bridge {

enum class TargetKind { Any, AnyLabel, App, Window, Webview, WebviewWindow };

struct EventTarget {
    TargetKind kind = TargetKind::Any;
    std::string label;  // empty for Any and App

    static EventTarget any() { return {}; }
    static EventTarget window(std::string label) { return {TargetKind::Window, std::move(label)}; }

    bool operator==(const EventTarget&) const = default;
};

// {"kind": "Window", "label": "main"}; the label is required for every
// kind but Any and App.
Expected<EventTarget> parse_event_target(const nlohmann::json& value);
nlohmann::json to_json(const EventTarget& target);

// Whether an event sent to `sent_to` reaches a listener registered with
// `listener`. A listener on Any hears everything, and an event sent to Any
// reaches every listener. AnyLabel on either side matches by label alone.
bool reaches(const EventTarget& sent_to, const EventTarget& listener);

}  // namespace tessik::bridge
