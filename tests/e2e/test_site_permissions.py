"""The page's requests for camera and microphone: the user answers in a
dialog, once per origin, and other origins are refused without one."""
import json
import unittest

from harness import EndToEnd, PORT

DIALOG = "Allow access?"


class SitePermissions(EndToEnd):
    def dialogs(self):
        found = self.desktop.run("xdotool", "search", "--name", DIALOG, check=False)
        return found.stdout.split()

    def answer(self, keys):
        """Waits for the dialog and answers it from the keyboard."""
        dialog = self.desktop.run("xdotool", "search", "--sync", "--name", DIALOG).stdout.split()[0]
        self.desktop.key(dialog, keys)

    def saved(self):
        return json.loads((self.state_dir / "site-permissions.json").read_text())

    def test_allow_is_remembered_across_a_restart(self):
        app, loaded = self.start_and_load(scenario="media.html")
        self.answer("alt+a")
        outcome = self.server.wait_report("media")
        self.assertEqual((outcome["ok"], outcome["audioTracks"]), (True, 1), outcome)
        self.assertGreater(outcome["labelledDevices"], 0, "the device list follows the answer")
        self.assertEqual(app.terminate(), 0)
        self.assertEqual(self.saved(), {loaded["origin"]: {"microphone": True}})

        # The answer stands: the promise settles with no dialog shown.
        app, _ = self.start_and_load(scenario="media.html")
        outcome = self.server.wait_report("media")
        self.assertTrue(outcome["ok"], outcome)
        self.assertEqual(self.dialogs(), [])
        self.assertEqual(app.terminate(), 0)

    def test_deny_rejects_the_request_and_is_remembered_until_reset(self):
        app, loaded = self.start_and_load(scenario="media.html")
        self.answer("alt+d")
        outcome = self.server.wait_report("media")
        self.assertEqual((outcome["ok"], outcome["name"], outcome["labelledDevices"]),
                         (False, "NotAllowedError", 0))
        self.assertEqual(app.terminate(), 0)
        self.assertEqual(self.saved(), {loaded["origin"]: {"microphone": False}})

        app, loaded = self.start_and_load(scenario="media.html")
        self.assertEqual(self.server.wait_report("media")["name"], "NotAllowedError")
        self.assertEqual(self.dialogs(), [])

        # "Reset permissions", after About in the application menu, forgets it.
        window = self.desktop.wait_window()
        self.desktop.choose_from_first_menu(window, loaded["innerHeight"], ["Down", "Down", "Return"])
        self.wait_until(lambda: not (self.state_dir / "site-permissions.json").exists(), "the answers forgotten")
        self.assertEqual(app.terminate(), 0)

        app, _ = self.start_and_load(scenario="media.html")
        self.answer("alt+a")
        self.assertTrue(self.server.wait_report("media")["ok"])
        self.assertEqual(app.terminate(), 0)

    def test_another_origin_is_refused_without_a_question(self):
        # The bot-challenge host may show in the window, but is not the app.
        self.server.routes["/"] = lambda request: (
            302, b"", "text/plain", [("Location", f"https://127.0.0.1:{PORT}/media.html")])
        app = self.start()
        loaded = self.server.wait_report("loaded", timeout=60)
        self.assertEqual(loaded["origin"], f"https://127.0.0.1:{PORT}")
        outcome = self.server.wait_report("media")
        self.assertEqual((outcome["ok"], outcome["name"]), (False, "NotAllowedError"))
        self.assertEqual(self.dialogs(), [])
        self.assertFalse((self.state_dir / "site-permissions.json").exists())
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
