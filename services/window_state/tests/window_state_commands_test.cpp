/*
 * Invokes the window state commands with the bodies a page might send and checks their answers,
 * their error texts and what they do to the window and the state file. Tests commonly call start,
 * open a window, change the fake's state directly and then invoke a command; such a change sends
 * no event, so the records can learn of it only when the command itself queries the window. One
 * table of flags values runs through both the save and the restore command. The last tests look at
 * the file on disk: its permissions and what remains after a failed write.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "base/testing/file_size_limit.h"
#include "services/window_state/tests/window_state_fixture.h"

namespace tessik::services::window_state {

using testing_support::WindowStateFixture;
using Json = bridge::Json;

class Commands : public WindowStateFixture {};

TEST_F(Commands, FilenameAnswersTheBareName) {
    auto result = invoke("filename");
    ASSERT_TRUE(result) << error_of(result);
    EXPECT_EQ(std::get<Json>(*result), Json(".window-state.json"));
}

TEST_F(Commands, FilenameFollowsTheSettings) {
    // This second plugin is never initialised, and its handler is taken straight from the commands
    // map, so the answer depends on the settings passed here and not on a loaded state.
    auto own = make_window_state_plugin(shell, shell::Platform::Linux, identifier, {"state.json", 3});
    bridge::InvokeRequest request;
    request.command = "filename";
    bridge::CommandContext context(request, shell);
    auto result = own.commands.at("filename")(context);
    ASSERT_TRUE(result) << error_of(result);
    EXPECT_EQ(std::get<Json>(*result), Json("state.json"));
}

// The flags argument as the page may send it, for both commands.
struct FlagsCase {
    const char* name;
    // Null here means that the key is left out of the body; a flags key that is sent with null has
    // its own test below.
    Json flags;
    // The error text, or nothing when the call succeeds.
    std::optional<std::string> error;
};

void PrintTo(const FlagsCase& flags_case, std::ostream* out) { *out << flags_case.name; }

class CommandFlags : public WindowStateFixture, public testing::WithParamInterface<FlagsCase> {};

// There are two stages of refusal. 64 fits 32 bits but has an unknown bit, so it gets the text
// about bits; 4294967296 does not fit at all and gets the argument error, where {} stands for the
// command's name. Parsing the numbers from text gives them the type they would have in a parsed
// request.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandFlags,
    testing::Values(
        FlagsCase{"absent", Json(), std::nullopt}, FlagsCase{"zero", Json(0), std::nullopt},
        FlagsCase{"all", Json::parse("63"), std::nullopt},
        FlagsCase{"first_invalid", Json::parse("64"), "Invalid state flags bits: 64"},
        FlagsCase{"largest_u32", Json::parse("4294967295"), "Invalid state flags bits: 4294967295"},
        // Not an unsigned 32-bit value at all: refused before the bits are looked at.
        FlagsCase{"negative", Json::parse("-1"),
                  "invalid args `flags` for command `{}`: expected an unsigned 32-bit integer, found -1"},
        FlagsCase{"above_u32", Json::parse("4294967296"),
                  "invalid args `flags` for command `{}`: expected an unsigned 32-bit integer, found 4294967296"},
        FlagsCase{"fraction", Json::parse("1.5"),
                  "invalid args `flags` for command `{}`: expected an unsigned 32-bit integer, found 1.5"},
        FlagsCase{"text", Json("63"),
                  "invalid args `flags` for command `{}`: expected an unsigned 32-bit integer, found \"63\""}),
    [](const auto& info) { return info.param.name; });

// Fills in the command's name; a text without {}, such as the one about invalid bits, comes back
// unchanged.
std::string expected_error(std::string text, const std::string& command) {
    if (auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, command);
    return text;
}

TEST_P(CommandFlags, SaveChecksFlagsBeforeWriting) {
    start();
    open();
    Json body = Json::object();
    if (!GetParam().flags.is_null()) body["flags"] = GetParam().flags;
    auto result = invoke("save_window_state", body);
    if (GetParam().error) {
        EXPECT_EQ(error_of(result), expected_error(*GetParam().error, "save_window_state"));
        // A file here would mean that the save went ahead although the flags were refused.
        EXPECT_FALSE(std::filesystem::exists(state_path()));
    } else {
        ASSERT_TRUE(result) << error_of(result);
        EXPECT_TRUE(std::get<Json>(*result).is_null());
        // Holds for flags zero too, because the record made on opening is written even when
        // nothing is refreshed.
        EXPECT_EQ(saved().count("main"), 1u);
    }
}

TEST_P(CommandFlags, RestoreChecksFlagsBeforeLookingForTheWindow) {
    start();
    // No window has this label, so good flags lead to the error about the window and bad flags to
    // their own; the error received tells which check came first.
    Json body = {{"label", "nowhere"}};
    if (!GetParam().flags.is_null()) body["flags"] = GetParam().flags;
    auto result = invoke("restore_state", body);
    EXPECT_EQ(error_of(result),
              expected_error(GetParam().error.value_or("Couldn't find window with label: nowhere"), "restore_state"));
}

TEST_F(Commands, SaveWithNullFlagsUsesTheConfiguredOnes) {
    start();
    auto& window = open();
    window.state.inner_size = {1000, 750};
    // The new width can reach the file only if null falls back to configured flags that include
    // the size.
    ASSERT_TRUE(invoke("save_window_state", {{"flags", nullptr}}));
    EXPECT_EQ(saved().at("main").width, 1000u);
}

TEST_F(Commands, SaveWithFlagsZeroWritesTheRecordsUnchanged) {
    start();
    auto& window = open();
    window.state.inner_size = {1000, 750};
    window.state.outer_position = {9, 9};
    window.state.visible = false;
    ASSERT_TRUE(invoke("save_window_state", {{"flags", 0}}));
    // Still the values from opening, 1280 x 860 at the origin, although the window now reports
    // 1000 x 750 at (9, 9): with no bit set, no field is refreshed.
    WindowStateRecord record;
    record.width = 1280;
    record.height = 860;
    EXPECT_EQ(saved().at("main"), record);
}

TEST_F(Commands, SaveHandsOnTheFirstRefreshErrorAndLeavesTheFileAlone) {
    start();
    auto& window = open();
    // Writes a first file, the reference for the comparison at the end.
    exit();
    std::string before = read_state_text();
    window.state.inner_size = {1000, 750};
    // A save passes this error on, whereas the handling of resize events takes the same failed
    // query as "no".
    window.fail_on("is_minimized", "the window system went away");
    EXPECT_EQ(error_of(invoke("save_window_state")), "the window system went away");
    EXPECT_EQ(read_state_text(), before);
}

TEST_F(Commands, RestoreBringsAWindowBackToItsRecord) {
    start();
    auto& window = open();
    window.state.inner_size = {500, 600};
    window.state.outer_position = {70, 80};
    // Drops what was recorded up to here, so that the list below holds only the command's own
    // operations.
    window.clear_operations();
    // 3 is Size (1) plus Position (2), so no call for visibility, decorations or fullscreen may
    // appear, and the position is set before the size.
    auto result = invoke("restore_state", {{"label", "main"}, {"flags", 3}});
    ASSERT_TRUE(result) << error_of(result);
    EXPECT_TRUE(std::get<Json>(*result).is_null());
    EXPECT_EQ(window.operations(), (std::vector<std::string>{"set_position", "set_size"}));
    EXPECT_EQ(window.state.inner_size, (shell::PhysicalSize{1280, 860}));
    EXPECT_EQ(window.state.outer_position, (shell::PhysicalPosition{0, 0}));
}

TEST_F(Commands, RestoreHandsOnTheFirstWindowError) {
    start();
    auto& window = open();
    // Set after opening, so the failure meets the command's restore and not the one made for the
    // new window.
    window.fail_on("set_decorations", "no frame");
    EXPECT_EQ(error_of(invoke("restore_state", {{"label", "main"}})), "no frame");
}

TEST_F(Commands, RestoreNeedsATextLabel) {
    start();
    EXPECT_EQ(error_of(invoke("restore_state")), "command restore_state missing required key label");
    EXPECT_NE(error_of(invoke("restore_state", {{"label", 5}})).find("invalid args `label`"), std::string::npos);
}

class SaveFile : public WindowStateFixture {};

TEST_F(SaveFile, CreatesTheFoldersAndFileWithDefaultPermissionsUnderTheMask) {
    // 027 removes write access for the group and all access for others: a file's default 0666
    // becomes 0640 and a folder's 0777 becomes 0750.
    mode_t old_mask = umask(027);
    start();
    open();
    exit();
    // The mask belongs to the whole process, so it is put back before the ASSERT lines, which
    // leave the test when they fail.
    umask(old_mask);
    ASSERT_TRUE(std::filesystem::exists(state_path()));
    struct stat file {};
    struct stat folder {};
    struct stat parent {};
    ASSERT_EQ(stat(state_path().c_str(), &file), 0);
    ASSERT_EQ(stat(state_path().parent_path().c_str(), &folder), 0);
    ASSERT_EQ(stat(home.config().c_str(), &parent), 0);
    EXPECT_EQ(file.st_mode & 0777, 0640u);
    EXPECT_EQ(folder.st_mode & 0777, 0750u);
    EXPECT_EQ(parent.st_mode & 0777, 0750u);
}

// A write cut short (here by the file size limit, as a full disk would) must
// leave the previous file whole, with no stray temporary file beside it.
TEST_F(SaveFile, AWriteThatFailsMidwayLeavesThePreviousFile) {
    start();
    auto& window = open();
    exit();
    std::string before = read_state_text();
    // The file must be well above the limit of 40 bytes set below, or the next save could fit and
    // would not fail.
    ASSERT_GT(before.size(), 100u);

    window.state.inner_size = {1001, 701};
    // The lambda confines the limit to this one save; the second save below needs to write the
    // full text.
    auto result = [&] {
        base::testing_support::FileSizeLimit limit(40);
        return invoke("save_window_state");
    }();

    EXPECT_FALSE(result);
    EXPECT_EQ(read_state_text(), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(state_path().parent_path()), {}), 1);

    // Shows that the failed save leaves nothing behind that blocks the next one.
    ASSERT_TRUE(invoke("save_window_state"));
    EXPECT_EQ(saved().at("main").width, 1001u);
}

}  // namespace tessik::services::window_state
