"""Memory of a program with every process it started (for a web view: the
UI process, WebKitWebProcess, WebKitNetworkProcess and whatever sandbox
helpers sit between them), read from /proc."""
import array
import collections
import os
import signal
import time
from pathlib import Path

PAGE = os.sysconf("SC_PAGE_SIZE")
PRESENT = 1 << 63
PFN_MASK = (1 << 55) - 1
# Short names of WebKit's processes for breakdowns; the root is "ui".
SHORT_NAMES = {"WebKitWebProcess": "web", "WebKitNetworkProcess": "network"}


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


# Chromium's processes by the kind their --type names; a utility process by
# the service it runs, where that is the network.
CHROMIUM_KINDS = {"renderer": "renderer", "gpu-process": "gpu", "utility": "utility", "zygote": "zygote",
                  "crashpad-handler": "crashpad"}


def _chromium_kind(arguments):
    """The kind of a Chromium process, or None for another program."""
    options = dict(argument[2:].split("=", 1) for argument in arguments
                   if argument.startswith("--") and "=" in argument)
    if "type" not in options:
        return None
    if options.get("utility-sub-type", "").startswith("network."):
        return "network"
    return CHROMIUM_KINDS.get(options["type"], options["type"])


def _name(pid):
    arguments = [argument for argument in Path(f"/proc/{pid}/cmdline").read_bytes().decode(errors="replace")
                 .split("\0") if argument] or [""]
    # Chromium rewrites its command line into one string, its arguments
    # joined by spaces (and NULs after): read by kind, not by that line.
    if len(arguments) == 1 and " --" in arguments[0]:
        arguments = arguments[0].split(" ")
    kind = _chromium_kind(arguments)
    if kind:
        return kind
    # comm is cut at 15 characters; the program's path is not.
    base = arguments[0].rsplit("/", 1)[-1] or Path(f"/proc/{pid}/comm").read_text().strip()
    if base in ("chromium", "chrome"):
        return "ui"
    return SHORT_NAMES.get(base, base)


def _mappings(pid):
    """(start, end, file-backed, resident KiB, PSS KiB) of each mapping."""
    mapping = None
    for line in Path(f"/proc/{pid}/smaps").read_text().splitlines():
        fields = line.split()
        if not fields[0].endswith(":"):  # a mapping's first line: range, mode, offset, device, inode, path
            if mapping:
                yield tuple(mapping)
            start, end = (int(bound, 16) for bound in fields[0].split("-"))
            mapping = [start, end, fields[4] != "0", 0, 0]
        elif fields[0] == "Rss:":
            mapping[3] = int(fields[1])
        elif fields[0] == "Pss:":
            mapping[4] = int(fields[1])
    if mapping:
        yield tuple(mapping)


def _resident_pages(pagemap, start, end):
    """The physical page numbers resident in [start, end)."""
    pagemap.seek(start // PAGE * 8)
    entries = array.array("Q", pagemap.read((end - start) // PAGE * 8))
    return [entry & PFN_MASK for entry in entries if entry & PRESENT]


def tree_pss(root):
    """(total PSS in MiB, {process name: MiB}) of root and its descendants
    as if they were alone on the machine.

    The kernel's PSS splits a page of a file (a library, a shared memory
    buffer) among every process that maps it, so another WebKit program
    running meanwhile (a test, say) would take half of WebKit's libraries
    off the figure. Here anonymous memory counts as the kernel's PSS has it,
    and each resident file page is split among the tree's own mappings of
    it only. Pages of the C library and the like, which the desktop's own
    programs map too, count in full: a little above the kernel's figure,
    alike for every program measured."""
    names, anonymous, pages = {}, {}, {}
    for pid in descendants(root):
        try:
            name = "ui" if pid == root else _name(pid)
            kib, resident = 0, []
            with open(f"/proc/{pid}/pagemap", "rb") as pagemap:
                for start, end, file_backed, rss, pss in _mappings(pid):
                    # Only root reads physical page numbers; others get
                    # the kernel's figure.
                    if not file_backed or os.geteuid() != 0:
                        kib += pss
                    elif rss:
                        resident.extend(_resident_pages(pagemap, start, end))
        except OSError:
            continue  # ended while we looked
        names[pid], anonymous[pid], pages[pid] = name, kib, resident
    mappers = collections.Counter(pfn for pid in names for pfn in pages[pid])
    by_name = {}
    for pid, name in names.items():
        kib = anonymous[pid] + sum(PAGE / 1024 / mappers[pfn] for pfn in pages[pid])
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
