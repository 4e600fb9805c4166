#include "main_window/policy/web_content_policy.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "shell/fake/fake_desktop.h"
#include "shell/fake/fake_shell.h"

namespace tessik::main_window {
namespace {

namespace fs = std::filesystem;

// The three handlers as the window receives them, wired to one settings
// value: the hosts, the system's open and the downloads folder all reach
// the right handler.
TEST(WebContentHandlers, CarryTheSettingsToEachHandler) {
    std::string pattern = (fs::temp_directory_path() / "tessik-handlers-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;

    std::vector<std::string> handed_off;
    auto notifier = std::make_shared<shell::fake::FakeNotifier>();
    shell::fake::ManualExecutor executor;
    const auto handlers = make_web_content_handlers({
        .application_host = "app.tessik.test",
        .challenge_host = "challenges.cloudflare.test",
        .open_url =
            [&](const std::string& url) {
                handed_off.push_back(url);
                return Status();
            },
        .desktop_downloads_folder = [&] { return std::optional<fs::path>(folder); },
        .download_feedback = std::make_shared<DownloadFeedback>(DownloadFeedbackServices{notifier, nullptr, nullptr},
                                                                executor),
    });

    const auto from_app = [](std::string url) {
        return shell::NavigationRequest{.url = std::move(url),
                                        .initiator = "https://app.tessik.test/",
                                        .top_document = "https://app.tessik.test/home"};
    };
    EXPECT_TRUE(handlers.on_navigation(from_app("https://app.tessik.test/home")));
    EXPECT_TRUE(handlers.on_navigation(from_app("https://challenges.cloudflare.test/x")));
    EXPECT_FALSE(handlers.on_navigation(from_app("https://other.test/")));
    EXPECT_FALSE(handlers.on_navigation(from_app("not a url")));
    EXPECT_EQ(handlers.on_new_window(from_app("https://app.tessik.test/popup")), shell::NewWindowAnswer::Deny);
    // The application host reaches the hand-off rule: a frame elsewhere is
    // not the application.
    EXPECT_FALSE(handlers.on_navigation({.url = "https://other.test/frame",
                                         .initiator = "https://challenges.cloudflare.test/",
                                         .top_document = "https://app.tessik.test/home"}));
    EXPECT_EQ(handed_off, (std::vector<std::string>{"https://other.test/", "https://app.tessik.test/popup"}));

    shell::DownloadEvent refused{.kind = shell::DownloadEvent::Kind::Requested,
                                 .url = "https://challenges.cloudflare.test/r",
                                 .suggested_file_name = "r.pdf",
                                 .initiator = "https://challenges.cloudflare.test/"};
    EXPECT_FALSE(handlers.on_download(refused)) << "the application host reaches the download rule";

    shell::DownloadEvent event{.kind = shell::DownloadEvent::Kind::Requested,
                               .url = "https://app.tessik.test/r",
                               .suggested_file_name = "r.pdf",
                               .initiator = "https://app.tessik.test/"};
    EXPECT_TRUE(handlers.on_download(event));
    EXPECT_EQ(event.destination, (folder / "r.pdf").string());
    EXPECT_TRUE(notifier->posted.empty()) << "nothing is told before the download ends";
    event.kind = shell::DownloadEvent::Kind::Finished;
    event.success = true;
    EXPECT_TRUE(handlers.on_download(event));
    executor.run_pending();
    ASSERT_EQ(notifier->posted.size(), 1u);
    EXPECT_EQ(notifier->posted[0].notification.title, "r.pdf downloaded");

    fs::remove_all(folder);
}

}  // namespace
}  // namespace tessik::main_window
