#pragma once

// Whether a request comes from one of the program's own pages (local) or
// from anywhere else (remote, judged by its URL).

#include <optional>
#include <string_view>
#include <utility>

#include "base/expected.h"
#include "web/url.h"

namespace tessik::permissions {

// The address the shell serves its own content from is this scheme + "://localhost".
inline constexpr std::string_view shell_scheme = "tessik";
// The bridge's request scheme.
inline constexpr std::string_view ipc_scheme = "ipc";

enum class OriginKind { local, remote };

// Whether text is an origin as a document serialises it: "null" for an
// opaque one, otherwise scheme "://" host and a port when it is not the
// scheme's default, nothing more. A URL with a path is not one: a request
// is judged by its document's origin, never by a URL the document names.
bool is_serialised_origin(std::string_view text);

struct RequestOrigin {
    OriginKind kind = OriginKind::remote;
    // Set for a remote request whose URL parses; a remote request without it
    // matches no URL pattern.
    std::optional<web::Url> url;
};

class OriginClassifier {
public:
    // frontend_url: where the page comes from (the start URL).
    static Expected<OriginClassifier> create(std::string_view frontend_url);

    RequestOrigin classify(std::string_view request_url) const;

private:
    explicit OriginClassifier(web::Url frontend) : m_frontend(std::move(frontend)) {}

    bool is_local(const web::Url& url) const;

    web::Url m_frontend;
};

}  // namespace tessik::permissions
