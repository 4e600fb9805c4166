/*
 * Drives the recovery through a fake shell whose clock, network and web process the tests move by
 * hand. A test makes a load fail or a web process end, advances the clock, then compares
 * loaded_urls, the loads asked of the window, with builtin_pages, the pages shown in place of one.
 * A load asked for counts as under way until the test commits, finishes or fails it, so the order
 * of those calls is what decides the outcome.
 */
#include "main_window/offline/load_recovery.h"

#include <gtest/gtest.h>

#include "shell/fake/fake_shell.h"

namespace tessik::main_window {
namespace {

using shell::LoadFailureReason;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;
using Urls = std::vector<std::string>;

constexpr const char* recovery_start = "https://app.tessik.test/";

// Attaches the recovery to a window labelled main, the label by which a retry looks its window up.
// The shell is new for each test, so clock and counts start fresh.
class LoadRecoveryTest : public testing::Test {
protected:
    void SetUp() override {
        shell::WindowConfig config;
        config.label = "main";
        config.url = recovery_start;
        auto created = shell.create_window(config);
        ASSERT_TRUE(created);
        window = shell.window("main");
        ASSERT_TRUE(attach_load_recovery(shell, *window, {"Tessik", recovery_start}));
    }

    // A load fails, and the page shown in its place, if any, comes up.
    bool fail(LoadFailureReason reason, const std::string& url = recovery_start) {
        const auto shown = window->builtin_pages.size();
        const bool handled = window->fail_load(reason, url).failure_handled();
        // The commit tells the recovery that the page is up, which is what lets it skip showing
        // the same page after the next failed retry. With no page added there is nothing to
        // commit: the failure was left alone, or its page already stood.
        if (window->builtin_pages.size() > shown) window->commit_builtin_page();
        return handled;
    }

    shell::fake::FakeShell shell;
    shell::fake::FakeWindow* window = nullptr;
};

TEST_F(LoadRecoveryTest, ANetworkFailureShowsTheOfflinePageAndRetriesWithGrowingPauses) {
    EXPECT_TRUE(fail(LoadFailureReason::Network));
    ASSERT_EQ(window->builtin_pages.size(), 1u);
    EXPECT_EQ(window->builtin_pages[0].failed_url, recovery_start);
    EXPECT_NE(window->builtin_pages[0].html.find("<h1>Can't reach app.tessik.test</h1>"), std::string::npos);

    Urls expected;
    // The failure above is the first, so the pauses follow the count: 1 s after one failure, 2 s
    // after two, 16 s after five, and 30 s from the sixth on, where doubling would give 32.
    for (int pause : {1, 2, 4, 8, 16, 30, 30}) {
        shell.advance_clock(seconds(pause) - milliseconds(1));
        EXPECT_EQ(window->loaded_urls, expected) << "before the pause of " << pause << " s is over";
        shell.advance_clock(milliseconds(1));
        expected.push_back(recovery_start);
        EXPECT_EQ(window->loaded_urls, expected) << "after the pause of " << pause << " s";
        EXPECT_TRUE(fail(LoadFailureReason::Network));
    }
    // The page stayed up through the failed retries rather than loading again.
    EXPECT_EQ(window->builtin_pages.size(), 1u);
}

TEST_F(LoadRecoveryTest, APageThatLoadsEndsTheRetriesAndTheNextOutageStartsOver) {
    fail(LoadFailureReason::Network);
    shell.advance_clock(seconds(1));
    fail(LoadFailureReason::Network);
    shell.advance_clock(seconds(2));
    ASSERT_EQ(window->loaded_urls, (Urls{recovery_start, recovery_start}));
    // The commit drops the failure and the finish sets the count back to zero. Without the finish,
    // the inbox failure below would be the third and wait 4 s.
    window->commit_document();
    window->finish_load();
    shell.advance_clock(minutes(10));
    EXPECT_EQ(window->loaded_urls, (Urls{recovery_start, recovery_start}));

    // Later, a page of the application fails: it is the one loaded again,
    // after the shortest pause.
    const std::string inbox = "https://app.tessik.test/inbox";
    EXPECT_TRUE(fail(LoadFailureReason::Network, inbox));
    ASSERT_EQ(window->builtin_pages.size(), 2u);
    EXPECT_NE(window->builtin_pages[1].html.find(R"(href="https://app.tessik.test/inbox">Try Again)"),
              std::string::npos);
    shell.advance_clock(seconds(1));
    EXPECT_EQ(window->loaded_urls, (Urls{recovery_start, recovery_start, inbox}));
}

TEST_F(LoadRecoveryTest, APageCutShortAfterItsCommitKeepsThePausesGrowing) {
    fail(LoadFailureReason::Network);
    Urls expected;
    // Each round commits without finishing, which clears the failure but not the count. The loop
    // ends with seven failures, so the pause after it is 30 s.
    for (int pause : {1, 2, 4, 8, 16, 30}) {
        shell.advance_clock(seconds(pause) - milliseconds(1));
        EXPECT_EQ(window->loaded_urls, expected) << "before the pause of " << pause << " s is over";
        shell.advance_clock(milliseconds(1));
        expected.push_back(recovery_start);
        ASSERT_EQ(window->loaded_urls, expected) << "after the pause of " << pause << " s";
        // The server starts to answer, then breaks off.
        window->commit_document();
        EXPECT_TRUE(fail(LoadFailureReason::Network));
    }
    // The built-in page finishing is no page of the application.
    window->finish_load(true);
    shell.advance_clock(seconds(30) - milliseconds(1));
    EXPECT_EQ(window->loaded_urls.size(), expected.size());

    // Positive control: a load that finishes starts the pauses over.
    shell.advance_clock(milliseconds(1));
    ASSERT_EQ(window->loaded_urls.size(), expected.size() + 1);
    window->commit_document();
    window->finish_load();
    EXPECT_TRUE(fail(LoadFailureReason::Network));
    shell.advance_clock(seconds(1));
    EXPECT_EQ(window->loaded_urls.size(), expected.size() + 2);
}

TEST_F(LoadRecoveryTest, AServerErrorOfTheApplicationIsRetriedLikeAnOutage) {
    EXPECT_TRUE(fail(LoadFailureReason::ServerError));
    ASSERT_EQ(window->builtin_pages.size(), 1u);
    EXPECT_NE(window->builtin_pages[0].html.find("<h1>app.tessik.test is having trouble</h1>"), std::string::npos);
    shell.advance_clock(seconds(1));
    // Second failure in a row, so the next pause is 2 s; the page is the same and already up, so
    // it is not shown again.
    EXPECT_TRUE(fail(LoadFailureReason::ServerError));
    shell.advance_clock(seconds(2) - milliseconds(1));
    EXPECT_EQ(window->loaded_urls, Urls{recovery_start});
    shell.advance_clock(milliseconds(1));
    EXPECT_EQ(window->loaded_urls, (Urls{recovery_start, recovery_start}));
    // Another site's error is its own page.
    EXPECT_FALSE(fail(LoadFailureReason::ServerError, "https://challenge.test/"));
    EXPECT_EQ(window->builtin_pages.size(), 1u);
}

TEST_F(LoadRecoveryTest, TheNetworkComingBackRetriesAtOnce) {
    shell.network_available();
    EXPECT_TRUE(window->loaded_urls.empty()) << "nothing had failed";

    fail(LoadFailureReason::Network);
    shell.network_available();
    EXPECT_EQ(window->loaded_urls, Urls{recovery_start});
    // Once is enough while that attempt is still loading, and the planned
    // retry is dropped.
    shell.network_available();
    // Goes past the 1 s planned by the first failure: that timer still fires, but finds its number
    // is no longer the latest and does nothing.
    shell.advance_clock(seconds(5));
    EXPECT_EQ(window->loaded_urls, Urls{recovery_start});

    // It failed too: the pauses go on from where they were.
    fail(LoadFailureReason::Network);
    // Two failures so far, so the pause is 2 s: an attempt the network brought forward counts like
    // any other when it fails.
    shell.advance_clock(seconds(2));
    EXPECT_EQ(window->loaded_urls, (Urls{recovery_start, recovery_start}));
}

TEST_F(LoadRecoveryTest, AFailedSecureConnectionWaitsForTheUser) {
    EXPECT_TRUE(fail(LoadFailureReason::Tls));
    ASSERT_EQ(window->builtin_pages.size(), 1u);
    const auto& html = window->builtin_pages[0].html;
    EXPECT_NE(html.find("The connection to app.tessik.test is not secure"), std::string::npos);
    EXPECT_NE(html.find(R"(href="https://app.tessik.test/">Try Again)"), std::string::npos);
    // This failure plans no timer and the network signal passes it over, so loading again is left
    // to the link on the page.
    shell.advance_clock(minutes(60));
    shell.network_available();
    EXPECT_TRUE(window->loaded_urls.empty());
}

TEST_F(LoadRecoveryTest, AFailureOfAnotherKindReplacesThePage) {
    fail(LoadFailureReason::Network);
    // The retry goes out after 1 s and meets a different failure, whose page has other HTML and so
    // replaces the one still up.
    shell.advance_clock(seconds(1));
    EXPECT_TRUE(fail(LoadFailureReason::Tls));
    ASSERT_EQ(window->builtin_pages.size(), 2u);
    EXPECT_NE(window->builtin_pages[1].html.find("not secure"), std::string::npos);
    // The retries of the network failure end with it.
    shell.advance_clock(minutes(10));
    EXPECT_EQ(window->loaded_urls, Urls{recovery_start});
}

TEST_F(LoadRecoveryTest, StoppedLoadsAndOtherFailuresAreLeftToTheWebView) {
    for (auto reason : {LoadFailureReason::Cancelled, LoadFailureReason::Other}) {
        EXPECT_FALSE(fail(reason));
    }
    EXPECT_TRUE(window->builtin_pages.empty());

    // Nor do they disturb a retry that is planned.
    fail(LoadFailureReason::Network);
    // Taken for another outage, this would be the second failure and move the retry from 1 s to 2
    // s.
    fail(LoadFailureReason::Cancelled);
    shell.advance_clock(seconds(1));
    EXPECT_EQ(window->loaded_urls, Urls{recovery_start});
    EXPECT_EQ(window->builtin_pages.size(), 1u);
}

TEST_F(LoadRecoveryTest, ACrashedPageIsLoadedAgainUntilTheThirdCrashWithinAMinute) {
    const std::string inbox = "https://app.tessik.test/inbox";
    window->load_url(inbox);
    window->commit_document();
    window->finish_load();
    // The crashes come at 0, 20 and 40 s, so the first is still remembered when the third arrives.
    for (int crash = 1; crash <= 2; ++crash) {
        window->end_web_process(shell::WebProcessEnd::Crashed);
        ASSERT_EQ(window->loaded_urls.size(), 1u + crash) << "crash " << crash;
        EXPECT_EQ(window->loaded_urls.back(), inbox);
        window->commit_document();
        window->finish_load();
        shell.advance_clock(seconds(20));
    }
    window->end_web_process(shell::WebProcessEnd::ExceededMemoryLimit);
    EXPECT_EQ(window->loaded_urls.size(), 3u) << "no third reload";
    ASSERT_EQ(window->builtin_pages.size(), 1u);
    EXPECT_EQ(window->builtin_pages[0].failed_url, inbox);
    EXPECT_NE(window->builtin_pages[0].html.find("<h1>The page from app.tessik.test keeps stopping</h1>"),
              std::string::npos);
    EXPECT_NE(window->builtin_pages[0].html.find(R"(href="https://app.tessik.test/inbox">Try Again)"), std::string::npos);
    // It waits for the user, whatever comes.
    window->commit_builtin_page();
    window->finish_load(true);
    shell.network_available();
    // The ten minutes also let all three crashes be forgotten, so the one below counts as the
    // first again.
    shell.advance_clock(minutes(10));
    EXPECT_EQ(window->loaded_urls.size(), 3u);

    // Try Again loads the page, and after a quiet minute a crash is
    // followed by a reload again.
    window->commit_document();
    window->finish_load();
    window->end_web_process(shell::WebProcessEnd::Crashed);
    // The user's click is played by a commit without load_url, so the fourth load is the reload
    // after the crash.
    EXPECT_EQ(window->loaded_urls.size(), 4u);
}

TEST_F(LoadRecoveryTest, CrashesMoreThanAMinuteApartAreEachLoadedAgain) {
    // At 31 s apart the count never passes two: by the third crash, at 62 s, the first has been
    // forgotten. With the test above, where the third comes at 40 s, this holds the memory between
    // those two times.
    for (int crash = 1; crash <= 6; ++crash) {
        window->end_web_process(shell::WebProcessEnd::Crashed);
        ASSERT_EQ(window->loaded_urls.size(), static_cast<std::size_t>(crash));
        window->commit_document();
        window->finish_load();
        shell.advance_clock(seconds(31));
    }
    EXPECT_EQ(window->loaded_urls, Urls(6, recovery_start));
    EXPECT_TRUE(window->builtin_pages.empty());
}

TEST_F(LoadRecoveryTest, AWebProcessTheProgramEndedIsLeftAlone) {
    // Five is more than the three that bring the crash page: had these counted, the crash below
    // would be the sixth and get that page instead of a reload.
    for (int end = 0; end < 5; ++end) window->end_web_process(shell::WebProcessEnd::TerminatedByProgram);
    EXPECT_TRUE(window->loaded_urls.empty());
    EXPECT_TRUE(window->builtin_pages.empty());
    // Nor do those count towards a crash loop.
    window->end_web_process(shell::WebProcessEnd::Crashed);
    EXPECT_EQ(window->loaded_urls, Urls{recovery_start});
}

TEST_F(LoadRecoveryTest, ACrashUnderTheOfflinePageBringsThePageBackAndTheRetriesGoOn) {
    fail(LoadFailureReason::Network);
    // The crash takes the page down with it, so the same HTML is shown again rather than skipped
    // as already up.
    window->end_web_process(shell::WebProcessEnd::Crashed);
    ASSERT_EQ(window->builtin_pages.size(), 2u);
    EXPECT_EQ(window->builtin_pages[1].html, window->builtin_pages[0].html);
    EXPECT_TRUE(window->loaded_urls.empty());
    window->commit_builtin_page();
    // The retry planned before the crash keeps its timer, so it still comes 1 s after the failure.
    shell.advance_clock(seconds(1));
    EXPECT_EQ(window->loaded_urls, Urls{recovery_start});

    // The retry itself dies with its process: it is made again at once,
    // and its failure plans the next one.
    window->end_web_process(shell::WebProcessEnd::Crashed);
    EXPECT_EQ(window->loaded_urls, (Urls{recovery_start, recovery_start}));
    EXPECT_TRUE(fail(LoadFailureReason::Network));
    // This was the second failed load, with a pause of 2 s. The 4 s cover it, and one load is
    // added, as that retry then waits for its outcome.
    shell.advance_clock(seconds(4));
    EXPECT_EQ(window->loaded_urls.size(), 3u);
}

// The URL is parsed before any listener is added, so a refusal leaves window and shell without
// one.
TEST(LoadRecovery, RefusesAStartUrlThatDoesNotParse) {
    shell::fake::FakeShell shell;
    shell::WindowConfig config;
    config.label = "main";
    ASSERT_TRUE(shell.create_window(config));
    EXPECT_FALSE(attach_load_recovery(shell, *shell.window("main"), {"Tessik", "no url"}));
}

}  // namespace
}  // namespace tessik::main_window
