"""Restart from the page: refused right after the start, so that a page
cannot keep the program in a restart loop; later the old instance saves its
state and ends with status 0, and a new one comes up with the same
arguments."""
import json
import os
import shutil
import unittest

import programs
from harness import EndToEnd


class Restart(EndToEnd):
    def tearDown(self):
        for binary in (programs.BINARY, str(self.desktop.home / "opt" / "tessik")):
            for pid in programs.running(self.desktop.home, binary):
                programs.end(pid, self.desktop.home, programs.signal.SIGKILL, binary=binary)
        super().tearDown()

    def test_restart_starts_a_new_instance_with_the_same_arguments(self):
        written = programs.write_hidden_state(self.state_file())
        orders = ["restart"]
        go = []
        self.server.routes["/order"] = lambda handler: (
            200, (orders.pop() if orders else "stay").encode(), "text/plain", [])
        self.server.routes["/go"] = lambda handler: (200, b"go" if go else b"wait", "text/plain", [])

        # A wider interval than the shipped one, which the unit tests hold,
        # so that a busy machine still loads the page well within it.
        old = self.start("--at-login", scenario="restart.html", env={"TESSIK_TEST_RESTART_REFUSED_S": "20"})
        self.server.wait_report("loaded", timeout=60)
        # A restart as soon as the page has loaded is refused, and the program
        # runs on as it was: no exit, no state written, no second instance.
        early = self.server.wait_report("early", timeout=60)
        self.assertEqual(early["result"]["ok"], False, early)
        self.assertIn("cannot restart: the program started less than", early["result"]["error"])
        self.assertIsNone(old.process.poll())
        self.assertEqual(self.state_file().read_text(), written)
        self.assertEqual(programs.running(self.desktop.home), [old.process.pid])

        # Once the start-up interval has passed, the same request restarts it.
        go.append(True)
        self.assertEqual(old.wait(timeout=90), 0)
        # The old instance saved its state on the way out.
        saved = self.state_file().read_text()
        self.assertNotEqual(saved, written)
        self.assertFalse(json.loads(saved)["main"]["visible"])

        self.server.wait_report("loaded", timeout=60)
        pids = programs.wait_for(self.desktop.home, lambda pids: len(pids) == 1, "the new instance")
        self.assertNotEqual(pids[0], old.process.pid)
        self.assertEqual(programs.arguments(pids[0]), [programs.BINARY, "--at-login"])
        self.desktop.sync_wm()
        self.assertEqual(self.desktop.visible_windows(), [])
        # The new instance is the running one: a second launch with --quit
        # reaches it and ends it normally.
        asking = self.start("--quit")
        self.assertEqual(asking.wait(), 0)
        programs.wait_for(self.desktop.home, lambda pids: pids == [], "the end of the new instance")

    def start_installed_copy(self):
        """Starts a copy of the program from the test's home, as a package
        installs it, with a page that asks for a restart once the test says
        "go"; returns the copy's path and the running copy once its first
        request was refused as too soon."""
        programs.write_hidden_state(self.state_file())
        installed = self.desktop.home / "opt" / "tessik"
        installed.parent.mkdir(parents=True)
        shutil.copy2(programs.BINARY, installed)
        orders = ["restart"]
        self.go = []
        self.server.routes["/order"] = lambda handler: (
            200, (orders.pop() if orders else "stay").encode(), "text/plain", [])
        self.server.routes["/go"] = lambda handler: (200, b"go" if self.go else b"wait", "text/plain", [])
        old = self.start("--at-login", scenario="restart.html", program=installed,
                         env={"TESSIK_TEST_RESTART_REFUSED_S": "20"})
        self.server.wait_report("loaded", timeout=60)
        early = self.server.wait_report("early", timeout=60)
        self.assertIn("cannot restart: the program started less than", early["result"]["error"])
        return installed, old

    def test_after_an_upgrade_restart_starts_the_new_program(self):
        installed, old = self.start_installed_copy()
        # The upgrade: the new program is written beside the old one and
        # renamed over it, so the running file has no name any more.
        staged = installed.with_name("tessik.new")
        shutil.copy2(programs.BINARY, staged)
        os.rename(staged, installed)
        self.assertEqual(os.readlink(f"/proc/{old.process.pid}/exe"), f"{installed} (deleted)")
        upgraded = installed.stat()

        self.go.append(True)
        self.assertEqual(old.wait(timeout=90), 0)
        self.server.wait_report("loaded", timeout=60)
        pids = programs.wait_for(self.desktop.home, lambda pids: len(pids) == 1, "the new program",
                                 binary=installed)
        self.assertNotEqual(pids[0], old.process.pid)
        running = os.stat(f"/proc/{pids[0]}/exe")
        self.assertEqual((running.st_dev, running.st_ino), (upgraded.st_dev, upgraded.st_ino))
        self.assertEqual(programs.arguments(pids[0]), [str(installed), "--at-login"])
        asking = self.start("--quit", program=installed)
        self.assertEqual(asking.wait(), 0)
        programs.wait_for(self.desktop.home, lambda pids: pids == [], "the end of the new program", binary=installed)

    def test_after_an_uninstall_restart_is_refused_and_the_program_runs_on(self):
        installed, old = self.start_installed_copy()
        installed.unlink()
        self.go.append(True)
        refused = self.server.wait_report("restart", timeout=90)
        self.assertEqual(refused["result"]["ok"], False, refused)
        self.assertIn("cannot restart: the program's executable cannot be found", refused["result"]["error"])
        self.assertIsNone(old.process.poll())
        self.assertEqual(old.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
