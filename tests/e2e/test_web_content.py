"""What the window may show, what goes to the system, and where downloads land."""
import time
import unittest

from harness import EndToEnd, NotificationDaemon


RECORDER = """#!/bin/sh
printf '%s\\n' "$1" >> "{log}"
"""
# The hand-off schemes, and one that must never be handed off: a handler
# for it is there, so handing it off would leave a trace.
RECORDED = ("https", "http", "mailto", "tel", "ftp")
MAIL = "mailto:someone@example.org?subject=Hi"
# Followed by the page's script, with no click: the application's own page
# says so in its Referer.
OTHER = "https://example.org/elsewhere?q=1#top"


class WebContent(EndToEnd):
    def setUp(self):
        super().setUp()
        # A recording handler for the schemes the program hands off, found by
        # GIO's real lookup through the private XDG folders.
        self.opened_log = self.desktop.home / "opened.log"
        apps = self.desktop.home / ".local/share/applications"
        apps.mkdir(parents=True)
        recorder = self.desktop.home / "recorder.sh"
        recorder.write_text(RECORDER.format(log=self.opened_log))
        recorder.chmod(0o755)
        (apps / "recorder.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=Recorder\n"
            f"Exec={recorder} %u\nMimeType="
            + "".join(f"x-scheme-handler/{scheme};" for scheme in RECORDED) + "\n")
        config = self.desktop.home / ".config"
        config.mkdir(parents=True, exist_ok=True)
        (config / "mimeapps.list").write_text(
            "[Default Applications]\n" + "".join(
                f"x-scheme-handler/{scheme}=recorder.desktop\n" for scheme in RECORDED))
        self.server.routes["/files/report.pdf"] = lambda request: (
            200, b"%PDF-1.4 fresh report", "application/pdf",
            [("Content-Disposition", 'attachment; filename="report.pdf"')])
        self.server.routes["/files/notes.txt"] = lambda request: (200, b"the notes", "text/plain", [])

    def opened(self, count, timeout=15):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.opened_log.exists():
                lines = self.opened_log.read_text().splitlines()
                if len(lines) >= count:
                    return lines
            time.sleep(0.2)
        return self.opened_log.read_text().splitlines() if self.opened_log.exists() else []

    def opened_through(self, last, timeout=15):
        """Everything handed to the system up to and including last."""
        deadline = time.monotonic() + timeout
        while True:
            lines = self.opened_log.read_text().splitlines() if self.opened_log.exists() else []
            if last in lines or time.monotonic() > deadline:
                return lines
            time.sleep(0.2)

    def load_links(self, actions):
        """Starts on links.html, which carries out the comma-separated
        actions one after the other."""
        self.server.routes["/"] = lambda request: (
            302, b"", "text/plain", [("Location", f"/links.html?do={actions}")])
        app = self.start()
        self.server.wait_report("loaded", timeout=60)
        return app

    def assert_stayed(self, action):
        """The window kept the page through the action: a bridge call made
        after it came back to the same page, and no navigation had begun
        unloading it by then."""
        settled = self.server.wait_report("settled")
        self.assertEqual(settled["id"], action)
        self.assertFalse(settled["leaving"], settled)
        self.assertIn("/links.html?do=", settled["href"])

    def click_page(self):
        """A real click on the page's button, once it is ready for one."""
        self.server.wait_report("ready-to-open")
        window = self.desktop.wait_window()
        x, y, _, _ = self.desktop.geometry(window)
        self.desktop.run("xdotool", "mousemove", "--sync", str(x + 200), str(y + 150), "click", "1")

    def test_same_host_link_stays_in_the_window(self):
        # The next page then opens a link to another host: once that reaches
        # the system, anything the same-host link had handed off would be
        # there before it.
        app = self.load_links("same-host,other-host")
        self.assertEqual(self.server.wait_report("clicked")["id"], "same-host")
        self.assertIn("/links.html?do=", self.server.wait_report("leaving")["href"])
        page = self.server.wait_report("loaded")
        self.assertIn("/links.html?from=links", page["href"])
        self.assertEqual(self.opened_through(OTHER), [OTHER])
        self.assertEqual(app.terminate(), 0)

    def test_other_host_mail_and_new_windows_go_to_the_system(self):
        for action, expected in (("other-host", OTHER),
                                 ("mail", MAIL),
                                 ("open", "https://example.com/popup"),
                                 ("iframe", "https://example.net/framed")):
            with self.subTest(action=action):
                self.opened_log.unlink(missing_ok=True)
                app = self.load_links(action)
                if action in ("open", "mail"):
                    self.click_page()
                if action == "open":
                    self.assertTrue(self.server.wait_report("opened")["isNull"], "no window object for the page")
                self.assertEqual(self.opened(1), [expected])
                self.assert_stayed(action)
                self.assertEqual(app.terminate(), 0)

    def test_other_schemes_are_refused_and_not_handed_off(self):
        # A link to another host after it is handed off, so the system has
        # heard of everything before it by then.
        app = self.load_links("ftp,other-host")
        self.assertEqual(self.server.wait_report("clicked")["id"], "ftp")
        self.assert_stayed("ftp")
        self.assertEqual(self.opened_through(OTHER), [OTHER])
        self.assertEqual(app.terminate(), 0)

    def test_downloads_land_in_downloads_without_overwriting(self):
        daemon = NotificationDaemon(self.desktop)
        self.addCleanup(daemon.stop)
        downloads = self.desktop.home / "Downloads"
        downloads.mkdir()
        (downloads / "report.pdf").write_bytes(b"the old report")
        app = self.load_links("attachment")
        target = downloads / "report (1).pdf"
        daemon.wait_downloaded(target.name)
        self.assertEqual(target.read_bytes(), b"%PDF-1.4 fresh report")
        self.assertEqual((downloads / "report.pdf").read_bytes(), b"the old report")
        # The navigation that became the download was stopped, not failed:
        # the page stays, with no built-in page in its place.
        self.assertEqual(app.evaluate("page", "location.protocol"), "https:")
        self.assertEqual(app.terminate(), 0)

        app = self.load_links("download-attribute,other-host")
        daemon.wait_downloaded("notes.txt")
        self.assertEqual((downloads / "notes.txt").read_bytes(), b"the notes")
        self.assertEqual(self.opened_through(OTHER), [OTHER], "a download is not handed off")
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
