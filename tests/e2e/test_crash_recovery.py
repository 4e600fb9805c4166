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
            # Asked between two documents, or of a process that is gone, the
            # web view has no answer yet.
            state = app.evaluate("page", PAGE_STATE)
            page = json.loads(state) if state.startswith("{") else {"protocol": state}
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

        # Each crash but the third within the minute: the page comes back in
        # a new process, bridge and all. (A process is killed only once its
        # page is up: WebKit ends the whole program when one dies while it
        # is being started.)
        killed = []
        for _ in range(2):
            killed.append(app.wait_helper_pid(WEB_PROCESS, other_than=killed))
            os.kill(killed[-1], signal.SIGKILL)
            self.assert_alive(self.server.wait_report("alive", timeout=60))

        # The third: a page that keeps taking its process down is not loaded
        # yet again.
        killed.append(app.wait_helper_pid(WEB_PROCESS, other_than=killed))
        os.kill(killed[-1], signal.SIGKILL)
        page = self.builtin_page(app)
        self.assertEqual((page["heading"], page["button"]), ("The page from localhost keeps stopping", "Try Again"))
        self.assertNotIn("Bridge alive", page["html"])
        self.assertEqual(self.server.unread("alive"), [])

        # Try Again is the way back, and the bridge works there.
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

        # A frame's or a fetch's server error is the page's own business.
        broken = []
        self.server.routes["/broken"] = lambda request: (
            broken.append(request.path) or (503, b"<p>Frame trouble</p>", "text/html; charset=utf-8", []))
        app.evaluate("page", "document.body.appendChild(Object.assign(document.createElement('iframe'),"
                             " {src: '/broken?frame'})); fetch('/broken?fetch'); 'asked'")
        self.wait_until(lambda: len(broken) >= 2, "the frame's and the fetch's requests", timeout=60)
        self.wait_until(lambda: app.evaluate("page", "String(document.querySelector('iframe').contentDocument"
                                                     " ?.body?.textContent)") == "Frame trouble",
                        "the frame showing its error page", timeout=60)
        self.assertEqual(app.evaluate("page", "location.protocol + ' ' + window.isTessik"), "https: true")
        self.assertEqual(app.terminate(), 0)

    def test_a_response_cut_mid_body_is_retried_with_growing_pauses(self):
        asked, committed = [], []
        # The start of the page tells the server that the window committed
        # it; only then is the rest cut off. The web view holds back the
        # first few bytes before it commits anything.
        start_of_page = (b"<!doctype html><html><head><title>Cut</title><script>"
                         b"fetch('/report', {method: 'POST', body: JSON.stringify({kind: 'committed'})});"
                         b"</script></head><body><p>The start of the page</p><!--" + b"-" * 20000 + b"-->")

        def cut_short(request):
            asked.append(time.monotonic())
            request.send_response(200)
            request.send_header("Content-Type", "text/html; charset=utf-8")
            request.send_header("Content-Length", "100000")
            request.end_headers()
            request.wfile.write(start_of_page)
            request.wfile.flush()
            try:
                self.server.wait_report("committed", timeout=60)
                committed.append(asked[-1])
            finally:
                request.close_connection = True
        self.server.routes["/"] = cut_short
        app = self.start(scenario="blank.html")
        # The pauses double from a second: 1, 2, 4 and 8 seconds between
        # five requests. Without a finished load in between they keep
        # growing; had each cut commit reset them, they would stay the same.
        self.wait_until(lambda: len(asked) >= 5, "five requests", timeout=180)
        gaps = [later - earlier for earlier, later in zip(asked, asked[1:5])]
        # Each attempt before the last got as far as its commit.
        self.assertLessEqual(set(asked[:4]), set(committed))
        self.assertGreater(gaps[3], gaps[0] + gaps[1], gaps)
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
