/*
 * Checks how start arguments are divided into URLs of the program's own schemes and ordinary
 * arguments, first through the plain functions and then through a FakeShell run. The shell reports
 * the URLs in an event after Ready and keeps the rest as start arguments.
 */
#include "shell/launch_arguments.h"

#include <gtest/gtest.h>

#include "shell/fake/fake_shell.h"

namespace tessik::shell {
namespace {

const std::vector<std::string> schemes{"app.tessik"};

TEST(LaunchArguments, OnlyURLsOfTheSchemesAreURLs) {
    struct Case {
        const char* argument;
        bool url;
    };
    // The text before the first colon must be a whole scheme: "notes/app.tessik:1" fails because
    // "notes/app.tessik" is not one, and "app.tessik" because it has no colon.
    const Case cases[] = {
        {"app.tessik://item/1", true},
        // Schemes have no case.
        {"APP.Tessik:item", true},
        {"app.tessik:", true},
        {"--at-login", false},
        {"--quit", false},
        {"https://app.tessik.com/", false},
        {"app.tessikx://item", false},
        {"xapp.tessik://item", false},
        // A file name that merely holds the scheme.
        {"notes/app.tessik:1", false},
        {"app.tessik", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(is_url_of(c.argument, schemes), c.url);
    }
    // With no schemes given, nothing is a URL.
    EXPECT_FALSE(is_url_of("app.tessik://item", {}));
}

TEST(LaunchArguments, SplitKeepsTheOrderOfEachKind) {
    // A URL of a foreign scheme, such as https, stays among the ordinary arguments.
    auto split = split_launch_arguments({"app.tessik://a", "--at-login", "notes.txt", "app.tessik://b", "https://x/"},
                                        schemes);
    EXPECT_EQ(split.urls, (std::vector<std::string>{"app.tessik://a", "app.tessik://b"}));
    EXPECT_EQ(split.ordinary, (std::vector<std::string>{"--at-login", "notes.txt", "https://x/"}));
}

TEST(FakeShell, AStartWithURLsReportsThemAfterReadyAndLeavesThemOutOfTheStartArguments) {
    fake::FakeShell shell({"tessik", "--at-login", "app.tessik://item/1", "notes.txt", "app.tessik://item/2"});
    // Has to come before run, which reports the URLs; without schemes they stay ordinary
    // arguments.
    shell.accept_url_schemes(schemes);
    std::vector<RunEvent> events;
    shell.run([&](const RunEvent& event) { events.push_back(event); });
    // Stops here on a wrong count, since the lines below index both events.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, RunEvent::Kind::Ready);
    EXPECT_EQ(events[1].kind, RunEvent::Kind::UrlsOpened);
    EXPECT_EQ(events[1].urls, (std::vector<std::string>{"app.tessik://item/1", "app.tessik://item/2"}));
    EXPECT_FALSE(events[1].while_running) << "the URLs of the program's own start";
    // The program name, first in the list, is left out as well.
    EXPECT_EQ(shell.start_arguments(), (std::vector<std::string>{"--at-login", "notes.txt"}));
}

TEST(FakeShell, WithoutSchemesEveryArgumentIsOrdinary) {
    fake::FakeShell shell({"tessik", "app.tessik://item/1"});
    std::vector<RunEvent::Kind> kinds;
    shell.run([&](const RunEvent& event) { kinds.push_back(event.kind); });
    // Ready comes alone: with no URLs there is no UrlsOpened event, not an empty one.
    EXPECT_EQ(kinds, std::vector<RunEvent::Kind>{RunEvent::Kind::Ready});
    EXPECT_EQ(shell.start_arguments(), std::vector<std::string>{"app.tessik://item/1"});
}

}  // namespace
}  // namespace tessik::shell
