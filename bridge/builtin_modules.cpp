#include "bridge/builtin_modules.h"

#include "bridge/events/event_module.h"
#include "bridge/script_sources.h"
#include "bridge/window_module.h"

namespace tessik::bridge {

namespace {

CommandHandler constant(Json value) {
    return [value = std::move(value)](CommandContext&) -> CommandResult { return Payload{value}; };
}

Plugin module(const char* name) {
    Plugin plugin;
    plugin.name = name;
    return plugin;
}

}  // namespace

Plugin app_module(const AppInfo& info) {
    Plugin app = module("app");
    app.commands["version"] = constant(info.version);
    app.commands["name"] = constant(info.name);
    app.commands["shell_version"] = constant(info.shell_version);
    app.commands["identifier"] = constant(info.identifier);
    // A Linux install is a plain binary with a desktop entry, not a bundle of
    // any of the kinds this query names.
    app.commands["bundle_type"] = constant(nullptr);
    // The program shows one window and refuses every request for another, so
    // a client that asks must not plan on opening a second one.
    app.commands["supports_multiple_windows"] = constant(false);
    return app;
}

std::vector<Plugin> builtin_modules(const BuiltinModuleSettings& settings) {
    std::vector<Plugin> modules;
    Plugin path = module("path");
    path.page_script = std::string(script_source(ScriptSource::Path));
    modules.push_back(std::move(path));
    modules.push_back(event_module(settings.events));
    modules.push_back(window_module(settings.os_name));
    Plugin webview = module("webview");
    webview.page_script = std::string(script_source(ScriptSource::Print));
    modules.push_back(std::move(webview));
    modules.push_back(app_module(settings.app));
    for (const char* name : {"image", "menu", "resources"}) modules.push_back(module(name));
    return modules;
}

}  // namespace tessik::bridge
