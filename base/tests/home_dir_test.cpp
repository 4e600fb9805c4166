/*
 * Walks through the sources of the home and config folders by changing the process's environment
 * step by step.
 */
#include "base/home_dir.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tessik::base {

TEST(HomeDir, PrefersHomeThenTheUserDatabase) {
    const char* saved = std::getenv("HOME");
    // Copied because the setenv calls below may invalidate the pointer from getenv.
    std::string restore = saved ? saved : "";

    setenv("HOME", "/tmp/somebody", 1);
    EXPECT_EQ(home_dir(), std::filesystem::path("/tmp/somebody"));

    // Needs a user database entry for the current user.
    std::filesystem::path from_database = getpwuid(getuid())->pw_dir;
    setenv("HOME", "", 1);
    EXPECT_EQ(home_dir(), from_database);
    unsetenv("HOME");
    EXPECT_EQ(home_dir(), from_database);

    setenv("HOME", "/tmp/somebody", 1);
    // A relative value counts as unset, so the default under HOME applies.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(xdg_config_home(), std::filesystem::path("/tmp/somebody/.config"));
    setenv("XDG_CONFIG_HOME", "/elsewhere", 1);
    EXPECT_EQ(xdg_config_home(), std::filesystem::path("/elsewhere"));
    unsetenv("XDG_CONFIG_HOME");

    if (saved) setenv("HOME", restore.c_str(), 1);
}

}  // namespace tessik::base
