"""Start at login: the page switches it on, and the desktop's start from the
entry keeps the window hidden."""
import json
import shlex
import shutil
import stat
import subprocess
import unittest

import programs
from harness import EndToEnd


class Autostart(EndToEnd):
    def tearDown(self):
        for pid in programs.running(self.desktop.home):
            programs.end(pid, self.desktop.home, programs.signal.SIGKILL)
        super().tearDown()

    def entry(self):
        return self.desktop.home / ".config" / "autostart" / "Tessik.desktop"

    def test_enable_writes_the_entry_and_a_start_from_it_stays_hidden(self):
        app = self.start(scenario="autostart.html")
        results = self.server.wait_report("autostart", timeout=60)
        self.assertEqual(results["before"], {"ok": True, "value": False})
        self.assertEqual(results["enable"], {"ok": True, "value": None})
        self.assertEqual(results["after"], {"ok": True, "value": True})

        text = self.entry().read_text()
        lines = text.splitlines()
        self.assertEqual(lines[:3], ["[Desktop Entry]", "Type=Application", "Name=Tessik"])
        self.assertIn("X-GNOME-Autostart-enabled=true", lines)
        exec_line = next(line for line in lines if line.startswith("Exec="))
        # No character of the build's path needs quoting, so the line reads
        # as a shell would split it.
        self.assertEqual(shlex.split(exec_line[len("Exec="):]), [programs.BINARY, "--at-login"])
        self.assertEqual(stat.S_IMODE(self.entry().stat().st_mode), 0o644)

        # Hidden at the last exit, so a start at login leaves it hidden.
        self.desktop.wait_window()
        self.desktop.run("wmctrl", "-c", "Tessik")
        self.desktop.wait_no_window()
        self.assertEqual(app.terminate(), 0)
        self.assertFalse(json.loads(self.state_file().read_text())["main"]["visible"])

        # The session starts the entry as GIO does.
        self.server.scenario = "blank.html"
        # Not through a pipe: the program started would hold it open.
        launched = subprocess.run(["gio", "launch", str(self.entry())], env=self.desktop.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
        self.assertEqual(launched.returncode, 0)
        pids = programs.wait_for(self.desktop.home, lambda pids: len(pids) == 1, "the start from the entry")
        self.assertEqual(programs.arguments(pids[0]), [programs.BINARY, "--at-login"])
        self.server.wait_report("loaded", timeout=60)
        # The window is made before the page loads: a show would have reached
        # the window manager by now.
        self.desktop.sync_wm()
        self.assertEqual(self.desktop.visible_windows(), [])
        programs.end(pids[0], self.desktop.home)

    def test_enable_refuses_a_program_path_with_a_percent_sign_and_writes_nothing(self):
        # A copy of the program, not a link: the login entry names the path
        # the program runs from once links are resolved.
        folder = self.desktop.home / "100%"
        folder.mkdir()
        copy = folder / "tessik"
        shutil.copy2(programs.BINARY, copy)
        app = self.start(scenario="autostart.html", program=str(copy))
        results = self.server.wait_report("autostart", timeout=60)
        self.assertEqual(results["before"], {"ok": True, "value": False})
        self.assertEqual(results["enable"], {
            "ok": False, "error": f"a login entry cannot start a program whose path holds a '%': {copy}"})
        self.assertEqual(results["after"], {"ok": True, "value": False})
        self.assertFalse(self.entry().parent.exists())
        self.assertEqual(app.terminate(), 0)

        # The program at a path without one switches it on from the same page.
        app = self.start(scenario="autostart.html")
        results = self.server.wait_report("autostart", timeout=60)
        self.assertEqual(results["enable"], {"ok": True, "value": None})
        self.assertEqual(results["after"], {"ok": True, "value": True})
        self.assertTrue(self.entry().exists())
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
