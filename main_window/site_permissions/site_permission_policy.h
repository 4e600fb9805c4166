#pragma once

// Answers what a page asks to use beyond what every page may: the hosted
// app's own origin gets the user's answer, asked once in a dialog and then
// remembered; a window showing any other top document is refused without a
// question. Website notifications are always allowed, as the page's
// notification API already tells the page.
//
// WebKitGTK's requests carry the window's document, not the frame that
// asked. A frame of another origin reaches the camera or microphone only
// when the app's own page delegates them with the frame's `allow=` (WebKit
// refuses a cross-origin frame without it before asking here), and then it
// gets the app's remembered answer: that delegation is the app's choice.

#include <memory>
#include <string>
#include <vector>

#include "shell/platform.h"
#include "shell/shell.h"
#include "main_window/site_permissions/site_permission_store.h"

namespace tessik::main_window {

class SitePermissionPolicy {
public:
    // app_origin: the start URL's origin, serialised.
    SitePermissionPolicy(std::string app_origin, std::shared_ptr<SitePermissionStore> store);

    // On the main thread; replies at once or when the user has answered.
    void decide(shell::Window& window, const shell::SitePermissionRequest& request, shell::SitePermissionReply reply);

private:
    std::string m_app_origin;
    std::shared_ptr<SitePermissionStore> m_store;
};

// "app.tessik.com wants to use your camera and microphone".
std::string permission_question(const std::string& host, const std::vector<shell::SitePermission>& asked);

}  // namespace tessik::main_window

namespace tessik::main_window {

// The policy for the app at start_url, its answers kept in the platform's
// configuration folder. A store without a folder keeps answers until exit.
struct SitePermissions {
    std::shared_ptr<SitePermissionStore> store;
    shell::SitePermissionHandler handler;
};
SitePermissions make_site_permissions(shell::Platform platform, const std::string& start_url,
                                      const std::string& identifier);

// "Reset permissions" for the menu: every answer forgotten, so the app asks
// again at its next request.
shell::MenuItem reset_permissions_item(std::shared_ptr<SitePermissionStore> store);

}  // namespace tessik::main_window
