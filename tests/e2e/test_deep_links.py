"""URLs of the program's scheme reach the page: at a start by URL, and from
the desktop while the program runs, when they also bring its window back."""
import unittest

import programs
from harness import EndToEnd


class DeepLinks(EndToEnd):
    def tearDown(self):
        # A handler start that went wrong would stay behind.
        for pid in programs.running(self.desktop.home):
            programs.end(pid, self.desktop.home, programs.signal.SIGKILL)
        super().tearDown()

    def install_handler(self):
        """Makes this build the desktop's handler of app.tessik URLs in the
        test's private data folder, as its packaging does on a real desktop."""
        applications = self.desktop.home / ".local" / "share" / "applications"
        applications.mkdir(parents=True, exist_ok=True)
        (applications / "tessik-test.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=Tessik\n"
            f"Exec=\"{programs.BINARY}\" %U\n"
            "MimeType=x-scheme-handler/app.tessik;\n")
        (applications / "mimeapps.list").write_text(
            "[Default Applications]\nx-scheme-handler/app.tessik=tessik-test.desktop\n")

    def test_a_url_that_starts_the_program_is_current_once_the_page_loads(self):
        programs.write_hidden_state(self.state_file())
        app = self.start("app.tessik://item/1", "--at-login", scenario="deep_link.html")
        listening = self.server.wait_report("listening", timeout=60)
        self.assertEqual(listening["current"], {"ok": True, "value": ["app.tessik://item/1"]})
        # The URL is not an ordinary argument: the flag beside it still works.
        self.desktop.sync_wm()
        self.assertEqual(self.desktop.visible_windows(), [])
        self.assertEqual(app.terminate(), 0)

    def test_urls_opened_while_running_arrive_as_one_event_per_launch(self):
        self.install_handler()
        app = self.start(scenario="deep_link.html")
        listening = self.server.wait_report("listening", timeout=60)
        self.assertEqual(listening["listening"]["ok"], True)
        self.assertEqual(listening["current"], {"ok": True, "value": None})

        self.desktop.run("gio", "open", "app.tessik://item/1")
        event = self.server.wait_report("deep-link")
        self.assertEqual(event, {"kind": "deep-link", "event": "deep-link://new-url",
                                 "payload": ["app.tessik://item/1"]})

        # A second launch with two URLs hands both over and leaves.
        second = self.start("app.tessik://item/2", "--at-login", "app.tessik:other?x=1")
        self.assertEqual(second.wait(), 0)
        event = self.server.wait_report("deep-link")
        self.assertEqual(event["payload"], ["app.tessik://item/2", "app.tessik:other?x=1"])
        # Events arrive in order: had the first launch given more than one,
        # it would be here by now.
        self.assertEqual(self.server.unread("deep-link"), [])
        programs.wait_for(self.desktop.home, lambda pids: pids == [app.process.pid], "the end of the launches")
        self.assertEqual(app.terminate(), 0)

    def test_a_url_opened_while_the_window_is_hidden_shows_it_after_the_event(self):
        app = self.start(scenario="deep_link.html")
        self.server.wait_report("listening", timeout=60)
        window = self.desktop.wait_window()
        self.desktop.run("wmctrl", "-c", "Tessik")
        self.desktop.wait_no_window()

        # A sign-in's way back to the program, say.
        second = self.start("app.tessik://signed-in?code=1")
        self.assertEqual(second.wait(), 0)
        event = self.server.wait_report("deep-link")
        self.assertEqual(event, {"kind": "deep-link", "event": "deep-link://new-url",
                                 "payload": ["app.tessik://signed-in?code=1"]})
        self.assertEqual(self.desktop.wait_window(), window)
        self.assertEqual(self.server.unread("deep-link"), [])
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
