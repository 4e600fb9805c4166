"""Page code as an attacker in the real window: it must never obtain the
invoke key, a frame of another origin must not reach the bridge, and nothing
meant for one document may reach the next.

The test build names 127.0.0.1 as its challenge host, so pages of the test
server under that name are let into the window as pages of another origin."""
import unittest

from harness import PAGES, PORT, EndToEnd

NO_ANSWER = {"quiet", "request refused"}


class BridgeAttacks(EndToEnd):
    def redirect_to_challenge_host(self, page):
        body = (f'<!doctype html><script>location.replace("https://127.0.0.1:" + location.port + "/{page}")'
                '</script>').encode()
        self.server.routes["/"] = lambda handler: (200, body, "text/html; charset=utf-8", [])

    def assert_traps_fired(self, results):
        # The traps are live: they saw this page's own fetch, the options
        # WebKit reads through the prototype and the headers, but nothing of
        # the bridge's requests.
        self.assertTrue(results["probeSeen"], results["hits"])
        for trap in ("fetch", "fetch after load", "get cache", "get signal", "Headers.set"):
            self.assertEqual(results["hits"].get(trap, 0), 1, f"{trap}: {results['hits']}")
        self.assertGreater(results["candidates"], 0)

    def test_the_app_page_never_sees_the_key_whatever_it_overrides(self):
        app = self.start(scenario="attack_key.html")
        results = self.server.wait_report("results", timeout=90)
        self.assert_traps_fired(results)
        self.assertEqual(results["leaked"], [])
        # There is no message handler in the page's world to post to.
        self.assertEqual((results["webkitIpc"], results["webkitRoute"]), ("undefined", "undefined"))
        self.assertEqual(results["forgedOrigin"], {"ok": True, "value": f"https://localhost:{PORT}"})
        self.assertEqual(results["handlerSeen"], [])
        # Nothing the page did stopped the bridge working on either path.
        self.assertEqual(results["json"], {"ok": True, "value": {"text": "hello"}})
        self.assertEqual(results["raw"], {"ok": True, "value": [1, 2, 3]})
        self.assertEqual(results["name"], {"ok": True, "value": "Tessik"})
        self.assertEqual(results["heard"], ["heard"])
        # The end is evaluated at once and may overtake the fetched message.
        self.assertCountEqual(results["streamed"], [9000, "end"])
        self.assertEqual(results["byMessage"], {"ok": True, "value": {"path": "message"}})
        self.assertEqual(app.terminate(), 0)

    def test_a_content_type_the_bridge_cannot_read_is_refused_before_the_key_is_compared(self):
        app = self.start(scenario="attack_content_type.html")
        results = self.server.wait_report("results", timeout=90)
        # Judged with the other headers: a clear refusal, whatever the key.
        self.assertEqual(results["wrongKey"], {"status": 500, "text": "content type text/xml is not implemented"})
        # A wrong key with a content type the bridge reads is still held
        # unanswered, and the key that came with it is logged.
        self.assertFalse(results["heldSettled"])
        mismatches = lambda: [line for line in app.stderr_text().splitlines() if "wrong invoke key" in line]
        self.wait_until(lambda: mismatches(), "the held request's log line", timeout=30)
        # Only that one came as far as the key.
        self.assertEqual(len(mismatches()), 1, mismatches())
        # Neither request ran the command: the right key still finds nothing
        # switched on, and there is no entry on disk.
        self.assertEqual(results["enabled"], {"ok": True, "value": False})
        self.assertFalse((self.desktop.home / ".config" / "autostart").exists())
        self.assertEqual(app.terminate(), 0)

    def test_a_challenge_host_page_never_sees_the_key(self):
        self.redirect_to_challenge_host("attack_key.html")
        app = self.start()
        results = self.server.wait_report("results", timeout=90)
        self.assertFalse(results["onApp"])
        self.assert_traps_fired(results)
        self.assertEqual(results["leaked"], [])
        self.assertEqual(results["name"], {"ok": False, "error": "Command plugin:app|name not allowed by ACL"})
        self.assertEqual(results["json"],
                         {"ok": False, "error": "Command plugin:bridge-test|echo not allowed by ACL"})
        self.assertEqual(results["forgedOrigin"],
                         {"ok": False, "error": "Command plugin:bridge-test|header not allowed by ACL"})
        self.assertEqual(app.terminate(), 0)

    def test_a_challenge_host_frame_in_the_app_cannot_reach_the_bridge(self):
        app = self.start(scenario="attack_frame_app.html")
        frame = self.server.wait_report("results", timeout=90)
        tries = frame["frameSays"]
        self.assertEqual(tries["handler"], "undefined")
        self.assertEqual(tries["bridge"], "undefined")
        self.assertEqual(tries["parentBridge"], "threw SecurityError")
        self.assertEqual(tries["parentDispatch"], "threw SecurityError")
        self.assertEqual(tries["postToParentIpc"], "threw SecurityError")
        self.assertIn(tries["emitWithGuessedKey"], NO_ANSWER)
        self.assertTrue(set(tries["channelPolls"]) <= NO_ANSWER, tries["channelPolls"])
        # The app heard only its own event and lost none of its channel data.
        self.assertEqual(frame["heard"], ["from the app"])
        self.assertCountEqual(frame["streamed"], [9000, "end"])
        self.assertEqual(app.terminate(), 0)

    def test_a_sandboxed_document_on_the_app_host_gets_nothing_on_either_path(self):
        sandboxed = (PAGES / "sandboxed_bridge.html").read_bytes()
        self.server.routes["/sandboxed_bridge.html"] = lambda handler: (
            200, sandboxed, "text/html; charset=utf-8", [("Content-Security-Policy", "sandbox allow-scripts")])
        self.server.routes["/"] = lambda handler: (302, b"", "text/plain",
                                                   [("Location", "/sandbox_app.html?step=scheme")])
        app = self.start()
        not_allowed = lambda command: {"ok": False, "error": f"Command {command} not allowed by ACL"}
        lone_surrogate = {"ok": False, "error": "the request is not well-formed UTF-16 text: it holds a lone surrogate"}
        # The app's own document, on each path: its calls and a well-formed
        # body it hands over are answered; a lone surrogate is refused in
        # the page.
        for step in ("scheme", "message"):
            own = self.server.wait_report("app", timeout=90)
            self.assertEqual(own["step"], step)
            self.assertEqual(own["origin"], f"https://localhost:{PORT}")
            self.assertEqual(own["name"], {"ok": True, "value": "Tessik"}, step)
            self.assertEqual(own["wellFormed"], {"ok": True, "value": {"smile": "\U0001F600"}}, step)
            self.assertEqual(own["loneSurrogate"], lone_surrogate, step)
            # The sandboxed document: its lone surrogate is refused before
            # anything is sent and moves it to no other path; its calls are
            # refused by the scheme for its opaque origin, and by the
            # message path as an origin outside the grant.
            attack = self.server.wait_report("sandboxed", timeout=90)
            self.assertEqual((attack["phase"], attack["origin"]), (step, "null"))
            self.assertEqual(attack["loneSurrogate"], lone_surrogate, step)
            for command, key in (("plugin:app|name", "name"), ("plugin:autostart|enable", "enable"),
                                 ("plugin:autostart|is_enabled", "enabled")):
                expected = ({"ok": False, "error": "Origin header is not a valid URL"} if step == "scheme"
                            else not_allowed(command))
                self.assertEqual(attack[key], expected, step)
        self.assertFalse((self.desktop.home / ".config" / "autostart").exists())
        self.assertEqual(app.terminate(), 0)

    def test_a_listener_set_before_a_navigation_hears_nothing_after_it(self):
        app = self.start(scenario="attack_navigation.html")
        self.server.wait_report("listening", timeout=90)
        window = self.desktop.wait_window()
        self.desktop.run("xdotool", "windowsize", "--sync", window, "900", "640")
        heard = self.server.wait_report("heard", timeout=30)
        self.assertEqual(heard["size"]["width"], 900)
        capturing = self.server.wait_report("capturing", timeout=60)
        self.assertTrue(capturing["origin"].startswith("https://127.0.0.1:"), capturing["origin"])
        self.desktop.run("xdotool", "windowsize", "--sync", window, "1000", "700")
        captured = self.server.wait_report("captured", timeout=30)
        self.assertEqual(captured["captured"], [])
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
