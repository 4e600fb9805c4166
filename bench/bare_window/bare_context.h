/* The start of every bare WebKitGTK program of the benchmarks: the
 * arguments URL CERTIFICATE HOST, and the default web context trusting the
 * PEM certificate for HOST, as developer builds of Tessik trust the local
 * test certificate. */
#pragma once

#include <stdio.h>
#include <webkit2/webkit2.h>

/* The context, or NULL after saying why on standard error; *status is then
 * the exit status (2 for a usage error). */
static WebKitWebContext *bare_context(int argc, char **argv, int *status) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s URL CERTIFICATE HOST\n", argv[0]);
        *status = 2;
        return NULL;
    }
    GError *error = NULL;
    GTlsCertificate *certificate = g_tls_certificate_new_from_file(argv[2], &error);
    if (!certificate) {
        fprintf(stderr, "cannot read %s: %s\n", argv[2], error->message);
        g_error_free(error);
        *status = 1;
        return NULL;
    }
    WebKitWebContext *context = webkit_web_context_get_default();
    webkit_web_context_allow_tls_certificate_for_host(context, certificate, argv[3]);
    g_object_unref(certificate);
    return context;
}
