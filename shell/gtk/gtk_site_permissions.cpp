// What the page asks the user for: camera, microphone, screen, location and
// notifications, and the dialog that asks.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "shell/glib/glib_ptr.h"
#include "shell/glib/guarded.h"
#include "shell/gtk/gtk_backend.h"

namespace tessik::shell::gtk {

namespace {

// Holds a request until the program answers; one never answered is
// refused when the last reference goes, so the page's promise settles.
class PendingRequest {
public:
    explicit PendingRequest(WebKitPermissionRequest* request) : m_request(glib::retain(request)) {}
    PendingRequest(const PendingRequest&) = delete;
    PendingRequest& operator=(const PendingRequest&) = delete;
    ~PendingRequest() {
        if (!m_answered) webkit_permission_request_deny(m_request.get());
    }

    void answer(bool granted) {
        // Only the first answer counts: after answer(false), a later answer(true) changes nothing.
        if (m_answered) return;
        // Also tells the destructor that the request is settled, so it does not deny it again.
        m_answered = true;
        if (granted) {
            webkit_permission_request_allow(m_request.get());
        } else {
            webkit_permission_request_deny(m_request.get());
        }
    }

private:
    glib::Owned<WebKitPermissionRequest> m_request;
    bool m_answered = false;
};

// Nothing for the requests no page of ours needs; WebKit refuses those.
std::vector<SitePermission> asked_by(WebKitPermissionRequest* request) {
    std::vector<SitePermission> asked;
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        // Screen capture is reported as Screen alone. Otherwise one request can name two devices:
        // a page asking for video and sound yields Camera and Microphone.
        if (webkit_user_media_permission_is_for_display_device(media)) {
            asked.push_back(SitePermission::Screen);
        } else {
            if (webkit_user_media_permission_is_for_video_device(media)) asked.push_back(SitePermission::Camera);
            if (webkit_user_media_permission_is_for_audio_device(media)) asked.push_back(SitePermission::Microphone);
        }
    } else if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
        asked.push_back(SitePermission::DeviceList);
    } else if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
        asked.push_back(SitePermission::Location);
    } else if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
        asked.push_back(SitePermission::Notifications);
    }
    return asked;
}

}  // namespace

// True means the request has been taken over, even if its answer comes later; false leaves it to
// WebKit. With no callback configured, or a kind asked_by does not list, nothing is retained.
bool GtkWindowImpl::on_permission_request(WebKitPermissionRequest* request) {
    if (!m_config.on_site_permission) return false;
    SitePermissionRequest asked{current_url(), asked_by(request)};
    if (asked.asked.empty()) return false;
    // std::function needs a copyable callable and PendingRequest cannot be copied, so the copies
    // share one. They also share its answered flag, and dropping the last copy unanswered denies
    // the request. The single answer covers everything in the list: Camera and Microphone are
    // granted or refused together.
    auto pending = std::make_shared<PendingRequest>(request);
    m_config.on_site_permission(*this, asked, [pending](bool granted) { pending->answer(granted); });
    return true;
}

void GtkWindowImpl::apply_media_settings() {
    WebKitSettings* settings = webkit_web_view_get_settings(m_web_view);
    // One option drives both settings, so capture and WebRTC are switched on or off together.
    webkit_settings_set_enable_media_stream(settings, m_config.media_capture);
    webkit_settings_set_enable_webrtc(settings, m_config.media_capture);
    webkit_settings_set_enable_mock_capture_devices(settings, m_config.mock_capture_devices);
}

// Returns while the dialog is still open; the answer arrives later through the "response" signal.
// If the parent window is destroyed first, the dialog goes with it and the callback is deleted
// without being called. A callback from on_permission_request then refuses its request by being
// dropped.
void GtkWindowImpl::ask_user(const UserQuestion& question, std::function<void(bool)> answer) {
    // The text goes through "%s" because the parameter is a printf format: a percent sign in the
    // question must not be read as a directive.
    GtkWidget* dialog = gtk_message_dialog_new(m_window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), question.title.c_str());
    // Mnemonics, so the keyboard answers too; a stray Return declines.
    gtk_dialog_add_button(GTK_DIALOG(dialog), ("_" + question.decline).c_str(), GTK_RESPONSE_REJECT);
    gtk_dialog_add_button(GTK_DIALOG(dialog), ("_" + question.accept).c_str(), GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
    using Answer = std::function<void(bool)>;
    // The handler owns the heap copy of the callback, which is deleted when the handler is
    // released.
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* shown, gint response, gpointer data) {
            // Every response but the accept button counts as a refusal, including the delete event
            // GTK reports for Escape or closing the dialog.
            glib::guarded("an answer to a question",
                          [&] { (*static_cast<Answer*>(data))(response == GTK_RESPONSE_ACCEPT); });
            // A GtkDialog does not close itself on a response; destroying it also releases the
            // handler and its callback.
            gtk_widget_destroy(GTK_WIDGET(shown));
        }),
        new Answer(std::move(answer)), [](gpointer data, GClosure*) { delete static_cast<Answer*>(data); },
        GConnectFlags(0));
    gtk_widget_show_all(dialog);
}

}  // namespace tessik::shell::gtk
