/*
 * Builds the opener plugin and carries out its three commands. Building creates one shared Reach
 * that each command closure holds; initialise later fills in the desktop's launcher and file
 * manager. The two opening commands read their arguments, parse the scope of the call, check the
 * target against it and only then use the launcher. Revealing goes from the argument straight to
 * the file manager.
 */
#include "services/opener/opener_plugin.h"

#include <memory>

#include "bridge/plugin_context.h"
#include "services/opener/opener_scope.h"
#include "services/opener/path_scope.h"
#include "services/opener/reveal_items.h"
#include "services/opener/url_scope.h"

namespace tessik::services::opener::embedded {
// Raw bytes defined elsewhere, with their length beside them because an array of unknown size
// cannot tell its own.
extern const unsigned char link_click[];
extern const std::size_t link_click_size;
}  // namespace tessik::services::opener::embedded

namespace tessik::services::opener {

namespace {

using bridge::CommandContext;
using bridge::CommandResult;

// Filled in when the plugin is initialised.
struct Reach {
    // This and file_manager are null until initialise has run, and stay null on a desktop that
    // offers none, so each command tests its pointer before use.
    std::shared_ptr<shell::Launcher> launcher;
    std::shared_ptr<shell::FileManager> file_manager;
    BaseDirectories folders;
};

// Asks for the page's own browser view, which a desktop window does not
// have: the URL goes to the default handler instead.
constexpr const char* in_app_browser = "inAppBrowser";

// Nothing means the default handler. Thus "inAppBrowser" and an absent program both give nothing,
// while another name is passed on unchanged.
std::optional<std::string> program_to_run(const std::optional<std::string>& with) {
    if (with && *with == in_app_browser) return std::nullopt;
    return with;
}

CommandResult answer(const Status& status) {
    if (!status) return unexpected(status.error());
    return bridge::null_result();
}

// Every step returns early on failure, so the launcher is reached only by a call whose arguments,
// scope and URL have all passed.
CommandResult open_url(CommandContext& context, const Reach& reach) {
    auto url = context.required<std::string>("url");
    if (!url) return unexpected(url.error());
    auto with = context.optional<std::string>("with");
    if (!with) return unexpected(with.error());
    auto scope = OpenerScope::parse(context.request().scope);
    if (!scope) return unexpected(scope.error());
    // The check sees the program as the page named it, "inAppBrowser" included; the translation to
    // the default handler happens only for the launcher.
    if (auto allowed = check_url(*scope, *url, *with); !allowed) return unexpected(allowed.error());
    if (!reach.launcher) return fail("there is nothing to open URLs with");
    return answer(reach.launcher->open(*url, program_to_run(*with)));
}

CommandResult open_path(CommandContext& context, const Reach& reach) {
    auto path = context.required<std::string>("path");
    if (!path) return unexpected(path.error());
    auto with = context.optional<std::string>("with");
    if (!with) return unexpected(with.error());
    auto scope = OpenerScope::parse(context.request().scope);
    if (!scope) return unexpected(scope.error());
    auto allowed = check_path(*scope, *path, *with, reach.folders);
    if (!allowed) return unexpected(allowed.error());
    if (!reach.launcher) return fail("there is nothing to open files with");
    // Opens the path that check_path returned, not the text the page sent, so the file opened is
    // the one the scope was matched against.
    return answer(reach.launcher->open(allowed->string(), program_to_run(*with)));
}

// Takes a list, so one call can show several files.
CommandResult reveal_item_in_dir(CommandContext& context, const Reach& reach) {
    auto paths = context.required<std::vector<std::string>>("paths");
    if (!paths) return unexpected(paths.error());
    if (!reach.file_manager) return fail("there is no file manager to show files in");
    return answer(reveal_items(*reach.file_manager, *paths));
}

}  // namespace

std::string link_click_script() {
    // The explicit length means the bytes need no terminating zero, and a zero among them would
    // not cut the script short.
    return std::string(reinterpret_cast<const char*>(embedded::link_click), embedded::link_click_size);
}

bridge::Plugin make_opener_plugin(BaseDirectories folders) {
    // Shared because the closures outlive this function and must see what initialise writes later;
    // a copy in each would keep its null pointers.
    auto reach = std::make_shared<Reach>();
    reach->folders = std::move(folders);

    bridge::Plugin plugin;
    plugin.name = "opener";
    plugin.page_script = link_click_script();
    // Opening hands over to the desktop and returns; revealing may wait on
    // a file manager that is still starting up.
    plugin.commands["open_url"] = [reach](CommandContext& context) { return open_url(context, *reach); };
    plugin.commands["open_path"] = [reach](CommandContext& context) { return open_path(context, *reach); };
    plugin.commands["reveal_item_in_dir"] = bridge::Command(
        [reach](CommandContext& context) { return reveal_item_in_dir(context, *reach); }, bridge::RunsOn::Blocking);
    // Until this has run, the commands answer that there is nothing to open or show files with.
    plugin.initialise = [reach](bridge::PluginContext& context) -> Status {
        reach->launcher = context.desktop.launcher;
        reach->file_manager = context.desktop.file_manager;
        return {};
    };
    return plugin;
}

}  // namespace tessik::services::opener
