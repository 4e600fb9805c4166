#pragma once

namespace tessik::shell {

// The desktop the program is built for. main() names it once and the
// application hands it to everything that differs by desktop: folders, the
// login item, the menu bar, how the program is opened and started again.
enum class Platform { Linux, MacOS };

// "linux" or "macos", as the page's scripts compare it.
constexpr const char* platform_name(Platform platform) { return platform == Platform::MacOS ? "macos" : "linux"; }

}  // namespace tessik::shell
