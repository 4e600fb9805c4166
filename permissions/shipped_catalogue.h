#pragma once

// The catalogue this program is built with: 17 entries, the allow/deny pair
// of every command, and the opener's "allow-default-urls".

#include "base/expected.h"
#include "permissions/catalogue.h"

namespace tessik::permissions {

Expected<Catalogue> shipped_catalogue();

}  // namespace tessik::permissions
