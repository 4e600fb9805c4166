"""A state file the program cannot read (a folder or a FIFO where the file
should be) never stops it: the window appears with the defaults, one line
says what is wrong, and the thing in the file's place is left as it is."""
import json
import os
import shutil
import stat
import unittest

from harness import EndToEnd

# The web view's size; the window's client area adds the menu bar's height.
DEFAULT_SIZE = (1280, 860)


def program_lines(app):
    """What the program itself wrote, once it has ended."""
    text = app.stderr_path.read_text(errors="replace")
    return [line for line in text.splitlines() if line.startswith("Tessik:")]


class UnreadableState(EndToEnd):
    def make_unreadable(self, path, kind):
        self.state_dir.mkdir(parents=True, exist_ok=True)
        self.remove(path)
        if kind == "folder":
            path.mkdir()
            (path / "kept").write_text("someone's")
        else:
            os.mkfifo(path)

    def assert_left_alone(self, path, kind):
        if kind == "folder":
            self.assertTrue(path.is_dir())
            self.assertEqual((path / "kept").read_text(), "someone's")
        else:
            self.assertTrue(stat.S_ISFIFO(os.lstat(path).st_mode))

    def start_despite(self, name, kind):
        """Starts with name unreadable; returns the program's log lines
        once it has ended."""
        path = self.state_dir / name
        self.make_unreadable(path, kind)
        app, _ = self.start_and_load()
        window = self.desktop.wait_window()
        width, height = self.desktop.geometry(window)[2:]
        self.assertEqual(width, DEFAULT_SIZE[0])
        self.assertGreaterEqual(height, DEFAULT_SIZE[1])
        self.assertEqual(app.terminate(), 0)
        self.assert_left_alone(path, kind)
        return program_lines(app)

    def test_an_unreadable_window_state_file(self):
        for kind in ("folder", "fifo"):
            with self.subTest(kind):
                path = self.state_dir / ".window-state.json"
                lines = self.start_despite(".window-state.json", kind)
                self.assertEqual(lines, [f"Tessik: warning: {path} is not a regular file; starting with the "
                                         "default window state, leaving the file as it is"])
                self.remove(path)

    def test_an_unreadable_site_permissions_file(self):
        for kind in ("folder", "fifo"):
            with self.subTest(kind):
                path = self.state_dir / "site-permissions.json"
                lines = self.start_despite("site-permissions.json", kind)
                self.assertEqual(lines, [f"Tessik: warning: {path} is not a regular file; starting with no "
                                         "remembered site permissions"])
                # The window state is saved as ever.
                self.assertEqual(json.loads(self.state_file().read_text())["main"]["width"], DEFAULT_SIZE[0])
                self.remove(path)

    def test_a_good_state_file_is_still_restored(self):
        self.state_dir.mkdir(parents=True)
        record = {"width": 900, "height": 640, "x": 150, "y": 120, "prev_x": 150, "prev_y": 120,
                  "maximized": False, "visible": True, "decorated": True, "fullscreen": False}
        self.state_file().write_text(json.dumps({"main": record}))
        (self.state_dir / "site-permissions.json").write_text(json.dumps({"https://example.test": {"camera": True}}))
        app, _ = self.start_and_load()
        window = self.desktop.wait_window()
        self.wait_until(lambda: self.desktop.geometry(window)[2] == 900, "the saved width")
        self.assertTrue(640 <= self.desktop.geometry(window)[3] < DEFAULT_SIZE[1])
        self.assertEqual(app.terminate(), 0)
        self.assertEqual(program_lines(app), [])

    def remove(self, path):
        if path.is_dir():
            shutil.rmtree(path)
        elif path.exists() or path.is_symlink():
            path.unlink()


if __name__ == "__main__":
    unittest.main()
