"""The names downloads are stored under in the Downloads folder."""
import time
import unittest

from harness import EndToEnd


class DownloadNames(EndToEnd):
    def wait_for_file(self, path, timeout=20):
        # The web view writes elsewhere and renames at the end, so the name
        # appears with the whole download.
        deadline = time.monotonic() + timeout
        while not path.exists():
            if time.monotonic() > deadline:
                self.fail(f"{path.name} did not appear; the folder holds {sorted(p.name for p in path.parent.iterdir())}")
            time.sleep(0.1)

    def test_names_keep_their_dots_and_number_before_the_extensions(self):
        downloads = self.desktop.home / "Downloads"
        downloads.mkdir()
        (downloads / "archive.tar.gz").write_bytes(b"the old archive")
        attachment = 'attachment; filename="{}"'
        self.server.routes["/files/archive"] = lambda request: (
            200, b"new archive", "application/gzip", [("Content-Disposition", attachment.format("archive.tar.gz"))])
        self.server.routes["/files/profile"] = lambda request: (
            200, b"new profile", "application/octet-stream", [("Content-Disposition", attachment.format(".profile"))])
        self.server.routes["/files/.bashrc"] = lambda request: (200, b"new bashrc", "application/octet-stream", [])
        for address, stored, contents in (("/files/archive", "archive (1).tar.gz", b"new archive"),
                                          ("/files/profile", ".profile", b"new profile"),
                                          ("/files/.bashrc", ".bashrc", b"new bashrc")):
            with self.subTest(address=address):
                app = self.start_following_link(address)
                try:
                    self.wait_for_file(downloads / stored)
                    self.assertEqual((downloads / stored).read_bytes(), contents)
                finally:
                    self.assertEqual(app.terminate(), 0)
        self.assertEqual((downloads / "archive.tar.gz").read_bytes(), b"the old archive")


if __name__ == "__main__":
    unittest.main()
