#pragma once

#include <cstdint>
#include <string>

namespace tessik::bridge {

// The document of a window that a request came from: the token its bridge
// world drew at its start, and the window's commit count when the request
// arrived (see PageDocuments).
struct PageDocument {
    std::string window_label;
    std::string token;
    std::uint64_t generation = 0;
    bool operator==(const PageDocument&) const = default;
};

}  // namespace tessik::bridge
