/*
 * Runs reveal_item_in_dir through the plugin with real files and a link, and checks what reached
 * the fake file manager. The tests cover the resolved paths and their order, a path that does not
 * exist, and errors from the file manager or the arguments.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/opener/tests/opener_fixture.h"

namespace tessik::services::opener {
namespace {

using bridge::Json;
using testing_support::OpenerFixture;
using testing_support::TempFolder;

class Reveal : public OpenerFixture {
protected:
    TempFolder m_folder;
};

TEST_F(Reveal, RunsOnTheBlockingPool) {
    EXPECT_EQ(plugin.commands.at("reveal_item_in_dir").runs_on, bridge::RunsOn::Blocking);
    EXPECT_EQ(plugin.commands.at("open_url").runs_on, bridge::RunsOn::Worker);
    EXPECT_EQ(plugin.commands.at("open_path").runs_on, bridge::RunsOn::Worker);
}

TEST_F(Reveal, ShowsTheCanonicalPathsInOrder) {
    // The folder's own path is already canonical, so a and b can serve as the expected results.
    const auto a = m_folder.file("a.txt");
    const auto b = m_folder.file("sub/b.txt");
    std::filesystem::create_symlink(b, m_folder.path() / "to-b");
    // "sub/../a.txt" resolves to a, and "to-b" follows the link to b.
    const std::vector<std::string> paths{(m_folder.path() / "sub/../a.txt").string(),
                                         (m_folder.path() / "to-b").string()};
    auto result = invoke("reveal_item_in_dir", {{"paths", paths}});
    ASSERT_TRUE(result) << error_of(result);
    EXPECT_TRUE(std::get<Json>(*result).is_null());
    // The outer list holds calls and the inner one paths, so both items must arrive in one call.
    EXPECT_EQ(file_manager->revealed, (std::vector<std::vector<std::filesystem::path>>{{a, b}}));
}

TEST_F(Reveal, OneMissingPathShowsNothing) {
    const auto a = m_folder.file("a.txt");
    const auto b = m_folder.file("b.txt");
    // The missing file stands between two real ones, so neither the path before it nor the one
    // after may be shown.
    const std::vector<std::string> paths{a.string(), (m_folder.path() / "missing.txt").string(), b.string()};
    auto result = invoke("reveal_item_in_dir", {{"paths", paths}});
    EXPECT_EQ(error_of(result), "No such file or directory");
    EXPECT_TRUE(file_manager->revealed.empty());
}

TEST_F(Reveal, PassesTheFileManagersErrorOn) {
    file_manager->failure = Error{"no file manager"};
    const auto a = m_folder.file("a.txt");
    EXPECT_EQ(error_of(invoke("reveal_item_in_dir", {{"paths", {a.string()}}})), "no file manager");
    EXPECT_EQ(error_of(invoke("reveal_item_in_dir", Json::object())),
              "command reveal_item_in_dir missing required key paths");
}

}  // namespace
}  // namespace tessik::services::opener
