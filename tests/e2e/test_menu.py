"""A page's own menu bar in the real window: built through the menu
module, chosen from with the pointer, the keyboard and its shortcut, and
heard by the page on the item's channel."""
import time
import unittest

from harness import EndToEnd


class PageMenu(EndToEnd):
    def open_menus(self):
        """The program's menus on screen: windows of the popup menu type."""
        found = self.desktop.run("xdotool", "search", "--onlyvisible", "--class", "tessik", check=False).stdout.split()
        return [window for window in found
                if "POPUP_MENU" in self.desktop.run("xprop", "-id", window, "_NET_WM_WINDOW_TYPE", check=False).stdout]

    def wait_menus(self, shown, timeout=30):
        deadline = time.monotonic() + timeout
        while bool(self.open_menus()) != shown:
            if time.monotonic() > deadline:
                raise AssertionError(f"a menu is {'not ' if shown else ''}open after {timeout}s")
            time.sleep(0.1)

    def choose_by_keys(self, keys):
        """Once the menu is up, and so holds the keyboard, moves through it."""
        self.wait_menus(shown=True)
        self.desktop.run("xdotool", "key", *keys)
        self.wait_menus(shown=False)

    def open_tools_and_press(self, window, keys):
        """Clicks the bar's first menu, "Tools", and moves through it by keys."""
        x, y, _, height = self.desktop.geometry(window)
        bar = height - 860
        self.desktop.run("xdotool", "mousemove", "--sync", str(x + 20), str(y + bar // 2), "click", "1")
        self.choose_by_keys(keys)

    def test_the_page_installs_its_menu_bar_and_hears_each_choice(self):
        self.start(scenario="menu_bar.html")
        installed = self.server.wait_report("installed", timeout=60)
        self.assertTrue(installed["made"]["ok"], installed["made"])
        self.assertEqual(installed["made"]["value"][1], "page-menu")
        # It replaced the standard menu bar, which was no menu of the page's.
        self.assertEqual(installed["previous"], {"ok": True, "value": None})
        self.assertEqual([item[1:] for item in installed["items"]["value"]], [["tools", "Submenu"]])
        self.assertFalse(installed["nsapp"]["ok"])
        self.assertIn("not available on Linux", installed["nsapp"]["error"])
        self.assertEqual((installed["before"]["innerWidth"], installed["before"]["innerHeight"]), (1280, 860))

        window = self.desktop.wait_window()
        # The web view keeps its size under the new bar; the bar adds to the window.
        _, _, width, height = self.desktop.geometry(window)
        self.assertEqual(width, 1280)
        self.assertGreater(height, 860)

        self.open_tools_and_press(window, ["Down", "Return"])
        event = self.server.wait_report("menu-event", timeout=30)
        self.assertEqual((event["id"], event["checked"]), ("say-hello", False))
        self.assertEqual((event["innerWidth"], event["innerHeight"]), (1280, 860))

        # Down past the separator to the check item, which switches its mark.
        self.open_tools_and_press(window, ["Down", "Down", "Return"])
        event = self.server.wait_report("menu-event", timeout=30)
        self.assertEqual((event["id"], event["checked"]), ("wrap", True))

        # The item's shortcut chooses it too, once the page has passed on the key.
        self.desktop.key(window, "ctrl+shift+h")
        event = self.server.wait_report("menu-event", timeout=30)
        self.assertEqual((event["id"], event["checked"]), ("say-hello", True))

        # A right click in the page pops the submenu up as a context menu.
        x, y, _, height = self.desktop.geometry(window)
        self.desktop.run("xdotool", "mousemove", "--sync", str(x + 400), str(y + height - 400), "click", "3")
        self.assertEqual(self.server.wait_report("popped", timeout=30), {"kind": "popped", "ok": True, "value": None})
        self.choose_by_keys(["Down", "Down", "Return"])
        event = self.server.wait_report("menu-event", timeout=30)
        self.assertEqual((event["id"], event["checked"]), ("wrap", False))
        self.assertEqual(self.server.unread("menu-event"), [])


if __name__ == "__main__":
    unittest.main()
