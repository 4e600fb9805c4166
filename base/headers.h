#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessik::base {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// HTTP names (headers, media types) compare without regard to ASCII case.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// The value of the first header called name, in any letter case.
std::optional<std::string> find_header(const HeaderList& headers, std::string_view name);

}  // namespace tessik::base
