"""A program killed outright while it writes its files leaves each file
either as it was or as it was about to be, whole, and nothing the next
start would take for it."""
import json
import os
import random
import time

from harness import EndToEnd

ROUNDS = int(os.environ.get("TESSIK_CRASH_ROUNDS", "8"))


class CrashConsistency(EndToEnd):
    def test_a_kill_during_window_state_saves_leaves_a_whole_file(self):
        # Seeded, so that a failing round can be run again as it was.
        rng = random.Random(20261216)
        sizes = [(900, 640), (1000, 700)]
        fields = {"width", "height", "x", "y", "prev_x", "prev_y", "maximized", "visible", "decorated", "fullscreen"}
        for round_number in range(ROUNDS):
            with self.subTest(round=round_number):
                app = self.start(scenario="save_forever.html")
                window = self.desktop.wait_window(timeout=60)
                saving = self.server.wait_report("saving", timeout=60)
                self.assertNotIn("error", saving)
                self.assertEqual(saving["shipped"], {
                    "ok": False, "error": "Command plugin:window-state|save_window_state not allowed by ACL"})
                # Each save now writes one of two different records.
                for width, height in sizes:
                    self.desktop.run("xdotool", "windowsize", window, str(width), str(height))
                time.sleep(rng.uniform(0, 0.5))
                app.kill()
                self.desktop.wait_no_window(timeout=30)

                names = sorted(path.name for path in self.state_dir.iterdir())
                self.assertIn(".window-state.json", names)
                saved = json.loads(self.state_file().read_text())
                self.assertEqual(set(saved["main"]), fields)
                # A leftover of the interrupted write carries a name the
                # reader never opens, and the next save clears it.
                for name in names:
                    self.assertTrue(name == ".window-state.json" or name.startswith(".window-state.json.tmp-"), name)

        # The next run's first save sweeps away what the kills left behind.
        app = self.start(scenario="save_forever.html")
        self.assertNotIn("error", self.server.wait_report("saving", timeout=60))
        self.assertEqual(app.terminate(), 0)
        self.assertEqual(sorted(path.name for path in self.state_dir.iterdir()), [".window-state.json"])

    def test_a_kill_during_autostart_switching_leaves_no_partial_entry(self):
        rng = random.Random(20261217)
        folder = self.desktop.home / ".config" / "autostart"
        whole_entry = None
        for round_number in range(ROUNDS):
            with self.subTest(round=round_number):
                app = self.start(scenario="enable_forever.html")
                self.assertNotIn("error", self.server.wait_report("enabling", timeout=60))
                time.sleep(rng.uniform(0, 0.5))
                app.kill()

                names = sorted(path.name for path in folder.iterdir())
                # The session starts every *.desktop file in the folder: the
                # only one there may be is the whole entry.
                self.assertEqual([name for name in names if name.endswith(".desktop")],
                                 ["Tessik.desktop"] if "Tessik.desktop" in names else [])
                if "Tessik.desktop" in names:
                    text = (folder / "Tessik.desktop").read_text()
                    if whole_entry is None:
                        whole_entry = text
                    self.assertEqual(text, whole_entry)
                    self.assertTrue(text.endswith("X-GNOME-Autostart-enabled=true\n"), text)
