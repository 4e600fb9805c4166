/*
 * Drives download notices from event to desktop call against fakes, with an executor that runs
 * work only when told to. A test builds a Finished event and hands it to the feedback object, and
 * the queued work then posts a notification that the fake notifier records. An answer given
 * through respond() may queue more work, so the executor has to run a second time before the
 * launcher or file manager shows a call. The checks between those steps prove that nothing happens
 * on the calling thread.
 */
#include "main_window/policy/download_feedback.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "shell/fake/fake_desktop.h"
#include "shell/fake/fake_shell.h"

namespace tessik::main_window {
namespace {

using shell::NotificationResponse;

// The test keeps its own shared pointers to the fakes it gives to the feedback object, so it can
// inject failures and read what was recorded.
class Feedback : public ::testing::Test {
protected:
    shell::DownloadEvent finished(bool success, std::string destination, std::string failure = {}) {
        shell::DownloadEvent event;
        event.kind = shell::DownloadEvent::Kind::Finished;
        // The query stands for something private: the failure test searches the notices for it.
        event.url = "https://app.tessik.test/files/1?token=secret";
        event.success = success;
        event.destination = std::move(destination);
        event.failure = std::move(failure);
        return event;
    }

    // As the web view reports it, on the main thread, and then the notice
    // posted by the executor.
    void report(const shell::DownloadEvent& event) {
        feedback.finished(event);
        executor.run_pending();
    }

    NotificationResponse action(const std::string& id) {
        return {NotificationResponse::Kind::action, id};
    }

    std::shared_ptr<shell::fake::FakeNotifier> notifier = std::make_shared<shell::fake::FakeNotifier>();
    std::shared_ptr<shell::fake::FakeLauncher> launcher = std::make_shared<shell::fake::FakeLauncher>();
    std::shared_ptr<shell::fake::FakeFileManager> files = std::make_shared<shell::fake::FakeFileManager>();
    shell::fake::ManualExecutor executor;
    // Declared last because it is built from the fakes and keeps a reference to the executor,
    // which therefore has to outlive it.
    DownloadFeedback feedback{{notifier, launcher, files}, executor};
};

TEST_F(Feedback, AFinishedDownloadOffersToOpenItOrShowItInItsFolder) {
    feedback.finished(finished(true, "/home/u/Downloads/report (1).pdf"));
    // Posted off the main thread: the daemon may be slow to take it.
    EXPECT_TRUE(notifier->posted.empty());
    // Counted as blocking work, since posting may wait on another program.
    EXPECT_EQ(executor.spawned_blocking, 1u);
    executor.run_pending();
    ASSERT_EQ(notifier->posted.size(), 1u);
    const auto& shown = notifier->posted[0].notification;
    EXPECT_EQ(shown.title, "report (1).pdf downloaded");
    ASSERT_EQ(shown.actions.size(), 2u);
    EXPECT_EQ(shown.actions[0].title, "Open");
    EXPECT_EQ(shown.actions[1].title, "Show in Folder");

    // The desktop is asked off the main thread, and only for the answer given.
    ASSERT_TRUE(notifier->respond(shown.id, action(shown.actions[1].id)));
    // respond() has only queued the request; the file manager hears of it in the next run.
    EXPECT_TRUE(files->revealed.empty());
    executor.run_pending();
    EXPECT_EQ(files->revealed, (std::vector<std::vector<std::filesystem::path>>{{"/home/u/Downloads/report (1).pdf"}}));
    // Revealing must not open the file as well.
    EXPECT_TRUE(launcher->opened.empty());

    report(finished(true, "/home/u/Downloads/b.txt"));
    const auto& second = notifier->posted[1].notification;
    EXPECT_NE(second.id, shown.id) << "a second download must not replace the first's notification";
    ASSERT_TRUE(notifier->respond(second.id, action(second.actions[0].id)));
    executor.run_pending();
    EXPECT_EQ(launcher->opened,
              (std::vector<shell::fake::FakeLauncher::Open>{{"/home/u/Downloads/b.txt", std::nullopt}}));
}

TEST_F(Feedback, AClickOrDismissAsksNothingOfTheDesktop) {
    for (auto kind : {NotificationResponse::Kind::clicked, NotificationResponse::Kind::dismissed}) {
        report(finished(true, "/home/u/Downloads/a.txt"));
        ASSERT_TRUE(notifier->respond(notifier->posted.back().notification.id, {kind, ""}));
    }
    // An action id the notification never offered.
    report(finished(true, "/home/u/Downloads/c.txt"));
    // "default" is neither of the offered ids, "open" and "show-in-folder", so the answer must
    // lead to no work.
    ASSERT_TRUE(notifier->respond(notifier->posted.back().notification.id, action("default")));
    EXPECT_EQ(executor.pending(), 0u);
}

TEST_F(Feedback, AFailedDownloadSaysWhyAndACancelledOneNothing) {
    report(finished(false, "/home/u/Downloads/report.pdf", "Connection reset"));
    // With no destination there is no file name to put in the title, so the general wording is
    // expected.
    report(finished(false, "", "Disk full"));
    auto cancelled = finished(false, "/home/u/Downloads/other.pdf");
    // Only this flag sets the event apart from an ordinary failure, which would be announced.
    cancelled.cancelled = true;
    report(cancelled);
    // This event is not marked Finished, so it must be ignored.
    shell::DownloadEvent requested;
    report(requested);

    // Four events were reported, and only the two real failures may show up.
    ASSERT_EQ(notifier->posted.size(), 2u);
    EXPECT_EQ(notifier->posted[0].notification.title, "report.pdf was not downloaded");
    EXPECT_EQ(notifier->posted[0].notification.body, "Connection reset");
    // A failed download leaves no file to open or show, so no buttons are offered.
    EXPECT_TRUE(notifier->posted[0].notification.actions.empty());
    EXPECT_EQ(notifier->posted[1].notification.title, "A download failed");
    EXPECT_EQ(notifier->posted[1].notification.body, "Disk full");
    for (const auto& posted : notifier->posted)
        EXPECT_EQ(posted.notification.body.find("token"), std::string::npos) << "the address stays out";
}

// The download is on disk either way; the user hears of a refusal only
// through the program's log.
TEST_F(Feedback, ARefusalOfTheDesktopIsLogged) {
    std::vector<std::string> log;
    base::program_log().redirect([&](const std::string& line) { log.push_back(line); });
    // The first refusal hits the posting itself, so this download never gets a notification.
    notifier->failure = Error{"no daemon"};
    report(finished(true, "/home/u/Downloads/a.txt"));
    // Cleared so that the second notification is posted and can be answered; the failure now comes
    // from the file manager.
    notifier->failure.reset();
    files->failure = Error{"no file manager"};
    report(finished(true, "/home/u/Downloads/a.txt"));
    ASSERT_TRUE(notifier->respond(notifier->posted.back().notification.id, action(download_reveal_action)));
    executor.run_pending();
    base::program_log().redirect(base::standard_error_sink());

    // One line for each refusal, in the order they happened: first the notifier's, then the file
    // manager's.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("no daemon"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("no file manager"), std::string::npos) << log[1];
}

}  // namespace
}  // namespace tessik::main_window
