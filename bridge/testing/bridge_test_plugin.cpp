#include "bridge/testing/bridge_test_plugin.h"

#include "permissions/shipped_catalogue.h"
#include "web/url.h"

namespace tessik::bridge::testing {

namespace {

CommandResult echo(CommandContext& context) { return context.request().body; }

CommandResult header(CommandContext& context) {
    auto name = context.required<std::string>("name");
    if (!name) return unexpected(name.error());
    auto value = context.request().header(*name);
    return Payload{value ? Json(*value) : Json(nullptr)};
}

CommandResult failure(CommandContext& context) {
    auto message = context.required<std::string>("message");
    if (!message) return unexpected(message.error());
    return fail(*message);
}

}  // namespace

Plugin bridge_test_plugin() {
    Plugin plugin;
    plugin.name = test_plugin_name;
    plugin.commands["echo"] = echo;
    plugin.commands["header"] = header;
    plugin.commands["fail"] = failure;
    plugin.initialise = [](shell::Shell& shell) -> Status {
        shell.register_uri_scheme(bench_scheme, [](const shell::SchemeRequest& request, shell::SchemeResponder respond) {
            shell::SchemeResponse response;
            response.body = request.body;
            response.headers.emplace_back("Access-Control-Allow-Origin", "*");
            respond(std::move(response));
        });
        return {};
    };
    return plugin;
}

Expected<permissions::PermissionGrant> grant_with_test_plugin(const permissions::BuildSettings& settings) {
    auto catalogue = permissions::shipped_catalogue();
    if (!catalogue) return unexpected(catalogue.error());
    auto added = catalogue->add(permissions::generate_entry(test_plugin_name, {"echo", "header", "fail"},
                                                            {"allow-echo", "allow-header", "allow-fail"}));
    if (!added) return unexpected(added.error());
    auto start = web::Url::parse(settings.start_url);
    if (!start) return fail("the start URL `" + settings.start_url + "` does not parse");
    std::string host = start->hostname();
    if (!start->port().empty()) host += ":" + start->port();
    const permissions::Capability capabilities[] = {
        permissions::shipped_capability(host),
        permissions::Capability{.window_patterns = {"main"},
                                .webview_patterns = {},
                                .local_pages = permissions::LocalPages::allowed,
                                .remote_urls = {},
                                .permissions = {std::string(test_plugin_name) + ":default"}},
    };
    return permissions::PermissionGrant::resolve(settings, std::move(*catalogue), capabilities);
}

}  // namespace tessik::bridge::testing
