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
