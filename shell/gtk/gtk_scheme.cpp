#include <atomic>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/base64.h"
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

void finish(WebKitURISchemeRequest* request, SchemeResponse reply) {
    // The body moves into the stream as it is; a large reply is not copied.
    auto* body = new std::vector<std::uint8_t>(std::move(reply.body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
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

// The first answer only, carried out on the main thread where WebKit's
// objects live; a handler may answer from any thread.
SchemeResponder answer_once(GtkShell* shell, std::function<void(SchemeResponse)> carry_out) {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    return [shell, answered, carry_out = std::move(carry_out)](SchemeResponse response) {
        if (answered->exchange(true)) return;
        shell->dispatch([carry_out, response = std::move(response)]() mutable { carry_out(std::move(response)); });
    };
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
    route->handler(incoming, answer_once(route->shell, [request](SchemeResponse reply) {
                       finish(request, std::move(reply));
                       g_object_unref(request);
                   }));
}

// --- The same requests as reply-capable messages -------------------------

struct MessageRoute {
    GtkShell* shell;
    std::string scheme;
    std::string window_label;
};

using nlohmann::json;

// The request a fetch of the same URL would have made, from the JSON text
// {url, headers: [[name, value], ...], body, origin}. The origin is the one
// the bridge's own script world read from its document; page code can
// neither post here nor change what that world reads.
Expected<SchemeRequest> routed_request(JSCValue* message, const std::string& scheme) {
    auto text = script_string(message);
    json fields = text ? json::parse(*text, nullptr, false) : json();
    if (!fields.is_object()) return fail("a scheme request must be the JSON text of an object");
    const json& url = fields["url"];
    const json& origin = fields["origin"];
    const json& body = fields["body"];
    const json& headers = fields["headers"];
    if (!url.is_string() || !url.get_ref<const std::string&>().starts_with(scheme + "://")) {
        return fail("a scheme request must name a " + scheme + " URL");
    }
    if (!origin.is_string() || !body.is_string() || !headers.is_array()) {
        return fail("a scheme request needs an origin, a body and a header list");
    }
    SchemeRequest request;
    request.method = "POST";
    request.url = url.get<std::string>();
    for (const json& entry : headers) {
        if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string() || !entry[1].is_string()) {
            return fail("a scheme request header must be a name and a value");
        }
        const auto& name = entry[0].get_ref<const std::string&>();
        // A fetch never lets a page set the origin, whatever it asks for.
        if (g_ascii_strcasecmp(name.c_str(), "Origin") != 0) request.headers.emplace_back(name, entry[1].get<std::string>());
    }
    request.headers.emplace_back("Origin", origin.get<std::string>());
    const auto& content = body.get_ref<const std::string&>();
    request.body.assign(content.begin(), content.end());
    return request;
}

// Text for the content types the bridge reads as text, bytes otherwise.
bool is_text_reply(const SchemeResponse& reply) {
    for (const auto& [name, value] : reply.headers) {
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") != 0) continue;
        std::string_view type = std::string_view(value).substr(0, value.find(','));
        while (!type.empty() && g_ascii_isspace(type.front())) type.remove_prefix(1);
        while (!type.empty() && g_ascii_isspace(type.back())) type.remove_suffix(1);
        return type == "application/json" || type == "text/plain";
    }
    return false;
}

// The JSON text {status, headers: [[name, value], ...], body, base64}: the
// body as text, or for bytes as base64, since a reply carries no binary
// value. One string each way keeps the web view's own script heap in this
// process from filling up with objects between its collections.
std::string reply_text(const SchemeResponse& reply) {
    json headers = json::array();
    for (const auto& [name, value] : reply.headers) headers.push_back({name, value});
    const bool text = is_text_reply(reply);
    std::string body;
    if (text) {
        // Text is decoded as a fetch decodes it: bad bytes become U+FFFD.
        gchar* valid = g_utf8_make_valid(reinterpret_cast<const char*>(reply.body.data()),
                                         static_cast<gssize>(reply.body.size()));
        body = valid;
        g_free(valid);
    } else {
        body = base::base64_encode(reply.body);
    }
    json fields = {{"status", reply.status}, {"headers", std::move(headers)}, {"body", std::move(body)}, {"base64", !text}};
    return fields.dump(-1, ' ', false, json::error_handler_t::replace);
}

gboolean on_routed_request(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
    auto* route = static_cast<MessageRoute*>(data);
    const auto& handlers = route->shell->scheme_handlers();
    auto handler = handlers.find(route->scheme);
    auto request = routed_request(message, route->scheme);
    if (handler == handlers.end() || !request) {
        webkit_script_message_reply_return_error_message(
            reply, request ? "the scheme has no handler" : request.error().message.c_str());
        return TRUE;
    }
    request->window_label = route->window_label;
    JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
    webkit_script_message_reply_ref(reply);
    handler->second(*request, answer_once(route->shell, [context, reply](SchemeResponse response) {
                        JSCValue* value = jsc_value_new_string(context, reply_text(response).c_str());
                        webkit_script_message_reply_return_value(reply, value);
                        g_object_unref(value);
                        webkit_script_message_reply_unref(reply);
                        g_object_unref(context);
                    }));
    return TRUE;
}

}  // namespace

std::optional<std::string> script_string(JSCValue* value) {
    if (!jsc_value_is_string(value)) return std::nullopt;
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text(data ? data : "", size);
    g_bytes_unref(bytes);
    return text;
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
