/*
 * Menu commands are sent as a page would send them, and the tests check both the JSON answers and
 * what the fake window then shows. A menu or item is made with "new", which answers [rid, id];
 * that rid, mostly with the item's kind, addresses it in later commands. Setting a menu on the
 * window shows at once, while later changes to a shown menu and messages to the page wait until
 * the shell's dispatched work is run. Choices made in the fake window come back as scripts on the
 * item's channel, which the fixture picks out by channel number.
 */
#include <gtest/gtest.h>

#include "bridge/menu/menu_node.h"
#include "module_call.h"

namespace tessik::bridge {

namespace {

using shell::CustomMenuItem;
using testing::ModuleCall;
using Place = shell::fake::FakeWindow::MenuPlace;

// The text form in which a page hands over a channel: channel(7) gives "__CHANNEL__:7", and
// delivered(7) later reads what was sent there.
std::string channel(int id) { return "__CHANNEL__:" + std::to_string(id); }

// Menus built as the page's client library builds them.
struct Menus : ModuleCall {
    // [rid, id] of a new item.
    Json make(const std::string& kind, Json options, int handler = 1) {
        return value("menu", "new", {{"kind", kind}, {"options", std::move(options)}, {"handler", channel(handler)}});
    }
    // Keeps only the first half of make's [rid, id] pair, for tests that don't need the id.
    Json rid(const std::string& kind, Json options, int handler = 1) { return make(kind, std::move(options), handler)[0]; }

    // For commands expected to succeed. The rid and kind are added to a by-value copy of the
    // arguments, so a caller's own object stays as it was.
    Json call(const std::string& command, Json rid, const std::string& kind, Json more = Json::object()) {
        more["rid"] = std::move(rid);
        more["kind"] = kind;
        return value("menu", command, std::move(more));
    }
    // The counterpart of call for commands expected to fail; it gives back the error message.
    std::string refused(const std::string& command, Json rid, const std::string& kind, Json more = Json::object()) {
        more["rid"] = std::move(rid);
        more["kind"] = kind;
        return error("menu", command, std::move(more));
    }
    // The ids of a menu's items, in order.
    std::vector<std::string> ids(const Json& menu, const std::string& kind = "Menu") {
        std::vector<std::string> ids;
        // Each listed entry is an array of [rid, id, kind], so index 1 is the id.
        for (const auto& item : call("items", menu, kind)) ids.push_back(item[1]);
        return ids;
    }
    // The scripts that delivered a message on the channel.
    std::vector<std::string> delivered(int handler) {
        // Messages are queued on the shell, so the queue has to run before the window's scripts
        // are searched.
        shell.run_dispatched();
        std::vector<std::string> messages;
        // The commas around the number make the match exact: looking for channel 7 doesn't pick up
        // a script for channel 17.
        const std::string mark = "\"callback\", " + std::to_string(handler) + ", { message: ";
        for (const auto& script : window().evaluated_scripts()) {
            const auto at = script.find(mark);
            if (at == std::string::npos) continue;
            const auto start = at + mark.size();
            // Cuts out the text between the mark and ", index:". It is still JSON, so the string
            // hello comes back with its quotes. The scripts are not cleared, so a second call
            // returns the earlier messages as well.
            messages.push_back(script.substr(start, script.find(", index:", start) - start));
        }
        return messages;
    }
};

// A menu with a plain item and a submenu holding a check item, a separator
// and Copy: the shape a page's menu bar takes.
Json sample_menu(Menus& menus) {
    // No item names its kind; the options decide it. "checked" makes a Check, "items" a Submenu,
    // "item" a Predefined, and text alone a MenuItem. Tests rely on channel 7 for hello, channel 8
    // for wrap, and wrap starting out checked.
    return menus.make("Menu", {{"id", "bar"},
                               {"items",
                                {{{"id", "hello"}, {"text", "&Hello"}, {"handler", channel(7)}, {"accelerator", "CmdOrCtrl+H"}},
                                 {{"id", "tools"},
                                  {"text", "Tools"},
                                  {"items",
                                   {{{"id", "wrap"}, {"text", "Wrap"}, {"checked", true}, {"handler", channel(8)}},
                                    {{"item", "Separator"}},
                                    {{"item", "Copy"}}}}}}}});
}

}  // namespace

TEST(MenuModule, BuildsAMenuAndAnswersItsItems) {
    Menus menus;
    Json menu = sample_menu(menus);
    ASSERT_TRUE(menu.is_array());
    EXPECT_EQ(menu[1], "bar");
    // Only the direct children are listed, so the answer has two entries although the submenu
    // holds three more.
    auto items = menus.call("items", menu[0], "Menu");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0][1], "hello");
    EXPECT_EQ(items[0][2], "MenuItem");
    EXPECT_EQ(items[1][2], "Submenu");
    // The same item answers to the same resource id each time it is listed.
    EXPECT_EQ(menus.call("items", menu[0], "Menu")[0][0], items[0][0]);

    auto tools = items[1][0];
    auto nested = menus.call("items", tools, "Submenu");
    ASSERT_EQ(nested.size(), 3u);
    EXPECT_EQ(nested[1][2], "Predefined");
    EXPECT_EQ(menus.call("text", nested[2][0], "Predefined"), "Copy");
    // A separator has no label, and asking for its text gives an empty string, not an error.
    EXPECT_EQ(menus.call("text", nested[1][0], "Predefined"), "");

    // get searches submenus too; an unknown id finds nothing.
    auto wrap = menus.call("get", menu[0], "Menu", {{"id", "wrap"}});
    EXPECT_EQ(wrap[1], "wrap");
    EXPECT_EQ(wrap[2], "Check");
    EXPECT_EQ(menus.call("is_checked", wrap[0], "Check"), true);
    // An id that isn't found is an ordinary answer of null, so a page can test for an item without
    // handling an error.
    EXPECT_EQ(menus.call("get", menu[0], "Menu", {{"id", "nothing"}}), nullptr);

    // Ids the page does not give are made up, and differ.
    auto first = menus.make("MenuItem", {{"text", "A"}});
    auto second = menus.make("MenuItem", {{"text", "B"}});
    EXPECT_NE(first[1], second[1]);
}

TEST(MenuModule, AppendPrependInsertAndRemoveChangeTheItemsInOrder) {
    Menus menus;
    Json menu = menus.rid("Menu", Json::object());
    // Gives the [rid, kind] pair by which a command refers to an existing item, as opposed to an
    // object of options, which creates one.
    auto item = [&](const char* id) { return Json::array({menus.rid("MenuItem", {{"id", id}, {"text", id}}), "MenuItem"}); };
    const Json a = item("a"), b = item("b"), c = item("c");

    menus.call("append", menu, "Menu", {{"items", {a, b}}});
    menus.call("prepend", menu, "Menu", {{"items", {c}}});
    EXPECT_EQ(menus.ids(menu), (std::vector<std::string>{"c", "a", "b"}));
    // Options make a new item in place.
    menus.call("insert", menu, "Menu", {{"items", {{{"id", "new"}, {"text", "New"}}}}, {"position", 1}});
    // Positions count from zero and the new item goes in front of the one already there: position
    // 1 in c, a, b puts it before a.
    EXPECT_EQ(menus.ids(menu), (std::vector<std::string>{"c", "new", "a", "b"}));
    // Position 4 equals the number of items, which is still allowed and adds at the end. It also
    // shows that one item may stand in a menu twice.
    menus.call("insert", menu, "Menu", {{"items", {a}}, {"position", 4}});
    EXPECT_EQ(menus.ids(menu), (std::vector<std::string>{"c", "new", "a", "b", "a"}));

    // Only the first occurrence goes: the a at index 2 is taken out and the one at the end stays.
    menus.call("remove", menu, "Menu", {{"item", a}});
    EXPECT_EQ(menus.ids(menu), (std::vector<std::string>{"c", "new", "b", "a"}));
    auto removed = menus.call("remove_at", menu, "Menu", {{"position", 0}});
    EXPECT_EQ(removed[1], "c");
    // The removed item comes back under the rid the page already had, so it can be put into a menu
    // again.
    EXPECT_EQ(removed[0], c[0]);
    // Three items are left, so position 3 is one past the last. That answers null, whereas
    // removing an item that isn't in the menu, as below, is an error.
    EXPECT_EQ(menus.call("remove_at", menu, "Menu", {{"position", 3}}), nullptr);
    EXPECT_EQ(menus.ids(menu), (std::vector<std::string>{"new", "b", "a"}));
    EXPECT_EQ(menus.refused("remove", menu, "Menu", {{"item", c}}), "the item is not in this menu");
}

TEST(MenuModule, ItemPropertiesRoundTrip) {
    Menus menus;
    const Json plain = menus.rid("MenuItem", {{"text", "Plain"}});
    const Json check = menus.rid("Check", {{"text", "Check"}, {"enabled", false}});
    // The icon is given here as an array of bytes. A plain number in its place is looked up as the
    // resource id of an image.
    const Json icon = menus.rid("Icon", {{"text", "Icon"}, {"icon", {'F', 'A', 'K', 'E', 'I', 'M', 'G', 1, 1, 1, 2, 3, 4}}});
    const Json submenu = menus.rid("Submenu", {{"text", "Sub"}});
    const Json copy = menus.rid("Predefined", {{"item", "Copy"}, {"text", "Copy it"}});
    // One property of one item: the commands that read and write it, the argument name the write
    // uses, and the values expected before and after.
    struct Case {
        Json rid;
        const char* kind;
        const char* read;
        const char* write;
        const char* key;
        Json before;
        Json after;
    };
    // The rows share their items, and a change stays for the rows after it. That works because no
    // two rows write the same property of the same item. The submenu row also shows that a label
    // may be set to an empty string.
    const Case cases[] = {
        {plain, "MenuItem", "text", "set_text", "text", "Plain", "Other"},
        {copy, "Predefined", "text", "set_text", "text", "Copy it", "Copy that"},
        {submenu, "Submenu", "text", "set_text", "text", "Sub", ""},
        {plain, "MenuItem", "is_enabled", "set_enabled", "enabled", true, false},
        {check, "Check", "is_enabled", "set_enabled", "enabled", false, true},
        {submenu, "Submenu", "is_enabled", "set_enabled", "enabled", true, false},
        {icon, "Icon", "is_enabled", "set_enabled", "enabled", true, false},
        {check, "Check", "is_checked", "set_checked", "checked", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.write);
        EXPECT_EQ(menus.call(c.read, c.rid, c.kind), c.before);
        // A write answers null, so the only proof that it took effect is reading the value again.
        EXPECT_EQ(menus.call(c.write, c.rid, c.kind, {{c.key, c.after}}), nullptr);
        EXPECT_EQ(menus.call(c.read, c.rid, c.kind), c.after);
    }
    // A command that does not fit the item's kind changes nothing.
    EXPECT_EQ(menus.refused("set_checked", plain, "MenuItem", {{"checked", true}}),
              "`set_checked` does not apply to a menu item of kind `MenuItem`");
    // Reading is limited by kind as well: a predefined item has a text but no enabled state to ask
    // for.
    EXPECT_EQ(menus.refused("is_enabled", copy, "Predefined"), "`is_enabled` does not apply to a menu item of kind `Predefined`");
    EXPECT_EQ(menus.call("set_accelerator", plain, "MenuItem", {{"accelerator", "Ctrl+Shift+P"}}), nullptr);
    // A null accelerator is a valid value and is accepted right after a real one was set; set_icon
    // below takes null in the same way.
    EXPECT_EQ(menus.call("set_accelerator", plain, "MenuItem", {{"accelerator", nullptr}}), nullptr);
    EXPECT_EQ(menus.call("set_icon", icon, "Icon", {{"icon", nullptr}}), nullptr);
}

TEST(MenuModule, AChoiceInTheWindowsMenuBarReachesTheItemsChannel) {
    Menus menus;
    Json menu = sample_menu(menus);
    // The answer is the menu being replaced, and null here because the window had none.
    EXPECT_EQ(menus.call("set_as_window_menu", menu[0], "Menu"), nullptr);
    auto& bar = menus.window().menu_bar;
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->items.size(), 2u);
    EXPECT_EQ(bar->items[0].text, "&Hello");
    // The page's CmdOrCtrl arrives as Control, already parsed into a mask and a key.
    EXPECT_EQ(bar->items[0].accelerator, (shell::Accelerator{shell::Accelerator::Control, "H"}));
    ASSERT_EQ(bar->items[1].kind, CustomMenuItem::Kind::Submenu);
    ASSERT_EQ(bar->items[1].items.size(), 3u);
    // What the page calls a Predefined item reaches the window as a Standard one, with the action
    // given by its inner kind.
    EXPECT_EQ(bar->items[1].items[2].kind, CustomMenuItem::Kind::Standard);
    EXPECT_EQ(bar->items[1].items[2].standard.kind, shell::MenuItemKind::Copy);

    // The fake window finds an item by its label as written, ampersand included.
    ASSERT_TRUE(menus.window().choose_menu_item("&Hello"));
    EXPECT_EQ(menus.delivered(7), (std::vector<std::string>{"\"hello\""}));
    // A check item switches its mark, which the page reads back, and every
    // menu bar shows the new mark.
    ASSERT_TRUE(menus.window().choose_menu_item("Wrap"));
    EXPECT_EQ(menus.delivered(8), (std::vector<std::string>{"\"wrap\""}));
    auto wrap = menus.call("get", menu[0], "Menu", {{"id", "wrap"}});
    // Wrap was made with its mark on, so one choice turns it off. The page's view and the window's
    // copy have to agree on that.
    EXPECT_EQ(menus.call("is_checked", wrap[0], "Check"), false);
    EXPECT_FALSE(menus.window().menu_bar->items[1].items[0].checked);
    // The page may close its handle: the menu bar keeps working.
    EXPECT_EQ(menus.value("resources", "close", {{"rid", menu[0]}}), nullptr);
    ASSERT_TRUE(menus.window().choose_menu_item("&Hello"));
    // The count is two because delivered also returns the message from the first choice.
    EXPECT_EQ(menus.delivered(7).size(), 2u);
}

// An item that names Quit's or Close Window's shortcut keeps its label and
// its place but gets no shortcut; its neighbour keeps its own.
TEST(MenuModule, APageItemDoesNotTakeTheProgramsShortcut) {
    Menus menus;
    Json menu = menus.make("Menu", {{"items",
                                     {{{"id", "quit"}, {"text", "Leave"}, {"accelerator", "CmdOrCtrl+Q"}},
                                      {{"id", "close"}, {"text", "Shut"}, {"accelerator", "CmdOrCtrl+W"}},
                                      {{"id", "mine"}, {"text", "Mine"}, {"accelerator", "CmdOrCtrl+Shift+Q"}}}}});
    // The page's call succeeds even though two of its shortcuts are refused, so a page gets no
    // error for asking.
    menus.call("set_as_window_menu", menu[0], "Menu");
    auto& bar = menus.window().menu_bar;
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->items.size(), 3u);
    EXPECT_EQ(bar->items[0].text, "Leave");
    EXPECT_FALSE(bar->items[0].accelerator);
    EXPECT_EQ(bar->items[1].text, "Shut");
    EXPECT_FALSE(bar->items[1].accelerator);
    // The extra Shift makes this a different combination from Quit's, so it is kept.
    EXPECT_EQ(bar->items[2].accelerator,
              (shell::Accelerator{shell::Accelerator::Control | shell::Accelerator::Shift, "Q"}));
    // Set later, the same.
    auto mine = menus.call("get", menu[0], "Menu", {{"id", "mine"}});
    menus.call("set_accelerator", mine[0], "MenuItem", {{"accelerator", "Ctrl+W"}});
    // Unlike setting the menu, changing an item redraws through the queue; without this call the
    // window would still show the old shortcut.
    menus.shell.run_dispatched();
    // The item had Ctrl+Shift+Q before. Asking for a shortcut of the program leaves it with none,
    // not with its former one.
    EXPECT_FALSE(menus.window().menu_bar->items[2].accelerator);
    EXPECT_EQ(menus.window().menu_bar->items[2].text, "Mine");
}

TEST(MenuModule, TheMenuBarOutlivesAReloadButTheOldPageHearsNoMore) {
    Menus menus;
    Json menu = sample_menu(menus);
    menus.call("set_as_window_menu", menu[0], "Menu");
    ASSERT_TRUE(menus.window().choose_menu_item("&Hello"));
    EXPECT_EQ(menus.delivered(7).size(), 1u);

    // Loading a new document stands for the reload. From here on, channels of the earlier page no
    // longer lead anywhere.
    menus.window().commit_document();
    menus.shell.run_dispatched();
    ASSERT_TRUE(menus.window().menu_bar);
    // The item still switches its mark; its channel led to the old page.
    ASSERT_TRUE(menus.window().choose_menu_item("Wrap"));
    EXPECT_TRUE(menus.delivered(8).empty());
    // The old rid still answers after the reload, which is how the test can see that the mark went
    // from on to off.
    EXPECT_EQ(menus.call("is_checked", menus.call("get", menu[0], "Menu", {{"id", "wrap"}})[0], "Check"), false);
}

TEST(MenuModule, ChangesRedrawOnlyWhatAWindowShows) {
    Menus menus;
    Json menu = sample_menu(menus);
    Json loose = menus.rid("MenuItem", {{"text", "Loose"}});
    menus.call("set_as_window_menu", menu[0], "Menu", {{"window", "main"}});
    // Setting the menu was itself an operation on the window, so it is cleared to leave only the
    // redraws that follow.
    menus.window().clear_operations();

    // This item is in no menu that a window shows, so the change must not add a redraw to the list
    // checked below.
    menus.call("set_text", loose, "MenuItem", {{"text", "Still loose"}});
    auto hello = menus.call("get", menu[0], "Menu", {{"id", "hello"}});
    menus.call("set_text", hello[0], "MenuItem", {{"text", "Hi"}});
    menus.call("set_enabled", hello[0], "MenuItem", {{"enabled", false}});
    // Both changes are drawn at once, by one redraw.
    menus.shell.run_dispatched();
    EXPECT_EQ(menus.window().operations(), (std::vector<std::string>{"set_menu_bar"}));
    EXPECT_EQ(menus.window().menu_bar->items[0].text, "Hi");
    EXPECT_FALSE(menus.window().menu_bar->items[0].enabled);
    // A disabled item cannot be chosen, and the window reports that by returning false.
    EXPECT_FALSE(menus.window().choose_menu_item("Hi"));

    menus.call("append", menu[0], "Menu", {{"items", {{loose, "MenuItem"}}}});
    menus.shell.run_dispatched();
    ASSERT_EQ(menus.window().menu_bar->items.size(), 3u);
    // The item shows the text it was given while it was loose: the menu takes the item in its
    // present state, not as it was created.
    EXPECT_EQ(menus.window().menu_bar->items[2].text, "Still loose");
}

TEST(MenuModule, SettingAMenuAnswersTheOneItReplaces) {
    Menus menus;
    Json first = menus.make("Menu", {{"id", "first"}});
    Json second = menus.make("Menu", {{"id", "second"}});
    EXPECT_EQ(menus.call("set_as_window_menu", first[0], "Menu"), nullptr);
    // The replaced menu is answered as the same [rid, id] pair that "new" gave, so it can be
    // compared with the whole of first.
    EXPECT_EQ(menus.call("set_as_window_menu", second[0], "Menu"), first);
    EXPECT_EQ(menus.refused("set_as_window_menu", first[0], "Menu", {{"window", "other"}}), "window not found");
    // On Linux the application menu is every window's menu bar.
    EXPECT_EQ(menus.call("set_as_app_menu", first[0], "Menu"), nullptr);
    EXPECT_EQ(menus.call("set_as_app_menu", second[0], "Menu"), first);
    // Both menus were made without items, so the bar exists but is empty.
    EXPECT_EQ(menus.window().menu_bar->items.size(), 0u);
    EXPECT_EQ(menus.call("set_as_window_menu", first[0], "Menu"), second);
    // A window that cannot take the menu keeps the one it has.
    menus.window().fail_on("set_menu_bar", "no menu bar today");
    EXPECT_EQ(menus.refused("set_as_window_menu", second[0], "Menu"), "no menu bar today");
    menus.window().clear_failures();
    // Answering first proves that the failed attempt did not record second as the window's menu.
    EXPECT_EQ(menus.call("set_as_window_menu", second[0], "Menu"), first);
}

TEST(MenuModule, APopupGoesWhereThePageSaysAndReportsTheChoice) {
    Menus menus;
    Json menu = sample_menu(menus);
    // With a scale of 2, physical pixels are halved: a physical (10, 20) becomes (5, 10), while
    // logical positions pass through unchanged.
    menus.window().state.scale_factor = 2;
    struct Case {
        Json at;
        std::optional<std::pair<double, double>> expected;
    };
    // A position may be written with its type as the key, or as separate "type" and "data" fields.
    // Null leaves the place open, and the popup then carries no position.
    const Case cases[] = {
        {nullptr, std::nullopt},  // at the pointer
        {{{"Logical", {{"x", 10}, {"y", 20.5}}}}, std::pair{10.0, 20.5}},
        {{{"Physical", {{"x", 10}, {"y", 20}}}}, std::pair{5.0, 10.0}},
        {{{"type", "Logical"}, {"data", {{"x", 3}, {"y", 4}}}}, std::pair{3.0, 4.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.dump());
        // Every popup uses up one press, so each round of the loop needs its own.
        menus.window().press_input();
        EXPECT_EQ(menus.call("popup", menu[0], "Menu", {{"at", c.at}, {"window", "main"}}), nullptr);
        auto& popup = menus.window().popup;
        ASSERT_TRUE(popup);
        ASSERT_EQ(popup->at.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(std::pair(popup->at->x, popup->at->y), *c.expected);
        }
    }
    // A submenu pops up on its own.
    auto tools = menus.call("get", menu[0], "Menu", {{"id", "tools"}});
    menus.window().press_input();
    menus.call("popup", tools[0], "Submenu");
    // Place::Popup makes the choice in the popup instead of the menu bar, which this window
    // doesn't have.
    ASSERT_TRUE(menus.window().choose_menu_item("Wrap", Place::Popup));
    EXPECT_EQ(menus.delivered(8), (std::vector<std::string>{"\"wrap\""}));
    // The popup was opened on the submenu, so the items of the menu around it are not in it.
    EXPECT_FALSE(menus.window().choose_menu_item("&Hello", Place::Popup));
}

// A popup holds the session's keyboard and pointer: the page opens one only
// in answer to the user, one per key or button press.
TEST(MenuModule, APopupAnswersOneRecentUserInput) {
    Menus menus;
    Json menu = sample_menu(menus);
    auto& window = menus.window();
    const std::string refused =
        "a menu pops up only in answer to the user's click or key press in the window, within a second of it";
    EXPECT_EQ(menus.refused("popup", menu[0], "Menu"), refused);  // no input yet
    // Five seconds is well past the one-second limit, so the result doesn't depend on how fast the
    // test runs.
    window.last_input = std::chrono::steady_clock::now() - std::chrono::seconds(5);
    EXPECT_EQ(menus.refused("popup", menu[0], "Menu"), refused);  // too long ago
    EXPECT_FALSE(window.popup);
    // A refusal comes before the window is asked to do anything, so no operation is recorded at
    // all.
    EXPECT_EQ(window.operations(), std::vector<std::string>{});

    window.press_input();
    EXPECT_EQ(menus.call("popup", menu[0], "Menu"), nullptr);
    ASSERT_TRUE(window.popup);
    // Clears the popup by hand so that the checks below can only see one opened after this point.
    window.popup.reset();
    // A loop of popups gets no more out of that one press.
    EXPECT_EQ(menus.refused("popup", menu[0], "Menu"), refused);
    EXPECT_FALSE(window.popup);
    window.press_input();
    EXPECT_EQ(menus.call("popup", menu[0], "Menu"), nullptr);
    EXPECT_TRUE(window.popup);
}

TEST(MenuModule, TheDefaultMenuIsACopyOfTheStandardOne) {
    Menus menus;
    // Takes no arguments and answers [rid, id] like "new". The menu and its items can then be read
    // with the ordinary commands.
    Json menu = menus.value("menu", "create_default");
    EXPECT_EQ(menus.ids(menu[0]), (std::vector<std::string>{"edit-menu"}));
    auto edit = menus.call("get", menu[0], "Menu", {{"id", "edit-menu"}});
    EXPECT_EQ(menus.call("text", edit[0], "Submenu"), "&Edit");
    auto items = menus.call("items", edit[0], "Submenu");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(menus.call("text", items[2][0], "Predefined"), "&Paste");
}

TEST(MenuModule, MacosOnlyCommandsAnswerAnError) {
    Menus menus;
    Json submenu = menus.rid("Submenu", {{"text", "Window"}});
    for (const char* command : {"set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp"}) {
        // The submenu is a real one with a valid rid, so the error comes from the command and not
        // from a bad argument.
        EXPECT_EQ(menus.error("menu", command, {{"rid", submenu}}),
                  std::string("`") + command + "` gives a submenu a role of the macOS menu bar and is not available on Linux");
    }
}

TEST(MenuModule, BadArgumentsAreRefusedAndChangeNothing) {
    Menus menus;
    Json menu = sample_menu(menus);
    const Json rid = menu[0];
    // The check item from inside the submenu, starting with its mark on. Several rows pass it as a
    // valid item beside a bad argument.
    Json check = menus.call("get", rid, "Menu", {{"id", "wrap"}})[0];
    struct Case {
        const char* command;
        Json body;
        std::string error;
    };
    // Messages name the exact spot, even inside nested items, as in
    // `options.items[1].items[0].text`. Limits are tried one step beyond: 1025 bytes where 1024
    // are allowed, position 3 in a menu of 2 items. Rows without a "kind" show that it may be left
    // out when a rid is given.
    const Case cases[] = {
        {"new", {{"kind", "Widget"}, {"options", Json::object()}}, "invalid args `kind` for command `new`: unknown menu item kind \"Widget\""},
        {"new", {{"kind", "MenuItem"}}, "command new missing required key options"},
        {"new", {{"kind", "MenuItem"}, {"options", Json::object()}}, "invalid args `options.text` for command `new`: a MenuItem needs a text"},
        {"new", {{"kind", "MenuItem"}, {"options", {{"text", 5}}}}, "invalid args `options.text` for command `new`: expected a string, found 5"},
        {"new", {{"kind", "MenuItem"}, {"options", {{"text", std::string(1025, 'x')}}}},
         "invalid args `options.text` for command `new`: longer than 1024 bytes"},
        {"new", {{"kind", "Check"}, {"options", {{"text", "a"}, {"checked", "yes"}}}},
         "invalid args `options.checked` for command `new`: expected a boolean, found \"yes\""},
        {"new", {{"kind", "MenuItem"}, {"options", {{"text", "a"}, {"accelerator", "Ctrl+Hyper+K"}}}},
         "invalid args `options.accelerator` for command `new`: invalid accelerator \"Ctrl+Hyper+K\": unknown key or modifier \"Hyper\""},
        {"new", {{"kind", "MenuItem"}, {"options", {{"text", "a"}}}, {"handler", "nope"}},
         "invalid args `handler` for command `new`: expected a channel, found nope"},
        {"new", {{"kind", "Predefined"}, {"options", {{"item", "Explode"}}}},
         "invalid args `options.item` for command `new`: unknown predefined item \"Explode\""},
        {"new", {{"kind", "Icon"}, {"options", {{"text", "a"}, {"icon", 999}}}},
         "invalid args `options.icon` for command `new`: no image with resource id 999"},
        {"new", {{"kind", "Menu"}, {"options", {{"items", {{{"text", "ok"}}, {rid, "Menu"}}}}}},
         "invalid args `options.items` for command `new`: a menu cannot be an item of another menu; use a submenu"},
        {"new", {{"kind", "Menu"}, {"options", {{"items", {{{"text", "ok"}}, {{"items", {{{"text", 1}}}}, {"text", "s"}}}}}}},
         "invalid args `options.items[1].items[0].text` for command `new`: expected a string, found 1"},
        {"append", {{"rid", rid}, {"kind", "Menu"}, {"items", {{check, "Check"}, {{"text", 3}}}}},
         "invalid args `items[1].text` for command `append`: expected a string, found 3"},
        {"append", {{"rid", rid}, {"kind", "Menu"}, {"items", {{check, "MenuItem"}}}},
         "invalid args `items[0]` for command `append`: the menu item with resource id " + check.dump() +
             " is of kind `Check`, not `MenuItem`"},
        {"append", {{"rid", rid}, {"kind", "Menu"}, {"items", {{9999, "Check"}}}},
         "invalid args `items[0]` for command `append`: no menu or menu item with resource id 9999"},
        {"append", {{"rid", rid}, {"kind", "Menu"}, {"items", Json::array({"hello"})}},
         "invalid args `items[0]` for command `append`: expected [rid, kind] or item options, found \"hello\""},
        {"append", {{"rid", rid}, {"kind", "Menu"}, {"items", "all"}},
         "invalid args `items` for command `append`: expected an array, found \"all\""},
        {"insert", {{"rid", rid}, {"kind", "Menu"}, {"items", Json::array()}, {"position", 3}},
         "position 3 is past the end of the menu's 2 items"},
        {"insert", {{"rid", rid}, {"kind", "Menu"}, {"items", Json::array()}, {"position", -1}},
         "invalid args `position` for command `insert`: the number -1 is out of range"},
        {"items", {{"rid", rid}, {"kind", "Submenu"}},
         "the menu item with resource id " + rid.dump() + " is of kind `Menu`, not `Submenu`"},
        {"items", {{"rid", 4242}}, "no menu or menu item with resource id 4242"},
        {"items", {{"rid", rid}, {"kind", "Gadget"}}, "invalid args `kind` for command `items`: unknown menu item kind \"Gadget\""},
        {"text", {{"rid", rid}}, "`text` does not apply to a menu item of kind `Menu`"},
        {"set_text", {{"rid", check}, {"text", nullptr}}, "command set_text missing required key text"},
        {"set_checked", {{"rid", check}, {"checked", 1}},
         "invalid args `checked` for command `set_checked`: [json.exception.type_error.302] type must be boolean, but is number"},
        {"popup", {{"rid", rid}, {"at", {{"Logical", {{"x", "left"}, {"y", 1}}}}}},
         "invalid args `at` for command `popup`: expected {\"Logical\": {x, y}} or {\"Physical\": {x, y}}, found "
         "{\"Logical\":{\"x\":\"left\",\"y\":1}}"},
        {"popup", {{"rid", rid}, {"window", "elsewhere"}}, "window not found"},
        {"set_as_window_menu", {{"rid", check}}, "`set_as_window_menu` does not apply to a menu item of kind `Check`"},
    };
    const auto before = menus.ids(rid);
    for (const auto& c : cases) {
        // All rows run against the same menu, so anything one of them changed would still be there
        // for the checks after the loop.
        EXPECT_EQ(menus.error("menu", c.command, c.body), c.error) << c.command << " " << c.body.dump();
    }
    // One append row lists a good item before a bad one. The ids are unchanged only if the whole
    // list is checked before any item is added.
    EXPECT_EQ(menus.ids(rid), before);
    EXPECT_EQ(menus.call("is_checked", check, "Check"), true);
    EXPECT_FALSE(menus.window().popup);
    EXPECT_FALSE(menus.window().menu_bar);
}

TEST(MenuModule, MenusStayWithinTheirBounds) {
    Menus menus;
    // Submenus nested one level too deep, in one go and one by one.
    Json nested = {{"text", "leaf"}};
    // The loop runs from 0 up to and including the limit, so with a limit of 8 it wraps the leaf
    // in nine submenus, one too many.
    for (std::size_t level = 0; level <= menu::max_menu_depth; ++level) nested = {{"text", "sub"}, {"items", {nested}}};
    EXPECT_EQ(menus.error("menu", "new", {{"kind", "Menu"}, {"options", {{"items", {nested}}}}}),
              "invalid args `options.items[0].items` for command `new`: submenus may be nested at most 8 deep");
    Json outer = menus.rid("Submenu", {{"text", "outer"}});
    Json inner = outer;
    // Starts at 1 because outer is already the first level. Seven more are appended, which gives
    // eight, the deepest chain allowed.
    for (std::size_t level = 1; level < menu::max_menu_depth; ++level) {
        Json next = menus.rid("Submenu", {{"text", "sub"}});
        menus.call("append", inner, "Submenu", {{"items", {{next, "Submenu"}}}});
        inner = next;
    }
    Json deeper = menus.rid("Submenu", {{"text", "too deep"}});
    EXPECT_EQ(menus.refused("append", inner, "Submenu", {{"items", {{deeper, "Submenu"}}}}),
              "submenus may be nested at most 8 deep");
    // The refused submenu was not left behind in the innermost one.
    EXPECT_TRUE(menus.call("items", inner, "Submenu").empty());

    // No menu holds itself, however far down.
    EXPECT_EQ(menus.refused("append", inner, "Submenu", {{"items", {{outer, "Submenu"}}}}),
              "a menu cannot be placed inside itself");

    // Items are counted with those of every submenu, also through the
    // menus that hold the one that grows.
    Json many = Json::array();
    // One below the limit, 999 items, to leave room for the submenu that holds them.
    for (std::size_t i = 0; i < menu::max_menu_items - 1; ++i) many.push_back({{"text", "x"}});
    Json big = menus.rid("Submenu", {{"text", "big"}, {"items", many}});
    Json bar = menus.rid("Menu", {{"items", {{big, "Submenu"}}}});
    // With one more, big would hold 1000 items, which is allowed. But bar counts big itself too, 1
    // + 999 = 1000, and would reach 1001, so the append to big is refused on account of bar.
    EXPECT_EQ(menus.refused("append", big, "Submenu", {{"items", {{{"text", "one more"}}}}}),
              "a menu may hold at most 1000 items, nested ones counted");
    EXPECT_EQ(menus.call("items", big, "Submenu").size(), menu::max_menu_items - 1);
    EXPECT_EQ(menus.call("items", bar, "Menu").size(), 1u);

    // And the page holds only so many items at once.
    Json full = Json::array();
    for (std::size_t i = 0; i < menu::max_menu_items - 1; ++i) full.push_back({{"text", "y"}});
    std::string refused;
    // Each round keeps 1000 more items, the submenu and its 999, so the page's limit of 10000 is
    // hit well before round twenty. The bound only keeps the loop from running on if the limit
    // were not enforced.
    for (int round = 0; round < 20 && refused.empty(); ++round) {
        // Uses run, which hands back success or failure, because the round that fails depends on
        // how many items the steps above still hold.
        auto made = menus.run("menu", "new", {{"kind", "Submenu"}, {"options", {{"text", "s"}, {"items", full}}}});
        if (!made) refused = made.error().message;
    }
    EXPECT_EQ(refused, "a page may hold at most 10000 menu items at once");
}

}  // namespace tessik::bridge
