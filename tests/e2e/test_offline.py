"""Starting without the server: the built-in page instead of the web view's
error text, no bridge on it, and the application by itself once the server
is there; a certificate that is not trusted is shown as such and waits for
the user.

The window's document is read through the developer build's test actions
(App.evaluate), as the built-in page cannot report to a server that is not
there."""
import json
import subprocess
import time
import unittest

from harness import PORT, EndToEnd

START_URL = f"https://localhost:{PORT}/"

# The bridge world notes the invoke key its transport sends with the next
# request, a fetch or a routed request message; a call from the page then
# makes it send one.
CATCH_KEY = ("(() => { const send = window.fetch; window.fetch = (url, init) => {"
             " window.caughtKey = init.headers.get('Tessik-Invoke-Key'); return send(url, init); };"
             " const route = window.webkit.messageHandlers['ipc-request']; const post = route.postMessage.bind(route);"
             " route.postMessage = (text) => { const entry = JSON.parse(text).headers.find(([name]) =>"
             " name.toLowerCase() === 'tessik-invoke-key'); window.caughtKey = entry && entry[1]; return post(text); };"
             " return 'set'; })()")

# What the page world sees of the window's current document.
PAGE_STATE = ("JSON.stringify({protocol: location.protocol, bridge: typeof window.__tessikBridge,"
              " marker: window.isTessik === true, html: document.documentElement.outerHTML,"
              " product: (document.querySelector('.product') || {}).textContent,"
              " heading: (document.querySelector('h1') || {}).textContent,"
              " button: (document.querySelector('.button') || {}).textContent,"
              " buttonRect: document.querySelector('.button') && document.querySelector('.button').getBoundingClientRect(),"
              " innerHeight: innerHeight})")


class Offline(EndToEnd):
    server_at_start = False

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

    def invoke_key(self, app, timeout=30):
        """The invoke key, as the bridge world of the current page sends it."""
        self.assertEqual(app.evaluate("bridge", CATCH_KEY), "set")
        app.evaluate("page", "window.__tessikBridge.invoke('plugin:app|version'); 'sent'")
        deadline = time.monotonic() + timeout
        while (key := app.evaluate("bridge", "String(window.caughtKey)")) == "undefined":
            if time.monotonic() > deadline:
                raise AssertionError(f"the bridge world sent no request within {timeout}s")
            time.sleep(0.2)
        return key

    def untrusted_certificate(self):
        """A certificate for localhost that the program does not trust."""
        pem, key = self.desktop.home / "untrusted.pem", self.desktop.home / "untrusted.key"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", str(key), "-out", str(pem), "-days", "2", "-subj", "/CN=localhost",
                        "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"],
                       check=True, capture_output=True)
        return pem, key

    def test_without_the_server_the_offline_page_shows_until_the_app_comes_up_by_itself(self):
        app = self.start()
        page = self.builtin_page(app)
        self.assertEqual((page["product"], page["heading"], page["button"]),
                         ("Tessik", "Can't reach localhost", "Try Again"))
        # No bridge: neither the page's global nor the bridge world's
        # transport, the one holder of the invoke key.
        self.assertEqual((page["bridge"], page["marker"]), ("undefined", False))
        self.assertEqual(app.evaluate("bridge", "typeof __tessikDeliver"), "undefined")

        # No timing is asserted: the retries find the server whenever it
        # comes, and load the start URL rather than the built-in page.
        self.start_server(scenario="blank.html")
        loaded = self.server.wait_report("loaded", timeout=120)
        self.assertEqual(loaded["href"], START_URL)
        self.assertTrue(loaded["isTessik"])
        # The same looks at a page that has the bridge see it, and its key,
        # which the built-in page did not hold.
        self.assertEqual(app.evaluate("bridge", "typeof __tessikDeliver"), "function")
        key = self.invoke_key(app)
        self.assertGreaterEqual(len(key), 20)
        self.assertNotIn(key, page["html"])
        self.assertEqual(app.terminate(), 0)

    def test_an_untrusted_certificate_is_shown_as_such_and_waits_for_try_again(self):
        untrusted = self.start_server(certificate=self.untrusted_certificate())
        app = self.start()
        page = self.builtin_page(app)
        self.assertEqual(page["heading"], "The connection to localhost is not secure")
        self.assertEqual(page["bridge"], "undefined")
        # Nothing went over the connection that was refused.
        self.assertEqual(untrusted.requests, [])

        # The server now has the trusted certificate, but the window does not
        # try again by itself: a retry would have come after a second, then
        # two more. The click below is the positive control.
        self.start_server(scenario="blank.html")
        time.sleep(5)
        self.assertEqual(self.server.requests, [])
        window = self.desktop.wait_window()
        rect = page["buttonRect"]
        x, y = self.desktop.page_point(window, page["innerHeight"], rect["x"] + rect["width"] / 2,
                                       rect["y"] + rect["height"] / 2)
        self.desktop.run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")
        loaded = self.server.wait_report("loaded", timeout=60)
        self.assertEqual(loaded["href"], START_URL)
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
