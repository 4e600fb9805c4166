/* The floor that Tessik's start time and memory are measured against: one
 * GTK window holding one WebKit web view on one URL, and nothing else (no
 * bridge, no menus, no spell checking, default web context).
 *
 * Usage: bare_window URL CERTIFICATE HOST
 * Trusts the PEM certificate for HOST, as developer builds of Tessik trust
 * the local test certificate, and writes "load-finished <seconds>" to
 * standard output when the main frame has loaded, timed from the start of
 * main. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

#include "bare_context.h"

static gint64 started;

static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
    (void)view;
    (void)data;
    if (event != WEBKIT_LOAD_FINISHED) return;
    printf("load-finished %.3f\n", (g_get_monotonic_time() - started) / 1e6);
    fflush(stdout);
}

int main(int argc, char **argv) {
    started = g_get_monotonic_time();
    gtk_init(&argc, &argv);
    int status = 0;
    WebKitWebContext *context = bare_context(argc, argv, &status);
    if (!context) return status;

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    /* Tessik's window is this size. */
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 860);
    gtk_window_set_title(GTK_WINDOW(window), "Bare WebKitGTK");
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    GtkWidget *view = webkit_web_view_new_with_context(context);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
