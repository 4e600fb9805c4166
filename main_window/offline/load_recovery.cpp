#include "main_window/offline/load_recovery.h"

#include <cstdint>
#include <memory>
#include <optional>

#include "web/url.h"
#include "main_window/offline/builtin_pages.h"
#include "main_window/offline/crash_policy.h"
#include "main_window/offline/load_failure_policy.h"
#include "main_window/offline/retry_schedule.h"

namespace tessik::main_window {

namespace {

class LoadRecovery : public std::enable_shared_from_this<LoadRecovery> {
public:
    LoadRecovery(shell::Shell& shell, std::string window_label, std::string product_name, web::Url start_url)
        : m_shell(shell),
          m_window_label(std::move(window_label)),
          m_product_name(std::move(product_name)),
          m_start_url(std::move(start_url)) {}

    void on_window_event(shell::Window& window, shell::WindowEvent& event) {
        switch (event.kind) {
            case shell::WindowEventKind::LoadFailed: on_load_failed(window, event); break;
            case shell::WindowEventKind::DocumentCommitted: on_committed(event.builtin_page); break;
            case shell::WindowEventKind::LoadFinished: on_finished(event.builtin_page); break;
            case shell::WindowEventKind::WebProcessTerminated: on_web_process_end(window, event.web_process_end); break;
            default: break;
        }
    }

    void on_network_available() {
        if (m_failure && m_failure->auto_retry == AutoRetry::Yes && !m_retrying) retry_now();
    }

private:
    void on_load_failed(shell::Window& window, shell::WindowEvent& event) {
        auto response = respond_to_load_failure(event.load_failure, m_start_url);
        if (!response) return;
        event.handle_failure();
        m_failure = std::move(*response);
        m_retrying = false;
        ++m_failures;
        show_failure_page(window, event.load_failure.url);
        const auto timer = ++m_timer;
        if (m_failure->auto_retry == AutoRetry::No) return;
        m_shell.dispatch_after(retry_delay(m_failures), [weak = weak_from_this(), timer] {
            auto self = weak.lock();
            if (self && self->m_timer == timer && self->m_failure && !self->m_retrying) self->retry_now();
        });
    }

    void on_committed(bool builtin_page) {
        m_showing_builtin_page = builtin_page;
        if (builtin_page) return;
        // A page of the application is coming in: no retry may replace it.
        // The pauses keep growing, though, until it has come in whole: a
        // server that cuts every answer short is not asked again every
        // second.
        m_failure.reset();
        m_retrying = false;
        ++m_timer;
    }

    void on_finished(bool builtin_page) {
        // A page of the application loaded: the next outage starts the
        // pauses from the shortest again.
        if (!builtin_page) m_failures = 0;
    }

    void on_web_process_end(shell::Window& window, shell::WebProcessEnd end) {
        // Whatever it showed, built-in page or not, went with it.
        m_showing_builtin_page = false;
        if (counts_as_crash(end)) {
            ++m_recent_crashes;
            m_shell.dispatch_after(crash_memory, [weak = weak_from_this()] {
                if (auto self = weak.lock()) --self->m_recent_crashes;
            });
        }
        const std::string again = url_to_load_again(window.current_url(), m_start_url);
        switch (respond_to_web_process_end(end, m_recent_crashes)) {
            case AfterWebProcessEnd::Nothing: return;
            case AfterWebProcessEnd::Reload:
                // A built-in page comes back as it was, with the retries it
                // had planned, if any: the failure it stood for still holds.
                if (m_failure && !m_retrying) {
                    show_failure_page(window, window.current_url());
                    return;
                }
                // In place of any retry planned: this load's outcome
                // decides what comes next.
                ++m_timer;
                m_retrying = m_failure.has_value();
                window.load_url(again);
                return;
            case AfterWebProcessEnd::ShowCrashPage:
                ++m_timer;
                m_retrying = false;
                m_failure = FailureResponse{BuiltinPageKind::Crashed, m_start_url.hostname(), again, AutoRetry::No};
                show_failure_page(window, again);
                return;
        }
    }

    // The page for m_failure, unless it is up already: each failed retry
    // would otherwise load the same page again, and the button under the
    // user's pointer would flicker away.
    void show_failure_page(shell::Window& window, const std::string& failed_url) {
        auto html = builtin_page_html(m_failure->page, m_product_name, m_failure->host, m_failure->retry_url);
        if (m_showing_builtin_page && html == m_shown_html) return;
        window.show_builtin_page(html, failed_url);
        m_shown_html = std::move(html);
    }

    void retry_now() {
        shell::Window* window = m_shell.window(m_window_label);
        if (!window) return;
        // Whatever else was planned is dropped: this attempt's outcome
        // decides the next.
        ++m_timer;
        m_retrying = true;
        window->load_url(m_failure->retry_url);
    }

    shell::Shell& m_shell;
    const std::string m_window_label;
    const std::string m_product_name;
    const web::Url m_start_url;
    // The failure the built-in page stands for, while it does.
    std::optional<FailureResponse> m_failure;
    // Failed loads since the last one that finished, for the pause before
    // the next attempt.
    unsigned m_failures = 0;
    // Crashes of the web process within crash_memory.
    unsigned m_recent_crashes = 0;
    // Only the latest planned retry may run.
    std::uint64_t m_timer = 0;
    // A retry is loading; its failure or its page is still to come.
    bool m_retrying = false;
    bool m_showing_builtin_page = false;
    std::string m_shown_html;
};

}  // namespace

Status attach_load_recovery(shell::Shell& shell, shell::Window& window, LoadRecoverySettings settings) {
    auto start_url = web::Url::parse(settings.start_url);
    if (!start_url) return fail("the start URL `" + settings.start_url + "` does not parse");
    auto recovery =
        std::make_shared<LoadRecovery>(shell, window.label(), std::move(settings.product_name), std::move(*start_url));
    window.add_event_listener(
        [recovery](shell::Window& target, shell::WindowEvent& event) { recovery->on_window_event(target, event); });
    shell.add_network_listener([recovery] { recovery->on_network_available(); });
    return {};
}

}  // namespace tessik::main_window
