#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "web/url.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace tessik::web {

// A compiled URL pattern in the constructor-string form of the URL Pattern
// standard, e.g. "https://app.example.com/*". Compiled once; `test` is const,
// touches no shared mutable state and may run on several threads at once.
// https://urlpattern.spec.whatwg.org/#urlpattern
class UrlPattern {
public:
    // The constructor-string form, e.g. "https://app.example.com/*".
    [[nodiscard]] static Expected<UrlPattern> compile(std::string_view pattern,
                                                      std::optional<std::string_view> base_url = std::nullopt);
    // Applies the empty-component rule first (missing/empty search and hash →
    // "*"; missing, empty or "/" pathname → "*").
    [[nodiscard]] static Expected<UrlPattern> compile_for_permission(std::string_view pattern);

    bool test(const Url& url) const;
    // False when input does not parse.
    bool test(std::string_view input, std::optional<std::string_view> base = std::nullopt) const;

    // One compiled component. Most patterns need no regular expression: a
    // component that is only fixed text and "*" wildcards is matched in place.
    struct Component {
        enum class Kind { Literal, Wildcards, Regex };
        Kind kind = Kind::Wildcards;
        // Literal: pieces[0] is the whole text. Wildcards: the fixed pieces
        // between the wildcards, so there is one more piece than wildcards.
        std::vector<std::string> pieces;
        std::shared_ptr<const icu::RegexPattern> regex;
        bool matches(std::string_view value) const;
    };

private:
    enum class EmptyComponents { Keep, MatchAny };
    static Expected<UrlPattern> build(std::string_view pattern, std::optional<std::string_view> base_url,
                                      EmptyComponents rule);

    // protocol, username, password, hostname, port, pathname, search, hash
    std::vector<Component> m_components;
};

}  // namespace tessik::web
