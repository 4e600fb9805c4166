#include "shell/gio/gio_launcher.h"

#include <gtest/gtest.h>

#include <fstream>

#include "shell/gio/tests/desktop_sandbox.h"

namespace tessik::shell::gio {
namespace {

using Launches = std::vector<std::vector<std::string>>;

class GioLauncherTest : public testing::Test {
protected:
    void SetUp() override { m_sandbox.forget_launches(); }

    // After a refused open, a good one proves by its lone record that the
    // refused one started nothing.
    void expect_nothing_else_launched() {
        const std::string sentinel = "https://sentinel.test/";
        ASSERT_TRUE(m_launcher.open(sentinel, std::nullopt).has_value());
        auto launches = m_sandbox.wait_for_launches(1);
        ASSERT_TRUE(launches.has_value());
        EXPECT_EQ(*launches, (Launches{{"recorder", sentinel}}));
    }

    DesktopSandbox& m_sandbox = DesktopSandbox::instance();
    GioLauncher m_launcher;
};

TEST_F(GioLauncherTest, HandsUrlsToTheSchemeHandlerUnchanged) {
    const char* urls[] = {
        // Query, fragment and percent-encoded bits arrive as one argument.
        "https://example.test/a%20b/c?q=1&r=%2F&s=a+b#frag%20ment",
        "http://example.test/",
        "mailto:someone@example.test?subject=Hello%20there",
        // Looks like an option to a tool; a URI argument is never one.
        "https://example.test/-v",
    };
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        m_sandbox.forget_launches();
        ASSERT_TRUE(m_launcher.open(url, std::nullopt).has_value());
        auto launches = m_sandbox.wait_for_launches(1);
        ASSERT_TRUE(launches.has_value());
        EXPECT_EQ(*launches, (Launches{{"recorder", url}}));
    }
}

TEST_F(GioLauncherTest, HandsAPathToTheHandlerOfItsFile) {
    // A path travels as its file URI, where an unencoded "#", "%" or space
    // would name another file; GIO gives a local file back to the handler as
    // its path, which must be the very same one.
    const auto file = m_sandbox.root() / "a #b%c.txt";
    std::ofstream(file) << "some text\n";
    ASSERT_TRUE(m_launcher.open(file.string(), std::nullopt).has_value());
    auto launches = m_sandbox.wait_for_launches(1);
    ASSERT_TRUE(launches.has_value());
    EXPECT_EQ(*launches, (Launches{{"recorder", file.string()}}));
}

TEST_F(GioLauncherTest, OpensWithANamedProgramThroughItsDesktopEntry) {
    const std::string url = "https://example.test/page?x=1#y";
    ASSERT_TRUE(m_launcher.open(url, "viewer").has_value());
    auto launches = m_sandbox.wait_for_launches(1);
    ASSERT_TRUE(launches.has_value());
    EXPECT_EQ(*launches, (Launches{{"viewer", url}}));
}

TEST_F(GioLauncherTest, RefusesWhatNoHandlerTakes) {
    struct Case {
        const char* target;
        std::optional<std::string> program;
        const char* why;
    };
    const Case cases[] = {
        {"ftp://example.test/file", std::nullopt, "no handler for the scheme"},
        {"tessik-unhandled:thing", std::nullopt, "no handler for an unknown scheme"},
        {"https://example.test/", "nosuch", "no such desktop entry"},
        {"https://example.test/", "../applications/recorder", "a desktop ID is never a path"},
        {"https://example.test/", "", "an empty program name"},
        {"", std::nullopt, "an empty target"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto result = m_launcher.open(c.target, c.program);
        ASSERT_FALSE(result.has_value());
        EXPECT_FALSE(result.error().message.empty());
    }
    EXPECT_EQ(m_launcher.open("https://example.test/", "nosuch").error().message,
              "Unable to find application named 'nosuch'");
    expect_nothing_else_launched();
}

TEST_F(GioLauncherTest, RefusesTextsWithANulByte) {
    // Cut at the NUL, the text would name a different target or program.
    const std::string target("https://example.test/\0evil", 26);
    EXPECT_FALSE(m_launcher.open(target, std::nullopt).has_value());
    EXPECT_FALSE(m_launcher.open("https://example.test/", std::string("recorder\0x", 10)).has_value());
    expect_nothing_else_launched();
}

}  // namespace
}  // namespace tessik::shell::gio
