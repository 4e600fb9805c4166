"""A notification daemon and a file manager that take calls and never
answer: the window stays responsive while the calls hang, Quit is prompt,
the page hears of a notification that was not shown, and a working daemon
afterwards gets notifications and answers as before.

"While the call hangs" is measured against the call itself: the stand-in
service has the call and the page has not heard back yet (the program's
bus timeout is stretched for these tests, so that it cannot have)."""
import re
import time
import unittest

from harness import EndToEnd, NotificationDaemon, SilentService

# Far longer than any test step: a call the service holds stays unanswered
# for the program throughout.
HUNG = {"TESSIK_TEST_BUS_TIMEOUT_MS": "120000"}


class UnresponsiveDesktop(EndToEnd):
    def setUp(self):
        super().setUp()
        self.serve_steps()

    def load(self, env):
        app = self.start(scenario="unresponsive_desktop.html", env=env)
        loaded = self.server.wait_report("loaded", timeout=60)
        return app, loaded

    def pixel(self, x, y):
        """The colour on screen at x, y as "#rrggbb"."""
        text = self.desktop.run("import", "-window", "root", "-crop", f"1x1+{x}+{y}", "txt:-").stdout
        # "# ImageMagick pixel enumeration: 1,1,<max>,srgb" then "0,0: (r,g,b) ..."
        top = re.search(r"enumeration: 1,1,(\d+),", text)
        values = re.search(r"0,0: \((\d+),(\d+),(\d+)", text)
        if not top or not values:
            return text
        return "#" + "".join(f"{round(int(v) * 255 / int(top.group(1))):02x}" for v in values.groups())

    def assert_window_responds(self, loaded, hung):
        """A repaint, a menu and a cheap command on the main thread all
        happen while the page still waits for every call in hung."""
        window = self.desktop.wait_window()
        x, y, width, height = self.desktop.geometry(window)
        centre = (x + width // 2, y + height // 2)
        self.run_step("paint", color="#ff0000")
        deadline = time.monotonic() + 60
        while (colour := self.pixel(*centre)) != "#ff0000":
            self.assertLess(time.monotonic(), deadline, f"no repaint: the window's centre stays {colour}")
            time.sleep(0.1)
        self.desktop.choose_from_first_menu(window, loaded["innerHeight"], ["Escape"])
        cheap = self.run_step("cheap")
        self.assertEqual(cheap["answer"], {"ok": True, "value": True})
        # Still waiting after all three: each happened during the hang.
        self.assertLessEqual(set(hung), set(cheap["unsettled"]))
        self.assertEqual(self.server.unread("settled"), [])

    def test_a_hung_notify_leaves_the_window_responsive_and_quit_prompt(self):
        daemon = SilentService(self.desktop, "notifications")
        self.addCleanup(daemon.close)
        app, loaded = self.load(HUNG)
        for label in ("first", "second", "third"):
            self.run_step("notify", label=label, options={"title": label})
        daemon.wait_calls(3, "Notify")
        self.assert_window_responds(loaded, ["first", "second", "third"])

        window = self.desktop.wait_window()
        self.desktop.key(window, "ctrl+q")
        self.assertEqual(app.wait(timeout=60), 0)
        # The program ended with its calls still unanswered.
        self.assertEqual(self.server.unread("settled"), [])
        self.assertEqual(len(daemon.calls("Notify")), 3)

    def test_hung_reveals_hold_few_threads_and_delay_no_notification(self):
        file_manager = SilentService(self.desktop, "file-manager")
        self.addCleanup(file_manager.close)
        daemon = NotificationDaemon(self.desktop)
        self.addCleanup(daemon.stop)
        target = self.desktop.home / "report.txt"
        target.write_text("x")
        app, loaded = self.load(HUNG)

        self.run_step("reveal", count=10, paths=[str(target)])
        waiting = len(file_manager.wait_calls(2, "ShowItems"))
        # The rest are refused at once, with the reason, while those wait.
        refused = [self.server.wait_report("settled") for _ in range(10 - waiting)]
        for settled in refused:
            self.assertEqual((settled["ok"], settled["error"]),
                             (False, "the file manager has not answered the requests before this one yet"))
        hung = sorted({f"reveal-{i}" for i in range(10)} - {settled["label"] for settled in refused})

        shown = self.run_step("notifyAndWait", options={"title": "Still here"})
        self.assertEqual(shown["answer"], {"ok": True, "value": None})
        self.assertEqual(sorted(shown["unsettled"]), hung)
        daemon.wait_displayed(1)
        self.assert_window_responds(loaded, hung)
        self.assertEqual(len(file_manager.calls("ShowItems")), waiting)
        self.assertEqual(app.terminate(), 0)

    def test_a_notify_that_times_out_fails_and_a_working_daemon_then_answers(self):
        silent = SilentService(self.desktop, "notifications")
        self.addCleanup(silent.close)
        app, _ = self.load({"TESSIK_TEST_BUS_TIMEOUT_MS": "1500"})
        self.assertEqual(self.run_step("listen"), {"types": {"ok": True, "value": None},
                                                   "listener": {"ok": True, "value": None}})
        lost = self.run_step("notifyAndWait", options={"id": 1, "title": "Lost"})["answer"]
        self.assertFalse(lost["ok"], lost)
        self.assertIn("the notification service did not answer within 1500 ms", lost["error"])
        self.assertEqual(len(silent.calls("Notify")), 1)
        silent.close()

        # The user's desktop gets a working daemon: notifications show and
        # the user's answers reach the page again.
        daemon = NotificationDaemon(self.desktop)
        self.addCleanup(daemon.stop)
        self.assertEqual(self.run_step("notifyAndWait", options={"id": 2, "title": "Tap me"})["answer"],
                         {"ok": True, "value": None})
        daemon.wait_displayed(1)
        daemon.default_action(0)
        tap = self.server.wait_report("action")
        self.assertEqual((tap["message"]["actionId"], tap["message"]["notification"]["id"]), ("tap", 2))
        daemon.close_all()
        daemon.wait_displayed(0)

        self.assertEqual(self.run_step("notifyAndWait", options={"id": 3, "title": "Choose",
                                                                  "actionTypeId": "reply"})["answer"],
                         {"ok": True, "value": None})
        daemon.wait_displayed(1)
        daemon.choose_action("Later")
        chosen = self.server.wait_report("action")
        self.assertEqual((chosen["message"]["actionId"], chosen["message"]["notification"]["id"]), ("later", 3))
        self.assertEqual(self.server.unread("action"), [])
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
