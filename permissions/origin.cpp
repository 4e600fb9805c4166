#include "permissions/origin.h"

#include <string>

namespace tessik::permissions {

bool is_serialised_origin(std::string_view text) {
    if (text == "null") return true;
    auto url = web::Url::parse(text);
    // The parser writes the host (and a port) in its normal form, so only
    // text already in that form compares equal.
    return url && !url->hostname_view().empty() && text == url->scheme() + "://" + url->host();
}

Expected<OriginClassifier> OriginClassifier::create(std::string_view frontend_url) {
    auto frontend = web::Url::parse(frontend_url);
    if (!frontend) return fail("the frontend location `" + std::string(frontend_url) + "` is not a valid URL");
    return OriginClassifier(std::move(*frontend));
}

bool OriginClassifier::is_local(const web::Url& url) const {
    const std::string scheme = url.scheme();
    // Only this program serves its custom schemes; the shell's own address
    // shell_scheme + "://localhost" is one of them.
    if (scheme == shell_scheme || scheme == ipc_scheme) return true;
    // The frontend's scheme, host and port as the URL itself has them, not
    // its origin, so a blob: URL minted by the page is not taken for it.
    return scheme == m_frontend.scheme() && url.hostname() == m_frontend.hostname() &&
           url.port() == m_frontend.port();
}

RequestOrigin OriginClassifier::classify(std::string_view request_url) const {
    auto url = web::Url::parse(request_url);
    // An origin that does not parse (such as "null") is nobody's page.
    if (!url) return {OriginKind::remote, std::nullopt};
    if (is_local(*url)) return {OriginKind::local, std::nullopt};
    return {OriginKind::remote, std::move(url)};
}

}  // namespace tessik::permissions
