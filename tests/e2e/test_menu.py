"""A page's own menu bar in the real window: built through the menu
module, chosen from with the pointer, the keyboard and its shortcut, and
heard by the page on the item's channel."""
import unittest

from harness import EndToEnd


class PageMenu(EndToEnd):
    def open_tools_and_press(self, window, keys):
        """Chooses from the bar's first menu, "Tools"."""
        self.desktop.choose_from_first_menu(window, 860, keys)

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
        self.desktop.choose_by_keys(["Down", "Down", "Return"])
        event = self.server.wait_report("menu-event", timeout=30)
        self.assertEqual((event["id"], event["checked"]), ("wrap", False))
        self.assertEqual(self.server.unread("menu-event"), [])


if __name__ == "__main__":
    unittest.main()
