/*
 * Checks the fakes that stand in for desktop services: what they record, which responses they
 * deliver and how they fail when told to. A test sets a failure member to make later calls return
 * that error, then reads the recorded calls. Whether a refused call is recorded differs between
 * the fakes, so counts have to be read with that in mind.
 */
#include "shell/fake/fake_desktop.h"

#include <gtest/gtest.h>

namespace tessik::shell::fake {
namespace {

using Kind = NotificationResponse::Kind;

TEST(FakeNotifier, DeliversEachResponseOnceToItsNotification) {
    FakeNotifier notifier;
    std::vector<std::pair<std::string, NotificationResponse>> heard;
    auto post = [&](const std::string& id) {
        // The callback runs after post has returned, so it keeps its own copy of the id, while
        // heard outlives the notifier's use of it.
        return notifier.post({id, "Title " + id, "", std::nullopt, {{"ok", "OK"}}},
                             [&heard, id](const NotificationResponse& response) { heard.emplace_back(id, response); });
    };
    ASSERT_TRUE(post("1").has_value());
    ASSERT_TRUE(post("2").has_value());
    EXPECT_TRUE(notifier.respond("2", {Kind::action, "ok"}));
    // The first response ended notification 2, so a second finds nothing to answer and respond
    // returns false.
    EXPECT_FALSE(notifier.respond("2", {Kind::clicked, {}}));
    notifier.remove("1");
    EXPECT_FALSE(notifier.respond("1", {Kind::clicked, {}}));
    // A repost under a shown key ends the one it replaces.
    ASSERT_TRUE(post("3").has_value());
    ASSERT_TRUE(post("3").has_value());

    using Heard = std::vector<std::pair<std::string, NotificationResponse>>;
    // In order: the answer to 2, then an empty response when 1 is removed, then another when the
    // second post of 3 replaces the first.
    EXPECT_EQ(heard, (Heard{{"2", {Kind::action, "ok"}}, {"1", {}}, {"3", {}}}));
    // Replacing a notification by a repost does not count as a removal.
    EXPECT_EQ(notifier.removed, (std::vector<std::string>{"1"}));
    EXPECT_EQ(notifier.posted.size(), 4u);

    notifier.failure = Error{"no daemon"};
    EXPECT_EQ(post("4").error().message, "no daemon");
    // Still the four posts of 1, 2, 3 and 3: a refused post is not recorded.
    EXPECT_EQ(notifier.posted.size(), 4u);
}

TEST(FakeDesktop, RecordsCallsAndFailsOnDemand) {
    FakeLauncher launcher;
    FakeFileManager files;
    FakeRelauncher relauncher;
    ASSERT_TRUE(launcher.open("https://a.test/", std::nullopt).has_value());
    ASSERT_TRUE(files.reveal({"/a", "/b"}).has_value());
    ASSERT_TRUE(relauncher.relaunch("/bin/prog", {"--at-login"}).has_value());
    launcher.failure = files.failure = relauncher.failure = Error{"refused"};
    EXPECT_EQ(launcher.open("/tmp/x", "viewer").error().message, "refused");
    EXPECT_EQ(files.reveal({"/c"}).error().message, "refused");
    EXPECT_EQ(relauncher.relaunch("/bin/prog", {}).error().message, "refused");

    using Open = FakeLauncher::Open;
    // Unlike the notifier, these three record a call even when they refuse it.
    EXPECT_EQ(launcher.opened, (std::vector<Open>{{"https://a.test/", std::nullopt}, {"/tmp/x", "viewer"}}));
    EXPECT_EQ(files.revealed, (std::vector<std::vector<std::filesystem::path>>{{"/a", "/b"}, {"/c"}}));
    using Relaunch = FakeRelauncher::Relaunch;
    EXPECT_EQ(relauncher.relaunched, (std::vector<Relaunch>{{"/bin/prog", {"--at-login"}}, {"/bin/prog", {}}}));
}

TEST(FakeAutostartStore, HoldsTheEntryAndFailsEachOperationOnDemand) {
    FakeAutostartStore store;
    EXPECT_EQ(store.exists().value(), false);
    ASSERT_TRUE(store.write({"Tessik", "/bin/prog", {"--at-login"}}).has_value());
    // The fake's text is the program and then each argument, one to a line.
    EXPECT_EQ(store.read().value(), "/bin/prog\n--at-login\n");
    store.remove_failure = Error{"busy"};
    EXPECT_EQ(store.remove().error().message, "busy");
    EXPECT_EQ(store.exists().value(), true);
    store.read_failure = Error{"unreadable"};
    // The read failure also governs exists, although the entry is still held.
    EXPECT_EQ(store.exists().error().message, "unreadable");
    store.write_failure = Error{"full"};
    EXPECT_EQ(store.write({"Tessik", "/bin/other", {}}).error().message, "full");
    // One write that succeeded and one refused; the single removal counted below was refused too.
    EXPECT_EQ(store.written.size(), 2u);
    EXPECT_EQ(store.removals, 1u);
}

}  // namespace
}  // namespace tessik::shell::fake
