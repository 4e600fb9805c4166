"""Instances of the program that the test did not start itself: those the
desktop starts (a login entry, a URL handler) and those a restart starts.
They are told apart from anything else on the machine by their executable
and the test's private home folder."""
import json
import os
import signal
import time
from pathlib import Path

from harness import TESSIK

BINARY = os.path.realpath(TESSIK)


def _belongs(pid, home, binary=BINARY):
    try:
        if os.readlink(f"/proc/{pid}/exe") != str(binary):
            return False
        environ = Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
    except OSError:
        # Gone, or a zombie that has no executable any more.
        return False
    return f"HOME={home}".encode() in environ


def running(home, binary=BINARY):
    """The pids of the program's instances running with this home folder."""
    return sorted(int(entry) for entry in os.listdir("/proc") if entry.isdigit() and _belongs(entry, home, binary))


def arguments(pid):
    """The command line of a running instance, program path first."""
    return Path(f"/proc/{pid}/cmdline").read_bytes().rstrip(b"\0").decode().split("\0")


def wait_for(home, condition, what, timeout=30, binary=BINARY):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        pids = running(home, binary)
        if condition(pids):
            return pids
        time.sleep(0.1)
    raise AssertionError(f"{what} did not happen within {timeout}s; running: {running(home, binary)}")


def end(pid, home, sig=signal.SIGTERM, timeout=20, binary=BINARY):
    """Ends an instance the test did not start, if it is still the one it
    was, and waits until it is gone."""
    if _belongs(pid, home, binary):
        os.kill(pid, sig)
    wait_for(home, lambda pids: pid not in pids, f"the end of {pid}", timeout, binary)


def write_hidden_state(state_file):
    """A state file whose window was hidden at the last exit, so that a start
    at login keeps it hidden. Written on one line: the program writes the
    file indented, so a rewrite shows. Returns the text."""
    text = json.dumps({"main": {
        "width": 1000, "height": 700, "x": 10, "y": 10, "prev_x": 10, "prev_y": 10,
        "maximized": False, "visible": False, "decorated": True, "fullscreen": False}})
    state_file.parent.mkdir(parents=True, exist_ok=True)
    state_file.write_text(text)
    return text
