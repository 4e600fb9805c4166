#include "shell/gio/gio_launcher.h"
#include "shell/gio/nul_check.h"
#include "shell/glib/glib_ptr.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace tessik::shell::gio {

namespace {

Unexpected<Error> fail_with(const glib::Error& error) {
    return fail(error && error->message ? error->message : "unknown GIO error");
}

// GIO opens URIs only, so a path travels as its file:// URI, which
// percent-encodes it: a "#" or "%" in a file name cannot change the file.
Expected<std::string> uri_for(const std::string& target) {
    // Only a relative text can be a URL; "/a:b" is a path with a colon.
    if (!target.starts_with('/')) {
        if (glib::Text scheme{g_uri_parse_scheme(target.c_str())}) return target;
    }
    std::error_code failure;
    const std::filesystem::path path = std::filesystem::absolute(target, failure);
    if (failure) return fail(failure.message());
    glib::Error error;
    glib::Text uri{g_filename_to_uri(path.c_str(), nullptr, glib::out(error))};
    if (!uri) return fail_with(error);
    return std::string(uri.get());
}

Status launch_default(const std::string& uri) {
    glib::Error error;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, glib::out(error))) return fail_with(error);
    return {};
}

Status launch_program(const std::string& program, const std::string& uri) {
    // A desktop ID is a bare file name; anything with a slash would only be
    // an attempt to reach an entry outside the applications folders.
    glib::Owned<GDesktopAppInfo> info;
    if (!program.empty() && program.find('/') == std::string::npos) {
        info.reset(g_desktop_app_info_new((program + ".desktop").c_str()));
    }
    if (!info) return fail("Unable to find application named '" + program + "'");
    GList uris{const_cast<gchar*>(uri.c_str()), nullptr, nullptr};
    glib::Error error;
    if (!g_app_info_launch_uris(G_APP_INFO(info.get()), &uris, nullptr, glib::out(error))) return fail_with(error);
    return {};
}

}  // namespace

Status GioLauncher::open(const std::string& target, const std::optional<std::string>& program) {
    // C strings would silently cut the text short and open something else.
    if (target.empty() || holds_nul(target) || (program && holds_nul(*program))) {
        return fail("Invalid target or program name");
    }
    auto uri = uri_for(target);
    if (!uri) return unexpected(uri.error());
    return program ? launch_program(*program, *uri) : launch_default(*uri);
}

}  // namespace tessik::shell::gio
