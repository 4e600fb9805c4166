#include <atomic>

#include "shell/gtk/gtk_backend.h"

namespace tessik::shell::gtk {

namespace {

struct SchemeRoute {
    GtkShell* shell;
    SchemeHandler handler;
};

std::vector<std::uint8_t> read_body(WebKitURISchemeRequest* request) {
    std::vector<std::uint8_t> body;
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (!stream) return body;
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        gsize read = 0;
        if (!g_input_stream_read_all(stream, chunk, sizeof chunk, &read, nullptr, nullptr)) break;
        body.insert(body.end(), chunk, chunk + read);
        if (read < sizeof chunk) break;
    }
    g_object_unref(stream);
    return body;
}

void finish(WebKitURISchemeRequest* request, const SchemeResponse& reply) {
    GBytes* bytes = g_bytes_new(reply.body.data(), reply.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(reply.body.size()));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(reply.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // The page can read Content-Type only when it travels in this map.
    for (const auto& [name, value] : reply.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

void handle(WebKitURISchemeRequest* request, gpointer data) {
    auto* route = static_cast<SchemeRoute*>(data);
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
    std::shared_ptr<WebKitURISchemeRequest> held(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), g_object_unref);
    incoming.body_reader = [held] { return read_body(held.get()); };
    if (WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request)) {
        if (GtkWindowImpl* window = route->shell->window_for(view)) incoming.window_label = window->label();
    }

    g_object_ref(request);
    GtkShell* shell = route->shell;
    auto answered = std::make_shared<std::atomic<bool>>(false);
    SchemeResponder respond = [shell, request, answered](SchemeResponse reply) {
        if (answered->exchange(true)) return;
        shell->dispatch([request, reply = std::move(reply)] {
            finish(request, reply);
            g_object_unref(request);
        });
    };
    route->handler(incoming, std::move(respond));
}

}  // namespace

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
