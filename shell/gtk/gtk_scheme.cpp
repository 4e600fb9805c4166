#include "shell/glib/glib_ptr.h"
#include "shell/glib/guarded.h"
#include "shell/gtk/gtk_backend.h"
#include "shell/routed_request.h"

namespace tessik::shell::gtk {

namespace {

struct SchemeRoute {
    GtkShell* shell;
    SchemeHandler handler;
};

// The whole body, or an error: a body cut short by a failed read must not
// pass for the request the page sent.
Expected<std::vector<std::uint8_t>> read_body(WebKitURISchemeRequest* request) {
    std::vector<std::uint8_t> body;
    const glib::Owned<GInputStream> stream{webkit_uri_scheme_request_get_http_body(request)};
    if (!stream) return body;
    std::uint8_t chunk[64 * 1024];
    glib::Error error;
    for (;;) {
        gsize read = 0;
        if (!g_input_stream_read_all(stream.get(), chunk, sizeof chunk, &read, nullptr, glib::out(error))) break;
        body.insert(body.end(), chunk, chunk + read);
        if (read < sizeof chunk) break;
    }
    if (error) return fail(std::string("the request body could not be read: ") + error->message);
    return body;
}

void finish(WebKitURISchemeRequest* request, SchemeResponse reply) {
    // The body moves into the stream as it is; a large reply is not copied.
    auto* body = new std::vector<std::uint8_t>(std::move(reply.body));
    const glib::Bytes bytes{g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); },
        body)};
    const glib::Owned<GInputStream> stream{g_memory_input_stream_new_from_bytes(bytes.get())};
    const glib::Owned<WebKitURISchemeResponse> response{
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get())))};
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(reply.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // The page can read Content-Type only when it travels in this map.
    for (const auto& [name, value] : reply.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// The reply is made first, so that whatever goes wrong after still
// answers the page.
void route_scheme_request(WebKitURISchemeRequest* request, const SchemeRoute& route) {
    const auto held = glib::share(request);
    PendingReply reply(*route.shell, [held](SchemeResponse response) { finish(held.get(), std::move(response)); });
    SchemeRequest incoming;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    incoming.method = method ? method : "GET";
    incoming.url = webkit_uri_scheme_request_get_uri(request);
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        soup_message_headers_foreach(
            headers,
            [](const char* name, const char* value, gpointer out) {
                static_cast<SchemeRequest*>(out)->headers.emplace_back(name, value);
            },
            &incoming);
    }
    // Read on demand, on the main thread, while the request is alive: the
    // handler asks before it answers.
    incoming.body_reader = [held] { return read_body(held.get()); };
    if (WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request)) {
        if (GtkWindowImpl* window = route.shell->window_for(view)) incoming.window_label = window->label();
    }
    route.handler(incoming, std::move(reply));
}

void handle(WebKitURISchemeRequest* request, gpointer data) {
    glib::guarded("a scheme request", [&] { route_scheme_request(request, *static_cast<SchemeRoute*>(data)); });
}

// --- The same requests as reply-capable messages -------------------------

struct MessageRoute {
    GtkShell* shell;
    std::string scheme;
    std::string window_label;
};

void route_message(JSCValue* message, WebKitScriptMessageReply* reply, const MessageRoute& route) {
    const auto& handlers = route.shell->scheme_handlers();
    auto handler = handlers.find(route.scheme);
    auto request = routed_request(script_string(message).value_or(""), route.scheme);
    if (handler == handlers.end() || !request) {
        webkit_script_message_reply_return_error_message(
            reply, request ? "the scheme has no handler" : request.error().message.c_str());
        return;
    }
    request->window_label = route.window_label;
    const auto context = glib::share(jsc_value_get_context(message));
    const std::shared_ptr<WebKitScriptMessageReply> held(webkit_script_message_reply_ref(reply),
                                                         webkit_script_message_reply_unref);
    handler->second(*request, PendingReply(*route.shell, [context, held](SchemeResponse response) {
                        const glib::Owned<JSCValue> value{
                            jsc_value_new_string(context.get(), reply_text(response).c_str())};
                        webkit_script_message_reply_return_value(held.get(), value.get());
                    }));
}

gboolean on_routed_request(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
    glib::guarded("a routed scheme request",
                  [&] { route_message(message, reply, *static_cast<MessageRoute*>(data)); });
    return TRUE;
}

}  // namespace

std::optional<std::string> script_string(JSCValue* value) {
    if (!jsc_value_is_string(value)) return std::nullopt;
    const glib::Bytes bytes{jsc_value_to_string_as_bytes(value)};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    return std::string(data ? data : "", size);
}

void attach_scheme_route(GtkShell& shell, WebKitUserContentManager* content, const std::string& scheme,
                         const std::string& window_label) {
    const std::string name = scheme + "-request";
    webkit_user_content_manager_register_script_message_handler_with_reply(content, name.c_str(), bridge_world_name);
    // The route is the handler's own. The shell it points to outlives every
    // window, and no message comes once the window's web view is gone.
    g_signal_connect_data(content, ("script-message-with-reply-received::" + name).c_str(),
                          G_CALLBACK(on_routed_request), new MessageRoute{&shell, scheme, window_label},
                          [](gpointer data, GClosure*) { delete static_cast<MessageRoute*>(data); }, GConnectFlags(0));
}

void attach_scheme_handler(GtkShell& shell, const std::string& scheme, SchemeHandler handler) {
    webkit_web_context_register_uri_scheme(shell.web_context(), scheme.c_str(), handle,
                                           new SchemeRoute{&shell, std::move(handler)},
                                           [](gpointer data) { delete static_cast<SchemeRoute*>(data); });
    // An https page may fetch from the scheme only when it counts as secure,
    // else every request is blocked as mixed content.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(shell.web_context());
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tessik::shell::gtk
