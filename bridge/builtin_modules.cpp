#include "bridge/builtin_modules.h"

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

std::vector<Plugin> builtin_modules(const AppInfo& info) {
    std::vector<Plugin> modules;
    modules.push_back(app_module(info));
    for (const char* name : {"event", "image", "menu", "path", "resources", "webview", "window"}) {
        modules.push_back(module(name));
    }
    return modules;
}

}  // namespace tessik::bridge
