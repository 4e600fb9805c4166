#pragma once

// The opener's scope as the grant hands it over: allow and deny entries,
// each naming URLs (a glob over the whole URL text) or paths (a pattern that
// may start with a base-directory variable), with a program rule.

#include <string>
#include <vector>

#include "base/expected.h"
#include "permissions/catalogue.h"
#include "services/opener/program_rule.h"

namespace tessik::services::opener {

struct UrlEntry {
    std::string glob;
    ProgramRule app;
};

struct PathEntry {
    std::string pattern;
    ProgramRule app;
};

struct OpenerScope {
    std::vector<UrlEntry> allowed_urls;
    std::vector<UrlEntry> denied_urls;
    std::vector<PathEntry> allowed_paths;
    std::vector<PathEntry> denied_paths;

    // Every value must be an entry: an object with a string `url` or
    // `path`, and an optional `app`. One that is not fails the whole
    // scope, so that a malformed deny entry never lets anything through.
    static Expected<OpenerScope> parse(const permissions::ScopeValues& values);
};

}  // namespace tessik::services::opener
