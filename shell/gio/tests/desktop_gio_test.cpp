/*
 * Runs real child processes through the autostart entry and GioRelauncher, and judges them by what
 * they leave behind. Where arguments matter, the child is a copy of the sandbox's recording
 * script, and its record is compared with the list handed in. Another script reports its own
 * signal mask and descriptors, and run() is judged by the status it returns. The record folder is
 * shared, so the tests that read it empty it first.
 */
#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "shell/gio/gio_relauncher.h"
#include "shell/gio/tests/desktop_sandbox.h"
#include "shell/xdg_autostart.h"

namespace tessik::shell::gio {
namespace {

namespace fs = std::filesystem;
using Launches = std::vector<std::vector<std::string>>;

// Arguments a shell, a desktop entry reader or a C string could bend.
const std::vector<std::string> awkward_arguments{
    "--at-login", "two words", "say \"hi\"", "$HOME", "`id`", "back\\slash", "100%", "%u", "'single'", "~", "a;b|c&d", "",
};

// The recording script under a folder whose name needs quoting itself. Not
// with a '%': GIO checks that the program exists before it undoes "%%".
fs::path recorder_in_awkward_folder() {
    const auto& sandbox = DesktopSandbox::instance();
    const fs::path folder = sandbox.root() / "odd $dir 'x' \\y";
    fs::create_directories(folder);
    const fs::path copy = folder / "record me.sh";
    // Two tests ask for the copy, so an existing one is overwritten instead of raising an error.
    // The copy keeps the execute permission and still records into the sandbox, whose folder is
    // written into the script itself.
    fs::copy_file(sandbox.root() / "record.sh", copy, fs::copy_options::overwrite_existing);
    return copy;
}

TEST(XdgAutostartEntry, GioRunsItWithTheArgumentsGiven) {
    auto& sandbox = DesktopSandbox::instance();
    sandbox.forget_launches();
    XdgAutostartStore store("Tessik", [&] { return sandbox.config_home(); });
    ASSERT_TRUE(store.write({"Tessik", recorder_in_awkward_folder(), awkward_arguments}).has_value());

    // GIO parses the entry back here, so quoting and field codes must both survive: with no file
    // to open, an argument "%u" left unescaped would vanish instead of arriving as text.
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(store.path()->c_str());
    ASSERT_NE(info, nullptr);
    GError* error = nullptr;
    const bool launched = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
    // Let go before the assertion, which leaves the function when it fails.
    g_object_unref(info);
    ASSERT_TRUE(launched) << (error ? error->message : "");

    auto launches = sandbox.wait_for_launches(1);
    ASSERT_TRUE(launches.has_value());
    EXPECT_EQ(*launches, Launches{awkward_arguments});
}

TEST(GioRelauncher, StartsTheProgramWithItsArguments) {
    auto& sandbox = DesktopSandbox::instance();
    sandbox.forget_launches();
    GioRelauncher relauncher;
    ASSERT_TRUE(relauncher.relaunch(recorder_in_awkward_folder(), awkward_arguments).has_value());
    auto launches = sandbox.wait_for_launches(1);
    ASSERT_TRUE(launches.has_value());
    EXPECT_EQ(*launches, Launches{awkward_arguments});
}

// This process ignores SIGPIPE and holds descriptors of its own; the new
// instance must start with neither.
TEST(GioRelauncher, TheNewProgramGetsDefaultSignalsAndNoStrayDescriptors) {
    const auto root = DesktopSandbox::instance().root();
    const fs::path report = root / "child-report";
    const fs::path script = root / "report-child.sh";
    // Written in one rename, so the test never reads half of it.
    std::ofstream(script) << "#!/bin/sh\n"
                             "{ grep '^SigIgn:' /proc/self/status; ls /proc/self/fd; } > '" << report.string()
                          << ".tmp' && mv '" << report.string() << ".tmp' '" << report.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    // A report left by an earlier run would end the wait below at once.
    fs::remove(report);

    auto old_handler = signal(SIGPIPE, SIG_IGN);
    int pipe_ends[2];
    // pipe() leaves close-on-exec unset, so both ends would reach the child unless the relauncher
    // keeps them back. They stay open, and SIGPIPE ignored, until relaunch() has returned; the
    // cleanup comes before the assertion on its result, which may leave early.
    ASSERT_EQ(pipe(pipe_ends), 0);
    GioRelauncher relauncher;
    auto started = relauncher.relaunch(script, {});
    signal(SIGPIPE, old_handler);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    ASSERT_TRUE(started.has_value()) << started.error().message;

    // Gives up after 1000 rounds of 20 ms, about 20 seconds.
    for (int i = 0; i < 1000 && !fs::exists(report); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream text(report);
    std::string ignored_line;
    ASSERT_TRUE(std::getline(text, ignored_line)) << "the child never reported";
    // The mask is hexadecimal; SIGPIPE is bit 13.
    const auto mask = std::stoull(ignored_line.substr(ignored_line.find(':') + 1), nullptr, 16);
    // SIGPIPE is 13, so the bit tested is 1 << 12, or 0x1000; a mask of 0000000000001000 would
    // fail.
    EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << ignored_line;
    // Standard streams, and the one ls opens to list them.
    std::vector<std::string> descriptors;
    for (std::string line; std::getline(text, line);) descriptors.push_back(line);
    // ls gets the lowest free number, so a stray 3 would push its own to 4 and break both checks.
    EXPECT_LE(descriptors.size(), 4u);
    for (const auto& descriptor : descriptors) EXPECT_LE(std::stoi(descriptor), 3) << descriptor;
}

TEST(GioRelauncher, RunWaitsAndGivesTheExitStatus) {
    GioRelauncher relauncher;
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    // The delayed case tells waiting from merely starting: 7 is known only after the sleep.
    const Case cases[] = {{{"-c", "exit 0"}, 0}, {{"-c", "exit 3"}, 3}, {{"-c", "sleep 0.2; exit 7"}, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        auto ran = relauncher.run("/bin/sh", c.arguments);
        ASSERT_TRUE(ran.has_value()) << ran.error().message;
        EXPECT_EQ(*ran, c.status);
    }
    EXPECT_FALSE(relauncher.run(DesktopSandbox::instance().root() / "missing", {}).has_value());
    // Killed by a signal: no exit status to give.
    EXPECT_FALSE(relauncher.run("/bin/sh", {"-c", "kill -9 $$"}).has_value());
}

TEST(GioRelauncher, ReportsAProgramThatCannotStart) {
    GioRelauncher relauncher;
    const auto text_file = DesktopSandbox::instance().root() / "not-a-program.txt";
    std::ofstream(text_file) << "text\n";
    // Nothing at the path, a file without execute permission, and an empty path.
    const fs::path programs[] = {DesktopSandbox::instance().root() / "missing", text_file, ""};
    for (const auto& program : programs) {
        SCOPED_TRACE(program);
        auto started = relauncher.relaunch(program, {});
        ASSERT_FALSE(started.has_value());
        EXPECT_FALSE(started.error().message.empty());
    }
}

}  // namespace
}  // namespace tessik::shell::gio
