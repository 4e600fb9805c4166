"""The bridge under sustained load from a real page: every reply arrives
once, to the call that asked, and the program's memory does not grow with
the number of calls.

TESSIK_LOAD_CALLS sets the calls per transport (default 100,000)."""
import json
import os
import threading

from harness import EndToEnd

CALLS = int(os.environ.get("TESSIK_LOAD_CALLS", "100000"))
WARMUP = max(1000, CALLS // 20)


def anonymous_kib(pid):
    """The program's own memory: its heaps and stacks. Not its PSS, which
    moves by tens of MiB whenever another program (another test's WebKit)
    maps the same libraries or lets them go."""
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            if line.startswith("Anonymous:"):
                return int(line.split()[1])
    raise AssertionError("no Anonymous line")


class Gate:
    """A page route that answers only once the test has done its part (here:
    read the program's memory), so the page waits without calling."""

    def __init__(self, server, name):
        self.reached = threading.Event()
        self._open = threading.Event()

        def handler(_request):
            self.reached.set()
            self._open.wait(600)
            return 200, b"open", "text/plain", ()
        server.routes[f"/gate/{name}"] = handler

    def open(self):
        self._open.set()


class Load(EndToEnd):
    def plan(self, raw_every):
        plan = {"paths": list(raw_every), "calls": CALLS, "warmup": WARMUP, "inFlight": 64, "rawEvery": raw_every}
        self.server.routes["/plan"] = lambda _request: (200, json.dumps(plan).encode(), "application/json", ())

    def test_every_reply_reaches_its_call_once_on_both_transports(self):
        # Some calls carry 64 KiB of raw bytes both ways: one in sixteen on
        # the scheme, fewer on messages, where bytes still travel as arrays
        # of numbers and each such call costs a hundred small ones.
        raw_every = {"scheme": 16, "message": 256}
        paths = list(raw_every)
        self.plan(raw_every)
        gates = {(path, when): Gate(self.server, f"{path}-{when}") for path in paths for when in ("before", "after")}
        app = self.start(scenario="load.html")
        for path in paths:
            self.assertTrue(gates[path, "before"].reached.wait(600), f"{path}: the warm-up did not finish")
            before = anonymous_kib(app.process.pid)
            gates[path, "before"].open()
            calls = self.server.wait_report("calls", timeout=3000)
            self.assertTrue(gates[path, "after"].reached.wait(60))
            after = anonymous_kib(app.process.pid)
            gates[path, "after"].open()
            print(f"{path}: {CALLS} calls in {calls['seconds']:.1f} s; anonymous memory {before} -> {after} KiB",
                  flush=True)
            with self.subTest(path=path):
                self.assertEqual(calls["path"], path)
                self.assertEqual(calls["settled"], CALLS)
                self.assertEqual((calls["mismatched"], calls["failed"], calls["warnings"]), (0, 0, 0))
                self.assertEqual(calls["callbacksLeft"], 0)
                # About 2 MiB of allocator slack (6 %) is normal; a leak of
                # 60 bytes a call would be 6 MiB.
                self.assertLessEqual(after, before * 1.15,
                                     f"{path}: anonymous memory {before} KiB before, {after} KiB after")
        self.server.wait_report("finished", timeout=60)
        self.assertTrue(app.alive())
        self.assertEqual(app.terminate(), 0)

    def test_events_fan_out_to_many_listeners_and_fetched_channel_data_is_all_taken(self):
        app = self.start(scenario="load_events.html")
        results = self.server.wait_report("results", timeout=1200)
        self.assertNotIn("error", results)
        self.assertEqual(results["deliveries"], {"min": 10000, "max": 10000}, "each of 100 listeners, every event")
        self.assertEqual(results["channel"], {"received": 1000, "everyIndexOnce": True, "intact": True})
        self.assertEqual(results["queued"], 0, "every large message was fetched and none is left in the host")
        self.assertEqual(app.terminate(), 0)
