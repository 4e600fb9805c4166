"""What a user notices of the window: where it comes back, which keys the page
sees first, and Quit from a second launch."""
import json
import unittest

from harness import EndToEnd


class WindowBehaviour(EndToEnd):
    def saved(self):
        return json.loads(self.state_file().read_text())["main"]

    def wait_width(self, width):
        """Until the page is as wide as the window system made the window."""
        while self.page["innerWidth"] != width:
            resized = self.server.wait_report("resized")
            if resized["run"] == self.page["run"]:
                self.page = resized

    def wait_moved(self, x, y):
        """Until the program has taken in that the window stands at (x, y)."""
        while True:
            moved = self.server.wait_report("moved")
            if moved["run"] == self.page["run"] and (moved["x"], moved["y"]) == (x, y):
                return

    def start_sized(self):
        app, self.page = self.start_and_load(scenario="window_size.html")
        return app, self.desktop.wait_window()

    def test_a_start_and_quit_leaves_a_maximised_record_as_it_was(self):
        # Before it was maximised the window stood at (7, 9), 1000 x 700.
        record = {"width": 1000, "height": 700, "x": 0, "y": 0, "prev_x": 7, "prev_y": 9,
                  "maximized": True, "visible": True, "decorated": True, "fullscreen": False}
        self.state_dir.mkdir(parents=True)
        self.state_file().write_text(json.dumps({"main": record}))
        app, _ = self.start_sized()
        self.wait_width(1920)
        self.assertEqual(app.terminate(), 0)
        self.assertEqual(self.saved(), record)

    def test_the_position_before_maximising_survives_restart_and_unmaximise(self):
        app, window = self.start_sized()
        normal = self.desktop.move(window, 150, 120)
        self.desktop.run("wmctrl", "-r", "Tessik", "-b", "add,maximized_vert,maximized_horz")
        self.wait_width(1920)
        # The window manager may resize the window before it moves it there.
        self.wait_moved(0, 0)
        self.assertEqual(app.terminate(), 0)
        # Scale 1: physical pixels are the logical ones openbox placed.
        self.assertEqual(self.saved(), {"width": 1280, "height": 860, "x": 0, "y": 0, "prev_x": 150, "prev_y": 120,
                                        "maximized": True, "visible": True, "decorated": True, "fullscreen": False})

        app, window = self.start_sized()
        self.wait_width(1920)
        self.desktop.run("wmctrl", "-r", "Tessik", "-b", "remove,maximized_vert,maximized_horz")
        self.wait_width(1280)
        self.assertEqual(self.desktop.geometry(window), normal)
        self.assertEqual(app.terminate(), 0)
        saved = self.saved()
        self.assertEqual((saved["x"], saved["y"], saved["width"], saved["height"], saved["maximized"]),
                         (150, 120, 1280, 860, False))

    def test_the_page_sees_editing_keys_before_the_menu(self):
        app, _ = self.start_and_load(scenario="keys.html")
        window = self.desktop.wait_window()
        self.desktop.run("xdotool", "windowactivate", "--sync", window, check=False)
        self.desktop.run("xdotool", "type", "--delay", "20", "hello")
        # The page keeps Ctrl+Z for itself, so the Edit menu's undo must not
        # take the text back; it leaves Ctrl+A to select everything.
        self.desktop.key(window, "ctrl+z")
        self.desktop.key(window, "ctrl+a")
        keys = self.server.wait_report("keys")
        self.assertEqual(keys["seen"], ["z", "a"])
        self.assertEqual(keys["value"], "hello")
        self.assertEqual(keys["selection"], [0, 5])
        # A key the page leaves alone still reaches the menu: F11 is the
        # View menu's Toggle Full Screen.
        self.desktop.key(window, "F11")
        self.wait_until(lambda: "_NET_WM_STATE_FULLSCREEN" in self.desktop.wm_state(window), "full screen")
        self.assertEqual(app.terminate(), 0)

    def test_a_launch_with_quit_ends_the_hidden_program_normally(self):
        app, _ = self.start_and_load()
        self.desktop.wait_window()
        self.desktop.run("wmctrl", "-c", "Tessik")
        self.desktop.wait_no_window()
        self.assertFalse(self.state_file().exists())

        asking = self.start("--quit")
        self.assertEqual(asking.wait(), 0)
        self.assertEqual(app.wait(), 0)
        self.assertFalse(self.saved()["visible"], "the exit saved the hidden window's state")

    def test_a_launch_with_quit_starts_nothing_when_nothing_runs(self):
        asking = self.start("--quit")
        self.assertEqual(asking.wait(), 0)
        self.assertEqual(asking.stderr_path.read_text(), "")
        self.assertFalse(self.state_dir.exists())


if __name__ == "__main__":
    unittest.main()
