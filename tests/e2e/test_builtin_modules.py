"""The shell's own modules as the hosted page sees them in the real window:
window queries, web views, paths and images."""
import json
import struct
import unittest
import zlib

from harness import IDENTIFIER, EndToEnd


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, pixels):
    """An RGBA PNG; pixels is a list of rows of (r, g, b, a)."""
    raw = b"".join(b"\0" + bytes(value for pixel in row for value in pixel) for row in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def huge_png():
    """A small file whose header claims 10000 x 10000 pixels."""
    header = struct.pack(">IIBBBBB", 10000, 10000, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"\0" * 1000)) +
            chunk(b"IEND", b""))


# Two by two, every sample different, so a swapped channel or row shows.
PIXELS = [[(255, 0, 0, 255), (0, 255, 0, 128)], [(0, 0, 255, 64), (10, 20, 30, 0)]]


class BuiltinModules(EndToEnd):
    def serve(self, path, body, content_type="image/png"):
        self.server.routes[path] = lambda handler: (200, body, content_type, ())

    def test_the_page_reads_the_window_and_decodes_pictures(self):
        self.serve("/picture.png", png(2, 2, PIXELS))
        self.serve("/huge.png", huge_png())
        data = self.desktop.home / ".local/share" / IDENTIFIER
        data.mkdir(parents=True)
        (data / "own.png").write_bytes(png(1, 3, [[(1, 2, 3, 4)]] * 3))

        app = self.start(scenario="builtin_modules.html")
        results = self.server.wait_report("results", timeout=90)
        ok = lambda value: {"ok": True, "value": value}

        # The web view's area is the window's inner size; the menu bar comes on top.
        self.assertEqual((results["innerWidth"], results["innerHeight"]), (1280, 860))
        self.assertEqual(results["inner_size"], ok({"width": 1280, "height": 860}))
        self.assertEqual(results["webviewSize"], ok({"width": 1280, "height": 860}))
        # The outer rectangle is the frame: title bar and menu bar above the
        # web view, the window manager's border around it.
        outer = results["outer_size"]["value"]
        outer_at = results["outer_position"]["value"]
        inner_at = results["inner_position"]["value"]
        self.assertLessEqual(outer_at["x"], inner_at["x"])
        self.assertLessEqual(inner_at["x"] + 1280, outer_at["x"] + outer["width"])
        self.assertLess(outer_at["y"], inner_at["y"])
        self.assertLessEqual(inner_at["y"] + 860, outer_at["y"] + outer["height"])
        self.assertEqual(results["scale_factor"], ok(1.0))
        self.assertEqual(results["title"], ok("Tessik"))
        self.assertEqual(results["is_visible"], ok(True))
        self.assertEqual(results["is_maximized"], ok(False))
        self.assertEqual(results["is_decorated"], ok(True))
        self.assertEqual(results["theme"], ok("light"))
        self.assertEqual(results["get_all_windows"], ok(["main"]))
        self.assertEqual(results["activity_name"], ok(None))
        self.assertEqual(results["webviews"], ok([{"windowLabel": "main", "label": "main"}]))
        self.assertEqual(results["join"], ok("/a/c"))

        # Xvfb has one 1920 x 1080 screen, without panels.
        monitors = results["available_monitors"]["value"]
        self.assertEqual(len(monitors), 1)
        monitor = monitors[0]
        self.assertEqual((monitor["position"], monitor["size"], monitor["scaleFactor"]),
                         ({"x": 0, "y": 0}, {"width": 1920, "height": 1080}, 1.0))
        self.assertEqual(monitor["workArea"]["size"]["width"], 1920)
        self.assertIsInstance(monitor["name"], str)
        for query in ("primary_monitor", "current_monitor", "monitorAtOrigin"):
            self.assertEqual(results[query], ok(monitor), query)

        self.assertEqual(results["pictureSize"], ok({"width": 2, "height": 2}))
        self.assertEqual(results["pictureRgba"], [value for row in PIXELS for pixel in row for value in pixel])
        self.assertEqual(results["closed"], ok(None))
        self.assertFalse(results["afterClose"]["ok"])
        self.assertEqual(results["huge"], {"ok": False,
                                           "error": "the image is larger than the limit of 67108864 pixels"})
        self.assertFalse(results["broken"]["ok"])
        self.assertTrue(results["broken"]["error"].startswith("the image could not be decoded"),
                        results["broken"]["error"])

        # The application's own folder is readable; elsewhere and missing read alike.
        self.assertEqual(results["dataDir"], str(data))
        self.assertEqual(results["ownPath"], ok({"width": 1, "height": 3}))
        self.assertFalse(results["passwd"]["ok"])
        self.assertEqual(results["passwd"], results["missing"])
        self.assertEqual(app.terminate(), 0)

    def test_a_saved_size_comes_back_the_same_at_every_start(self):
        # A record from before the menu bar was measured apart: it is the web
        # view's size, and it stays that size through restarts.
        record = {"width": 1000, "height": 700, "x": 40, "y": 30, "prev_x": 40, "prev_y": 30,
                  "maximized": False, "visible": True, "decorated": True, "fullscreen": False}
        self.state_dir.mkdir(parents=True)
        self.state_file().write_text(json.dumps({"main": record}))
        for start in range(2):
            app, page = self.start_and_load(scenario="window_size.html")
            self.desktop.wait_window()
            self.assertEqual((page["innerWidth"], page["innerHeight"]), (1000, 700), f"start {start}")
            self.assertEqual(app.terminate(), 0)
            saved = json.loads(self.state_file().read_text())["main"]
            self.assertEqual((saved["width"], saved["height"]), (1000, 700), f"start {start}")


if __name__ == "__main__":
    unittest.main()
