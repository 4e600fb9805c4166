"""The page bridge from a real page in the real window: both transports,
raw payloads, refusals and the invoke-key check.

The test build names 127.0.0.1 as its challenge host, so a page of the test
server under that name is let into the window as a page of another origin."""
import unittest

from harness import PAGES, EndToEnd

POST_MESSAGE_SOURCE = "(message) => postMessage(message)"


class Bridge(EndToEnd):
    def test_invoke_round_trips_on_the_scheme(self):
        app = self.start(scenario="bridge_roundtrip.html")
        results = self.server.wait_report("results", timeout=90)
        self.assertEqual(results["json"], {"ok": True, "value": {"hello": "wörld", "list": [1, 2.5, None]}})
        self.assertEqual(results["emptyPayload"], {"ok": True, "value": {}})
        self.assertEqual(results["header"], {"ok": True, "value": "from the page"})
        self.assertEqual(results["raw"], {"isArrayBuffer": True, "length": 1024 * 1024, "same": True})
        self.assertEqual(results["app.version"], {"ok": True, "value": "1.0.0"})
        self.assertEqual(results["app.name"], {"ok": True, "value": "Tessik"})
        self.assertRegex(results["app.shell_version"]["value"], r"^WebKitGTK \d+\.\d+\.\d+$")
        self.assertEqual(results["app.identifier"], {"ok": True, "value": "com.tessik.desktop.test"})
        self.assertEqual(results["app.bundle_type"], {"ok": True, "value": None})
        self.assertEqual(results["app.supports_multiple_windows"], {"ok": True, "value": False})
        refusals = {
            "plugin:updater|check": "plugin updater not found",
            "plugin:app|register_listener": "command register_listener missing required key event",
            "plugin:nowhere|thing": "Command plugin:nowhere|thing not allowed by ACL",
            "plugin:autostart|enable|again": "Command plugin:autostart|enable|again not allowed by ACL",
            "hello": "Command hello not found",
        }
        for command, text in refusals.items():
            self.assertEqual(results[command], {"ok": False, "error": text}, command)
        self.assertEqual(results["failing"], {"ok": False, "error": "it broke"})
        self.assertEqual(results["missingArgument"], {"ok": False, "error": "command fail missing required key message"})
        self.assertEqual(results["postMessageSource"], POST_MESSAGE_SOURCE)
        self.assertEqual(results["callbacksLeft"], 0)
        self.assertEqual(results["warnings"], 0, "every call went over the scheme")
        self.assertEqual(app.terminate(), 0)

    def test_a_page_on_another_host_is_refused_by_the_grant(self):
        app = self.start(scenario="bridge_other_host.html")
        results = self.server.wait_report("results", timeout=90)
        self.assertTrue(results["origin"].startswith("https://127.0.0.1:"), results["origin"])
        for command in ("plugin:autostart|enable", "plugin:app|version", "hello"):
            self.assertEqual(results[command], {"ok": False, "error": f"Command {command} not allowed by ACL"})
        self.assertEqual(app.terminate(), 0)

    def test_a_blocked_scheme_falls_back_to_messages(self):
        app = self.start(scenario="bridge_fallback.html")
        results = self.server.wait_report("results", timeout=90)
        self.assertEqual(results["first"], {"call": 1})
        self.assertEqual(results["settledFirst"], 1)
        self.assertEqual(results["second"], {"ok": True, "value": {"call": 2}})
        # No body type on this path: bytes travel as a JSON array of numbers.
        self.assertEqual(results["raw"], {"ok": True, "value": [0, 1, 255]})
        self.assertEqual(results["rawLong"], {"isArray": True, "same": True})
        self.assertEqual(results["rawLarge"], {"isArray": True, "same": True, "after": {"call": 3}})
        self.assertEqual(results["refused"], {"ok": False, "error": "plugin updater not found"})
        self.assertEqual(results["version"], {"ok": True, "value": "1.0.0"})
        self.assertEqual(app.terminate(), 0)

    def test_a_wrong_key_never_settles_and_is_reported(self):
        app = self.start(scenario="bridge_wrong_key.html")
        results = self.server.wait_report("results", timeout=90)
        self.assertEqual(results["settled"], [])
        self.assertEqual(results["after"], {"ok": True, "value": "Tessik"})
        lines = [line for line in app.stderr_text().splitlines() if "wrong invoke key" in line]
        self.assertEqual(len(lines), 2, lines)
        self.assertIn('(received 11 bytes: "not-the-...")', lines[0] + lines[1])
        # The page's line break is escaped: it cannot start a line of its own.
        self.assertIn('(received 23 bytes: "forged\\x0aT...")', lines[0] + lines[1])
        self.assertFalse(any(line.startswith("Tessik: all good") for line in app.stderr_text().splitlines()))
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
