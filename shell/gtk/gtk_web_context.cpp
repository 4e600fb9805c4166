// The web context every window shares: where the page's data persists, the
// certificate a developer build trusts, the spell checker, downloads and
// the program's URL schemes; and the network the windows wait for.

#include <algorithm>

#include "base/log.h"
#include "shell/glib/glib_ptr.h"
#include "shell/glib/guarded.h"
#include "shell/gtk/gtk_backend.h"
#include "shell/spelling_languages.h"

namespace tessik::shell::gtk {

namespace {

WebKitWebsiteDataManager* website_data_manager(const std::filesystem::path& data_directory) {
    if (data_directory.empty()) return webkit_website_data_manager_new_ephemeral();
    auto data = data_directory.string();
    auto cache = (data_directory / "cache").string();
    return webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(),
                                           nullptr);
}

// Without this WebKitGTK keeps cookies in memory only and every start
// would sign the user out.
void keep_cookies(WebKitWebsiteDataManager* data_manager, const std::filesystem::path& data_directory) {
    g_mkdir_with_parents(data_directory.string().c_str(), 0777);
    auto cookies = (data_directory / "cookies.sqlite").string();
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data_manager),
                                                 cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

}  // namespace

void GtkShell::create_web_context() {
    const glib::Owned<WebKitWebsiteDataManager> data_manager{website_data_manager(m_options.data_directory)};
    m_context = webkit_web_context_new_with_website_data_manager(data_manager.get());
    if (!m_options.data_directory.empty()) keep_cookies(data_manager.get(), m_options.data_directory);
    trust_developer_certificate();
    enable_spell_checking();
    m_signals.connect(m_context, "download-started",
                      G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, GtkShell* shell) {
                          glib::guarded("a download's start", [&] { shell->on_download_started(download); });
                      }),
                      this);
    for (auto& [scheme, handler] : m_scheme_handlers) attach_scheme_handler(*this, scheme, handler);
}

void GtkShell::trust_developer_certificate() {
    if (m_options.trusted_certificate.empty() || m_options.trusted_hosts.empty()) return;
    glib::Error error;
    const glib::Owned<GTlsCertificate> certificate{
        g_tls_certificate_new_from_file(m_options.trusted_certificate.c_str(), glib::out(error))};
    if (!certificate) {
        base::program_log().write(base::LogLevel::Error, std::string("cannot read the trusted certificate: ") +
                                                             (error ? error->message : "unknown error"));
        return;
    }
    for (const auto& host : m_options.trusted_hosts) {
        webkit_web_context_allow_tls_certificate_for_host(m_context, certificate.get(), host.c_str());
    }
}

bool GtkShell::renew_developer_certificate_trust(const char* uri, GTlsCertificate* certificate) {
    if (m_options.trusted_certificate.empty() || !certificate) return false;
    const glib::OwnedBy<GUri, g_uri_unref> parsed{g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr)};
    const std::string host = parsed && g_uri_get_host(parsed.get()) ? g_uri_get_host(parsed.get()) : "";
    if (std::find(m_options.trusted_hosts.begin(), m_options.trusted_hosts.end(), host) == m_options.trusted_hosts.end()) {
        return false;
    }
    // Only the very certificate the build trusts: anything else a server
    // on that host shows stays refused.
    const glib::Owned<GTlsCertificate> trusted{
        g_tls_certificate_new_from_file(m_options.trusted_certificate.c_str(), nullptr)};
    if (!trusted || !g_tls_certificate_is_same(trusted.get(), certificate)) return false;
    base::program_log().write(base::LogLevel::Warning,
                              "the network process forgot the trusted certificate for " + host + "; trusting it again");
    webkit_web_context_allow_tls_certificate_for_host(m_context, certificate, host.c_str());
    return true;
}

void GtkShell::enable_spell_checking() {
    std::vector<std::string> names;
    for (const gchar* const* name = g_get_language_names(); *name; ++name) names.emplace_back(*name);
    const auto languages = spell_checking_languages(names);
    // A locale that names no language has nothing to check against; the
    // web view would otherwise pick a dictionary of its own.
    if (languages.empty()) return;
    std::vector<const char*> list;
    for (const auto& language : languages) list.push_back(language.c_str());
    list.push_back(nullptr);
    // Languages without an installed dictionary are left out by the web
    // view itself.
    webkit_web_context_set_spell_checking_languages(m_context, list.data());
    webkit_web_context_set_spell_checking_enabled(m_context, TRUE);
}

void GtkShell::watch_network() {
    // A start at login often comes before the network: the window waiting
    // on a failed page tries again as soon as the network is there. The
    // monitor is the process's and outlives the shell.
    m_signals.connect(g_network_monitor_get_default(), "network-changed",
                      G_CALLBACK(+[](GNetworkMonitor*, gboolean available, GtkShell* shell) {
                          if (available) glib::guarded("a network change", [shell] { shell->on_network_available(); });
                      }),
                      this);
}

void GtkShell::add_network_listener(std::function<void()> on_available) {
    m_network_listeners.push_back(std::move(on_available));
}

void GtkShell::on_network_available() {
    for (const auto& listener : m_network_listeners) listener();
}

}  // namespace tessik::shell::gtk
