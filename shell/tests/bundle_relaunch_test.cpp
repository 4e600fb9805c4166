/*
 * Checks how the path of an executable leads to its enclosing bundle, and which argument list
 * opens that bundle as a new instance.
 */
#include "shell/macos/bundle_relaunch.h"

#include <gtest/gtest.h>

namespace tessik::shell::macos {
namespace {

TEST(EnclosingBundle, IsTheFolderAboveContentsMacOS) {
    struct Case {
        const char* executable;
        std::optional<std::filesystem::path> bundle;
    };
    // In the first case, dropping Tessik, MacOS and Contents from the end leaves
    // /Applications/Tessik.app. A path that does not fit gives an empty optional.
    const Case cases[] = {
        {"/Applications/Tessik.app/Contents/MacOS/Tessik", "/Applications/Tessik.app"},
        // Any folder holding Contents/MacOS counts, the root too.
        {"/Contents/MacOS/Tessik", "/"},
        {"/opt/tessik/bin/tessik", std::nullopt},
        // Whole components, compared with case.
        {"/Applications/Tessik.app/Contents/macos/Tessik", std::nullopt},
        {"/Applications/Tessik.app/contents/MacOS/Tessik", std::nullopt},
        {"/Applications/Tessik.app/MyContents/MacOS/Tessik", std::nullopt},
        // Contents must have a parent.
        {"Contents/MacOS/Tessik", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(enclosing_bundle(c.executable), c.bundle);
    }
}

TEST(BundleOpenArguments, StartANewInstanceWithTheStartArguments) {
    // The "-n x" after --args stays one element, space included, and is not mistaken for the
    // leading -n.
    EXPECT_EQ(bundle_open_arguments("/Applications/Tessik.app", {"--at-login", "-n x"}),
              (std::vector<std::string>{"-n", "/Applications/Tessik.app", "--args", "--at-login", "-n x"}));
    // The --args marker stays even when no arguments follow it.
    EXPECT_EQ(bundle_open_arguments("/A b.app", {}), (std::vector<std::string>{"-n", "/A b.app", "--args"}));
}

}  // namespace
}  // namespace tessik::shell::macos
