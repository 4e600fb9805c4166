#include "app/application.h"

#include <unistd.h>

#include <cstdio>

#include "base/log.h"
#include "window/menu/app_menu.h"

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
    std::fflush(stderr);
    // Inside the event loop, unwinding through the toolkit would only add
    // ways to fail; nothing is left to save at this point.
    _exit(stop.exit_status);
}

Application::Application(shell::Shell& shell, PluginRegistry plugins, SetupStep setup, FatalHandler fatal,
                         PluginLinks links)
    : m_shell(shell),
      m_plugins(std::move(plugins)),
      m_setup(std::move(setup)),
      m_fatal(std::move(fatal)),
      m_links(std::move(links)) {}

Status Application::build(const BuiltinValues& values) {
    for (auto& plugin : m_plugins.plugins()) {
        if (plugin.initialise) {
            bridge::PluginContext context{m_shell,        m_links.events, m_links.channels, m_links.desktop,
                                          values.plugin_settings(plugin.name), base::program_log()};
            if (auto status = plugin.initialise(context); !status) {
                return fail("plugin " + plugin.name + " failed to initialise: " + status.error().message);
            }
        }
        if (plugin.on_window_created) m_shell.add_window_created_hook(plugin.on_window_created);
    }
    m_shell.add_window_event_listener(hide_instead_of_closing);
    const auto& package = values.package();
    return m_shell.install_menu(window::build_app_menu(package.name, package.version.to_string()));
}

int Application::run() {
    int code = m_shell.run([this](const shell::RunEvent& event) { on_run_event(event); });
    for (auto& plugin : m_plugins.plugins()) {
        if (plugin.on_loop_ended) code = plugin.on_loop_ended(code);
    }
    return code;
}

void Application::on_run_event(const shell::RunEvent& event) {
    using Kind = shell::RunEvent::Kind;
    if (event.kind == Kind::Ready) {
        if (auto status = m_setup(m_shell); !status) {
            m_fatal({"Failed to setup app: " + status.error().message, 1});
            return;
        }
    } else if (event.kind == Kind::Reactivated) {
        bring_back_main_window(m_shell);
    }
    // Exit requests pass through untouched: nothing here refuses them.
    for (auto& plugin : m_plugins.plugins()) {
        if (plugin.on_run_event) plugin.on_run_event(event);
    }
}

void hide_instead_of_closing(shell::Window& window, shell::WindowEvent& event) {
    if (event.kind != shell::WindowEventKind::CloseRequested) return;
    event.prevent_close();
    (void)window.hide();
}

void bring_back_main_window(shell::Shell& shell) {
    shell::Window* main = shell.window("main");
    if (!main) return;
    (void)main->unminimize();
    (void)main->show();
    (void)main->set_focus();
}

}  // namespace tessik::app
