#pragma once

// The page command permissions: the resolved grant a page request is checked
// against before its command is dispatched.
//
//   auto grant = PermissionGrant::shipped({.start_url = "https://app.example/"});
//   Status allowed = grant->check({.command = "plugin:autostart|enable",
//                                  .window_label = "main", .webview_label = "main",
//                                  .origin = origin_header});
//
// A refusal's message is "Command <name> not allowed by ACL" with the name
// exactly as the page sent it; the caller rejects the page's promise with it.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "permissions/capability.h"
#include "permissions/catalogue.h"
#include "permissions/origin.h"
#include "permissions/resolved_grant.h"

namespace tessik::permissions {

struct BuildSettings {
    std::string start_url;  // the https start URL; its host is the application's host
};

struct CommandRequest {
    std::string_view command;  // full name as sent, e.g. "plugin:autostart|enable"
    std::string_view window_label;
    std::string_view webview_label;
    // The sending document's serialised origin: the request's Origin header
    // on the scheme transport, the origin its bridge world read on the
    // fallback transport. An opaque origin ("null") is granted nothing.
    std::string_view origin;
};

// Immutable once built; check() may be called from any thread.
class PermissionGrant {
public:
    // The grant this program ships, resolved from the built-in catalogue. Fails
    // only on a build defect: a start URL that is not https, an unknown
    // permission reference, a URL pattern that does not compile.
    static Expected<PermissionGrant> shipped(const BuildSettings& settings);

    // Developer builds: the shipped grant, built the same way, plus more
    // catalogue entries and capabilities granted beside it.
    struct Extension {
        std::vector<CatalogueEntry> entries;
        std::vector<Capability> capabilities;
    };
    static Expected<PermissionGrant> shipped_with(const BuildSettings& settings, Extension extension);

    // A grant resolved from any catalogue and capabilities, for the same
    // frontend location rules.
    static Expected<PermissionGrant> resolve(const BuildSettings& settings, Catalogue catalogue,
                                             std::span<const Capability> capabilities);

    PermissionGrant(PermissionGrant&&) noexcept;
    PermissionGrant& operator=(PermissionGrant&&) noexcept;
    ~PermissionGrant();

    // True when the command may be dispatched: granted for the request's
    // window or web view label and origin, or exempt from the check (the
    // channel fetch from any page; an unprefixed name from a local page, for
    // the application's own handler to answer). A denial wins over any grant.
    // Allocates nothing once the request's origin text has been seen, so a
    // page flooding refused calls costs no memory here.
    bool allows(const CommandRequest& request) const;

    // allows(), with the refusal's message.
    Status check(const CommandRequest& request) const;

    // check(), and for a granted call the scope values that travel with it:
    // those of every matching allowed entry's scope id, then those of the
    // command's plugin.
    Expected<ScopeValues> authorize(const CommandRequest& request) const;

    RequestOrigin classify(std::string_view origin) const { return m_classifier.classify(origin); }

    std::size_t allowed_command_count() const;
    std::vector<std::string> allowed_commands() const;  // full names, in table order
    std::size_t catalogue_entry_count() const;
    std::size_t catalogue_permission_count() const;

private:
    struct State;

    PermissionGrant(OriginClassifier classifier, std::unique_ptr<State> state);

    // The origin as classified when its text was first seen, or, past the
    // number remembered, classified now into scratch.
    const RequestOrigin& origin_of(std::string_view origin, RequestOrigin& scratch) const;
    // The decision; when granted and scope is given, the scope values too.
    bool decide(const CommandRequest& request, const RequestOrigin& origin, ScopeValues* scope) const;

    OriginClassifier m_classifier;
    std::unique_ptr<State> m_state;
};

}  // namespace tessik::permissions
