/* The message path's own floor: what WebKitGTK alone costs for a call that
 * goes the way the bridge's message path must go, with nothing of Tessik's
 * in it (no isolated world, no checks, no worker thread).
 *
 * The page posts bytes as base64 text to the script message handler
 * "bench"; the handler decodes them, encodes them again (the echo) and
 * evaluates `deliver("<base64>")` in the page, as the bridge evaluates its
 * replies. The "bench" scheme answers a POST with its body, the same fetch
 * floor as the real program's benchmark.
 *
 * Usage: bare_message URL CERTIFICATE HOST
 * Trusts the PEM certificate for HOST and loads URL (bare_message.html,
 * served by the benchmark's local server, which also takes its report). */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

#include "bench/bare_window/bare_context.h"

static WebKitWebView *view;

static void on_message(WebKitUserContentManager *manager, WebKitJavascriptResult *result, gpointer data) {
    (void)manager;
    (void)data;
    GBytes *text = jsc_value_to_string_as_bytes(webkit_javascript_result_get_js_value(result));
    gsize size = 0;
    const char *chars = g_bytes_get_data(text, &size);
    /* g_base64_decode wants a NUL-terminated string. */
    char *terminated = g_strndup(chars, size);
    g_bytes_unref(text);
    gsize length = 0;
    guchar *bytes = g_base64_decode(terminated, &length);
    g_free(terminated);
    char *encoded = g_base64_encode(bytes, length);
    g_free(bytes);
    GString *script = g_string_sized_new(strlen(encoded) + 16);
    g_string_append(script, "deliver(\"");
    g_string_append(script, encoded);
    g_string_append(script, "\")");
    g_free(encoded);
    webkit_web_view_evaluate_javascript(view, script->str, (gssize)script->len, NULL, NULL, NULL, NULL, NULL);
    g_string_free(script, TRUE);
}

static void on_echo(WebKitURISchemeRequest *request, gpointer data) {
    (void)data;
    GByteArray *body = g_byte_array_new();
    GInputStream *stream = webkit_uri_scheme_request_get_http_body(request);
    if (stream) {
        guint8 chunk[64 * 1024];
        gsize read = 0;
        while (g_input_stream_read_all(stream, chunk, sizeof chunk, &read, NULL, NULL) && read > 0) {
            g_byte_array_append(body, chunk, (guint)read);
        }
        g_object_unref(stream);
    }
    const gint64 size = body->len;
    GBytes *bytes = g_byte_array_free_to_bytes(body);
    GInputStream *reply = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse *response = webkit_uri_scheme_response_new(reply, size);
    webkit_uri_scheme_response_set_content_type(response, "application/octet-stream");
    SoupMessageHeaders *headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(reply);
}

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);
    int status = 0;
    WebKitWebContext *context = bare_context(argc, argv, &status);
    if (!context) return status;
    webkit_web_context_register_uri_scheme(context, "bench", on_echo, NULL, NULL);
    WebKitSecurityManager *security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "bench");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench");

    WebKitUserContentManager *content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_message), NULL);
    webkit_user_content_manager_register_script_message_handler(content, "bench");

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 860);
    gtk_window_set_title(GTK_WINDOW(window), "Bare WebKitGTK messages");
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                        content, NULL));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    webkit_web_view_load_uri(view, argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
