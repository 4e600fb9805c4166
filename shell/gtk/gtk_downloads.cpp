// Downloads, from the web view's start of one to its end: the program's
// handler decides where the file goes and hears how it ended.

#include "base/log.h"
#include "shell/glib/glib_ptr.h"
#include "shell/glib/guarded.h"
#include "shell/gtk/gtk_backend.h"

namespace tessik::shell::gtk {

namespace {

// What the handlers of one download share. Each handler holds a share of
// its own, dropped when the download goes, so it lives as long as any of
// them can run.
struct DownloadContext {
    DownloadHandler handler;
    std::string url;
    // Whether the user's action led to it, and the document that started
    // it, as far as known.
    bool user_gesture = false;
    std::string initiator;
    // Set by "failed", which comes before "finished".
    std::optional<std::string> failure;
    bool cancelled = false;
};
using SharedContext = std::shared_ptr<DownloadContext>;

// false when the download is not to go anywhere.
bool place_download(WebKitDownload* download, const char* suggested, DownloadContext& context) {
    DownloadEvent event;
    event.kind = DownloadEvent::Kind::Requested;
    event.url = context.url;
    event.suggested_file_name = suggested ? suggested : "";
    event.user_gesture = context.user_gesture;
    event.initiator = context.initiator;
    if (!context.handler(event)) return false;
    // A file name with "#" or "%" must name that file, not a fragment or an
    // escape.
    const glib::Text uri{g_filename_to_uri(event.destination.c_str(), nullptr, nullptr)};
    if (!uri) return false;
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, uri.get());
    return true;
}

// Anything but a file path cancels: a refusal, or a destination that is
// not an absolute path, which has no file URI.
gboolean decide_destination(WebKitDownload* download, const char* suggested, SharedContext* shared) {
    const bool placed = glib::guarded("choosing a download's file", false, [&] {
        return place_download(download, suggested, **shared);
    });
    if (!placed) webkit_download_cancel(download);
    return TRUE;
}

void remember_failure(GError* error, DownloadContext& context) {
    context.failure = error && error->message ? error->message : "unknown error";
    // A cancel is ours (a refused name) and needs no line; anything else
    // would leave the user wondering where the file went. The address stays
    // out: download links often carry a token.
    if (error && g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
        context.cancelled = true;
    } else {
        base::program_log().write(base::LogLevel::Error, "a download failed: " + *context.failure);
    }
}

void report_end(WebKitDownload* download, const DownloadContext& context) {
    DownloadEvent event;
    event.kind = DownloadEvent::Kind::Finished;
    event.url = context.url;
    if (const char* destination = webkit_download_get_destination(download)) {
        if (const glib::Text path{g_filename_from_uri(destination, nullptr, nullptr)}) event.destination = path.get();
    }
    event.success = !context.failure;
    event.cancelled = context.cancelled;
    if (context.failure) event.failure = *context.failure;
    (void)context.handler(event);
}

void note_failure(WebKitDownload*, GError* error, SharedContext* shared) {
    glib::guarded("a failed download", [&] { remember_failure(error, **shared); });
}

void report_finished(WebKitDownload* download, SharedContext* shared) {
    glib::guarded("a finished download", [&] { report_end(download, **shared); });
}

void connect_download(WebKitDownload* download, const char* signal, GCallback callback, const SharedContext& context) {
    connect_owning(download, signal, callback, new SharedContext(context));
}

}  // namespace

void GtkShell::on_download_started(WebKitDownload* download) {
    GtkWindowImpl* owner = window_for(webkit_download_get_web_view(download));
    if (!owner || !owner->config().on_download) return;
    WebKitURIRequest* request = webkit_download_get_request(download);
    auto context = std::make_shared<DownloadContext>();
    context->handler = owner->config().on_download;
    context->url = request ? webkit_uri_request_get_uri(request) : "";
    // The download's own request says nothing of a user's action: the
    // navigation it came from does. Without one the window let through,
    // there was no such action as far as the program can tell.
    context->initiator = referrer_of(request);
    if (const auto navigation = owner->recent_navigation_to(context->url)) {
        context->user_gesture = navigation->user_gesture;
        if (context->initiator.empty()) context->initiator = navigation->initiator;
    }
    // The handler is a copy of the window's: a download goes on, and is
    // reported, after its window is gone.
    connect_download(download, "decide-destination", G_CALLBACK(decide_destination), context);
    connect_download(download, "failed", G_CALLBACK(note_failure), context);
    // "failed" comes before "finished"; finished reports once either way.
    connect_download(download, "finished", G_CALLBACK(report_finished), context);
}

}  // namespace tessik::shell::gtk
