/*
 * Drives SitePermissionPolicy and SitePermissionStore with a fake shell and a real file in a
 * temporary folder. A request goes to the policy's decide, which either replies at once or leaves
 * a question in the fake window's list. The test then answers that question as the user would, and
 * later requests, or a second store on the same path, show what was remembered. The folder is made
 * anew for each test, so no answer passes from one to another.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "base/log.h"

#include "shell/fake/fake_shell.h"
#include "main_window/site_permissions/site_permission_policy.h"
#include "main_window/site_permissions/site_permission_store.h"

namespace tessik::main_window {
namespace {

namespace fs = std::filesystem;
using shell::SitePermission;

// The path goes beyond the origin the policies are built with, so a request from here matches only
// when origins are compared and not whole URLs.
constexpr const char* app_page = "https://app.tessik.test/calls/1";

class SitePermissions : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessik-site-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and
        // pattern holds the real folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        shell::WindowConfig config;
        config.label = "main";
        ASSERT_TRUE(shell.create_window(config));
        window = shell.window("main");
    }
    void TearDown() override { fs::remove_all(folder); }

    // The config folder is not made in SetUp, so the first save has to create it.
    fs::path file() const { return folder / "config" / "site-permissions.json"; }

    // The reply, or nothing while the question is open.
    std::optional<bool> request(SitePermissionPolicy& policy, std::vector<SitePermission> asked,
                                std::string url = app_page) {
        std::optional<bool> reply;
        policy.decide(*window, {std::move(url), std::move(asked)}, [&reply](bool granted) { reply = granted; });
        return reply;
    }
    // Answers the oldest open question as the user would.
    void answer(bool allow) {
        ASSERT_FALSE(window->questions.empty());
        auto question = std::move(window->questions.front());
        window->questions.erase(window->questions.begin());
        question.answer(allow);
    }

    fs::path folder;
    shell::fake::FakeShell shell;
    shell::fake::FakeWindow* window = nullptr;
};

TEST_F(SitePermissions, TheAppsOriginIsAskedOnceAndTheAnswerKeptAcrossStarts) {
    for (bool allow : {true, false}) {
        fs::remove(file());
        {
            // This policy and its store live only inside this block, so the file is the one thing
            // that can carry the answer to the policy made after it.
            SitePermissionPolicy policy("https://app.tessik.test", std::make_shared<SitePermissionStore>(file()));
            std::optional<bool> reply;
            policy.decide(*window, {app_page, {SitePermission::Microphone, SitePermission::Camera}},
                          [&](bool granted) { reply = granted; });
            ASSERT_EQ(window->questions.size(), 1u);
            EXPECT_EQ(window->questions[0].question.text, "app.tessik.test wants to use your microphone and camera");
            EXPECT_EQ(window->questions[0].question.title, "Allow access?");
            EXPECT_EQ(window->questions[0].question.accept, "Allow");
            EXPECT_EQ(window->questions[0].question.decline, "Deny");
            EXPECT_EQ(reply, std::nullopt) << "the page waits for the user";
            answer(allow);
            EXPECT_EQ(reply, allow);
        }
        // A later start reads the answer back and asks nothing.
        SitePermissionPolicy policy("https://app.tessik.test", std::make_shared<SitePermissionStore>(file()));
        EXPECT_EQ(request(policy, {SitePermission::Camera}), allow);
        EXPECT_EQ(request(policy, {SitePermission::Microphone}), allow);
        // DeviceList has no stored name, so its reply has to be derived from what is remembered
        // for other kinds.
        EXPECT_EQ(request(policy, {SitePermission::DeviceList}), allow) << "the device list follows the answer";
        EXPECT_TRUE(window->questions.empty());
    }
}

TEST_F(SitePermissions, WhatIsAnsweredWithoutAQuestion) {
    SitePermissionPolicy policy("https://app.tessik.test", std::make_shared<SitePermissionStore>(file()));
    struct Case {
        const char* name;
        std::vector<SitePermission> asked;
        std::string url;
        bool granted;
    };
    for (const auto& c : std::vector<Case>{
             {"notifications", {SitePermission::Notifications}, app_page, true},
             {"notifications elsewhere", {SitePermission::Notifications}, "https://other.test/", true},
             {"another host", {SitePermission::Camera}, "https://other.test/", false},
             {"the app's host on another port", {SitePermission::Camera}, "https://app.tessik.test:8443/", false},
             {"the app's host over http", {SitePermission::Microphone}, "http://app.tessik.test/", false},
             {"not a URL", {SitePermission::Camera}, "", false},
             {"nothing asked", {}, app_page, false},
             {"devices before any answer", {SitePermission::DeviceList}, app_page, false},
         }) {
        // An open question would give an empty optional, which equals neither true nor false, so
        // this also proves that the reply came at once.
        EXPECT_EQ(request(policy, c.asked, c.url), c.granted) << c.name;
    }
    EXPECT_TRUE(window->questions.empty());
    // Refusals made without the user are not remembered: a save would have created the file.
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(SitePermissions, OneDeniedKindDeniesTheRequestAndTheScreenIsAskedEachTime) {
    SitePermissionPolicy policy("https://app.tessik.test", std::make_shared<SitePermissionStore>(file()));
    EXPECT_EQ(request(policy, {SitePermission::Camera}), std::nullopt);
    answer(false);
    EXPECT_EQ(request(policy, {SitePermission::Microphone}), std::nullopt);
    answer(true);
    EXPECT_EQ(request(policy, {SitePermission::Microphone, SitePermission::Camera}), false);
    EXPECT_TRUE(window->questions.empty());

    // Screen has no stored name, so remember returns without saving it, and the second round must
    // ask again although the first was allowed.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(request(policy, {SitePermission::Screen}), std::nullopt);
        ASSERT_EQ(window->questions.size(), 1u);
        EXPECT_EQ(window->questions[0].question.text, "app.tessik.test wants to use your screen");
        answer(true);
    }
}

TEST_F(SitePermissions, AResetForgetsEveryAnswerAndADamagedFileHoldsNone) {
    auto store = std::make_shared<SitePermissionStore>(file());
    ASSERT_TRUE(store->remember("https://app.tessik.test", SitePermission::Camera, true));
    ASSERT_TRUE(store->reset());
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(store->answer("https://app.tessik.test", SitePermission::Camera), std::nullopt);

    // Text that does not parse becomes a discarded value and an array is not an object, so
    // read_answers returns early for both. The string "yes" is valid JSON but not a boolean, so
    // only that entry is skipped.
    for (const char* text : {"", "[]", "{\"https://app.tessik.test\": {\"camera\": \"yes\"}}", "{\"x\": 1", "\xff"}) {
        // reset removed only the file, so its folder is still there to write into, and the
        // temporary stream closes at the end of this statement, before the store reads.
        std::ofstream(file()) << text;
        SitePermissionStore damaged(file());
        EXPECT_EQ(damaged.answer("https://app.tessik.test", SitePermission::Camera), std::nullopt) << text;
        ASSERT_TRUE(damaged.remember("https://app.tessik.test", SitePermission::Microphone, true));
        // Reads through a new store, since the damaged one would answer from memory even if the
        // file were wrong.
        EXPECT_EQ(SitePermissionStore(file()).answer("https://app.tessik.test", SitePermission::Microphone), true)
            << "the next answer replaces the damaged file";
    }
}

TEST_F(SitePermissions, AnAnswerThatCannotBeSavedStillHoldsForThisRun) {
    fs::create_directories(folder / "config");
    // A regular file stands where the parent folder should be, so save cannot create it, and
    // remember fails after the answer is already in m_answers.
    std::ofstream(folder / "blocker") << "a file where the folder should be";
    auto store = std::make_shared<SitePermissionStore>(folder / "blocker" / "site-permissions.json");
    SitePermissionPolicy policy("https://app.tessik.test", store);
    EXPECT_EQ(request(policy, {SitePermission::Camera}), std::nullopt);
    answer(true);
    EXPECT_EQ(request(policy, {SitePermission::Camera}), true);
    EXPECT_TRUE(window->questions.empty());
}

// A folder or a FIFO where the file should be: the start neither throws nor
// waits, says so once, and the thing stays as it was whatever happens next.
TEST_F(SitePermissions, AFileThatCannotBeReadHoldsNoAnswersAndIsLeftAsItIs) {
    fs::create_directories(folder / "config");
    for (const char* kind : {"folder", "fifo"}) {
        SCOPED_TRACE(kind);
        if (std::string(kind) == "folder") {
            fs::create_directories(file() / "inside");
        } else {
            // Opening a FIFO for reading normally blocks until a writer comes, and none does here,
            // so a plain read would hang the test.
            ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
        }
        std::vector<std::string> lines;
        // The sink holds a reference to lines, so the standard one is put back before lines goes
        // out of scope; only the constructor runs in between.
        base::program_log().redirect([&](const std::string& line) { lines.push_back(line); });
        auto store = std::make_shared<SitePermissionStore>(file());
        base::program_log().redirect(base::standard_error_sink());
        EXPECT_EQ(lines, std::vector<std::string>{"Tessik: warning: " + file().string() +
                                                  " is not a regular file; starting with no remembered site "
                                                  "permissions"});

        EXPECT_EQ(store->answer("https://app.tessik.test", SitePermission::Camera), std::nullopt);
        EXPECT_FALSE(store->remember("https://app.tessik.test", SitePermission::Camera, true));
        EXPECT_EQ(store->answer("https://app.tessik.test", SitePermission::Camera), true) << "holds for this run";
        // reset checks the type with lstat before it calls unlink, which would otherwise delete
        // the FIFO.
        EXPECT_FALSE(store->reset());
        EXPECT_EQ(fs::is_directory(file() / "inside"), std::string(kind) == "folder");
        EXPECT_EQ(fs::is_fifo(file()), std::string(kind) == "fifo");
        fs::remove_all(file());
    }
    // Positive control: a good file is read and reset removes it.
    ASSERT_TRUE(SitePermissionStore(file()).remember("https://app.tessik.test", SitePermission::Camera, false));
    SitePermissionStore good(file());
    EXPECT_EQ(good.answer("https://app.tessik.test", SitePermission::Camera), false);
    EXPECT_TRUE(good.reset());
    EXPECT_FALSE(fs::exists(file()));
}

}  // namespace
}  // namespace tessik::main_window
