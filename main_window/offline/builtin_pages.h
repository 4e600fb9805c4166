#pragma once

#include <string>
#include <string_view>

#include "main_window/offline/load_failure_policy.h"

namespace tessik::main_window {

// The page the window shows in place of one that could not be loaded: the
// product's name, what went wrong with which host, and a Try Again button,
// a plain link to retry_url: the page needs no script and no way to talk to
// the program, and the link goes through the navigation policy like any
// other. It runs no script and loads nothing; its policy forbids both,
// should text ever slip through.
std::string builtin_page_html(BuiltinPageKind kind, std::string_view product_name, std::string_view host,
                              std::string_view retry_url);

}  // namespace tessik::main_window
