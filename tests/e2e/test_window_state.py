"""The main window comes back with the size, position and state of the last exit."""
import json
import time
import unittest

from harness import EndToEnd


class WindowState(EndToEnd):
    def wait_geometry(self, window, expected, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            geometry = self.desktop.geometry(window)
            if geometry == expected:
                return geometry
            time.sleep(0.2)
        return self.desktop.geometry(window)

    def caught_up(self, window):
        """Returns once the program has taken in everything the window
        system told it before the call: a click sent now comes after all of
        that, and the page reports it."""
        self.desktop.run("xdotool", "mousemove", "--window", window, "40", "40", "click", "1")
        self.server.wait_report("pressed")

    def test_without_a_state_file_the_window_shows_and_the_file_appears_at_exit(self):
        app, _ = self.start_and_load()
        self.desktop.wait_window()
        self.assertFalse(self.state_file().exists())
        self.assertEqual(app.terminate(), 0)
        saved = json.loads(self.state_file().read_text())
        self.assertEqual(saved["main"]["width"], 1280)
        self.assertEqual(saved["main"]["height"], 860)
        self.assertTrue(saved["main"]["visible"])

    def test_size_and_position_come_back(self):
        app, _ = self.start_and_load(scenario="press.html")
        window = self.desktop.wait_window()
        self.desktop.resize(window, 900, 640)
        before = self.desktop.move(window, 150, 120)
        self.assertEqual(before[2:], (900, 640))
        # The size saved at exit is the one the program last heard of.
        self.caught_up(window)
        self.assertEqual(app.terminate(), 0)

        app, _ = self.start_and_load()
        window = self.desktop.wait_window()
        self.assertEqual(self.wait_geometry(window, before), before)
        self.assertEqual(app.terminate(), 0)

    def outer_position(self, app):
        """The window's position as the page is told it."""
        app.evaluate("page", "window.__tessikBridge.invoke('plugin:window|outer_position', { label: 'main' })"
                             ".then((position) => report('position', { position })); 'asked'")
        position = self.server.wait_report("position")["position"]
        return position["x"], position["y"]

    def test_the_position_survives_hiding_and_quitting(self):
        app, _ = self.start_and_load(scenario="press.html")
        window = self.desktop.wait_window()
        before = self.desktop.move(window, 150, 120)
        self.caught_up(window)
        self.assertEqual(self.outer_position(app), (150, 120))
        self.desktop.run("wmctrl", "-c", "Tessik")
        self.desktop.wait_no_window()
        # Hidden, the window is still where it was last seen.
        self.assertEqual(self.outer_position(app), (150, 120))

        # Brought back by a second launch, it shows there.
        second = self.start()
        self.assertEqual(second.wait(), 0)
        window = self.desktop.wait_window()
        self.assertEqual(self.wait_geometry(window, before), before)

        # Hidden again and quit from a launcher: the record keeps the place.
        self.desktop.run("wmctrl", "-c", "Tessik")
        self.desktop.wait_no_window()
        asking = self.start("--quit")
        self.assertEqual(asking.wait(), 0)
        self.assertEqual(app.wait(), 0)
        saved = json.loads(self.state_file().read_text())["main"]
        self.assertEqual((saved["x"], saved["y"], saved["visible"]), (150, 120, False))

        app, _ = self.start_and_load()
        window = self.desktop.wait_window()
        self.assertEqual(self.wait_geometry(window, before), before)
        self.assertEqual(app.terminate(), 0)

    def test_maximised_comes_back_maximised(self):
        app, _ = self.start_and_load(scenario="press.html")
        window = self.desktop.wait_window()
        self.desktop.run("wmctrl", "-r", "Tessik", "-b", "add,maximized_vert,maximized_horz")
        deadline = time.monotonic() + 10
        while not self.desktop.maximized(window) and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertTrue(self.desktop.maximized(window))
        # The state saved at exit is the one the program last heard of.
        self.caught_up(window)
        self.assertEqual(app.terminate(), 0)
        self.assertTrue(json.loads(self.state_file().read_text())["main"]["maximized"])

        app, _ = self.start_and_load()
        window = self.desktop.wait_window()
        deadline = time.monotonic() + 10
        while not self.desktop.maximized(window) and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertTrue(self.desktop.maximized(window))
        self.assertEqual(app.terminate(), 0)

    def test_hidden_at_exit_stays_hidden_at_login(self):
        app, _ = self.start_and_load()
        self.desktop.wait_window()
        self.desktop.run("wmctrl", "-c", "Tessik")
        self.desktop.wait_no_window()
        self.assertEqual(app.terminate(), 0)
        self.assertFalse(json.loads(self.state_file().read_text())["main"]["visible"])

        app, _ = self.start_and_load("--at-login")
        # The window is made before the page loads: a show would have reached
        # the window manager by now.
        self.desktop.sync_wm()
        self.assertEqual(self.desktop.visible_windows(), [])
        self.assertEqual(app.terminate(), 0)

        # Without the flag the window shows whatever the file says.
        app, _ = self.start_and_load()
        self.desktop.wait_window()
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
