"""Notifications from the page through a real daemon (dunst): what it shows,
and what the user's click, choice or close tells the page."""
import unittest
import xml.etree.ElementTree as ElementTree

from harness import EndToEnd, NotificationDaemon


def shown_text(markup):
    """What a daemon that reads the body as markup shows of it."""
    return "".join(ElementTree.fromstring(f"<body>{markup}</body>").itertext())


class Notifications(EndToEnd):
    def setUp(self):
        super().setUp()
        self.daemon = NotificationDaemon(self.desktop)
        self.addCleanup(self.daemon.stop)
        self.serve_steps()

    def notify(self, **options):
        self.assertEqual(self.run_step("notify", options=options), {"ok": True, "value": None})
        self.daemon.wait_displayed(1)

    def test_the_web_api_shows_the_title_and_the_body_as_text(self):
        app, _ = self.start_and_load(scenario="notifications.html")
        result = self.run_step("web")
        self.assertEqual(result["initial"], "granted")
        self.assertEqual(result["assignment"], {"name": "Error", "message": "Readonly property"})
        self.assertEqual(result["requested"], "granted")
        self.assertEqual(result["after"], "granted")
        self.assertEqual(result["madeKeys"], [])

        self.daemon.wait_displayed(1)
        self.daemon.close_all()
        self.daemon.wait_displayed(0)
        [shown] = self.daemon.history()
        self.assertEqual(shown["summary"], "Hi")
        self.assertEqual(shown["appname"], "Tessik")
        # dunst reads the body as markup: the page's tags must reach it as
        # text, or it would show a bold "x".
        self.assertEqual(shown_text(shown["body"]), "<b>x</b>")
        self.assertTrue(app.alive())
        # Shown without a complaint of the program's own.
        complaints = [line for line in app.stderr_text().splitlines() if "Tessik:" in line or "notify" in line]
        self.assertEqual(complaints, [])
        self.assertEqual(app.terminate(), 0)

    def test_clicks_and_actions_reach_the_listening_page_and_closing_reports_nothing(self):
        app, _ = self.start_and_load(scenario="notifications.html")
        self.assertEqual(self.run_step("listen"), {"types": {"ok": True, "value": None},
                                                   "listener": {"ok": True, "value": None}})
        # Closed, the window only hides; a click on a notification brings it back.
        self.desktop.wait_window()
        self.desktop.run("wmctrl", "-c", "Tessik")
        self.desktop.wait_no_window()

        self.notify(id=1, title="Tap me", extra={"thread": "t-1", "n": [1, 2]})
        self.daemon.default_action(0)
        tap = self.server.wait_report("action")
        self.assertEqual(tap["index"], 0)
        self.assertEqual(tap["message"]["actionId"], "tap")
        self.assertIsNone(tap["message"]["inputValue"])
        echo = tap["message"]["notification"]
        self.assertEqual((echo["id"], echo["title"], echo["extra"]), (1, "Tap me", {"thread": "t-1", "n": [1, 2]}))
        self.assertEqual((echo["body"], echo["silent"], echo["inboxLines"]), (None, False, []))
        self.desktop.wait_window()
        self.daemon.close_all()
        self.daemon.wait_displayed(0)

        self.notify(id=2, title="Choose", actionTypeId="reply")
        self.daemon.choose_action("Later")
        chosen = self.server.wait_report("action")
        self.assertEqual((chosen["index"], chosen["message"]["actionId"]), (1, "later"))
        self.assertEqual(chosen["message"]["notification"]["id"], 2)
        self.daemon.close_all()
        self.daemon.wait_displayed(0)

        self.notify(id=3, title="Close me")
        self.daemon.close_last()
        self.daemon.wait_displayed(0)
        # The next click is the next message on the channel: nothing came
        # of the close in between.
        self.notify(id=4, title="After")
        self.daemon.default_action(0)
        after = self.server.wait_report("action")
        self.assertEqual((after["index"], after["message"]["actionId"]), (2, "tap"))
        self.assertEqual(after["message"]["notification"]["id"], 4)
        self.assertEqual(self.server.unread("action"), [])
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
