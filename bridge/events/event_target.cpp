/*
 * Converts event targets between JSON and their struct form, and decides whether an event sent to
 * one target reaches a listener registered with another. Parsing and writing share one table of
 * kind names, so both directions agree on the spelling. A label is read and written only for the
 * kinds that carry one.
 */
#include "bridge/events/event_target.h"

#include <array>
#include <utility>

namespace tessik::bridge {

namespace {

// A kind left out of this table would be rejected by parse_event_target and written without `kind`
// by to_json.
constexpr std::array<std::pair<TargetKind, const char*>, 6> kKinds{{
    {TargetKind::Any, "Any"},
    {TargetKind::AnyLabel, "AnyLabel"},
    {TargetKind::App, "App"},
    {TargetKind::Window, "Window"},
    {TargetKind::Webview, "Webview"},
    {TargetKind::WebviewWindow, "WebviewWindow"},
}};

bool has_label(TargetKind kind) { return kind != TargetKind::Any && kind != TargetKind::App; }

bool is_window_side(TargetKind kind) { return kind == TargetKind::Window || kind == TargetKind::WebviewWindow; }
bool is_webview_side(TargetKind kind) { return kind == TargetKind::Webview || kind == TargetKind::WebviewWindow; }

}  // namespace

Expected<EventTarget> parse_event_target(const nlohmann::json& value) {
    if (!value.is_object()) return fail("an event target must be an object with `kind`, found " + value.dump());
    auto kind_member = value.find("kind");
    if (kind_member == value.end() || !kind_member->is_string()) return fail("an event target needs a string `kind`");
    const auto& name = kind_member->get_ref<const std::string&>();
    for (const auto& [kind, text] : kKinds) {
        if (name != text) continue;
        EventTarget target{kind, {}};
        // A `label` given with Any or App is ignored, whatever its type.
        if (!has_label(kind)) return target;
        auto label = value.find("label");
        if (label == value.end() || !label->is_string()) return fail("an event target of kind " + name + " needs a string `label`");
        target.label = label->get<std::string>();
        return target;
    }
    return fail("unknown event target kind `" + name + "`");
}

nlohmann::json to_json(const EventTarget& target) {
    nlohmann::json value = nlohmann::json::object();
    for (const auto& [kind, text] : kKinds) {
        if (kind == target.kind) value["kind"] = text;
    }
    if (has_label(target.kind)) value["label"] = target.label;
    return value;
}

bool reaches(const EventTarget& sent_to, const EventTarget& listener) {
    if (sent_to.kind == TargetKind::Any || listener.kind == TargetKind::Any) return true;
    // Any is settled above, so App pairs only with App here, and no label is compared.
    if (sent_to.kind == TargetKind::App || listener.kind == TargetKind::App) return sent_to.kind == listener.kind;
    // From here on both kinds carry a label, so differing labels settle the answer before the
    // kinds are compared.
    if (sent_to.label != listener.label) return false;
    if (sent_to.kind == TargetKind::AnyLabel || listener.kind == TargetKind::AnyLabel) return true;
    // An event sent to Window "main" reaches Window and WebviewWindow listeners labelled "main",
    // but not a Webview listener of that label.
    switch (sent_to.kind) {
        case TargetKind::Window: return is_window_side(listener.kind);
        case TargetKind::Webview: return is_webview_side(listener.kind);
        default: return true;  // the pair is both
    }
}

}  // namespace tessik::bridge
