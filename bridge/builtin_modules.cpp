#include "bridge/builtin_modules.h"

#include <cstdint>

#include "bridge/channels/channel.h"
#include "bridge/events/event_module.h"
#include "bridge/image/image_module.h"
#include "bridge/menu/menu_module.h"
#include "bridge/path/path_module.h"
#include "bridge/window/window_module.h"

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
    // The only event a page can listen for here is the back button of
    // mobile systems, which a desktop never sends; the arguments are still
    // checked, so a page learns of its own mistakes.
    app.commands["register_listener"] = [](CommandContext& context) -> CommandResult {
        auto event = context.required<std::string>("event");
        if (!event) return unexpected(event.error());
        auto handler = Channel::from_argument(context, "handler", nullptr);
        if (!handler) return unexpected(handler.error());
        return null_result();
    };
    app.commands["remove_listener"] = [](CommandContext& context) -> CommandResult {
        auto event = context.required<std::string>("event");
        if (!event) return unexpected(event.error());
        auto channel = context.required<std::uint32_t>("channelId");
        if (!channel) return unexpected(channel.error());
        return null_result();
    };
    return app;
}

std::vector<Plugin> builtin_modules(const BuiltinModuleSettings& settings) {
    auto resources = std::make_shared<ResourceTable>();
    std::vector<Plugin> modules;
    modules.push_back(path_module(settings.app.identifier, settings.platform));
    modules.push_back(event_module(settings.events));
    modules.push_back(window_module(shell::platform_name(settings.platform)));
    modules.push_back(webview_module(settings.devtools));
    modules.push_back(app_module(settings.app));
    auto images = std::make_shared<ImageBudget>(settings.image_budget);
    modules.push_back(image_module(resources, images, settings.app.identifier));
    modules.push_back(menu_module(
        {resources, images, settings.channels, settings.app.name, settings.app.identifier, settings.default_menu}));
    modules.push_back(resources_module(resources));
    return modules;
}

}  // namespace tessik::bridge
