"""End-to-end bench: the real program under Xvfb with a window manager, in a
private D-Bus session, loading pages from a local https server.

Scenario pages report back to the server with POST /report; tests wait for
those reports and look at windows, files and processes.
"""
import json
import os
import select
import shutil
import signal
import ssl
import subprocess
import tempfile
import threading
import time
import unittest
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

HERE = Path(__file__).resolve().parent
PAGES = HERE / "pages"

TESSIK = os.environ["TESSIK_BINARY"]
CERT_DIR = os.environ["TESSIK_CERT_DIR"]
PORT = int(os.environ["TESSIK_TEST_PORT"])
IDENTIFIER = os.environ["TESSIK_IDENTIFIER"]
# Where GApplication exports the program's actions on the session bus.
OBJECT_PATH = "/" + IDENTIFIER.replace(".", "/").replace("-", "_")


class Server:
    """The hosted application as far as a test is concerned.

    "/" serves the current scenario page; every other path is looked up by
    a test-provided route, then in pages/. It serves with the certificate
    that developer builds trust, unless given another (certificate and key
    files).
    """

    def __init__(self, certificate=None):
        # Reports come on separate connections and may arrive in any order;
        # every one stays here until a test takes it, whatever kind it waits
        # for meanwhile.
        self._unread = []
        self._arrived = threading.Condition()
        self.scenario = "blank.html"
        self.routes = {}
        self.requests = []
        server = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def _send(self, status, body, content_type="text/html; charset=utf-8", headers=()):
                self.send_response(status)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                for name, value in headers:
                    self.send_header(name, value)
                self.end_headers()
                self.wfile.write(body)

            def do_GET(self):
                server.requests.append(("GET", self.path, dict(self.headers)))
                path = self.path.split("?", 1)[0]
                if path in server.routes:
                    answer = server.routes[path](self)
                    # A route that answered by itself (to cut a response short, say).
                    if answer is None:
                        return
                    status, body, content_type, headers = answer
                    return self._send(status, body, content_type, headers)
                name = server.scenario if path == "/" else path.lstrip("/")
                file = (PAGES / name).resolve()
                if PAGES not in file.parents or not file.is_file():
                    return self._send(404, b"not found", "text/plain")
                self._send(200, file.read_bytes())

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                body = self.rfile.read(length)
                server.requests.append(("POST", self.path, dict(self.headers)))
                if self.path == "/report":
                    server._add_report(json.loads(body or b"null"))
                    return self._send(204, b"", "text/plain")
                self._send(404, b"not found", "text/plain")

        self.httpd = ThreadingHTTPServer(("127.0.0.1", PORT), Handler)
        self.httpd.daemon_threads = True
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*(certificate or (f"{CERT_DIR}/localhost.pem", f"{CERT_DIR}/localhost.key")))
        self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    @staticmethod
    def _matches(report, kind):
        return kind is None or (isinstance(report, dict) and report.get("kind") == kind)

    def _add_report(self, report):
        with self._arrived:
            self._unread.append(report)
            self._arrived.notify_all()

    def wait_report(self, kind=None, timeout=30):
        """Takes the oldest unread report (of the given kind), waiting for it
        if there is none yet. Reports of other kinds stay unread."""
        deadline = time.monotonic() + timeout
        with self._arrived:
            while True:
                for index, report in enumerate(self._unread):
                    if self._matches(report, kind):
                        return self._unread.pop(index)
                left = deadline - time.monotonic()
                if left <= 0:
                    kinds = [report.get("kind") if isinstance(report, dict) else report for report in self._unread]
                    raise AssertionError(f"no report{' of kind ' + kind if kind else ''} within {timeout}s; "
                                         f"unread kinds: {kinds}")
                self._arrived.wait(left)

    def unread(self, kind=None):
        """The reports (of the given kind) that no test has taken yet, oldest
        first. They stay unread."""
        with self._arrived:
            return [report for report in self._unread if self._matches(report, kind)]

    def no_report(self, seconds, kind=None):
        """The unread reports (of the given kind) after waiting seconds, as a
        list; they stay unread, so a later wait_report still finds them.

        A fixed wait proves little on a slow machine: prefer waiting for a
        report that can only come after the one that must not, then unread().
        """
        time.sleep(seconds)
        return self.unread(kind)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Desktop:
    """Xvfb, a window manager and a private home folder. The window manager
    is openbox, or GNOME's mutter for the tests of what a desktop that keeps
    windows from taking the focus does."""

    WINDOW_MANAGERS = {
        "openbox": ["openbox", "--sm-disable"],
        "mutter": ["mutter", "--x11", "--replace", "--sm-disable"],
        # A Wayland compositor with a screen of its own and no seat: windows
        # show, but nothing can take the focus.
        "mutter-wayland": ["mutter", "--wayland", "--headless", "--no-x11", "--virtual-monitor", "1280x800",
                           "--sm-disable", "--wayland-display", "tessik-wayland"],
    }

    def __init__(self, window_manager="openbox"):
        self.window_manager = window_manager
        self.home = Path(tempfile.mkdtemp(prefix="tessik-e2e-"))
        self.xvfb = None
        self.wm = None
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    def _start(self):
        read, write = os.pipe()
        # Without -noreset the server resets whenever its last client leaves,
        # and a client still connecting then (openbox, while the check below
        # comes and goes) loses its connection.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read, "rb", buffering=0) as pipe:
            self.display = ":" + self._display_number(pipe, timeout=30)
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": self.display,
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_DATA_HOME": str(self.home / ".local/share"),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "XDG_RUNTIME_DIR": str(self.home / "runtime"),
            "NO_AT_BRIDGE": "1",
            # No desktop here has a status area: the program's one notice
            # about running on would land among the notifications and
            # files other tests count. test_tray takes this away.
            "TESSIK_TEST_BACKGROUND_NOTICE": "0",
            "GDK_BACKEND": "x11",
            # Xvfb has no GPU; software rendering keeps the web process alive.
            "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
            "WEBKIT_DISABLE_DMABUF_RENDERER": "1",
            "LIBGL_ALWAYS_SOFTWARE": "1",
        })
        (self.home / "runtime").mkdir(mode=0o700)
        self.wm_log = self.home / f"{self.window_manager}.log"
        with open(self.wm_log, "w") as log:
            self.wm = subprocess.Popen(self.WINDOW_MANAGERS[self.window_manager], env=self.env,
                                       stdout=subprocess.DEVNULL, stderr=log)
        if self.window_manager == "mutter-wayland":
            self._wait_for_compositor(self.home / "runtime" / "tessik-wayland", timeout=30)
            del self.env["DISPLAY"]
            self.env.update({"WAYLAND_DISPLAY": "tessik-wayland", "GDK_BACKEND": "wayland"})
        else:
            self._wait_for_wm(timeout=30)

    def _wait_for_compositor(self, socket, timeout):
        deadline = time.monotonic() + timeout
        while not socket.is_socket():
            if self.wm.poll() is not None or time.monotonic() > deadline:
                raise AssertionError(f"mutter made no Wayland display within {timeout}s: "
                                     f"{self.wm_log.read_text(errors='replace')}")
            time.sleep(0.1)

    def _display_number(self, pipe, timeout):
        """Xvfb writes its display number once it accepts clients."""
        deadline = time.monotonic() + timeout
        text = b""
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"Xvfb gave no display number within {timeout}s")
            ready, _, _ = select.select([pipe], [], [], left)
            if not ready:
                continue
            chunk = pipe.read(64)
            if not chunk:
                raise AssertionError(f"Xvfb ended (status {self.xvfb.poll()}) before giving a display number")
            text += chunk
        return text.decode().strip()

    def _wait_for_wm(self, timeout):
        """The window manager is ready once it names its check window on the
        root: it has taken over window management by then, so new windows get
        frames and the moves and states the tests ask for."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.wm.poll() is not None:
                raise AssertionError(f"{self.window_manager} ended with status {self.wm.returncode}: "
                                     f"{self.wm_log.read_text(errors='replace')}")
            check = self.run("xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK", check=False).stdout
            if "window id #" in check:
                return
            time.sleep(0.1)
        raise AssertionError(f"{self.window_manager} did not take over the display within {timeout}s: "
                             f"{self.wm_log.read_text(errors='replace')}")

    def sync_wm(self, timeout=30):
        """Returns once openbox has handled every request made before the
        call, such as a client's map or move requests: it takes them in
        turn, and this one asks it to change a harmless root property."""
        def desktops():
            out = self.run("xprop", "-root", "-notype", "_NET_NUMBER_OF_DESKTOPS").stdout
            return int(out.rsplit("=", 1)[1])
        target = 5 if desktops() == 4 else 4
        self.run("wmctrl", "-n", str(target))
        deadline = time.monotonic() + timeout
        while desktops() != target:
            if time.monotonic() > deadline:
                raise AssertionError(f"openbox did not answer within {timeout}s")
            time.sleep(0.05)

    def run(self, *command, check=True, timeout=20):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=timeout)
        if check and result.returncode != 0:
            raise AssertionError(f"{command} failed: {result.stderr}")
        return result

    def visible_windows(self, name="Tessik"):
        result = self.run("xdotool", "search", "--onlyvisible", "--name", f"^{name}$", check=False)
        return [line for line in result.stdout.split() if line]

    def wait_window(self, name="Tessik", timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            windows = self.visible_windows(name)
            if windows:
                return windows[0]
            time.sleep(0.2)
        raise AssertionError(f"no visible window named {name!r} within {timeout}s")

    def wait_no_window(self, name="Tessik", timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.visible_windows(name):
                return
            time.sleep(0.2)
        raise AssertionError(f"window {name!r} still visible after {timeout}s")

    def geometry(self, window):
        """(x, y, width, height) of the client area, from the X server."""
        out = self.run("xwininfo", "-id", window).stdout
        values = {}
        for line in out.splitlines():
            line = line.strip()
            for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                if line.startswith(key + ":"):
                    values[key] = int(line.split(":")[1])
        return (values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"])

    def move(self, window, x, y, timeout=10):
        """Moves the window's frame to (x, y) and returns the client area's
        geometry once the X server has it moved: xdotool's --sync may
        return before openbox has placed the frame."""
        before = self.geometry(window)
        self.run("xdotool", "windowmove", "--sync", window, str(x), str(y))
        deadline = time.monotonic() + timeout
        while (now := self.geometry(window))[:2] == before[:2]:
            if time.monotonic() > deadline:
                raise AssertionError(f"the window did not move from {before[:2]} within {timeout}s")
            time.sleep(0.1)
        return now

    def resize(self, window, width, height, timeout=10):
        """Resizes the client area and returns its geometry once the X
        server has it at that size."""
        self.run("xdotool", "windowsize", "--sync", window, str(width), str(height))
        deadline = time.monotonic() + timeout
        while (now := self.geometry(window))[2:] != (width, height):
            if time.monotonic() > deadline:
                raise AssertionError(f"the window is {now[2:]}, not {(width, height)}, after {timeout}s")
            time.sleep(0.1)
        return now

    def page_point(self, window, inner_height, x, y):
        """Screen coordinates of a point of the page, given in CSS pixels
        from the top left of the web view, which fills the window below the
        menu bar; inner_height is the page's window.innerHeight."""
        left, top, _, height = self.geometry(window)
        return left + round(x), top + height - inner_height + round(y)

    def key(self, window, keys):
        self.run("xdotool", "windowactivate", "--sync", window, check=False)
        time.sleep(0.3)
        self.run("xdotool", "key", "--clearmodifiers", keys)

    def open_menus(self):
        """The program's menus on screen: windows of the popup menu type."""
        found = self.run("xdotool", "search", "--onlyvisible", "--class", "tessik", check=False).stdout.split()
        return [window for window in found
                if "POPUP_MENU" in self.run("xprop", "-id", window, "_NET_WM_WINDOW_TYPE", check=False).stdout]

    def wait_menus(self, shown, timeout=30):
        deadline = time.monotonic() + timeout
        while bool(self.open_menus()) != shown:
            if time.monotonic() > deadline:
                raise AssertionError(f"a menu is {'not ' if shown else ''}open after {timeout}s")
            time.sleep(0.1)

    def choose_by_keys(self, keys):
        """Once a menu is up, and so holds the keyboard, moves through it."""
        self.wait_menus(shown=True)
        self.run("xdotool", "key", *keys)
        self.wait_menus(shown=False)

    def choose_from_first_menu(self, window, inner_height, keys):
        """Clicks the menu bar's first menu and moves through it by keys;
        inner_height is the page's window.innerHeight."""
        x, y, _, height = self.geometry(window)
        bar = height - inner_height
        self.run("xdotool", "mousemove", "--sync", str(x + 20), str(y + bar // 2), "click", "1")
        self.choose_by_keys(keys)

    def wm_state(self, window):
        """The window manager's _NET_WM_STATE of a window, as xprop prints it."""
        return self.run("xprop", "-id", window, "_NET_WM_STATE").stdout

    def maximized(self, window):
        state = self.wm_state(window)
        return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state

    def screenshot(self, path):
        self.run("import", "-window", "root", str(path))

    def close(self):
        for process in (self.wm, self.xvfb):
            if process is None:
                continue
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(self.home, ignore_errors=True)


class App:
    """One run of the real program."""

    def __init__(self, desktop, *args, program=TESSIK, env=None):
        self.desktop = desktop
        self.stderr_path = desktop.home / f"stderr-{time.monotonic_ns()}.log"
        self.stderr = open(self.stderr_path, "w")
        self._asked = 0
        self.process = subprocess.Popen([str(program), *args], env={**desktop.env, **(env or {})},
                                        stdout=subprocess.DEVNULL, stderr=self.stderr)

    def alive(self):
        return self.process.poll() is None

    def wait(self, timeout=20):
        try:
            return self.process.wait(timeout)
        finally:
            self.stderr.close()

    def stderr_text(self):
        self.stderr.flush()
        return self.stderr_path.read_text(errors="replace")

    def test_lines(self, tag):
        """The texts of the "Tessik test <tag>: <text>" lines that developer
        builds write for the tests, oldest first."""
        prefix = f"Tessik test {tag}: "
        return [line[len(prefix):] for line in self.stderr_text().splitlines() if line.startswith(prefix)]

    def wait_test_line(self, tag, count=1, timeout=30):
        """The text of the count-th line of that tag, once it is there."""
        deadline = time.monotonic() + timeout
        while True:
            lines = self.test_lines(tag)
            if len(lines) >= count:
                return lines[count - 1]
            if not self.alive():
                raise AssertionError(f"the program ended before writing {tag!r} line {count}: {self.stderr_text()}")
            if time.monotonic() > deadline:
                raise AssertionError(f"no {tag!r} line {count} within {timeout}s; there are {len(lines)}")
            time.sleep(0.1)

    def _ask(self, action, *parameters, timeout=30):
        """Activates one of the developer build's test actions on the session
        bus (once the program has taken its name there), with a fresh tag
        before the parameters, and returns the text written for that tag."""
        self._asked += 1
        tag = f"{action}-{self._asked}"
        # GVariant text: quoted strings, the parameter boxed in a variant.
        quoted = ["'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'" for text in (tag, *parameters)]
        value = f"({', '.join(quoted)})" if parameters else quoted[0]
        parameter = f"[<{value}>]"
        deadline = time.monotonic() + timeout
        while True:
            called = self.desktop.run("gdbus", "call", "--session", "--dest", IDENTIFIER, "--object-path", OBJECT_PATH,
                                      "--method", "org.gtk.Actions.Activate", action, parameter, "{}", check=False)
            if called.returncode == 0:
                break
            if not self.alive() or time.monotonic() > deadline:
                raise AssertionError(f"cannot activate {action}: {called.stderr}")
            time.sleep(0.2)
        return self.wait_test_line(tag, timeout=timeout)

    def helper_pids(self, name):
        """The ids of the processes below the program whose name starts with
        name, as the kernel keeps it (15 characters at most): "WebKitWebProces"
        for the web process, "WebKitNetworkPr" for the network process."""
        parents, names = {}, {}
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                stat = (entry / "stat").read_text()
            except OSError:
                continue
            # pid (comm) state ppid ...: the name may hold spaces and brackets.
            names[int(entry.name)] = stat[stat.index("(") + 1:stat.rindex(")")]
            parents[int(entry.name)] = int(stat[stat.rindex(")") + 2:].split()[1])

        def below(pid):
            while pid in parents and pid > 1:
                pid = parents[pid]
                if pid == self.process.pid:
                    return True
            return False
        return sorted(pid for pid, comm in names.items() if comm.startswith(name[:15]) and below(pid))

    def wait_helper_pid(self, name, other_than=(), timeout=60):
        """The id of the one process named so below the program that is not
        among other_than, once there is one."""
        deadline = time.monotonic() + timeout
        while True:
            found = [pid for pid in self.helper_pids(name) if pid not in other_than]
            if len(found) == 1:
                return found[0]
            if time.monotonic() > deadline:
                raise AssertionError(f"not one new {name} process within {timeout}s: {found}")
            time.sleep(0.1)

    def evaluate(self, world, script):
        """The result, as a string, of script run in the window's current
        document, in the "page" or the "bridge" script world."""
        return self._ask("test-evaluate", world, script)

    def spelling_languages(self):
        """The languages the web view's spell checker loaded."""
        return json.loads(self._ask("test-spelling"))

    def terminate(self):
        if self.alive():
            self.process.send_signal(signal.SIGTERM)
        return self.wait()

    def kill(self):
        if self.alive():
            self.process.kill()
            self.process.wait()
        self.stderr.close()


class EndToEnd(unittest.TestCase):
    """Gives every test a fresh desktop, home folder and server. A test class
    that sets server_at_start to False starts with no server listening, and
    brings one up with start_server(); one that sets window_manager to
    "mutter" runs under GNOME's window manager instead of openbox."""

    server_at_start = True
    window_manager = "openbox"

    def setUp(self):
        self.server = Server() if self.server_at_start else None
        try:
            self.desktop = Desktop(self.window_manager)
        except BaseException:
            # tearDown does not run when setUp fails.
            if self.server:
                self.server.close()
            raise
        self.apps = []

    def tearDown(self):
        for app in self.apps:
            app.kill()
        self.desktop.close()
        if self.server:
            self.server.close()

    def wait_until(self, condition, what, timeout=15):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.1)
        self.fail(f"{what} did not happen within {timeout}s")

    def serve_steps(self):
        """For a page that fetches /step and runs each new step it finds
        there (notifications.html, unresponsive_desktop.html), reporting its
        result as "step"."""
        self.step = {"n": 0}
        self.server.routes["/step"] = lambda request: (200, json.dumps(self.step).encode(), "application/json", [])

    def run_step(self, kind, **values):
        """Has the page run one step and returns its result."""
        self.step = dict(values, n=self.step["n"] + 1, kind=kind)
        report = self.server.wait_report("step", timeout=60)
        self.assertEqual(report["n"], self.step["n"])
        self.assertNotIn("error", report["result"] or {}, report)
        return report["result"]

    def start_server(self, certificate=None, scenario=None):
        """A server on the test port in place of the one there was, if any."""
        if self.server:
            self.server.close()
        self.server = Server(certificate)
        if scenario:
            self.server.scenario = scenario
        return self.server

    def start(self, *args, scenario=None, program=TESSIK, env=None):
        if scenario:
            self.server.scenario = scenario
        app = App(self.desktop, *args, program=program, env=env)
        self.apps.append(app)
        return app

    def start_following_link(self, address):
        """Starts the program on a page that follows a link to address, as
        a user's click would (a download, say), once it has loaded."""
        self.server.routes["/"] = lambda request: (302, b"", "text/plain",
                                                   [("Location", f"/download.html?from={address}")])
        app = self.start()
        self.server.wait_report("loaded", timeout=60)
        return app

    def start_and_load(self, *args, scenario="blank.html"):
        app = self.start(*args, scenario=scenario)
        report = self.server.wait_report("loaded", timeout=60)
        return app, report

    def state_file(self):
        return self.state_dir / ".window-state.json"

    @property
    def state_dir(self):
        return self.desktop.home / ".config" / IDENTIFIER


def stop_process(process):
    """Ends a helper process the harness started: politely, then for sure."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


# --- Notification daemon -----------------------------------------------------
# Only the notification tests start one: dunst on the test's display, in the
# test's private D-Bus session, driven and read through dunstctl.

class NotificationDaemon:
    """dunst with a configuration of its own: notifications never time out,
    the body is read as markup (so it announces "body-markup"), and its
    context menu is a script that chooses the action titled as told."""

    def __init__(self, desktop, timeout=30):
        self.desktop = desktop
        folder = desktop.home / "dunst"
        folder.mkdir()
        self._choice = folder / "choice"
        picker = folder / "pick-action"
        # dunst offers each action as a line "#<title> (<summary>) [<id>,<key>]".
        picker.write_text(f'#!/bin/sh\ngrep -F -m1 "#$(cat {self._choice}) ("\n')
        picker.chmod(0o755)
        config = folder / "dunstrc"
        config.write_text(
            "[global]\n"
            "    markup = full\n"
            f"    dmenu = {picker}\n"
            "    history_length = 100\n"
            "[urgency_low]\n    timeout = 0\n"
            "[urgency_normal]\n    timeout = 0\n"
            "[urgency_critical]\n    timeout = 0\n")
        self.log_path = folder / "dunst.log"
        with open(self.log_path, "w") as log:
            self.process = subprocess.Popen(["dunst", "-config", str(config)], env=desktop.env,
                                            stdout=log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + timeout
        while self._ctl("debug", check=False).returncode != 0:
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise AssertionError(f"dunst did not take the bus name: {self.log_path.read_text(errors='replace')}")
            time.sleep(0.1)

    def _ctl(self, *args, check=True):
        return self.desktop.run("dunstctl", *args, check=check)

    def displayed(self):
        return int(self._ctl("count", "displayed").stdout.strip())

    def wait_displayed(self, count, timeout=30):
        deadline = time.monotonic() + timeout
        while self.displayed() != count:
            if time.monotonic() > deadline:
                raise AssertionError(f"dunst does not show {count} notification(s) after {timeout}s "
                                     f"but {self.displayed()}")
            time.sleep(0.1)

    def history(self):
        """The notifications dunst has closed, newest first, as plain dicts
        (summary, body, appname, ...)."""
        data = json.loads(self._ctl("history").stdout)["data"][0]
        return [{key: value["data"] for key, value in entry.items()} for entry in data]

    def wait_downloaded(self, name, timeout=30):
        """Until the program announces the download stored as name, which it
        does once the file is whole and in place; the notice is then closed.
        The file itself is no sign: its name may appear before its bytes."""
        self.wait_displayed(1, timeout)
        self.close_all()
        self.wait_displayed(0, timeout)
        summary = self.history()[0]["summary"]
        if summary != f"{name} downloaded":
            raise AssertionError(f"the program announced {summary!r}, not {name} downloaded")

    def default_action(self, position=0):
        """The user clicks the notification shown at position."""
        self._ctl("action", str(position))

    def choose_action(self, title):
        """The user picks the action titled so from the context menu."""
        self._choice.write_text(title)
        self._ctl("context")

    def close_last(self):
        self._ctl("close")

    def close_all(self):
        self._ctl("close-all")

    def stop(self):
        stop_process(self.process)


# --- Recorders of what the program hands to the desktop -------------------

class SchemeRecorder:
    """The default handler of the given URL schemes, registered in the
    private XDG folders so that GIO's real lookup finds it: each URL it is
    started with becomes a line of its log."""

    SCRIPT = "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"{log}\"\n"

    def __init__(self, desktop, schemes):
        self.log = desktop.home / "opened.log"
        apps = desktop.home / ".local/share/applications"
        apps.mkdir(parents=True, exist_ok=True)
        script = desktop.home / "scheme-recorder.sh"
        script.write_text(self.SCRIPT.format(log=self.log))
        script.chmod(0o755)
        (apps / "scheme-recorder.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=Recorder\n"
            f"Exec={script} %u\nMimeType=" + "".join(f"x-scheme-handler/{s};" for s in schemes) + "\n")
        config = desktop.home / ".config"
        config.mkdir(parents=True, exist_ok=True)
        (config / "mimeapps.list").write_text(
            "[Default Applications]\n" + "".join(f"x-scheme-handler/{s}=scheme-recorder.desktop\n" for s in schemes))

    def lines(self):
        return self.log.read_text().splitlines() if self.log.exists() else []

    def through(self, last, timeout=30):
        """Everything handed over up to and including last, once last is
        there (or whatever there is after the timeout)."""
        deadline = time.monotonic() + timeout
        while True:
            lines = self.lines()
            if last in lines or time.monotonic() > deadline:
                return lines
            time.sleep(0.1)


def _python_with_gi():
    """An interpreter that has GObject introspection: the one running the
    tests, or the system's."""
    import sys
    for candidate in (sys.executable, "/usr/bin/python3"):
        found = subprocess.run([candidate, "-c", "from gi.repository import Gio"], capture_output=True)
        if found.returncode == 0:
            return candidate
    raise AssertionError("no python3 with GObject introspection (Debian: python3-gi)")


class _BusServiceProcess:
    """A stand-in desktop service run as a process of its own on the private
    session bus. Its script prints "ready" once its bus name is its own and
    writes one JSON line to self.log for each thing it sees."""

    def __init__(self, desktop, arguments, log, what, timeout=30):
        self.log = log
        self.process = subprocess.Popen(
            [_python_with_gi(), *map(str, arguments)],
            env=desktop.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        line = self.process.stdout.readline().strip() if ready else ""
        if line != "ready":
            self.close()
            raise AssertionError(f"{what} did not take its bus name: {line!r}")

    def _entries(self):
        if not self.log.exists():
            return []
        return [json.loads(line) for line in self.log.read_text().splitlines()]

    def close(self):
        if self.process.poll() is None:
            stop_process(self.process)
        self.process.stdout.close()


class StandInService(_BusServiceProcess):
    """A desktop service on the private session bus, "notifications",
    "file-manager" or "status-watcher", that records every call as
    {"method": ..., "args": [...]}. An answering one answers each call (the
    file manager); a silent one never answers (it answers only the
    notification server's capability questions), as a hung program."""

    def __init__(self, desktop, kind, answering):
        mode = "answered" if answering else "held"
        log = desktop.home / f"{mode}-{kind}.log"
        super().__init__(desktop, [HERE / "stand_in_bus_service.py", kind, mode, log], log, f"the {mode} {kind} stand-in")

    def calls(self, method=None):
        return [call for call in self._entries() if method is None or call["method"] == method]

    def wait_calls(self, count, method=None, timeout=60):
        """The calls (of method, if given) once there are count of them."""
        deadline = time.monotonic() + timeout
        while len(self.calls(method)) < count:
            if time.monotonic() > deadline:
                raise AssertionError(f"{len(self.calls(method))} {method or ''} call(s), not {count}, after {timeout}s")
            time.sleep(0.1)
        return self.calls(method)


def FileManagerRecorder(desktop):
    """A file manager that records every call and answers it."""
    return StandInService(desktop, "file-manager", answering=True)


def SilentService(desktop, kind):
    """A desktop service that takes calls and never answers them."""
    return StandInService(desktop, kind, answering=False)


class StatusNotifierWatcher(_BusServiceProcess):
    """A panel's status area on the private session bus: it owns
    org.kde.StatusNotifierWatcher and records each item that registers;
    ask() talks to a registered item as the panel would."""

    SCRIPT = HERE / "status_notifier_watcher.py"

    def __init__(self, desktop):
        self.desktop = desktop
        log = desktop.home / f"watcher-{time.monotonic_ns()}.log"
        super().__init__(desktop, [self.SCRIPT, "watch", log], log, "the stand-in status area")

    def registrations(self):
        return [entry for entry in self._entries() if "service" in entry]

    def signals(self, name):
        """The arguments of each signal of that name the items sent, in order."""
        return [entry["args"] for entry in self._entries() if entry.get("signal") == name]

    def wait_registration(self, timeout=60):
        """The first item's registration, once it is there."""
        deadline = time.monotonic() + timeout
        while not self.registrations():
            if time.monotonic() > deadline:
                raise AssertionError(f"no item registered within {timeout}s")
            time.sleep(0.1)
        return self.registrations()[0]

    def ask(self, bus_name, question, *arguments):
        """The item's answer to question, as status_notifier_watcher.py
        describes."""
        asked = subprocess.run([_python_with_gi(), str(self.SCRIPT), "ask", bus_name, question, *arguments],
                               env=self.desktop.env, capture_output=True, text=True, timeout=60)
        if asked.returncode != 0:
            raise AssertionError(f"asking the item {question} failed: {asked.stderr}")
        return json.loads(asked.stdout)

