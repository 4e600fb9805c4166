/*
 * Checks the menu bar built for each platform by flattening its menus into lists of titles and
 * comparing them with the expected order. A further test inserts a program item and chooses it
 * through its callback.
 */
#include <gtest/gtest.h>

#include "app/app_menu.h"

namespace tessik::app {

namespace {

// Writes each separator as "-", so one comparison covers the order and the grouping. Other titles
// are copied as they are, including any "&" marks.
std::vector<std::string> titles(const shell::Submenu& menu) {
    std::vector<std::string> result;
    for (const auto& item : menu.items) {
        result.push_back(item.kind == shell::MenuItemKind::Separator ? "-" : item.title);
    }
    return result;
}

}  // namespace

TEST(AppMenu, MacOSTreeIsTheStandardOne) {
    auto bar = build_app_menu("Tessik", "1.0.0", shell::Platform::MacOS);
    // An assertion rather than an expectation, because the indexes up to 5 below would run past
    // the end of a shorter bar.
    ASSERT_EQ(bar.menus.size(), 6u);
    std::vector<std::string> names;
    for (const auto& menu : bar.menus) names.push_back(menu.title);
    EXPECT_EQ(names, (std::vector<std::string>{"Tessik", "File", "Edit", "View", "Window", "Help"}));
    EXPECT_EQ(titles(bar.menus[0]), (std::vector<std::string>{"About Tessik", "-", "Services", "-", "Hide Tessik",
                                                              "Hide Others", "-", "Quit Tessik"}));
    EXPECT_EQ(titles(bar.menus[1]), (std::vector<std::string>{"C&lose Window"}));
    EXPECT_EQ(titles(bar.menus[2]), (std::vector<std::string>{"Undo", "Redo", "-", "Cu&t", "&Copy", "&Paste",
                                                              "Select &All"}));
    EXPECT_EQ(titles(bar.menus[3]), (std::vector<std::string>{"Toggle Full Screen"}));
    EXPECT_EQ(titles(bar.menus[4]), (std::vector<std::string>{"&Minimize", "Zoom", "-", "C&lose Window"}));
    // The Help menu is expected to exist with no items; its role, checked below, is what sets it
    // apart.
    EXPECT_TRUE(bar.menus[5].items.empty());
    EXPECT_EQ(bar.menus[4].role, shell::MenuRole::Window);
    EXPECT_EQ(bar.menus[5].role, shell::MenuRole::Help);
    EXPECT_EQ(bar.menus[0].items[0].about_name, "Tessik");
    EXPECT_EQ(bar.menus[0].items[0].about_version, "1.0.0");
}

TEST(AppMenu, LinuxLeavesOutServicesAndHideOthers) {
    auto bar = build_app_menu("Tessik", "1.0.0", shell::Platform::Linux);
    EXPECT_EQ(titles(bar.menus[0]),
              (std::vector<std::string>{"About Tessik", "-", "Hide Tessik", "-", "Quit Tessik"}));
    // The title list above covers only the first menu, so this looks through the whole bar by item
    // kind, where a differently worded title could not hide the item.
    for (const auto& menu : bar.menus) {
        for (const auto& item : menu.items) {
            EXPECT_NE(item.kind, shell::MenuItemKind::Services);
            EXPECT_NE(item.kind, shell::MenuItemKind::HideOthers);
        }
    }
}

// The new group gets one separator of its own: five entries become seven, with "Reset permissions"
// at index 2 between two separators.
TEST(AppMenu, ProgramItemsComeAfterAboutInTheirOwnGroup) {
    auto bar = build_app_menu("Tessik", "1.0.0", shell::Platform::Linux);
    int chosen = 0;
    shell::MenuItem reset;
    reset.kind = shell::MenuItemKind::Program;
    reset.title = "Reset permissions";
    reset.on_chosen = [&chosen] { ++chosen; };
    add_program_items(bar, {reset});
    EXPECT_EQ(titles(bar.menus[0]), (std::vector<std::string>{"About Tessik", "-", "Reset permissions", "-",
                                                              "Hide Tessik", "-", "Quit Tessik"}));
    // Calls the callback through the bar's own copy of the item, which shows that adding it kept
    // the callback. The counter is captured by reference, so the copy still reaches it.
    bar.menus[0].items[2].on_chosen();
    EXPECT_EQ(chosen, 1);
    // Nothing else changes.
    EXPECT_EQ(bar.menus.size(), 6u);
    EXPECT_EQ(titles(bar.menus[1]), (std::vector<std::string>{"C&lose Window"}));
}

}  // namespace tessik::app
