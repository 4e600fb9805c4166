// Where the web view may go: the program's navigation policy, new-window
// requests, responses that become downloads, server errors, failed and
// finished loads and the built-in pages shown in place of failed ones.

#include "shell/gtk/gtk_backend.h"
#include "shell/load_failure.h"

namespace tessik::shell::gtk {

namespace {

namespace code = load_error_code;
static_assert(code::network_unknown_protocol == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL);
static_assert(code::network_cancelled == WEBKIT_NETWORK_ERROR_CANCELLED);
static_assert(code::network_file_does_not_exist == WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST);
static_assert(code::policy_interrupted_by_policy_change == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
static_assert(code::plugin_will_handle_load == WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD);
static_assert(code::io_cancelled == G_IO_ERROR_CANCELLED);

LoadErrorDomain domain_of(GQuark domain) {
    if (domain == WEBKIT_NETWORK_ERROR) return LoadErrorDomain::WebKitNetwork;
    if (domain == WEBKIT_POLICY_ERROR) return LoadErrorDomain::WebKitPolicy;
    if (domain == WEBKIT_PLUGIN_ERROR) return LoadErrorDomain::WebKitPlugin;
    if (domain == G_IO_ERROR) return LoadErrorDomain::GioIo;
    if (domain == G_TLS_ERROR) return LoadErrorDomain::GioTls;
    return LoadErrorDomain::Other;
}

bool is_builtin_page_url(const char* uri) {
    // The scheme comes back in lower case, however the page spelt it.
    const char* scheme = uri ? g_uri_peek_scheme(uri) : nullptr;
    return scheme && builtin_page_scheme == scheme;
}

const char* requested_uri(WebKitNavigationAction* action) {
    return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

WebKitNavigationAction* action_of(WebKitPolicyDecision* decision) {
    return webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
}

// How many navigations are remembered for the downloads they may turn
// into: enough for a page's burst, few enough to look through at once.
constexpr std::size_t remembered_navigations = 32;

}  // namespace

std::string referrer_of(WebKitURIRequest* request) {
    SoupMessageHeaders* headers = request ? webkit_uri_request_get_http_headers(request) : nullptr;
    const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
    return referrer ? referrer : "";
}

NavigationRequest GtkWindowImpl::navigation_request(WebKitNavigationAction* action) const {
    const char* uri = requested_uri(action);
    const char* shown = webkit_web_view_get_uri(m_web_view);
    return {uri ? uri : "", webkit_navigation_action_is_user_gesture(action) != FALSE,
            referrer_of(webkit_navigation_action_get_request(action)), shown ? shown : ""};
}

void GtkWindowImpl::remember_navigation(NavigationRequest request) {
    if (m_recent_navigations.size() == remembered_navigations) m_recent_navigations.pop_front();
    m_recent_navigations.push_back(std::move(request));
}

std::optional<NavigationRequest> GtkWindowImpl::recent_navigation_to(const std::string& uri) const {
    for (auto it = m_recent_navigations.rbegin(); it != m_recent_navigations.rend(); ++it) {
        if (it->url == uri) return *it;
    }
    return std::nullopt;
}

LoadFailureReason load_failure_reason_of(const GError* error) {
    return load_failure_reason(domain_of(error->domain), error->code);
}

bool GtkWindowImpl::on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            const NavigationRequest request = navigation_request(action_of(decision));
            // Built-in pages are only ever shown in place of a failed load.
            if (is_builtin_page_url(request.url.c_str())) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            if (!m_config.on_navigation) return FALSE;
            if (m_config.on_navigation(request)) {
                // Its response may turn it into a download, which then
                // needs to know who started it.
                remember_navigation(request);
                webkit_policy_decision_use(decision);
            } else {
                webkit_policy_decision_ignore(decision);
            }
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
            const NavigationRequest request = navigation_request(action_of(decision));
            if (m_config.on_new_window && !is_builtin_page_url(request.url.c_str())) {
                (void)m_config.on_new_window(request);
            }
            // No second window, whatever the handler says: there is nowhere
            // to put one.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            // Refused before a byte of the body is shown.
            if (on_server_error(response)) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            if (!webkit_response_policy_decision_is_mime_type_supported(response) && m_config.on_download) {
                webkit_policy_decision_download(decision);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

void GtkWindowImpl::on_create(WebKitNavigationAction* action) {
    const NavigationRequest request = navigation_request(action);
    if (m_config.on_new_window && !is_builtin_page_url(request.url.c_str())) (void)m_config.on_new_window(request);
}

bool GtkWindowImpl::on_server_error(WebKitResponsePolicyDecision* decision) {
    if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return false;
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    if (!is_server_error_status(static_cast<int>(webkit_uri_response_get_status_code(response)))) return false;
    return on_load_failed(webkit_uri_response_get_uri(response), LoadFailureReason::ServerError);
}

bool GtkWindowImpl::showing_builtin_page() const {
    // The main resource of a built-in page is its base, on the built-in
    // scheme, while the web view's address is the page that failed.
    WebKitWebResource* resource = webkit_web_view_get_main_resource(m_web_view);
    return resource && is_builtin_page_url(webkit_web_resource_get_uri(resource));
}

void GtkWindowImpl::on_load_started() { m_load_failed = false; }

void GtkWindowImpl::on_document_committed() {
    WindowEvent event;
    event.kind = WindowEventKind::DocumentCommitted;
    event.builtin_page = showing_builtin_page();
    emit(event);
}

void GtkWindowImpl::on_load_finished() {
    // The web view says "finished" after a failure too.
    if (m_load_failed) return;
    const bool builtin_page = showing_builtin_page();
    if (!builtin_page) m_certificate_trust_renewed = false;
    WindowEvent event;
    event.kind = WindowEventKind::LoadFinished;
    event.builtin_page = builtin_page;
    emit(event);
}

bool GtkWindowImpl::on_tls_failure(const char* uri, GTlsCertificate* certificate) {
    // Tried once more with the trust renewed; should that fail too, the
    // failure is shown like any other.
    if (uri && !m_certificate_trust_renewed && m_shell.renew_developer_certificate_trust(uri, certificate)) {
        m_load_failed = true;
        m_certificate_trust_renewed = true;
        // Loaded once the failed load has wound down.
        m_shell.dispatch([shell = &m_shell, label = label(), again = std::string(uri)] {
            if (Window* window = shell->window(label)) window->load_url(again);
        });
        return true;
    }
    return on_load_failed(uri, LoadFailureReason::Tls);
}

bool GtkWindowImpl::on_load_failed(const char* uri, LoadFailureReason reason) {
    m_load_failed = true;
    WindowEvent event;
    event.kind = WindowEventKind::LoadFailed;
    event.load_failure = {reason, uri ? uri : ""};
    emit(event);
    return event.failure_handled();
}

void GtkWindowImpl::show_builtin_page(const std::string& html, const std::string& failed_url) {
    // Shown for the failed address, which the web view keeps reporting, but
    // as a document of the built-in scheme, which no user script matches.
    // A page shown for a failed load skips the navigation policy.
    const std::string base = std::string(builtin_page_scheme) + "://window/";
    const std::string shown_for = failed_url.empty() ? base : failed_url;
    webkit_web_view_load_alternate_html(m_web_view, html.c_str(), shown_for.c_str(), base.c_str());
}

}  // namespace tessik::shell::gtk
