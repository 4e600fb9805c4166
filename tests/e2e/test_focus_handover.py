"""Under GNOME's window manager, which keeps windows from taking the focus
unless the user asked for them: with another program's window in front, a
click on a notification, a second launch, a link opened while the window is
hidden and the status item each bring the window in front with the keyboard,
and the program always tells the window manager when the user asked."""
import subprocess
import unittest

from harness import EndToEnd, NotificationDaemon, StatusNotifierWatcher, stop_process

ZERO_TIME = "_NET_ACTIVE_WINDOW message with a timestamp of 0"


class FocusHandover(EndToEnd):
    window_manager = "mutter"

    def setUp(self):
        super().setUp()
        self.daemon = NotificationDaemon(self.desktop)
        self.addCleanup(self.daemon.stop)
        self.serve_steps()

    def active_window(self):
        return self.desktop.run("xdotool", "getactivewindow", check=False).stdout.strip()

    def start_behind_another_window(self):
        """The program with its page loaded, and another program's window
        in front that the user clicked last."""
        app, _ = self.start_and_load(scenario="notifications.html")
        window = self.desktop.wait_window()
        other = subprocess.Popen(["xmessage", "-name", "Other", "-title", "Other", "-geometry", "+0+0",
                                  "in front of Tessik"], env=self.desktop.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop_process, other)
        self.other_window = self.desktop.wait_window("Other")
        self.click_other_window(app)
        return app, window

    def click_other_window(self, app):
        """A real click: the window manager takes its time as the user's
        latest, which a request to raise another window must be later than."""
        x, y, width, height = self.desktop.geometry(self.other_window)
        self.desktop.run("xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height // 4), "click", "1")
        self.wait_until(lambda: self.active_window() == self.other_window, "the other window active", timeout=30)
        self.assertFalse(self.page_has_focus(app))
        # What mutter says from here on is about the request the test makes.
        self.wm_log_seen = len(self.desktop.wm_log.read_text(errors="replace"))

    def page_has_focus(self, app):
        return app.evaluate("page", "String(document.hasFocus())") == "true"

    def assert_brought_in_front(self, app, window):
        self.wait_until(lambda: self.active_window() == window, "the program's window active", timeout=30)
        self.wait_until(lambda: self.page_has_focus(app), "the page focused", timeout=30)
        # mutter names the window by its id in hex in what it logs of it.
        window_id = f"{int(window):#x}"
        said = self.desktop.wm_log.read_text(errors="replace")[self.wm_log_seen:]
        complaints = [line for line in said.splitlines() if ZERO_TIME in line and window_id in line]
        self.assertEqual(complaints, [], "the program asked for the focus without the user's time")

    def test_a_click_on_a_notification_brings_the_window_in_front(self):
        app, window = self.start_behind_another_window()
        self.assertEqual(self.run_step("notify", options={"id": 1, "title": "Look"}), {"ok": True, "value": None})
        self.daemon.wait_displayed(1)
        self.daemon.default_action(0)
        self.assert_brought_in_front(app, window)
        self.assertEqual(app.terminate(), 0)

    def test_a_second_launch_brings_the_window_in_front(self):
        app, window = self.start_behind_another_window()
        # From a terminal: no launcher gave it a startup id.
        second = self.start()
        self.assertEqual(second.wait(timeout=60), 0)
        self.assert_brought_in_front(app, window)
        self.assertEqual(app.terminate(), 0)

    def test_a_link_opened_while_the_window_is_hidden_shows_it_in_front(self):
        app, window = self.start_behind_another_window()
        self.desktop.run("wmctrl", "-c", "Tessik")
        self.desktop.wait_no_window()
        second = self.start("app.tessik://signed-in?code=1")
        self.assertEqual(second.wait(timeout=60), 0)
        self.assertEqual(self.desktop.wait_window(), window)
        self.assert_brought_in_front(app, window)
        self.assertEqual(app.terminate(), 0)

    def test_the_status_item_brings_the_window_in_front(self):
        watcher = StatusNotifierWatcher(self.desktop)
        self.addCleanup(watcher.close)
        app, window = self.start_behind_another_window()
        item = watcher.wait_registration()["sender"]
        # This status area sends no token and a time of 0: the user's click
        # is taken as made now.
        watcher.ask(item, "activate")
        self.assert_brought_in_front(app, window)
        self.click_other_window(app)
        self.desktop.run("wmctrl", "-c", "Tessik")
        self.desktop.wait_no_window()
        watcher.ask(item, "click", "1")
        self.assertEqual(self.desktop.wait_window(), window)
        self.assert_brought_in_front(app, window)
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
