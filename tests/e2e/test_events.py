"""Events, channels and the built-in page scripts from a real page in the
real window: host and page emits, unregistered listeners, a streamed
channel with a fetched message, the window's own events, drag regions and
the print override."""
import time
import unittest

from harness import EndToEnd

ACL = "Command {} not allowed by ACL"
UNKNOWN_CALLBACK = "no callback with id {}"
TRICKY = "quote ' double \" </script> line\u2028para\u2029 é 💡 ${x} \\"


class Events(EndToEnd):
    def test_events_and_channels_reach_the_page(self):
        app = self.start(scenario="events.html")
        results = self.server.wait_report("results", timeout=90)
        self.assertNotIn("error", results)

        listener_id = results["hostListenerId"]
        self.assertEqual(results["fromHost"], {"event": "test-event", "payload": {"text": TRICKY, "n": 1},
                                               "id": listener_id})
        self.assertTrue(results["trickyIntact"])

        ids = results["pageIds"]
        self.assertEqual(results["emit"], {"ok": True, "value": None})
        self.assertEqual(results["emitTo"], {"ok": True, "value": None})
        # emit reaches both listeners in listen order; emit_to the main
        # window leaves out the listener on the window "other".
        self.assertEqual(results["fromPage"], [
            ["any", {"event": "page-event", "payload": [1, "two"], "id": ids["any"]}],
            ["other", {"event": "page-event", "payload": [1, "two"], "id": ids["other"]}],
            ["any", {"event": "page-event", "payload": "to main", "id": ids["any"]}],
        ])
        name_error = "only alphanumeric, '-', '/', ':', '_' permitted for event names: {}"
        self.assertEqual(results["badName"], {"ok": False, "error": name_error.format("bad name")})
        self.assertEqual(results["badEmit"], {"ok": False, "error": name_error.format("x'y")})

        late = results["late"]
        self.assertEqual(late["calls"], 0)
        self.assertEqual(len(late["warnings"]), 1, late["warnings"])
        self.assertIn(UNKNOWN_CALLBACK.format(late["handler"]), late["warnings"][0])
        self.assertEqual(results["unlisten"], {"ok": True, "value": None})

        self.assertEqual(results["stream"], {"ok": True, "value": None})
        messages = [m for m in results["streamed"] if "end" not in m]
        ends = [m for m in results["streamed"] if "end" in m]
        self.assertEqual(messages, [{"index": 0, "message": {"n": 0}}, {"index": 1, "message": "one"},
                                    {"index": 2, "message": [2]}, {"index": 3, "message": "<big>"}])
        # The end is evaluated at once, so it may overtake the fetched
        # message; its index says how many came before it.
        self.assertEqual(ends, [{"end": True, "index": 4}])
        raw = [m for m in results["raw"] if "end" not in m]
        self.assertEqual(raw, [{"index": 0, "isArrayBuffer": True, "length": 1023, "first": (7 + 1023) % 256},
                               {"index": 1, "isArrayBuffer": True, "length": 1024, "first": (7 + 1024) % 256}])
        self.assertEqual(results["fetchWithoutHeader"], {"ok": False, "error": "missing channel id header"})
        self.assertEqual(results["fetchUnknown"], {"ok": False, "error": "data not found"})

        self.assertEqual(results["print"], {"ok": False, "error": ACL.format("plugin:webview|print")})
        self.assertEqual(results["path"], {"sep": "/", "delimiter": ":"})
        self.assertEqual(results["eventsGlobal"], ["unregisterListener"])
        # Nothing but the one expected warning all along.
        self.assertEqual(results["warnings"], late["warnings"])

        self.server.wait_report("listening", timeout=30)
        window = self.desktop.wait_window()
        # The event carries the web view's size: the window's, less the menu
        # bar above the 860 pixels the page starts with.
        menu_bar = self.desktop.geometry(window)[3] - 860
        self.assertGreater(menu_bar, 0)
        expected = {"width": 900, "height": 640 - menu_bar}
        self.desktop.run("xdotool", "windowsize", "--sync", window, "900", "640")
        deadline = time.monotonic() + 20
        seen = []
        while time.monotonic() < deadline:
            record = self.server.wait_report("resize", timeout=max(1, deadline - time.monotonic()))["record"]
            seen.append(record)
            if record["payload"] == expected:
                break
        self.assertEqual(seen[-1]["payload"], expected, seen)
        self.assertEqual(seen[-1]["event"], "tessik://resize")
        self.assertIsInstance(seen[-1]["id"], int)
        self.assertEqual(app.terminate(), 0)

    def test_drag_regions_are_refused_and_a_double_click_maximises(self):
        app, loaded = self.start_and_load(scenario="drag_region.html")
        self.assertEqual(loaded["walk"], {
            "button-in-deep": False,      # a control inside a deep region keeps its click
            "span-in-deep": True,
            "span-in-empty": False,       # "" drags only from the region itself
            "span-in-false": False,
            "editable": False,
            "role-button": False,
            "tabindex-minus-one": True,   # not focusable by tab, so not a control
            "tabindex-zero": False,
            "button-opted-in": True,
            "true-region": True,
        })
        refusal = ACL.format("plugin:window|start_dragging")
        for _ in range(4):  # one per fixture that dragged
            self.assertEqual(self.server.wait_report("rejection")["reason"], refusal)

        window = self.desktop.wait_window()
        self.desktop.run("xdotool", "windowactivate", "--sync", window, check=False)
        time.sleep(0.5)
        before = self.desktop.geometry(window)
        self.desktop.run("xdotool", "mousemove", "--window", window, "300", "40")
        self.desktop.run("xdotool", "mousedown", "1")
        self.desktop.run("xdotool", "mousemove", "--window", window, "420", "140")
        self.desktop.run("xdotool", "mouseup", "1")
        self.assertEqual(self.server.wait_report("rejection")["reason"], refusal)
        # Had the press started a move, the window manager would have made it by now.
        self.desktop.sync_wm()
        self.assertEqual(self.desktop.geometry(window), before)
        self.assertFalse(self.desktop.maximized(window))

        # Far enough from the drag's press not to make a double click with it.
        self.desktop.run("xdotool", "mousemove", "--window", window, "700", "40")
        self.desktop.run("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
        deadline = time.monotonic() + 10
        while not self.desktop.maximized(window) and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertTrue(self.desktop.maximized(window))
        # The first press of the double click asked to drag and was refused;
        # the second asked to maximise and was granted, so nothing else came
        # before the page's own refused print.
        settled = self.server.wait_report("settled")
        self.assertEqual(settled["rejections"], [refusal] * 6 + [ACL.format("plugin:webview|print")])
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
