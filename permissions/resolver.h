#pragma once

// Turns capabilities written against a catalogue into the resolved grant.

#include <span>

#include "base/expected.h"
#include "permissions/capability.h"
#include "permissions/catalogue.h"
#include "permissions/resolved_grant.h"

namespace tessik::permissions {

// Sets are expanded, every reference must name a set or permission of the
// catalogue, and every remote URL pattern must compile; a failure of either
// is a build defect and fails the whole grant.
Expected<ResolvedGrant> resolve_grant(const Catalogue& catalogue, std::span<const Capability> capabilities);

}  // namespace tessik::permissions
