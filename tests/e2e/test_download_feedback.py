"""What the desktop tells the user of a download: a notification that opens
the file or shows it in its folder, and the reason when one fails."""
import unittest
from urllib.parse import unquote

from harness import EndToEnd, FileManagerRecorder, NotificationDaemon


class DownloadFeedback(EndToEnd):
    def setUp(self):
        super().setUp()
        self.daemon = NotificationDaemon(self.desktop)
        self.addCleanup(self.daemon.stop)
        self.downloads = self.desktop.home / "Downloads"

    def test_a_finished_download_is_shown_in_its_folder_from_the_notification(self):
        file_manager = FileManagerRecorder(self.desktop)
        self.addCleanup(file_manager.close)
        self.downloads.mkdir()
        (self.downloads / "report.pdf").write_bytes(b"an older report")
        self.server.routes["/files/report"] = lambda request: (
            200, b"%PDF report", "application/octet-stream", [("Content-Disposition", 'attachment; filename="report.pdf"')])
        app = self.start_following_link("/files/report")
        self.daemon.wait_displayed(1)
        stored = self.downloads / "report (1).pdf"
        self.assertEqual(stored.read_bytes(), b"%PDF report", "the notification comes once the file is whole")

        self.daemon.choose_action("Show in Folder")
        [call] = file_manager.wait_calls(1)
        self.assertEqual(call["method"], "ShowItems")
        self.assertEqual([unquote(uri) for uri in call["args"][0]], ["file://" + str(stored)])
        self.daemon.close_all()
        self.daemon.wait_displayed(0)
        [shown] = self.daemon.history()
        self.assertEqual(shown["summary"], "report (1).pdf downloaded")
        self.assertEqual(shown["appname"], "Tessik")
        self.assertEqual(app.terminate(), 0)

    def test_a_download_cut_short_posts_the_reason(self):
        def cut_short(request):
            # Announces more than it sends, then closes the connection.
            request.send_response(200)
            request.send_header("Content-Type", "application/octet-stream")
            request.send_header("Content-Disposition", 'attachment; filename="cut.bin"')
            request.send_header("Content-Length", "100000")
            request.end_headers()
            request.wfile.write(b"partial")
            request.close_connection = True

        self.server.routes["/files/cut"] = cut_short
        app = self.start_following_link("/files/cut")
        self.daemon.wait_displayed(1)
        self.daemon.close_all()
        self.daemon.wait_displayed(0)
        [shown] = self.daemon.history()
        self.assertEqual(shown["summary"], "cut.bin was not downloaded")
        self.assertNotEqual(shown["body"], "")
        self.assertNotIn("/files/cut", shown["body"])
        self.assertFalse((self.downloads / "cut.bin").exists())
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
