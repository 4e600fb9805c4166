"""Start time and memory of the real program beside a bare WebKitGTK window
(and Chromium's --app mode where it is installed), on the end-to-end bench:
Xvfb, openbox and the local https server. Every program loads the same
page, which reports its load event to the server; that report ends the
start time, for all of them alike."""
import os
import shutil
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from harness import CERT_DIR, PORT, App, Desktop, Server  # noqa: E402
from process_tree import end_tree, tree_pss  # noqa: E402

URL = f"https://localhost:{PORT}/"
# Seconds a loaded page is left alone before its memory is read.
SETTLE = 5
CHROMIUM_NAMES = ("chromium", "chromium-browser", "google-chrome")


def tessik(desktop):
    return App(desktop)


def bare_window(program):
    def launch(desktop):
        return App(desktop, URL, f"{CERT_DIR}/localhost.pem", "localhost", program=program)
    return launch


def chromium_path():
    return next((found for name in CHROMIUM_NAMES if (found := shutil.which(name))), None)


def chromium(program):
    def launch(desktop):
        args = [f"--app={URL}", f"--user-data-dir={desktop.home / 'chromium'}", "--window-size=1280,860",
                "--no-first-run", "--no-default-browser-check",
                # The bench's own loopback server and its test certificate.
                "--ignore-certificate-errors"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to run as root with it
        return App(desktop, *args, program=program)
    return launch


def run_once(launch, idle=SETTLE, marks=()):
    """Starts a program on a fresh desktop and server and returns (seconds
    to the page's load report, PSS in MiB after idle seconds, {process name:
    MiB}, {mark: (PSS MiB, {process name: MiB})}) where the marks are
    earlier times, in seconds after the load, at which PSS is also read."""
    server = Server()
    desktop = Desktop()
    try:
        started = time.monotonic()
        app = launch(desktop)
        try:
            server.wait_report("loaded", timeout=120)
            loaded = time.monotonic()
            seen = {}
            for mark in sorted(m for m in marks if m < idle):
                time.sleep(max(0, loaded + mark - time.monotonic()))
                seen[mark] = tree_pss(app.process.pid)
            time.sleep(max(0, loaded + idle - time.monotonic()))
            if not app.alive():
                raise AssertionError(f"the program ended: {app.stderr_text()[-2000:]}")
            total, parts = tree_pss(app.process.pid)
        finally:
            end_tree(app.process)
            app.stderr.close()
    finally:
        desktop.close()
        server.close()
    return loaded - started, total, parts, seen


def compare(programs, runs, progress=print):
    """programs: {name: launch}. One warm-up run of each (it fills the disk
    cache and is not counted), then runs rounds, each program once a round,
    the order reversed every other round. Returns {name: [(seconds, MiB,
    parts), ...]}."""
    names = list(programs)
    for name in names:
        progress(f"start: warm-up run of {name}")
        run_once(programs[name])
    samples = {name: [] for name in names}
    for round_index in range(runs):
        for name in names if round_index % 2 == 0 else reversed(names):
            seconds, mib, parts, _ = run_once(programs[name])
            progress(f"start: {name} run {round_index + 1}/{runs}: {seconds:.3f} s, {mib:.0f} MiB")
            samples[name].append((seconds, mib, parts))
    return samples


def median_sample(samples, key):
    """The sample whose value (0: seconds, 1: MiB) is the median one (the
    lower middle one for an even count), so its breakdown goes with it."""
    ordered = sorted(samples, key=lambda sample: sample[key])
    return ordered[(len(ordered) - 1) // 2]


def median(samples, key):
    return statistics.median(sample[key] for sample in samples)
