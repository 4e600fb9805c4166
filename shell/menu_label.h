#pragma once

#include <string>
#include <string_view>

namespace tessik::shell {

// "C&lose Window" marks its access key the Windows way; GTK wants "_", and
// reads a plain "_" as a mark unless it is doubled.
std::string gtk_label(std::string_view title);

}  // namespace tessik::shell
