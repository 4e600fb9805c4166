"""What the window may show, what goes to the system, and where downloads land."""
import time
import unittest

from harness import EndToEnd


RECORDER = """#!/bin/sh
printf '%s\\n' "$1" >> "{log}"
"""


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
            f"Exec={recorder} %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;"
            "x-scheme-handler/mailto;x-scheme-handler/tel;\n")
        config = self.desktop.home / ".config"
        config.mkdir(parents=True, exist_ok=True)
        (config / "mimeapps.list").write_text(
            "[Default Applications]\n" + "".join(
                f"x-scheme-handler/{scheme}=recorder.desktop\n" for scheme in ("https", "http", "mailto", "tel")))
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

    def load_links(self, action):
        self.server.routes["/"] = lambda request: (
            302, b"", "text/plain", [("Location", f"/links.html?do={action}")])
        app = self.start()
        self.server.wait_report("loaded", timeout=60)
        return app

    def test_same_host_link_stays_in_the_window(self):
        app = self.load_links("same-host")
        self.server.wait_report("clicked")
        page = self.server.wait_report("loaded")
        self.assertTrue(page["href"].endswith("/blank.html?from=links"))
        self.assertEqual(self.opened(0, timeout=1), [])
        self.assertEqual(app.terminate(), 0)

    def test_other_host_mail_and_new_windows_go_to_the_system(self):
        for action, expected in (("other-host", "https://example.org/elsewhere?q=1#top"),
                                 ("mail", "mailto:someone@example.org?subject=Hi"),
                                 ("open", "https://example.com/popup"),
                                 ("iframe", "https://example.net/framed")):
            with self.subTest(action=action):
                self.opened_log.unlink(missing_ok=True)
                app = self.load_links(action)
                if action == "open":
                    self.server.wait_report("ready-to-open")
                    window = self.desktop.wait_window()
                    x, y, _, _ = self.desktop.geometry(window)
                    self.desktop.run("xdotool", "mousemove", "--sync", str(x + 200), str(y + 150), "click", "1")
                    self.assertTrue(self.server.wait_report("opened")["isNull"], "no window object for the page")
                self.assertEqual(self.opened(1), [expected])
                # The window stays on the page: no second page load happened.
                self.assertEqual([r for r in self.server.no_report(1.5) if r.get("kind") == "loaded"], [])
                self.assertEqual(app.terminate(), 0)

    def test_other_schemes_are_refused_and_not_handed_off(self):
        app = self.load_links("ftp")
        self.server.wait_report("clicked")
        self.assertEqual(self.opened(1, timeout=3), [])
        self.assertEqual(app.terminate(), 0)

    def test_downloads_land_in_downloads_without_overwriting(self):
        downloads = self.desktop.home / "Downloads"
        downloads.mkdir()
        (downloads / "report.pdf").write_bytes(b"the old report")
        app = self.load_links("attachment")
        target = downloads / "report (1).pdf"
        self.wait_for_file(target)
        self.assertEqual(target.read_bytes(), b"%PDF-1.4 fresh report")
        self.assertEqual((downloads / "report.pdf").read_bytes(), b"the old report")
        self.assertEqual(app.terminate(), 0)

        app = self.load_links("download-attribute")
        self.wait_for_file(downloads / "notes.txt")
        self.assertEqual((downloads / "notes.txt").read_bytes(), b"the notes")
        self.assertEqual(self.opened(1, timeout=1), [])
        self.assertEqual(app.terminate(), 0)

    def wait_for_file(self, path, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if path.exists() and path.stat().st_size > 0:
                time.sleep(0.3)
                return
            time.sleep(0.2)
        listing = sorted(p.name for p in path.parent.iterdir()) if path.parent.exists() else []
        raise AssertionError(f"{path} did not appear; the folder holds {listing}")


if __name__ == "__main__":
    unittest.main()
