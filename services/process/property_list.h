#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessik::services {

// A property list (an Info.plist, in the XML or the binary format) as JSON:
// dictionaries become objects, arrays arrays, and strings, booleans and
// numbers stay what they are. A date or binary data reads as null: nothing
// this program looks up in a bundle is either. Nothing when the text is no
// property list.
std::optional<nlohmann::json> read_property_list(std::string_view text);

}  // namespace tessik::services
