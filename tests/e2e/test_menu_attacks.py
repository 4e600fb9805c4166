"""Hostile pages against the page's menus in the real window: a popup loop
that would hold the session's keyboard and pointer, a menu bar that names
the program's own shortcuts, and menu icons and images that would take the
machine's memory. Beside each, the normal path still works."""
import time
import unittest

from harness import EndToEnd

REFUSED_POPUP = "a menu pops up only in answer to the user's click or key press in the window, within a second of it"


class MenuAttacks(EndToEnd):
    def right_click(self, window):
        x, y, _, height = self.desktop.geometry(window)
        self.desktop.run("xdotool", "mousemove", "--sync", str(x + 400), str(y + height - 400), "click", "3")

    def wait_loop(self, round):
        """The page's loop of popups of that round, while no menu opens."""
        deadline = time.monotonic() + 60
        while not self.server.unread("loop"):
            self.assertEqual(self.desktop.open_menus(), [], "a popup of the page's loop is on screen")
            self.assertLess(time.monotonic(), deadline, "the page's popup loop did not report")
            time.sleep(0.1)
        loop = self.server.wait_report("loop")
        self.assertEqual(loop["round"], round)
        self.assertEqual(loop["results"], [{"ok": False, "error": REFUSED_POPUP}] * 20)

    def test_a_popup_loop_is_refused_but_a_right_click_still_pops_up(self):
        self.start(scenario="menu_popup_loop.html")
        window = self.desktop.wait_window()
        # Twenty popups on its own: none shows, each refused.
        self.wait_loop(0)

        # A right click pops the page's menu up, and Escape closes it.
        self.right_click(window)
        self.assertEqual(self.server.wait_report("popped", timeout=30), {"kind": "popped", "ok": True, "value": None})
        self.desktop.wait_menus(shown=True)
        self.desktop.run("xdotool", "key", "Escape")
        self.desktop.wait_menus(shown=False)
        # The loop that follows gets nothing out of that click or the Escape.
        self.wait_loop(1)
        self.assertEqual(self.desktop.open_menus(), [])

    def test_a_page_item_cannot_take_quit_or_close(self):
        app = self.start(scenario="menu_shortcuts.html")
        installed = self.server.wait_report("installed", timeout=60)
        self.assertTrue(installed["shown"]["ok"], installed)
        window = self.desktop.wait_window()

        # The page's own shortcut reaches its item.
        self.desktop.key(window, "ctrl+shift+h")
        self.assertEqual(self.server.wait_report("menu-event", timeout=30)["id"], "say-hello")
        # Its items keep their labels and are chosen from the menu: "Leave"
        # is the first item of Tools.
        self.desktop.choose_from_first_menu(window, installed["innerHeight"], ["Down", "Return"])
        self.assertEqual(self.server.wait_report("menu-event", timeout=30)["id"], "leave")

        # Close Window's shortcut hides the window, as the program's.
        self.desktop.key(window, "ctrl+w")
        self.desktop.wait_no_window()
        second = self.start()
        self.assertEqual(second.wait(), 0)
        window = self.desktop.wait_window()
        # Quit's ends the program.
        self.desktop.key(window, "ctrl+q")
        self.assertEqual(app.wait(), 0)
        self.assertEqual(self.server.unread("menu-event"), [], "a page item took the program's shortcut")

    def test_menu_icons_are_kept_small_and_images_stay_within_a_budget(self):
        self.start(scenario="menu_icons.html")
        budget = self.server.wait_report("budget", timeout=180)
        # Four images of 64 MiB fill the budget; the fifth is refused, the
        # four held stay as they were, and closing one makes room again.
        self.assertEqual(budget["held"], 4)
        self.assertEqual(budget["sizes"], [{"width": 4096, "height": 4096}] * 4)
        self.assertEqual(budget["refused"], {
            "ok": False,
            "error": "the pictures the page holds would pass their limit of 256 MiB; "
                     "close images or menus it no longer needs"})
        self.assertTrue(budget["again"]["ok"], budget["again"])

        icons = self.server.wait_report("icons", timeout=180)
        # As sent, a hundred and eight hundred pictures of 4 MiB each would pass
        # the page's budget of 256 MiB many times over; kept at the size a
        # menu shows, they fit.
        self.assertTrue(icons["fromBytes"]["ok"], icons["fromBytes"])
        self.assertTrue(icons["fromImage"]["ok"], icons["fromImage"])
        self.assertEqual(icons["shown"], {"ok": True, "value": None})
        window = self.desktop.wait_window()
        # The bar of icon items works: "First" is the item of its first menu.
        self.desktop.choose_from_first_menu(window, icons["innerHeight"], ["Down", "Return"])
        self.assertEqual(self.server.wait_report("menu-event", timeout=30)["id"], "first")


if __name__ == "__main__":
    unittest.main()
