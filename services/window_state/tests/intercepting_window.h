/*
 * Splits the window interface in two: queries and a few other calls go straight to the target,
 * while calls that show, focus, size, place or change the state of the window also run a callback.
 * For those, the target acts first, then the callback gets the operation's name, and only then
 * does the caller receive the target's status. The callback therefore runs nested inside the
 * caller's work, on the caller's thread, before the caller's next step. No window state is kept
 * here, so a query answers what the target holds at that moment.
 */
#pragma once

// A window that forwards everything to a fake window and reports each change
// it carries out, so a test can act while a restore is in the middle of its
// work, as a window system reporting moves and resizes would.

#include <functional>
#include <string>

#include "shell/fake/fake_shell.h"

namespace tessik::services::window_state::testing_support {

// The target is held by reference and not owned, so it must outlive this object, as must whatever
// the callback captures by reference.
class InterceptingWindow final : public shell::Window {
public:
    // The callback must not be empty: changed calls it without a check, and an empty std::function
    // throws std::bad_function_call.
    InterceptingWindow(shell::fake::FakeWindow& target, std::function<void(const std::string&)> on_change)
        : m_target(target), m_on_change(std::move(on_change)) {}

    const std::string& label() const override { return m_target.label(); }

    Expected<shell::PhysicalSize> inner_size() const override { return m_target.inner_size(); }
    Expected<shell::PhysicalPosition> outer_position() const override { return m_target.outer_position(); }
    Expected<double> scale_factor() const override { return m_target.scale_factor(); }
    Expected<bool> is_maximized() const override { return m_target.is_maximized(); }
    Expected<bool> is_minimized() const override { return m_target.is_minimized(); }
    Expected<bool> is_fullscreen() const override { return m_target.is_fullscreen(); }
    Expected<bool> is_decorated() const override { return m_target.is_decorated(); }
    Expected<bool> is_resizable() const override { return m_target.is_resizable(); }
    Expected<bool> is_visible() const override { return m_target.is_visible(); }
    Expected<bool> is_focused() const override { return m_target.is_focused(); }
    Expected<std::string> title() const override { return m_target.title(); }
    Expected<shell::PhysicalSize> min_inner_size() const override { return m_target.min_inner_size(); }
    Expected<shell::PhysicalSize> outer_size() const override { return m_target.outer_size(); }
    Expected<shell::PhysicalPosition> inner_position() const override { return m_target.inner_position(); }
    Expected<bool> is_maximizable() const override { return m_target.is_maximizable(); }
    Expected<bool> is_minimizable() const override { return m_target.is_minimizable(); }
    Expected<bool> is_closable() const override { return m_target.is_closable(); }
    Expected<bool> is_enabled() const override { return m_target.is_enabled(); }
    Expected<bool> is_always_on_top() const override { return m_target.is_always_on_top(); }
    Expected<shell::Theme> theme() const override { return m_target.theme(); }
    // Passed on without a report, as are the two menu calls below; a callback that counts
    // operations does not see them.
    Status toggle_devtools() override { return m_target.toggle_devtools(); }
    Status set_menu_bar(const shell::CustomMenu& menu, shell::MenuActivated on_activate) override {
        return m_target.set_menu_bar(menu, std::move(on_activate));
    }
    Status popup_menu(const shell::CustomMenu& menu, std::optional<shell::LogicalPosition> at,
                      shell::MenuActivated on_activate) override {
        return m_target.popup_menu(menu, at, std::move(on_activate));
    }
    std::optional<std::chrono::steady_clock::time_point> last_user_input() const override {
        return m_target.last_user_input();
    }

    // The call on the target is an argument of changed and so is evaluated before changed is
    // entered: the target has already acted when the callback runs. The calls below that are
    // written this way keep the same order.
    Status show() override { return changed("show", m_target.show()); }
    Status hide() override { return changed("hide", m_target.hide()); }
    Status set_focus() override { return changed("set_focus", m_target.set_focus()); }
    // Reports the same name as the overload without an activation, so a callback cannot tell the
    // two apart.
    Status set_focus(const shell::Activation& activation) override {
        return changed("set_focus", m_target.set_focus(activation));
    }
    Status request_attention(bool wanted) override {
        return changed("request_attention", m_target.request_attention(wanted));
    }
    Status minimize() override { return changed("minimize", m_target.minimize()); }
    Status unminimize() override { return changed("unminimize", m_target.unminimize()); }
    Status maximize() override { return changed("maximize", m_target.maximize()); }
    Status unmaximize() override { return changed("unmaximize", m_target.unmaximize()); }
    Status set_fullscreen(bool on) override { return changed("set_fullscreen", m_target.set_fullscreen(on)); }
    Status set_decorations(bool on) override { return changed("set_decorations", m_target.set_decorations(on)); }
    Status set_position(shell::PhysicalPosition position) override {
        return changed("set_position", m_target.set_position(position));
    }
    Status set_size(shell::PhysicalSize size) override { return changed("set_size", m_target.set_size(size)); }
    Status request_close() override { return m_target.request_close(); }
    Status start_dragging() override { return m_target.start_dragging(); }

    void evaluate_script(const std::string& script, shell::ScriptWorld world) override {
        m_target.evaluate_script(script, world);
    }
    std::string current_url() const override { return m_target.current_url(); }
    void execute_editing_command(shell::EditCommand command) override { m_target.execute_editing_command(command); }
    void ask_user(const shell::UserQuestion& question, std::function<void(bool)> answer) override {
        m_target.ask_user(question, std::move(answer));
    }
    void load_url(const std::string& url) override { m_target.load_url(url); }
    void show_builtin_page(const std::string& html, const std::string& failed_url) override {
        m_target.show_builtin_page(html, failed_url);
    }
    // Registers on the target, so the listener hears what the target emits; this class emits no
    // events of its own.
    void add_event_listener(shell::WindowEventListener listener) override {
        m_target.add_event_listener(std::move(listener));
    }

private:
    // Does not look at the status, so a failed operation is reported too. If the target refuses
    // set_position, the callback still gets "set_position" and the caller then gets the error. The
    // status is held by value meanwhile, so nothing the callback does to the target alters the
    // answer.
    Status changed(const std::string& operation, Status status) {
        // A callback that calls a reporting method of this same window is entered again from
        // inside itself; acting on another window, or on the target directly, avoids that
        // recursion.
        m_on_change(operation);
        return status;
    }

    shell::fake::FakeWindow& m_target;
    std::function<void(const std::string&)> m_on_change;
};

}  // namespace tessik::services::window_state::testing_support
