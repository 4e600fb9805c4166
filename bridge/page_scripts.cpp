/*
 * Turns embedded script sources into the list a web view injects, writing run-time values into
 * their placeholders as JSON strings. page_scripts sets the order and the world of each script,
 * and calls the other builders for the parts that need values or are joined together.
 */
#include "bridge/page_scripts.h"

#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/script_sources.h"
#include "permissions/command_name.h"

namespace tessik::bridge {

namespace {

// The result brings its own quotes, so main becomes "main" and a quote or backslash inside the
// text can't end the string early. Invalid UTF-8 is replaced instead of making dump throw.
std::string json_string(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Each placeholder occurs once in its template; a missing one is a defect of
// the embedded file that the page-script tests catch.
void fill(std::string& text, std::string_view placeholder, const std::string& value) {
    if (auto at = text.find(placeholder); at != std::string::npos) text.replace(at, placeholder.size(), value);
}

}  // namespace

std::string bridge_transport_script(const std::string& invoke_key) {
    std::string script(script_source(ScriptSource::BridgeTransport));
    fill(script, "__TESSIK_INVOKE_KEY__", json_string(invoke_key));
    fill(script, "__TESSIK_CHANNEL_FETCH_COMMAND__", json_string(permissions::channel_fetch_command));
    return script;
}

std::string metadata_script(const std::string& window_label, const std::string& webview_label) {
    std::string script(script_source(ScriptSource::Metadata));
    fill(script, "__TESSIK_WINDOW_LABEL__", json_string(window_label));
    fill(script, "__TESSIK_WEBVIEW_LABEL__", json_string(webview_label));
    return script;
}

std::string event_dispatch_script() { return std::string(script_source(ScriptSource::EventDispatch)); }

std::string zoom_hotkey_script(const std::string& os_name) {
    std::string script(script_source(ScriptSource::ZoomHotkeys));
    fill(script, "__TESSIK_OS_NAME__", json_string(os_name));
    return script;
}

// The parts end up as one script, so a syntax error in any of them, extensions included, keeps the
// whole bundle from running.
std::string bridge_bundle(const PageScriptSettings& settings) {
    std::string bundle;
    auto append = [&bundle](std::string_view part) {
        bundle += part;
        // The line break keeps a part that ends in a line comment from swallowing the start of the
        // next.
        bundle += '\n';
    };
    // Comes first so that it runs before the rest of the bundle.
    if (settings.freeze_prototype == FreezePrototype::On) append(script_source(ScriptSource::FreezePrototype));
    append(script_source(ScriptSource::Pattern));
    append(script_source(ScriptSource::Dispatcher));
    append(script_source(ScriptSource::Core));
    for (const auto& extension : settings.bundle_extensions) append(extension);
    return bundle;
}

std::vector<shell::UserScript> page_scripts(const PageScriptSettings& settings) {
    using shell::ScriptWorld;
    // The key is passed only to the entry for the bridge world. An entry moved to the other world
    // would share its globals with different scripts.
    std::vector<shell::UserScript> scripts{
        {std::string(script_source(ScriptSource::Ipc)), ScriptWorld::Page},
        {std::string(script_source(ScriptSource::Init)), ScriptWorld::Page},
        {bridge_transport_script(settings.invoke_key), ScriptWorld::Bridge},
        {std::string(script_source(ScriptSource::Transport)), ScriptWorld::Page},
        {metadata_script(settings.window_label, settings.webview_label), ScriptWorld::Page},
        {bridge_bundle(settings), ScriptWorld::Page},
    };
    for (const auto& script : settings.plugin_scripts) {
        // Each plugin script stays a script of its own, so one that fails to parse does not take
        // the others with it, as it would inside the bundle.
        if (!script.empty()) scripts.push_back({script, ScriptWorld::Page});
    }
    if (settings.zoom_hotkeys == ZoomHotkeys::On) {
        scripts.push_back({zoom_hotkey_script(shell::platform_name(settings.platform)), ScriptWorld::Page});
    }
    return scripts;
}

}  // namespace tessik::bridge
