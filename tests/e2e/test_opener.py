"""Links the page sends out through the opener, its commands' refusals, and
revealing files in the file manager."""
import unittest
from urllib.parse import quote, urlencode

from harness import EndToEnd, FileManagerRecorder, SchemeRecorder, PORT

# ftp has a handler too, so handing it over would leave a trace.
SCHEMES = ("https", "http", "mailto", "tel", "ftp")


class Opener(EndToEnd):
    def setUp(self):
        super().setUp()
        self.handler = SchemeRecorder(self.desktop, SCHEMES)

    def load(self, mode, **query):
        query_text = urlencode([("mode", mode)] + [(key, value) for key, values in query.items() for value in values])
        self.server.routes["/"] = lambda request: (302, b"", "text/plain", [("Location", f"/opener.html?{query_text}")])
        app = self.start()
        self.server.wait_report("loaded", timeout=60)
        return app

    def clicks(self, count):
        reports = [self.server.wait_report("click") for _ in range(count)]
        return {report["id"]: report for report in reports}

    def test_blank_link_and_shift_click_go_out_through_the_opener(self):
        app = self.load("real")
        self.server.wait_report("ready")
        window = self.desktop.wait_window()
        x, y, _, _ = self.desktop.geometry(window)
        guide = f"https://localhost:{PORT}/docs/guide?x=1#part"
        self.desktop.run("xdotool", "mousemove", "--sync", str(x + 200), str(y + 100), "click", "1")
        click = self.server.wait_report("click")
        self.assertEqual((click["id"], click["trusted"], click["caught"]), ("guide", True, True))
        self.assertEqual(self.handler.through(guide), [guide])

        mail = "mailto:shift@example.org?subject=Hi"
        self.desktop.run("xdotool", "mousemove", "--sync", str(x + 200), str(y + 350),
                         "keydown", "shift", "click", "1", "keyup", "shift")
        click = self.server.wait_report("click")
        self.assertEqual((click["id"], click["trusted"], click["caught"]), ("mail", True, True))
        self.assertEqual(self.handler.through(mail), [guide, mail])
        self.assertEqual(app.terminate(), 0)

    def test_clicks_the_script_leaves_alone(self):
        app = self.load("synthetic")
        clicks = self.clicks(6)
        # Left to the web view: a meta-click, a target that is not exactly
        # "_blank", a middle click, a scheme the system is not handed.
        for left_alone in ("meta", "upper", "ftp", "middle"):
            self.assertFalse(clicks[left_alone]["caught"], left_alone)
        # The page cancelled this one itself before the script saw it.
        self.assertTrue(clicks["prevented"]["caught"])
        self.assertTrue(clicks["control"]["caught"])
        # The last click went out; none of those before it did.
        control = "https://example.org/control"
        self.assertEqual(self.handler.through(control), [control])
        self.assertEqual(app.terminate(), 0)

    def test_open_url_refuses_other_schemes(self):
        app = self.load("invoke")
        ftp = self.server.wait_report("invoked")
        self.assertEqual(ftp["id"], "ftp")
        self.assertEqual((ftp["ok"], ftp["error"]), (False, "Not allowed to open url ftp://example.com/x"))
        after = self.server.wait_report("invoked")
        self.assertEqual((after["id"], after["ok"], after["value"]), ("https", True, None))
        self.assertEqual(self.handler.through("https://example.com/after"), ["https://example.com/after"])
        self.assertEqual(app.terminate(), 0)

    def test_reveal_shows_the_files_in_the_file_manager(self):
        file_manager = FileManagerRecorder(self.desktop)
        self.addCleanup(file_manager.close)
        folder = self.desktop.home / "some folder"
        folder.mkdir()
        first = folder / "report #1.txt"
        second = folder / "b.txt"
        for path in (first, second):
            path.write_text("x")
        # Reached through a link, so the page must name the real file.
        (self.desktop.home / "link").symlink_to(folder)
        app = self.load("reveal", path=[str(self.desktop.home / "link" / first.name), str(second)],
                        missing=[str(folder / "missing.txt")])

        # The page has the grant that ships, which refuses it the reveal.
        shipped = self.server.wait_report("revealed")
        self.assertEqual((shipped["id"], shipped["ok"], shipped["error"]),
                         ("shipped", False, "Command plugin:opener|reveal_item_in_dir not allowed by ACL"))
        refused = self.server.wait_report("revealed")
        self.assertEqual((refused["id"], refused["ok"], refused["error"]),
                         ("with-missing", False, "No such file or directory"))
        shown = self.server.wait_report("revealed")
        self.assertEqual((shown["id"], shown["ok"], shown["value"]), ("present", True, None))
        uri = lambda path: "file://" + quote(str(path.resolve()))
        # The calls that failed showed nothing: the one that worked is the only one.
        self.assertEqual(file_manager.wait_calls(1),
                         [{"method": "ShowItems", "args": [[uri(first), uri(second)], ""]}])
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
