#include "main_window/site_permissions/site_permission_policy.h"

#include <algorithm>

#include "base/log.h"
#include "shell/config_folder.h"
#include "web/url.h"

namespace tessik::main_window {

namespace {

using shell::SitePermission;

bool asks_for(const shell::SitePermissionRequest& request, SitePermission kind) {
    return std::find(request.asked.begin(), request.asked.end(), kind) != request.asked.end();
}

const char* noun_of(SitePermission kind) {
    switch (kind) {
        case SitePermission::Camera:
            return "camera";
        case SitePermission::Microphone:
            return "microphone";
        case SitePermission::Screen:
            return "screen";
        case SitePermission::Location:
            return "location";
        default:
            return nullptr;
    }
}

}  // namespace

std::string permission_question(const std::string& host, const std::vector<SitePermission>& asked) {
    std::vector<std::string> nouns;
    for (auto kind : asked) {
        if (const char* noun = noun_of(kind)) nouns.emplace_back(noun);
    }
    std::string list;
    for (std::size_t i = 0; i < nouns.size(); ++i) {
        if (i > 0) list += i + 1 == nouns.size() ? " and " : ", ";
        list += nouns[i];
    }
    return host + " wants to use your " + list;
}

SitePermissionPolicy::SitePermissionPolicy(std::string app_origin, std::shared_ptr<SitePermissionStore> store)
    : m_app_origin(std::move(app_origin)), m_store(std::move(store)) {}

void SitePermissionPolicy::decide(shell::Window& window, const shell::SitePermissionRequest& request,
                                  shell::SitePermissionReply reply) {
    if (request.asked.empty()) return reply(false);
    if (std::all_of(request.asked.begin(), request.asked.end(),
                    [](SitePermission kind) { return kind == SitePermission::Notifications; })) {
        return reply(true);
    }
    auto url = web::Url::parse(request.url);
    if (!url || url->origin().serialize() != m_app_origin) return reply(false);
    const std::string origin = url->origin().serialize();

    // The list of devices follows what the user allowed: their names are
    // no more than a page that may use them would learn anyway.
    if (asks_for(request, SitePermission::DeviceList)) {
        return reply(m_store->answer(origin, SitePermission::Camera).value_or(false) ||
                     m_store->answer(origin, SitePermission::Microphone).value_or(false));
    }

    bool all_allowed = true;
    for (auto kind : request.asked) {
        auto answer = m_store->answer(origin, kind);
        if (answer == false) return reply(false);
        all_allowed = all_allowed && answer == true;
    }
    if (all_allowed) return reply(true);

    shell::UserQuestion question;
    question.title = "Allow access?";
    question.text = permission_question(url->hostname(), request.asked);
    question.accept = "Allow";
    question.decline = "Deny";
    window.ask_user(question, [store = m_store, origin, asked = request.asked, reply](bool allowed) {
        for (auto kind : asked) {
            if (auto saved = store->remember(origin, kind, allowed); !saved)
                base::program_log().write(base::LogLevel::Error,
                                          "cannot remember a site permission: " + saved.error().message);
        }
        reply(allowed);
    });
}

}  // namespace tessik::main_window

namespace tessik::main_window {

SitePermissions make_site_permissions(shell::Platform platform, const std::string& start_url,
                                      const std::string& identifier) {
    auto folder = shell::config_folder(platform, identifier);
    auto store = std::make_shared<SitePermissionStore>(folder ? *folder / "site-permissions.json"
                                                              : std::filesystem::path());
    auto url = web::Url::parse(start_url);
    auto policy = std::make_shared<SitePermissionPolicy>(url ? url->origin().serialize() : "null", store);
    return {store, [policy](shell::Window& window, const shell::SitePermissionRequest& request,
                            shell::SitePermissionReply reply) { policy->decide(window, request, std::move(reply)); }};
}

shell::MenuItem reset_permissions_item(std::shared_ptr<SitePermissionStore> store) {
    shell::MenuItem item;
    item.kind = shell::MenuItemKind::Program;
    item.title = "Reset permissions";
    item.on_chosen = [store = std::move(store)] {
        if (auto status = store->reset(); !status) {
            base::program_log().write(base::LogLevel::Error, "could not reset permissions: " + status.error().message);
        }
    };
    return item;
}

}  // namespace tessik::main_window
