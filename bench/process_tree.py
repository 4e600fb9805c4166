"""Memory of a program with every process it started (for a web view: the
UI process, WebKitWebProcess, WebKitNetworkProcess and whatever sandbox
helpers sit between them), read from /proc."""
import os
import signal
import time
from pathlib import Path


def _parent(pid):
    # The command name is in parentheses and may hold spaces or ")".
    stat = Path(f"/proc/{pid}/stat").read_text()
    return int(stat[stat.rindex(")") + 2:].split()[1])


def descendants(root):
    """root and every process below it, root first."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            children.setdefault(_parent(int(entry)), []).append(int(entry))
        except (OSError, ValueError, IndexError):
            pass  # ended while we looked
    tree, queue = [], [root]
    while queue:
        pid = queue.pop(0)
        tree.append(pid)
        queue.extend(children.get(pid, []))
    return tree


def _pss_kib(pid):
    for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
        if line.startswith("Pss:"):
            return int(line.split()[1])
    return 0


# Short names of WebKit's processes for breakdowns; the root is "ui".
SHORT_NAMES = {"WebKitWebProcess": "web", "WebKitNetworkProcess": "network"}


def _name(pid):
    # comm is cut at 15 characters; the program's path is not.
    program = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0", 1)[0].decode(errors="replace")
    base = program.rsplit("/", 1)[-1] or Path(f"/proc/{pid}/comm").read_text().strip()
    return SHORT_NAMES.get(base, base)


def tree_pss(root):
    """(total PSS in MiB, {process name: MiB}) over root and its
    descendants."""
    by_name = {}
    for pid in descendants(root):
        try:
            name = "ui" if pid == root else _name(pid)
            kib = _pss_kib(pid)
        except OSError:
            continue
        by_name[name] = by_name.get(name, 0) + kib / 1024
    return sum(by_name.values()), by_name


def _running(pid):
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return False
    return stat[stat.rindex(")") + 2] != "Z"


def end_tree(process, timeout=10):
    """Kills the program (a subprocess.Popen) and waits for everything it
    started to end: the web processes end by themselves once their UI
    process has gone, and are killed if they linger."""
    below = descendants(process.pid)[1:]
    if process.poll() is None:
        process.kill()
    process.wait()
    deadline = time.monotonic() + timeout
    for pid in below:
        while _running(pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        if _running(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
