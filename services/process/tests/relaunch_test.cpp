/*
 * Tests which program a restart starts and how. The name in an Info.plist and the choice between
 * ways of starting are checked with fakes, the latter from a table of cases. The search for the
 * starting executable runs against a fake file system first. The last tests use the real one, with
 * a scratch folder and the test's own binary, and read /proc, so they need Linux.
 */
#include "services/process/relaunch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <span>

#include "base/testing/temp_home.h"
#include "services/process/starting_executable.h"
#include "services/process/tests/fake_process_files.h"
#include "services/process/tests/info_plist_text.h"
#include "shell/fake/fake_desktop.h"

namespace tessik::services {
namespace {

namespace fs = std::filesystem;
using testing_support::FakeProcessFiles;
using Relaunch = shell::fake::FakeRelauncher::Relaunch;
using Args = std::vector<std::string>;

// Lower case, while the Info.plist cases name "Tessik", so the path that was started tells whether
// the name came from the list or from the running executable.
const fs::path bundled = "/Applications/Tessik.app/Contents/MacOS/tessik";

// An Info.plist naming the executable, in either format.
using Format = testing_support::PlistFormat;
std::string info_plist(Format format, const char* executable_name, bool as_text = true) {
    return testing_support::info_plist_text(format, executable_name, as_text);
}

TEST(BundleExecutableName, ReadsBothFormats) {
    // A space is part of a plain file name.
    EXPECT_EQ(bundle_executable_name(info_plist(Format::Xml, "Tessik Helper")), "Tessik Helper");
    const auto binary = info_plist(Format::Binary, "Tessik");
    // Makes sure the input really is binary, or the next check would prove nothing about that
    // format.
    ASSERT_TRUE(binary.starts_with("bplist00"));
    EXPECT_EQ(bundle_executable_name(binary), "Tessik");
    // The value is the number 7 here: a key that is present but not text counts as missing.
    EXPECT_EQ(bundle_executable_name(info_plist(Format::Xml, "", false)), std::nullopt);
    EXPECT_EQ(bundle_executable_name(info_plist(Format::Binary, "", false)), std::nullopt);
    EXPECT_EQ(bundle_executable_name(""), std::nullopt);
    EXPECT_EQ(bundle_executable_name("not a property list"), std::nullopt);
    EXPECT_EQ(bundle_executable_name("bplist00garbage"), std::nullopt);
}

TEST(BundleExecutableName, IsOnlyAPlainFileName) {
    // The first three hold a slash. Joining "/bin/sh" to a folder would even drop the folder,
    // since an absolute path replaces what stands before it. The last three hold no slash and are
    // refused by checks of their own.
    for (const char* name : {"../../../bin/sh", "/bin/sh", "MacOS/Tessik", "..", ".", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(bundle_executable_name(info_plist(Format::Binary, name)), std::nullopt);
        EXPECT_EQ(bundle_executable_name(info_plist(Format::Xml, name)), std::nullopt);
    }
    // The byte C3 opens a two-byte UTF-8 sequence, and the "k" after it cannot complete one.
    EXPECT_EQ(bundle_executable_name(info_plist(Format::Xml, "B\xc3key")), std::nullopt);
    // A NUL byte inside the string: no file name, and no failed assertion.
    using namespace std::string_literals;
    // Written by hand, because plist_new_string takes text that ends at the first NUL. The s
    // suffix keeps the bytes after it; without the suffix the XML would break off there, and the
    // test would pass for another reason.
    EXPECT_EQ(bundle_executable_name("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                     "<key>CFBundleExecutable</key><string>Tes\0sik</string></dict></plist>"s),
              std::nullopt);
    // Only the exact names "." and ".." are refused; leading dots alone do not lead out of the
    // folder.
    EXPECT_EQ(bundle_executable_name(info_plist(Format::Xml, "..Tessik")), "..Tessik");
}

// What the relaunch did: the runs of /usr/bin/open it waited for, the
// programs it started, and how the old process ends.
struct Decision {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    RelaunchProfile profile;
    fs::path executable;
    // Set up the file system and the starter.
    std::function<void(FakeProcessFiles&, shell::fake::FakeRelauncher&)> arrange;
    // The expected calls of run, in order.
    std::vector<Relaunch> ran;
    // The expected calls of relaunch, including one that fails: start_fails has an entry here and
    // status 1.
    std::vector<Relaunch> started;
    int status;
};

// GoogleTest finds this by the argument's namespace and prints the case name with it, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const Decision& decision, std::ostream* out) { *out << decision.name; }

// The second holds a space, which shows that arguments are passed on whole and not split again.
const Args start_arguments{"--at-login", "two words"};
// What follows "--args" goes to the application and not to open itself.
const Args open_arguments{"-n", "/Applications/Tessik.app", "--args", "--at-login", "two words"};

// The ways are tried in order: open on the bundle, then the executable the Info.plist names, then
// the running executable's own path. The table uses the constants above while it is being
// initialised, so they must stay before it.
const Decision decisions[] = {
    {"bundle_opened", RelaunchProfile::MacBundle, bundled, [](auto&, auto&) {},
     {{"/usr/bin/open", open_arguments}}, {}, 0},
    {"open_fails_xml_info", RelaunchProfile::MacBundle, bundled,
     [](auto& files, auto& starter) {
         // Open ran but reported failure; only an exit status of 0 counts as opened.
         starter.run_outcome = 1;
         files.files["/Applications/Tessik.app/Contents/Info.plist"] = info_plist(Format::Xml, "Tessik");
     },
     {{"/usr/bin/open", open_arguments}}, {{"/Applications/Tessik.app/Contents/MacOS/Tessik", start_arguments}}, 0},
    {"open_cannot_run_binary_info", RelaunchProfile::MacBundle, bundled,
     [](auto& files, auto& starter) {
         // Here open could not be run at all, so the outcome is an error and not a status. It
         // leads to the same next step.
         starter.run_outcome = fail("No such file or directory");
         files.files["/Applications/Tessik.app/Contents/Info.plist"] = info_plist(Format::Binary, "Tessik");
     },
     {{"/usr/bin/open", open_arguments}}, {{"/Applications/Tessik.app/Contents/MacOS/Tessik", start_arguments}}, 0},
    {"no_info_plist", RelaunchProfile::MacBundle, bundled, [](auto&, auto& starter) { starter.run_outcome = 1; },
     {{"/usr/bin/open", open_arguments}}, {{bundled, start_arguments}}, 0},
    {"info_plist_without_text_name", RelaunchProfile::MacBundle, bundled,
     [](auto& files, auto& starter) {
         starter.run_outcome = 1;
         // The list can be read but its name is a number, so the running executable's path is
         // used.
         files.files["/Applications/Tessik.app/Contents/Info.plist"] = info_plist(Format::Xml, "", false);
     },
     {{"/usr/bin/open", open_arguments}}, {{bundled, start_arguments}}, 0},
    // A name that leads out of the executable folder is not followed.
    {"info_plist_names_a_path", RelaunchProfile::MacBundle, bundled,
     [](auto& files, auto& starter) {
         starter.run_outcome = 1;
         // Joined to the MacOS folder, this name would lead to /Applications/bin/sh.
         files.files["/Applications/Tessik.app/Contents/Info.plist"] = info_plist(Format::Binary, "../../../bin/sh");
     },
     {{"/usr/bin/open", open_arguments}}, {{bundled, start_arguments}}, 0},
    {"folder_not_macos", RelaunchProfile::MacBundle, "/Applications/Tessik.app/Contents/bin/tessik",
     [](auto&, auto&) {}, {}, {{"/Applications/Tessik.app/Contents/bin/tessik", start_arguments}}, 0},
    {"parent_not_contents", RelaunchProfile::MacBundle, "/Applications/Tessik.app/contents/MacOS/tessik",
     [](auto&, auto&) {}, {}, {{"/Applications/Tessik.app/contents/MacOS/tessik", start_arguments}}, 0},
    {"linux_executable", RelaunchProfile::Executable, "/opt/tessik/tessik", [](auto&, auto&) {}, {},
     {{"/opt/tessik/tessik", start_arguments}}, 0},
    // The Linux build never goes through a bundle, even one shaped like it.
    {"linux_ignores_bundles", RelaunchProfile::Executable, bundled, [](auto&, auto&) {}, {},
     {{bundled, start_arguments}}, 0},
    {"start_fails", RelaunchProfile::Executable, "/opt/tessik/tessik",
     [](auto&, auto& starter) { starter.failure = Error{"Permission denied"}; }, {},
     {{"/opt/tessik/tessik", start_arguments}}, 1},
    {"bundle_start_fails", RelaunchProfile::MacBundle, bundled,
     [](auto& files, auto& starter) {
         starter.run_outcome = 1;
         // The program named by the list fails to start, and that is final: the single expected
         // start shows that the running executable is not tried after it.
         starter.failure = Error{"Permission denied"};
         files.files["/Applications/Tessik.app/Contents/Info.plist"] = info_plist(Format::Xml, "Tessik");
     },
     {{"/usr/bin/open", open_arguments}}, {{"/Applications/Tessik.app/Contents/MacOS/Tessik", start_arguments}}, 1},
};

// Adds nothing to its base; it gives the table its suite name.
class RelaunchDecision : public testing::TestWithParam<Decision> {};

INSTANTIATE_TEST_SUITE_P(Cases, RelaunchDecision, testing::ValuesIn(decisions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(RelaunchDecision, TakesTheFirstWayThatWorks) {
    const auto& decision = GetParam();
    FakeProcessFiles files;
    shell::fake::FakeRelauncher starter;
    // Runs on fresh fakes, whose defaults let open succeed, as the case bundle_opened relies on.
    decision.arrange(files, starter);
    auto outcome = relaunch_program(decision.profile, decision.executable, start_arguments, files, starter);
    EXPECT_EQ(starter.ran, decision.ran);
    // Exact equality also proves what did not happen: after open succeeds, no second copy is
    // started.
    EXPECT_EQ(starter.relaunched, decision.started);
    EXPECT_EQ(outcome.status, decision.status);
    if (decision.status == 0) {
        EXPECT_EQ(outcome.failure, "");
    } else {
        // Both failing cases set this error text, and it must reach the line that explains the
        // failure.
        EXPECT_NE(outcome.failure.find("Permission denied"), std::string::npos) << outcome.failure;
    }
}

// What the starting executable is found to be after each case arranges the
// files as it says.
struct StartingCase {
    const char* name;
    std::function<void(FakeProcessFiles&)> arrange;
    // Nothing means there is no program to restart.
    std::optional<fs::path> found;
};

void expect_found(std::span<const StartingCase> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so an arrangement holds for that case only.
        FakeProcessFiles files;
        c.arrange(files);
        EXPECT_EQ(find_starting_executable(files), c.found);
    }
}

TEST(StartingExecutable, IsTheCanonicalPathUnlessALinkLeadsThere) {
    // The search checks /opt/tessik/tessik, /opt/tessik, /opt and / in turn, so a link at any of
    // these leaves no result. An entry without a readable status counts as no link, and the walk
    // goes on above it.
    const StartingCase cases[] = {
        {"plain", [](auto&) {}, fs::path("/opt/tessik/tessik")},
        {"the executable is a link", [](auto& files) { files.links.insert("/opt/tessik/tessik"); }, std::nullopt},
        {"a folder is a link", [](auto& files) { files.links.insert("/opt"); }, std::nullopt},
        {"the root is a link", [](auto& files) { files.links.insert("/"); }, std::nullopt},
        {"an unreadable folder is passed over", [](auto& files) { files.unreadable.insert("/opt/tessik"); },
         fs::path("/opt/tessik/tessik")},
        {"the system cannot say", [](auto& files) { files.executable.reset(); }, std::nullopt},
        {"no canonical path", [](auto& files) { files.canonical_works = false; }, std::nullopt},
    };
    expect_found(cases);
}

// An upgrade renames a new program over the running one's path; the system
// then names the running file "<path> (deleted)".
TEST(StartingExecutable, AfterAnUpgradeIsTheProgramNowAtTheOldPath) {
    const fs::path old_path = "/opt/tessik/tessik";
    const fs::path reported = "/opt/tessik/tessik (deleted)";
    // The state after an upgrade: the reported path carries the suffix and no name leads to the
    // running file. The fake's default executables still hold the old path, which now stands for
    // the new program.
    auto replaced = [&](FakeProcessFiles& files) {
        files.executable = reported;
        files.running_file.reset();
    };
    const StartingCase cases[] = {
        {"the live path", [](auto&) {}, old_path},
        {"a new executable at the old path", replaced, old_path},
        {"nothing at the old path", [&](auto& files) { replaced(files); files.executables.clear(); }, std::nullopt},
        {"no executable file at the old path (a plain file, a folder)",
         [&](auto& files) {
             replaced(files);
             // Only the name with the suffix is executable, but the search asks about the path
             // without it.
             files.executables = {reported};
         },
         std::nullopt},
        {"the new program's path runs through a link",
         [&](auto& files) {
             replaced(files);
             // The link check walks up from the path without the suffix, so an upgrade does not
             // get round it.
             files.links.insert("/opt/tessik");
         },
         std::nullopt},
        {"a live file whose real name ends so",
         [&](auto& files) {
             files.executable = reported;
             // This alone separates the case from an upgrade: the reported path is the running
             // file, so the suffix belongs to its name and stays.
             files.running_file = reported;
             files.executables = {reported};
         },
         reported},
        {"such a file, replaced in its turn",
         [&](auto& files) {
             // Just one suffix is cut off, which leaves the file's real name with its own "
             // (deleted)".
             files.executable = fs::path("/opt/tessik/tessik (deleted) (deleted)");
             files.running_file.reset();
             files.executables = {reported};
         },
         reported},
    };
    expect_found(cases);
}

TEST(SystemProcessFiles, AnExecutableFileIsARegularFileThisUserMayRun) {
    base::testing_support::TempHome scratch;
    const fs::path folder = scratch.path();
    auto make = [&](const char* name, fs::perms permissions) {
        // The temporary stream is closed at the end of this statement, so the text is written
        // before the permissions change.
        std::ofstream(folder / name) << "#!/bin/sh\n";
        fs::permissions(folder / name, permissions);
        return folder / name;
    };
    const auto runnable = make("runnable", fs::perms::owner_all);
    // No execute bit for anyone, so the answer is the same when the tests run as root.
    const auto plain = make("plain", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(folder / "folder");
    // The folder passes the access check, so only the test for a regular file refuses it.
    fs::permissions(folder / "folder", fs::perms::owner_all);
    fs::create_symlink(runnable, folder / "link");

    SystemProcessFiles files;
    EXPECT_TRUE(files.is_executable_file(runnable));
    EXPECT_FALSE(files.is_executable_file(plain));
    EXPECT_FALSE(files.is_executable_file(folder / "folder"));
    EXPECT_FALSE(files.is_executable_file(folder / "missing"));
    // Links are refused by the path check, not here.
    EXPECT_TRUE(files.is_executable_file(folder / "link"));
}

TEST(SystemProcessFiles, TheRunningFileIsKnownByWhatItIsNotByItsName) {
    base::testing_support::TempHome scratch;
    SystemProcessFiles files;
    // The resolved name differs from /proc/self/exe, yet device and inode agree.
    EXPECT_TRUE(files.is_running_file(fs::canonical("/proc/self/exe")));
    // A copy holds the same bytes but is another file.
    const fs::path copy = scratch.path() / "copy (deleted)";
    // Copies what the link leads to into a new file with its own inode. The suffix in its name
    // plays no part.
    fs::copy_file("/proc/self/exe", copy);
    EXPECT_FALSE(files.is_running_file(copy));
    // A path that cannot be looked up is not the running file; no error is raised.
    EXPECT_FALSE(files.is_running_file(scratch.path() / "missing"));
}

TEST(StartingExecutable, OfThisProcessIsItsOwnBinary) {
    SystemProcessFiles files;
    // Holds only while no folder above the test binary is a link, since the search would then find
    // nothing.
    EXPECT_EQ(find_starting_executable(files), fs::canonical("/proc/self/exe"));
}

}  // namespace
}  // namespace tessik::services
