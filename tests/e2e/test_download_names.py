"""The names downloads are stored under in the Downloads folder."""
import unittest

from harness import EndToEnd, NotificationDaemon


class DownloadNames(EndToEnd):
    def test_names_lose_their_leading_dots_and_number_before_the_extensions(self):
        daemon = NotificationDaemon(self.desktop)
        self.addCleanup(daemon.stop)
        downloads = self.desktop.home / "Downloads"
        downloads.mkdir()
        (downloads / "archive.tar.gz").write_bytes(b"the old archive")
        # A dot file of the same name neither blocks nor takes the download.
        (downloads / ".profile").write_bytes(b"the old profile")
        attachment = 'attachment; filename="{}"'
        self.server.routes["/files/archive"] = lambda request: (
            200, b"new archive", "application/gzip", [("Content-Disposition", attachment.format("archive.tar.gz"))])
        self.server.routes["/files/profile"] = lambda request: (
            200, b"new profile", "application/octet-stream", [("Content-Disposition", attachment.format(".profile"))])
        self.server.routes["/files/.bashrc"] = lambda request: (200, b"new bashrc", "application/octet-stream", [])
        for address, stored, contents in (("/files/archive", "archive (1).tar.gz", b"new archive"),
                                          ("/files/profile", "profile", b"new profile"),
                                          ("/files/.bashrc", "bashrc", b"new bashrc")):
            with self.subTest(address=address):
                app = self.start_following_link(address)
                try:
                    daemon.wait_downloaded(stored)
                    self.assertEqual((downloads / stored).read_bytes(), contents)
                finally:
                    self.assertEqual(app.terminate(), 0)
        self.assertEqual((downloads / "archive.tar.gz").read_bytes(), b"the old archive")
        self.assertEqual((downloads / ".profile").read_bytes(), b"the old profile")


if __name__ == "__main__":
    unittest.main()
