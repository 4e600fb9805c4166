"""Faults injected into the running window: its web process or its network
process killed outright, the server answering the start page with an error
or cutting it short. The window comes back by itself where it can, and
never loops or waits for nothing."""
import json
import os
import signal
import time
import unittest

from harness import PORT, EndToEnd

START_URL = f"https://localhost:{PORT}/"
WEB_PROCESS = "WebKitWebProcess"
NETWORK_PROCESS = "WebKitNetworkProcess"

PAGE_STATE = ("JSON.stringify({protocol: location.protocol, html: document.documentElement.outerHTML,"
              " heading: (document.querySelector('h1') || {}).textContent,"
              " button: (document.querySelector('.button') || {}).textContent})")


class CrashRecovery(EndToEnd):
    def builtin_page(self, app, timeout=60):
        """The window's document once it is a built-in page."""
        deadline = time.monotonic() + timeout
        while True:
            page = json.loads(app.evaluate("page", PAGE_STATE))
            if page["protocol"] == "tessik-builtin:":
                return page
            if time.monotonic() > deadline:
                raise AssertionError(f"no built-in page within {timeout}s: {page['protocol']}")
            time.sleep(0.2)

    def assert_alive(self, report):
        """The page's report says the bridge answered both ways."""
        self.assertNotIn("error", report)
        self.assertEqual(report["href"], START_URL)
        self.assertEqual(report["echo"], {"ok": True, "value": {"ping": "pong"}})
        self.assertEqual(report["heard"], "from the host")

    def test_a_killed_web_process_reloads_the_page_until_a_crash_loop_ends_on_the_builtin_page(self):
        app = self.start(scenario="bridge_alive.html")
        self.assert_alive(self.server.wait_report("alive", timeout=60))
        first = app.wait_helper_pid(WEB_PROCESS)

        # One crash: the page comes back in a new process, bridge and all.
        os.kill(first, signal.SIGKILL)
        self.assert_alive(self.server.wait_report("alive", timeout=60))
        second = app.wait_helper_pid(WEB_PROCESS, other_than=[first])

        # A page that takes its process down whenever it loads: the second
        # crash is loaded again, the third within the minute is not.
        os.kill(second, signal.SIGKILL)
        third = app.wait_helper_pid(WEB_PROCESS, other_than=[first, second])
        os.kill(third, signal.SIGKILL)
        page = self.builtin_page(app)
        self.assertEqual((page["heading"], page["button"]), ("The page from localhost keeps stopping", "Try Again"))
        self.assertNotIn("Bridge alive", page["html"])

        # Try Again is the way back, and the bridge works there. The reload
        # after the second crash may have reported before its process went
        # too; the report that counts comes after the click.
        while self.server.unread("alive"):
            self.server.wait_report("alive")
        self.assertEqual(app.evaluate("page", "document.querySelector('.button').click(); 'clicked'"), "clicked")
        self.assert_alive(self.server.wait_report("alive", timeout=60))
        self.assertEqual(app.terminate(), 0)

    def test_a_server_error_at_start_shows_the_offline_page_until_the_server_heals(self):
        failing = []

        def server_error(request):
            failing.append(time.monotonic())
            return 500, b"<h1>Raw server trouble</h1>", "text/html; charset=utf-8", []
        self.server.routes["/"] = server_error
        app = self.start(scenario="blank.html")
        page = self.builtin_page(app)
        self.assertEqual((page["heading"], page["button"]), ("localhost is having trouble", "Try Again"))
        self.assertNotIn("Raw server trouble", page["html"])
        # Asked again by itself, not once and never more.
        self.wait_until(lambda: len(failing) >= 3, "two retries", timeout=60)
        page = self.builtin_page(app)
        self.assertNotIn("Raw server trouble", page["html"])

        del self.server.routes["/"]
        loaded = self.server.wait_report("loaded", timeout=120)
        self.assertEqual(loaded["href"], START_URL)
        self.assertTrue(loaded["isTessik"])
        self.assertEqual(app.terminate(), 0)

    def test_a_response_cut_mid_body_is_retried_with_growing_pauses(self):
        asked = []

        def cut_short(request):
            asked.append(time.monotonic())
            request.send_response(200)
            request.send_header("Content-Type", "text/html; charset=utf-8")
            request.send_header("Content-Length", "100000")
            request.end_headers()
            request.wfile.write(b"<!doctype html><html><head><title>Cut</title></head><body><p>The start of the page")
            request.wfile.flush()
            request.close_connection = True
        self.server.routes["/"] = cut_short
        app = self.start(scenario="blank.html")
        # The pauses double from a second: 1, 2, 4, 8 and 16 seconds between
        # six requests. Without a finished load in between they keep
        # growing; had each cut commit reset them, they would stay the same.
        self.wait_until(lambda: len(asked) >= 6, "six requests", timeout=180)
        gaps = [later - earlier for earlier, later in zip(asked, asked[1:6])]
        self.assertGreater(gaps[4], gaps[0] + gaps[1], gaps)
        self.assertGreater(gaps[3], gaps[0], gaps)
        self.assertGreater(gaps[2], gaps[0], gaps)

        # The server heals: the application loads.
        del self.server.routes["/"]
        loaded = self.server.wait_report("loaded", timeout=120)
        self.assertEqual(loaded["href"], START_URL)
        self.assertEqual(app.terminate(), 0)

    def test_a_killed_network_process_still_trusts_the_developer_certificate(self):
        app = self.start(scenario="bridge_alive.html")
        self.assert_alive(self.server.wait_report("alive", timeout=60))
        os.kill(app.wait_helper_pid(NETWORK_PROCESS), signal.SIGKILL)

        # The next load goes through a new network process, over the same
        # certificate, and is the secure page with its bridge.
        app.evaluate("page", "setTimeout(() => location.reload(), 0); 'reloading'")
        report = self.server.wait_report("alive", timeout=60)
        self.assert_alive(report)
        self.assertTrue(report["secure"])
        self.assertEqual(json.loads(app.evaluate("page", PAGE_STATE))["protocol"], "https:")
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
