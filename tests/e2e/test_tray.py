"""The program's item in a panel's status area, seen from a status area of
the test's own on the private session bus, and the one notice on a desktop
that has none."""
import subprocess
import unittest

from harness import (HERE, IDENTIFIER, EndToEnd, NotificationDaemon, SilentService, StatusNotifierWatcher,
                     stop_process)

ICON = HERE.parent.parent / "icons" / "32x32.rgba"


def argb_hex(rgba):
    """The icon as the item's pixmap carries it: ARGB, bytes in network order."""
    return b"".join(bytes((rgba[i + 3], rgba[i], rgba[i + 1], rgba[i + 2])) for i in range(0, len(rgba), 4)).hex()


class Tray(EndToEnd):
    def setUp(self):
        super().setUp()
        del self.desktop.env["TESSIK_TEST_BACKGROUND_NOTICE"]
        self.daemon = NotificationDaemon(self.desktop)
        self.addCleanup(self.daemon.stop)
        self.serve_steps()

    def notify(self, title):
        """The page posts a notification; returns once dunst shows it."""
        shown = self.daemon.displayed()
        self.assertEqual(self.run_step("notify", options={"id": 1, "title": title}), {"ok": True, "value": None})
        self.daemon.wait_displayed(shown + 1)

    def watcher(self):
        watcher = StatusNotifierWatcher(self.desktop)
        self.addCleanup(watcher.close)
        return watcher

    def wait_status(self, watcher, item, status):
        self.wait_until(lambda: watcher.ask(item, "properties")["Status"] == status, f"the item's status {status}",
                        timeout=30)

    def close_window(self):
        self.desktop.wait_window()
        self.desktop.run("wmctrl", "-c", "Tessik")
        self.desktop.wait_no_window()

    def test_the_item_shows_the_window_calls_for_the_user_and_quits(self):
        watcher = self.watcher()
        app, _ = self.start_and_load(scenario="notifications.html")
        registration = watcher.wait_registration()
        self.assertEqual(registration["service"], "/StatusNotifierItem")
        item = registration["sender"]

        properties = watcher.ask(item, "properties")
        self.assertEqual((properties["Id"], properties["Title"], properties["Status"], properties["Category"]),
                         (IDENTIFIER, "Tessik", "Active", "ApplicationStatus"))
        self.assertEqual(properties["ToolTip"][2], "Tessik")
        self.assertEqual((properties["Menu"], properties["ItemIsMenu"]), ("/MenuBar", False))
        self.assertEqual(properties["IconPixmap"], [[32, 32, argb_hex(ICON.read_bytes())]])
        [[width, height, attention]] = properties["AttentionIconPixmap"]
        self.assertEqual((width, height, len(attention)), (32, 32, 2 * 32 * 32 * 4))
        self.assertNotEqual(attention, properties["IconPixmap"][0][2])
        layout = watcher.ask(item, "layout")
        self.assertEqual(layout["entries"], [[1, "Show Tessik"], [2, "Quit Tessik"]])
        self.assertEqual(layout["root"][0], 0)

        # A notification while the window is hidden calls for the user;
        # bringing the window back with a click on the item ends the call.
        self.close_window()
        self.notify("While hidden")
        self.wait_status(watcher, item, "NeedsAttention")
        watcher.ask(item, "activate")
        self.desktop.wait_window()
        self.wait_status(watcher, item, "Active")
        # The host heard of each change, as it must to draw it.
        self.wait_until(lambda: len(watcher.signals("NewStatus")) >= 2, "two NewStatus signals")
        self.assertEqual(watcher.signals("NewStatus"), [["NeedsAttention"], ["Active"]])

        self.close_window()
        watcher.ask(item, "click", "1")
        self.desktop.wait_window()

        # With the item there, closing the window said nothing of running on.
        self.daemon.close_all()
        self.daemon.wait_displayed(0)
        self.assertEqual([shown["summary"] for shown in self.daemon.history()], ["While hidden"])

        watcher.ask(item, "click", "2")
        self.assertEqual(app.wait(timeout=30), 0)

    def test_a_notification_behind_another_window_marks_the_window_urgent_until_it_is_focused(self):
        watcher = self.watcher()
        app, _ = self.start_and_load(scenario="notifications.html")
        item = watcher.wait_registration()["sender"]
        window = self.desktop.wait_window()
        urgent = lambda: "_NET_WM_STATE_DEMANDS_ATTENTION" in self.desktop.run(
            "xprop", "-id", window, "_NET_WM_STATE").stdout
        # Another program's window takes the focus.
        other = subprocess.Popen(["xmessage", "-name", "Other", "-title", "Other", "in front"], env=self.desktop.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop_process, other)
        other_window = self.desktop.wait_window("Other")
        self.desktop.run("xdotool", "windowactivate", "--sync", other_window, check=False)
        self.wait_until(lambda: self.desktop.run("xdotool", "getactivewindow").stdout.strip() == other_window,
                        "the other window active")
        self.assertFalse(urgent())

        self.notify("Behind")
        self.wait_until(urgent, "the window marked urgent", timeout=30)
        self.wait_status(watcher, item, "NeedsAttention")

        self.desktop.run("xdotool", "windowactivate", "--sync", window, check=False)
        self.wait_until(lambda: not urgent(), "the mark taken down", timeout=30)
        self.wait_status(watcher, item, "Active")
        self.assertEqual(app.terminate(), 0)

    def test_a_status_area_that_never_answers_holds_nothing_up_and_counts_as_none(self):
        silent = SilentService(self.desktop, "status-watcher")
        self.addCleanup(silent.close)
        self.desktop.env["TESSIK_TEST_BUS_TIMEOUT_MS"] = "120000"
        app, _ = self.start_and_load(scenario="notifications.html")
        silent.wait_calls(1, "RegisterStatusNotifierItem")
        # The registration still hangs (the program gives up after two
        # minutes here): closing the window is handled at once, and no panel has
        # said it shows the item, so the user hears how to get it back.
        self.close_window()
        self.daemon.wait_displayed(1)
        self.daemon.close_all()
        self.daemon.wait_displayed(0)
        self.assertEqual([shown["summary"] for shown in self.daemon.history()], ["Tessik is still running"])
        self.assertEqual(app.terminate(), 0)

    def test_a_status_area_that_comes_later_gets_the_item_again_and_again(self):
        app, _ = self.start_and_load(scenario="notifications.html")
        for panel in range(2):
            watcher = self.watcher()
            registration = watcher.wait_registration()
            item = registration["sender"]
            self.assertEqual(watcher.ask(item, "properties")["Id"], IDENTIFIER)
            # What a panel sends besides a choice changes nothing: a hover
            # over Quit, an entry the menu does not have.
            watcher.ask(item, "event", "2", "hovered")
            with self.assertRaises(AssertionError):
                watcher.ask(item, "click", "99")
            self.assertEqual(watcher.ask(item, "layout")["entries"], [[1, "Show Tessik"], [2, "Quit Tessik"]])
            # The panel restarts.
            watcher.close()
        self.assertTrue(app.alive())
        self.assertEqual(app.terminate(), 0)

    def test_without_a_status_area_the_first_close_says_once_that_it_runs_on(self):
        app, _ = self.start_and_load(scenario="notifications.html")
        self.close_window()
        self.daemon.wait_displayed(1)
        self.daemon.close_all()
        self.daemon.wait_displayed(0)
        [notice] = self.daemon.history()
        self.assertEqual(notice["summary"], "Tessik is still running")
        self.assertIn("Quit", notice["body"])
        self.assertTrue((self.state_dir / "background-notice-shown").is_file())
        self.assertEqual(app.terminate(), 0)

        # The next run remembers. The notice would go out as the window
        # closes, before the page is even asked to post its own.
        app, _ = self.start_and_load(scenario="notifications.html")
        self.close_window()
        self.notify("After the close")
        self.daemon.close_all()
        self.daemon.wait_displayed(0)
        self.assertEqual([shown["summary"] for shown in self.daemon.history()],
                         ["After the close", "Tessik is still running"])
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
