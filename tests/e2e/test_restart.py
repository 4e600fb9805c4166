"""Restart from the page: refused right after the start, so that a page
cannot keep the program in a restart loop; later the old instance saves its
state and ends with status 0, and a new one comes up with the same
arguments."""
import json
import unittest

import programs
from harness import EndToEnd


class Restart(EndToEnd):
    def tearDown(self):
        for pid in programs.running(self.desktop.home):
            programs.end(pid, self.desktop.home, programs.signal.SIGKILL)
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


if __name__ == "__main__":
    unittest.main()
