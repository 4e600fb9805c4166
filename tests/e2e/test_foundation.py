"""The program starts, shows the hosted page, hides on close and ends on Quit."""
import json
import time
import unittest

from harness import EndToEnd


class Foundation(EndToEnd):
    def test_window_shows_the_start_page(self):
        app, page = self.start_and_load()
        self.assertTrue(page["href"].startswith("https://localhost:"))
        window = self.desktop.wait_window()
        self.assertEqual(self.desktop.run("xdotool", "getwindowname", window).stdout.strip(), "Tessik")
        # The page gets the whole 1280 x 860; the menu bar adds to the window.
        self.assertEqual((page["innerWidth"], page["innerHeight"]), (1280, 860))
        _, _, width, height = self.desktop.geometry(window)
        self.assertEqual(width, 1280)
        self.assertGreater(height, 860)
        self.assertEqual(app.terminate(), 0)

    def test_page_data_survives_a_restart(self):
        app, first = self.start_and_load(scenario="cookie.html")
        self.assertEqual(first["cookieBefore"], "")
        self.assertEqual(first["stored"], "kept")
        self.desktop.wait_window()
        self.assertEqual(app.terminate(), 0)

        app, second = self.start_and_load(scenario="cookie.html")
        self.assertIn("signed_in=yes", second["cookieBefore"])
        self.assertEqual(second["storageBefore"], "kept")
        data = self.desktop.home / ".local/share"
        self.assertTrue(any(data.rglob("cookies.sqlite")), "cookies are stored under the data folder")
        self.assertEqual(app.terminate(), 0)

    def test_at_login_start_keeps_the_window_hidden(self):
        # Hidden at the last exit: a start at login leaves it hidden.
        self.state_dir.mkdir(parents=True)
        (self.state_dir / ".window-state.json").write_text(json.dumps({"main": {
            "width": 1000, "height": 700, "x": 10, "y": 10, "prev_x": 10, "prev_y": 10,
            "maximized": False, "visible": False, "decorated": True, "fullscreen": False}}))
        app, _ = self.start_and_load("--at-login")
        # The window is made before the page loads: a show would have reached
        # the window manager by now.
        self.desktop.sync_wm()
        self.assertEqual(self.desktop.visible_windows(), [])
        self.assertTrue(app.alive())
        # A second launch is the reactivation: it shows the window and leaves.
        second = self.start()
        self.assertEqual(second.wait(), 0)
        self.desktop.wait_window()
        self.assertTrue(app.alive())
        self.assertEqual(app.terminate(), 0)

    def test_close_hides_and_a_second_launch_brings_it_back(self):
        app, _ = self.start_and_load()
        window = self.desktop.wait_window()
        # The window manager's close button asks politely, as a user would.
        self.desktop.run("wmctrl", "-c", "Tessik")
        self.desktop.wait_no_window()

        # The program answers the next launch after the close, so it is still
        # there to show the same window.
        self.assertEqual(self.bring_back(), window)
        self.assertTrue(app.alive(), "closing the window must not end the program")

        # The File menu's Close Window shortcut hides it the same way.
        self.desktop.key(window, "ctrl+w")
        self.desktop.wait_no_window()
        self.assertEqual(self.bring_back(), window)
        self.assertTrue(app.alive())
        self.assertEqual(app.terminate(), 0)

    def bring_back(self):
        """A second launch, which hands over to the running program and leaves."""
        second = self.start()
        self.assertEqual(second.wait(), 0)
        return self.desktop.wait_window()

    def test_quit_ends_the_program_even_when_hidden(self):
        app, _ = self.start_and_load()
        window = self.desktop.wait_window()
        self.desktop.key(window, "ctrl+q")
        self.assertEqual(app.wait(), 0)

        app, _ = self.start_and_load()
        window = self.desktop.wait_window()
        self.desktop.run("wmctrl", "-c", "Tessik")
        self.desktop.wait_no_window()
        self.assertEqual(app.terminate(), 0, "SIGTERM is a normal, clean exit")

    def test_edit_menu_shortcuts_act_on_the_page(self):
        app, _ = self.start_and_load()
        window = self.desktop.wait_window()
        # The page puts the focus into its text field.
        self.desktop.run("xdotool", "windowactivate", "--sync", window, check=False)
        self.desktop.run("xdotool", "type", "--delay", "20", "hello")
        self.desktop.key(window, "ctrl+a")
        self.desktop.key(window, "ctrl+c")
        self.assertEqual(self.wait_clipboard("hello"), "hello")
        self.assertEqual(app.terminate(), 0)

    def wait_clipboard(self, expected, timeout=10):
        """The clipboard's text once it is expected, or as it is at the
        timeout: the copy reaches it after the key press, not with it."""
        deadline = time.monotonic() + timeout
        while True:
            text = self.desktop.run("xclip", "-o", "-selection", "clipboard", check=False, timeout=5).stdout
            if text == expected or time.monotonic() > deadline:
                return text
            time.sleep(0.2)


if __name__ == "__main__":
    unittest.main()
