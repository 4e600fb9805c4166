"""The page's requests for camera and microphone: the user answers in a
dialog, once per origin, and other origins are refused without one; a frame
shares the app's answer only when the app delegates it."""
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

    def test_a_frame_shares_the_apps_answer_only_when_the_page_delegates_it(self):
        # The web view names the window's document, not the frame that asked:
        # a frame of another origin the app gives allow="microphone" uses the
        # app's answer, one without it never reaches the question.
        self.state_dir.mkdir(parents=True, exist_ok=True)
        answers = {f"https://localhost:{PORT}": {"microphone": True}}
        (self.state_dir / "site-permissions.json").write_text(json.dumps(answers))
        app, _ = self.start_and_load(scenario="media_frames.html")
        delegated = self.server.wait_report("frame-media-delegated")
        plain = self.server.wait_report("frame-media-plain")
        self.assertEqual(delegated["origin"], f"https://127.0.0.1:{PORT}")
        self.assertEqual((delegated["ok"], delegated.get("audioTracks")), (True, 1), delegated)
        self.assertEqual((plain["ok"], plain.get("name")), (False, "NotAllowedError"), plain)
        self.assertEqual(self.dialogs(), [])
        self.assertEqual(self.saved(), answers)
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
