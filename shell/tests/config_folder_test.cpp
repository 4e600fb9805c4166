/*
 * Checks where the configuration folder of an application id lies on each platform. The platform
 * is a parameter, so both layouts are tested on one host, with the environment replaced for the
 * length of a test.
 */
#include "shell/config_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "base/testing/temp_home.h"

namespace tessik::shell {

using base::testing_support::ScopedVariable;
using base::testing_support::TempHome;

TEST(ConfigFolder, LinuxUsesTheXdgConfigHome) {
    TempHome home;
    auto folder = config_folder(Platform::Linux, "com.example.app");
    ASSERT_TRUE(folder) << folder.error().message;
    EXPECT_EQ(*folder, home.config() / "com.example.app");
}

TEST(ConfigFolder, LinuxFallsBackToDotConfigForAMissingOrRelativeXdgConfigHome) {
    TempHome home;
    // Unset, relative and empty values must all lead to .config below the home. The variable is
    // scoped to one round, so no value reaches the next.
    for (std::optional<std::string> value :
         {std::optional<std::string>{}, std::optional<std::string>{"relative"}, std::optional<std::string>{""}}) {
        ScopedVariable config("XDG_CONFIG_HOME", value);
        auto folder = config_folder(Platform::Linux, "com.example.app");
        ASSERT_TRUE(folder) << folder.error().message;
        EXPECT_EQ(*folder, home.path() / ".config" / "com.example.app") << value.value_or("(unset)");
    }
}

TEST(ConfigFolder, MacOSUsesApplicationSupportUnderHome) {
    TempHome home;
    auto folder = config_folder(Platform::MacOS, "com.example.app");
    ASSERT_TRUE(folder) << folder.error().message;
    EXPECT_EQ(*folder, home.path() / "Library" / "Application Support" / "com.example.app");
}

TEST(ConfigFolder, AnEmptyHomeFallsBackToTheUserDatabase) {
    ScopedVariable home("HOME", "");
    // Without this a set XDG_CONFIG_HOME would decide the Linux folder, and the home would not be
    // consulted.
    ScopedVariable config("XDG_CONFIG_HOME", std::nullopt);
    passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    // Copied at once, because getpwuid returns static storage that a later lookup may overwrite.
    std::filesystem::path database_home = entry->pw_dir;

    auto mac = config_folder(Platform::MacOS, "id");
    ASSERT_TRUE(mac) << mac.error().message;
    EXPECT_EQ(*mac, database_home / "Library" / "Application Support" / "id");
    auto linux_folder = config_folder(Platform::Linux, "id");
    ASSERT_TRUE(linux_folder) << linux_folder.error().message;
    EXPECT_EQ(*linux_folder, database_home / ".config" / "id");
}

}  // namespace tessik::shell
