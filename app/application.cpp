/*
 * Carries the program from start-up to the end of the event loop. run() creates the objects the
 * plugins share, collects the plugins, builds the values and the grant, prepares the notifier,
 * initialises the plugins with the menu, and installs the bridge before it enters the loop. The
 * main window comes later, when the loop reports Ready. Steps hand results on through members that
 * later steps read without a check, m_values and m_attention among them, so the order of the calls
 * matters.
 */
#include "app/application.h"

#include <unistd.h>

#include <cstdio>

#include "app/app_menu.h"
#include "app/bridge_wiring.h"
#include "app/developer_settings.h"
#include "app/invoke_key.h"
#include "app/plugins.h"
#include "app/startup.h"
#include "shell/config_folder.h"
#include "base/log.h"
#include "bridge/events/window_events.h"
#include "bridge/ipc_host.h"
#include "main_window/main_window.h"
#include "main_window/site_permissions/site_permission_policy.h"
#if TESSIK_BRIDGE_TESTING
#include "bridge/testing/bridge_test_plugin.h"
#endif

namespace tessik::app {

void PluginRegistry::add(bridge::Plugin plugin) {
    for (auto& existing : m_plugins) {
        if (existing.name == plugin.name) {
            existing = std::move(plugin);
            return;
        }
    }
    m_plugins.push_back(std::move(plugin));
}

std::vector<std::string> PluginRegistry::names() const {
    std::vector<std::string> names;
    for (const auto& plugin : m_plugins) names.push_back(plugin.name);
    return names;
}

void stop_process(const FatalStop& stop) {
    base::program_log().write(base::LogLevel::Fatal, stop.message);
    // _exit does not flush stdio buffers, so text still held for standard error would be lost
    // without this call.
    std::fflush(stderr);
    // Inside the event loop, unwinding through the toolkit would only add
    // ways to fail; nothing is left to save at this point.
    _exit(stop.exit_status);
}

Application::Application(shell::Shell& shell, shell::Platform platform, BuildSettings settings,
                         DesktopServices desktop, StartupHooks hooks)
    : m_shell(shell),
      m_platform(platform),
      m_settings(std::move(settings)),
      m_desktop(std::move(desktop)),
      m_hooks(std::move(hooks)) {}

int Application::run() {
    auto key = draw_invoke_key();
    if (!key) return fatal("failed to draw the invoke key: " + key.error().message, 1);

    // Shared by the plugins that emit events or stream on channels and by
    // the bridge's own modules.
    m_documents = bridge::PageDocuments::attach(m_shell);
    // The event hub and the channel queue are both built on m_documents, so the page documents
    // have to be attached first.
    m_events = bridge::EventHub::create(m_documents);
    m_channels = bridge::ChannelDataQueue::create(m_documents);

    // A hook given by a test replaces the whole list; the default hooks leave make_plugins empty
    // and the application's own plugins are used.
    m_plugins = m_hooks.make_plugins ? m_hooks.make_plugins(m_shell)
                                     : application_plugins(m_shell, m_platform, m_settings);
#if TESSIK_BRIDGE_TESTING
    // The tests reach the program's commands the shipped grant refuses
    // through the test plugin, which answers them with those very commands.
    m_plugins.add(bridge::testing::bridge_test_plugin({m_scheme_blocked, m_plugins.plugins()}));
#endif

    auto grant = build_values_and_grant();
    // Only the status is returned here: build_values_and_grant() reports a failed grant itself and
    // hands the fatal hook to the step that builds the values.
    if (!grant) return kBuildDefectStatus;
    // This needs the identifier from m_values, and it has to come before build(), which passes
    // m_desktop.access to the plugins and registers a listener that uses m_attention and
    // m_background_notice.
    prepare_tray();
    if (auto status = build(); !status) return fatal("error while building Tessik: " + status.error().message, 1);
    // The message handler must be known before the setup step makes the window.
    install_bridge(*key, std::move(*grant));
    int code = m_shell.run([this](const shell::RunEvent& event) { on_run_event(event); });
    for (auto& plugin : m_plugins.plugins()) {
        // The code is passed along the plugins in registration order. If the loop ends with 0 and
        // the first hook returns 3, the next hook receives 3, and the last answer becomes the exit
        // code.
        if (plugin.on_loop_ended) code = plugin.on_loop_ended(code);
    }
    return code;
}

Expected<permissions::PermissionGrant> Application::build_values_and_grant() {
    auto built = build_values_on_large_stack(m_settings, m_hooks.fatal);
    if (!built) return unexpected(built.error());
    // The values are stored before the grant is built because the grant takes its start URL from
    // them. They stay in the member for the later steps.
    m_values.emplace(std::move(*built));
    auto grant = build_grant(*m_values);
    if (!grant) fatal("failed to build the permission grant: " + grant.error().message, kBuildDefectStatus);
    return grant;
}

Status Application::build() {
    for (auto& plugin : m_plugins.plugins()) {
        if (plugin.initialise) {
            bridge::PluginContext context{m_shell,         m_events,
                                          m_channels,      m_desktop.access,
                                          m_values->plugin_settings(plugin.name), base::program_log()};
            // The first failure ends the step: plugins further down the list are not initialised,
            // and neither the window listeners nor the menu are installed.
            if (auto status = plugin.initialise(context); !status) {
                return fail("plugin " + plugin.name + " failed to initialise: " + status.error().message);
            }
        }
        // The hook is read after initialise has run. It is in place before the main window exists,
        // since that window is made once the loop is ready.
        if (plugin.on_window_created) m_shell.add_window_created_hook(plugin.on_window_created);
    }
    m_shell.add_window_event_listener(hide_instead_of_closing);
    m_shell.add_window_event_listener([this](shell::Window& window, shell::WindowEvent& event) {
        m_attention->on_window_event(window, event);
        // A close request hides whichever window it concerns, but only the main window leads to
        // the notice that the program runs on.
        if (event.kind == shell::WindowEventKind::CloseRequested && window.label() == "main") {
            m_background_notice->window_hidden(m_shell.executor());
        }
    });
    const auto& package = m_values->package();
    const BuiltinConfig& config = m_values->config();
    // One object supplies both sides: its store goes to the menu item that resets the answers, and
    // its handler goes to the main window in setup_main_window(). It has to be assigned before
    // either is used.
    m_site_permissions = main_window::make_site_permissions(m_platform, config.start_url, config.identifier);
    m_standard_menu = build_app_menu(package.name, package.version.to_string(), m_platform);
    // The program's items go into a copy, so that m_standard_menu stays as built for
    // install_bridge() to hand to the page.
    auto menu = m_standard_menu;
    add_program_items(menu, {main_window::reset_permissions_item(m_site_permissions.store)});
    return m_shell.install_menu(menu);
}

void Application::install_bridge(const std::string& invoke_key, permissions::PermissionGrant grant) {
    // build() must have run by now: it fills m_standard_menu, and before that the page would be
    // offered an empty bar.
    auto bridged = bridged_plugins(m_plugins.plugins(), *m_values, m_desktop.engine_version,
                                   {m_events, m_channels, m_standard_menu, m_platform});
    // The scripts and the host are made from the same plugin list and the same key. The scripts
    // come first because the list is moved into the host below.
    m_page_scripts = bridge_page_scripts(invoke_key, *m_values, m_platform, bridged);
    bridge::IpcHostSettings host;
    host.invoke_key = invoke_key;
    host.grant = std::make_shared<const permissions::PermissionGrant>(std::move(grant));
    host.plugins = std::move(bridged);
    host.documents = m_documents;
#if TESSIK_BRIDGE_TESTING
    host.scheme_blocked = [blocked = m_scheme_blocked] { return blocked->load(); };
#endif
    bridge::install_ipc_host(m_shell, std::move(host));
    bridge::forward_window_events(m_shell, m_events);
}

Status Application::setup_main_window() {
    const BuiltinConfig& config = m_values->config();
    // The launcher is captured directly, so the callback does not depend on this object. Where the
    // desktop has no launcher, opening a link returns a failure instead of dereferencing null.
    main_window::OpenUrl open_url = [launcher = m_desktop.access.launcher](const std::string& url) -> Status {
        if (!launcher) return fail("there is nothing to open URLs with");
        return launcher->open(url, std::nullopt);
    };
    const auto& desktop = m_desktop.access;
    // By now prepare_tray() has replaced the notifier, if there is one, with its wrapper, so
    // download notifications call for the user as those of the plugins do.
    auto feedback = std::make_shared<main_window::DownloadFeedback>(
        main_window::DownloadFeedbackServices{desktop.notifier, desktop.launcher, desktop.file_manager}, m_shell.executor());
    auto handlers = main_window::make_web_content_handlers(
        {config.app_host, config.challenge_host, open_url, m_desktop.downloads_folder, std::move(feedback)});
    main_window::MainWindowSettings settings;
    settings.product_name = config.product_name;
    settings.start_url = config.start_url;
    settings.user_scripts = m_page_scripts;
    settings.on_navigation = handlers.on_navigation;
    settings.on_new_window = handlers.on_new_window;
    settings.on_download = handlers.on_download;
    settings.on_site_permission = m_site_permissions.handler;
#if TESSIK_BRIDGE_TESTING
    settings.mock_capture_devices = true;
#endif
    return main_window::setup_main_window(m_shell, settings);
}

void Application::on_run_event(const shell::RunEvent& event) {
    using Kind = shell::RunEvent::Kind;
    if (event.kind == Kind::Ready) {
        if (auto status = setup_main_window(); !status) {
            fatal("Failed to setup app: " + status.error().message, 1);
            // A fatal hook given by a test may return. The event then goes no further: no status
            // item is started and the plugins do not see Ready.
            return;
        }
        start_status_item();
    } else if (event.kind == Kind::Reactivated) {
        show_main_window(event.activation);
    }
    // Exit requests pass through untouched: nothing here refuses them.
    for (auto& plugin : m_plugins.plugins()) {
        if (plugin.on_run_event) plugin.on_run_event(event);
    }
    // A link opened from the desktop (a sign-in's way back, say) is meant
    // to be seen: the page has its URLs first, then the window comes back.
    if (event.kind == Kind::UrlsOpened && event.while_running) show_main_window(event.activation);
}

void Application::prepare_tray() {
    // Every notification the plugins post may call for the user; the
    // program's own notice about running on does not.
    m_attention = std::make_shared<Attention>(m_shell, m_desktop.status_item);
    auto notifier = m_desktop.access.notifier;
    // The local variable keeps the unwrapped notifier for the background notice below, while the
    // plugins and the download feedback get the wrapper. Without a notifier there is nothing to
    // wrap and the member stays null.
    if (notifier) m_desktop.access.notifier = std::make_shared<AttentionNotifier>(notifier, m_shell, m_attention);
    const BuiltinConfig& config = m_values->config();
    auto folder = shell::config_folder(m_platform, config.identifier);
    // The end-to-end tests count notifications and list the configuration
    // folder; only those about the notice want it.
    const bool silenced = developer_number("TESSIK_TEST_BACKGROUND_NOTICE", 0, 1) == 0L;
    std::optional<std::filesystem::path> marker;
    // The marker stays empty when there is no configuration folder or the notice is silenced; the
    // notice object is created in either case.
    if (folder && !silenced) marker = background_notice_marker(*folder);
    m_background_notice.emplace(
        BackgroundNotice::Settings{notifier, m_desktop.status_item, std::move(marker), config.product_name});
}

void Application::start_status_item() {
    if (!m_desktop.status_item) return;
    const BuiltinConfig& config = m_values->config();
    m_desktop.status_item->start(tray_item_content(m_shell, config.identifier, config.product_name, m_desktop.icon,
                                                [this](const shell::Activation& activation) {
                                                    show_main_window(activation);
                                                }));
}

void Application::show_main_window(const shell::Activation& activation) {
    bring_back_main_window(m_shell, activation);
    m_attention->clear();
}

int Application::fatal(const std::string& message, int exit_status) {
    m_hooks.fatal({message, exit_status});
    // The default hook ends the process and never gets here. A hook that returns lets the caller
    // pass this status on as its own result.
    return exit_status;
}

void hide_instead_of_closing(shell::Window& window, shell::WindowEvent& event) {
    if (event.kind != shell::WindowEventKind::CloseRequested) return;
    // Hiding alone would not keep the window: the close has to be refused too, or it would go
    // ahead after this listener returns.
    event.prevent_close();
    (void)window.hide();
}

void bring_back_main_window(shell::Shell& shell, const shell::Activation& activation) {
    shell::Window* main = shell.window("main");
    // There is no main window until the Ready step has made it, so an earlier request does
    // nothing.
    if (!main) return;
    (void)main->unminimize();
    (void)main->show();
    // The user asked: what came with the request lets the window in front
    // where the desktop keeps windows from taking the focus on their own.
    (void)main->set_focus(activation);
}

}  // namespace tessik::app
