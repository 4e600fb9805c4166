#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>

#include <fstream>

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
    fs::copy_file(sandbox.root() / "record.sh", copy, fs::copy_options::overwrite_existing);
    return copy;
}

TEST(XdgAutostartEntry, GioRunsItWithTheArgumentsGiven) {
    auto& sandbox = DesktopSandbox::instance();
    sandbox.forget_launches();
    XdgAutostartStore store(sandbox.config_home(), "Tessik");
    ASSERT_TRUE(store.write({"Tessik", recorder_in_awkward_folder(), awkward_arguments}).has_value());

    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(store.path().c_str());
    ASSERT_NE(info, nullptr);
    GError* error = nullptr;
    const bool launched = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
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

TEST(GioRelauncher, ReportsAProgramThatCannotStart) {
    GioRelauncher relauncher;
    const auto text_file = DesktopSandbox::instance().root() / "not-a-program.txt";
    std::ofstream(text_file) << "text\n";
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
