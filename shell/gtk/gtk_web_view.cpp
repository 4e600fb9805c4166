// The web view inside the window: its scripts and message handlers, its
// settings, its signals, and what the program asks of the page through it.

#include "base/log.h"
#include "shell/glib/guarded.h"
#include "shell/gtk/gtk_backend.h"

namespace tessik::shell::gtk {

void GtkWindowImpl::create_web_view() {
    WebKitUserContentManager* content = create_content_manager();
    m_web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_shell.web_context(),
                                              "user-content-manager", content, nullptr));
    g_object_unref(content);
    apply_media_settings();
    // The web view opens no window either way: a page's window.open only
    // asks the new-window handler, which judges by the user's action and by
    // who asked. Left to the web view's own blocker, the application's
    // window.open after an await (no click left to go by) would never ask.
    webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(m_web_view), TRUE);
    connect_web_view_signals();
    gtk_box_pack_start(GTK_BOX(m_box), GTK_WIDGET(m_web_view), TRUE, TRUE, 0);
}

WebKitUserContentManager* GtkWindowImpl::create_content_manager() {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Built-in pages get no user script, so neither the bridge nor its key.
    const std::string builtin_pages = std::string(builtin_page_scheme) + "://*/*";
    const char* const no_scripts_on[] = {builtin_pages.c_str(), nullptr};
    for (const auto& user_script : m_config.user_scripts) {
        const char* source = user_script.source.c_str();
        // Top frame only: no frame, whatever its origin, gets the bridge.
        WebKitUserScript* script =
            user_script.world == ScriptWorld::Bridge
                ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, bridge_world_name,
                                                   nullptr, no_scripts_on)
                : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, no_scripts_on);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }
    for (const auto& [name, handler] : m_shell.message_handlers()) {
        // Only the bridge world sees the handler, so page code and frames
        // have nothing to post to.
        webkit_user_content_manager_register_script_message_handler_in_world(content, name.c_str(),
                                                                             bridge_world_name);
        m_message_routes.push_back(std::make_unique<MessageRoute>(MessageRoute{this, name}));
        // WebKit may keep the content manager past the web view; the
        // window disconnects its routes when it goes.
        m_signals.connect(content, ("script-message-received::" + name).c_str(),
                          G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result,
                                         MessageRoute* route) {
                              glib::guarded("a bridge message",
                                            [&] { route->window->on_script_message(route->name, result); });
                          }),
                          m_message_routes.back().get());
    }
    for (const auto& [scheme, handler] : m_shell.scheme_handlers()) {
        attach_scheme_route(m_shell, content, scheme, m_config.label);
    }
    return content;
}

void GtkWindowImpl::connect_web_view_signals() {
    m_signals.connect(m_web_view, "permission-request",
                      G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* request, GtkWindowImpl* window) -> gboolean {
                          // Unanswered, WebKit refuses the request.
                          return glib::guarded("a permission request", gboolean(FALSE),
                                               [&]() -> gboolean { return window->on_permission_request(request); });
                      }),
                      this);
    m_signals.connect(m_web_view, "decide-policy",
                      G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     GtkWindowImpl* window) -> gboolean {
                          bool decided = false;
                          const gboolean handled = glib::guarded("a policy decision", gboolean(FALSE), [&] {
                              const gboolean answer = window->on_decide_policy(decision, type);
                              decided = true;
                              return answer;
                          });
                          if (decided) return handled;
                          // WebKit's own default would let it through unjudged.
                          webkit_policy_decision_ignore(decision);
                          return TRUE;
                      }),
                      this);
    m_signals.connect(m_web_view, "load-changed",
                      G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent load_event, GtkWindowImpl* window) {
                          glib::guarded("a load's progress", [&] {
                              switch (load_event) {
                                  case WEBKIT_LOAD_STARTED: window->on_load_started(); break;
                                  case WEBKIT_LOAD_COMMITTED: window->on_document_committed(); break;
                                  case WEBKIT_LOAD_FINISHED: window->on_load_finished(); break;
                                  default: break;
                              }
                          });
                      }),
                      this);
    m_signals.connect(m_web_view, "load-failed",
                      G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                                     GtkWindowImpl* window) -> gboolean {
                          return glib::guarded("a failed load", gboolean(FALSE), [&]() -> gboolean {
                              return window->on_load_failed(uri, load_failure_reason_of(error));
                          });
                      }),
                      this);
    // A certificate that is not trusted comes here instead; nothing is ever
    // allowed past it but the one a developer build trusts.
    m_signals.connect(m_web_view, "load-failed-with-tls-errors",
                      G_CALLBACK(+[](WebKitWebView*, const char* uri, GTlsCertificate* certificate,
                                     GTlsCertificateFlags, GtkWindowImpl* window) -> gboolean {
                          return glib::guarded("a certificate failure", gboolean(FALSE),
                                               [&]() -> gboolean { return window->on_tls_failure(uri, certificate); });
                      }),
                      this);
    // A page may pop a menu up only soon after the user pressed something.
    m_signals.connect(m_web_view, "button-press-event",
                      G_CALLBACK(+[](GtkWidget*, GdkEventButton*, GtkWindowImpl* window) -> gboolean {
                          glib::guarded("a button press", [window] { window->on_user_input(); });
                          return FALSE;
                      }),
                      this);
    m_signals.connect(m_web_view, "web-process-terminated",
                      G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, GtkWindowImpl* window) {
                          glib::guarded("an ended web process", [&] { window->on_web_process_terminated(reason); });
                      }),
                      this);
    if (m_shell.options().test_hooks) {
        // No data; kept with the window's handlers all the same, so that
        // every handler on the web view goes when the window does.
        m_signals.connect(m_web_view, "context-menu",
                          G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                         gpointer) -> gboolean {
                              glib::guarded("a context menu", [menu] { report_spelling_guesses(menu); });
                              return FALSE;
                          }),
                          nullptr);
    }
    m_signals.connect(m_web_view, "create",
                      G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action,
                                     GtkWindowImpl* window) -> GtkWidget* {
                          glib::guarded("a new window request", [&] { window->on_create(action); });
                          return nullptr;
                      }),
                      this);
}

void GtkWindowImpl::evaluate_script(const std::string& script, ScriptWorld world) {
    const char* world_name = world == ScriptWorld::Bridge ? bridge_world_name : nullptr;
    webkit_web_view_evaluate_javascript(m_web_view, script.c_str(), static_cast<gssize>(script.size()), world_name,
                                        nullptr, nullptr, nullptr, nullptr);
}

std::string GtkWindowImpl::current_url() const {
    const char* uri = webkit_web_view_get_uri(m_web_view);
    return uri ? uri : "";
}

void GtkWindowImpl::load_url(const std::string& url) { webkit_web_view_load_uri(m_web_view, url.c_str()); }

void GtkWindowImpl::execute_editing_command(EditCommand command) {
    const char* name = WEBKIT_EDITING_COMMAND_COPY;
    switch (command) {
        case EditCommand::Undo: name = WEBKIT_EDITING_COMMAND_UNDO; break;
        case EditCommand::Redo: name = WEBKIT_EDITING_COMMAND_REDO; break;
        case EditCommand::Cut: name = WEBKIT_EDITING_COMMAND_CUT; break;
        case EditCommand::Copy: name = WEBKIT_EDITING_COMMAND_COPY; break;
        case EditCommand::Paste: name = WEBKIT_EDITING_COMMAND_PASTE; break;
        case EditCommand::SelectAll: name = WEBKIT_EDITING_COMMAND_SELECT_ALL; break;
    }
    webkit_web_view_execute_editing_command(m_web_view, name);
}

Status GtkWindowImpl::toggle_devtools() {
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(m_web_view), TRUE);
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(m_web_view);
    // The inspector has a view of its own only while it is open.
    if (webkit_web_inspector_get_web_view(inspector)) {
        webkit_web_inspector_close(inspector);
    } else {
        webkit_web_inspector_show(inspector);
    }
    return {};
}

void GtkWindowImpl::on_web_process_terminated(WebKitWebProcessTerminationReason reason) {
    WindowEvent event;
    event.kind = WindowEventKind::WebProcessTerminated;
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            event.web_process_end = WebProcessEnd::Crashed;
            base::program_log().write(base::LogLevel::Warning, "the web process of window `" + label() + "` crashed");
            break;
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            event.web_process_end = WebProcessEnd::ExceededMemoryLimit;
            base::program_log().write(base::LogLevel::Warning,
                                      "the web process of window `" + label() + "` went over its memory limit");
            break;
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: event.web_process_end = WebProcessEnd::TerminatedByProgram; break;
    }
    emit(event);
}

void GtkWindowImpl::on_script_message(const std::string& name, WebKitJavascriptResult* result) {
    auto handler = m_shell.message_handlers().find(name);
    if (handler == m_shell.message_handlers().end()) return;
    // Whole, with any NUL in it: the bridge separates parts of a message so.
    auto text = script_string(webkit_javascript_result_get_js_value(result));
    if (!text) return;
    handler->second(ScriptMessage{m_config.label, std::move(*text)});
}

}  // namespace tessik::shell::gtk
