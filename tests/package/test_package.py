"""The Debian package of this build as a user gets it: what it holds and
declares, the desktop's own validators on its files, its maintainer scripts,
and the program run from an unpacked copy under Xvfb against the test
server. Nothing is installed on the machine: the package is unpacked into a
throwaway folder."""
import configparser
import os
import re
import shlex
import shutil
import struct
import subprocess
import tempfile
import unittest
from pathlib import Path

import programs
from harness import IDENTIFIER, EndToEnd

CPACK = os.environ["TESSIK_CPACK"]
CPACK_CONFIG = os.environ["TESSIK_CPACK_CONFIG"]
VERSION = os.environ["TESSIK_VERSION"]
# The program must depend on nothing of the trees it was built from.
BUILT_FROM = [Path(os.environ["TESSIK_SOURCE_DIR"]).resolve(), Path(os.environ["TESSIK_BUILD_DIR"]).resolve()]

ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512]
APPLICATIONS = "usr/share/applications"
DESKTOP_ENTRY = f"{APPLICATIONS}/{IDENTIFIER}.desktop"
METAINFO = f"usr/share/metainfo/{IDENTIFIER}.metainfo.xml"
PROGRAM = "usr/bin/tessik"
EXPECTED_FILES = {PROGRAM, DESKTOP_ENTRY, METAINFO} | {
    f"usr/share/icons/hicolor/{size}x{size}/apps/{IDENTIFIER}.png" for size in ICON_SIZES}


def run(*command, env=None, timeout=120):
    result = subprocess.run([str(part) for part in command], capture_output=True, text=True, env=env,
                            timeout=timeout)
    if result.returncode != 0:
        raise AssertionError(f"{command} ended with {result.returncode}:\n{result.stdout}\n{result.stderr}")
    return result.stdout


class Package:
    """Built once for every test here: the .deb, and its files unpacked."""

    def __init__(self):
        self.folder = Path(tempfile.mkdtemp(prefix="tessik-package-"))
        try:
            run(CPACK, "--config", CPACK_CONFIG, "-G", "DEB", "-B", self.folder / "out", timeout=180)
            debs = sorted((self.folder / "out").glob("*.deb"))
            if len(debs) != 1:
                raise AssertionError(f"CPack made {[deb.name for deb in debs]}, not one package")
            self.deb = debs[0]
            self.root = self.folder / "root"
            run("dpkg-deb", "-x", self.deb, self.root)
        except BaseException:
            self.close()
            raise

    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).strip()

    def desktop_entry(self):
        entry = configparser.ConfigParser(interpolation=None, strict=True)
        entry.optionxform = str
        entry.read_string((self.root / DESKTOP_ENTRY).read_text())
        return entry

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)


package = None


def setUpModule():
    global package
    package = Package()


def tearDownModule():
    package.close()


def png_size(path):
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError(f"{path} is no PNG")
    return struct.unpack(">II", data[16:24])


class PackageContents(unittest.TestCase):
    def test_name_and_control_fields(self):
        architecture = run("dpkg", "--print-architecture").strip()
        self.assertEqual(package.deb.name, f"tessik_{VERSION}_{architecture}.deb")
        self.assertEqual(package.field("Package"), "tessik")
        self.assertEqual(package.field("Version"), VERSION)
        self.assertEqual(package.field("Architecture"), architecture)
        # Computed from the libraries the program links, not listed by hand.
        depends = [alternative.split()[0] for part in package.field("Depends").split(",")
                   for alternative in part.split("|")]
        for runtime in ("libwebkit2gtk-4.1-0", "libgtk-3-0"):
            self.assertIn(runtime, depends)

    def test_files_owners_and_modes(self):
        listing = run("dpkg-deb", "-c", package.deb).splitlines()
        files = {}
        for line in listing:
            mode, owner, _, _, _, path = line.split(None, 5)
            if mode.startswith("-"):
                files[path.removeprefix("./")] = (mode, owner)
        self.assertEqual(set(files), EXPECTED_FILES)
        self.assertEqual(files[PROGRAM], ("-rwxr-xr-x", "root/root"))
        for path in EXPECTED_FILES - {PROGRAM}:
            self.assertEqual(files[path], ("-rw-r--r--", "root/root"), path)

    def test_icons_have_the_size_their_folder_names(self):
        for size in ICON_SIZES:
            path = package.root / f"usr/share/icons/hicolor/{size}x{size}/apps/{IDENTIFIER}.png"
            self.assertEqual(png_size(path), (size, size))

    def test_desktop_entry_and_metadata(self):
        entry = package.desktop_entry()
        main = entry["Desktop Entry"]
        self.assertEqual(main["Name"], "Tessik")
        self.assertTrue(main["GenericName"])
        self.assertEqual(main["Exec"], "tessik %U")
        self.assertEqual(main["Icon"], IDENTIFIER)
        self.assertEqual(main["StartupWMClass"], IDENTIFIER)
        self.assertEqual(main["MimeType"], "x-scheme-handler/app.tessik;")
        self.assertIn("Categories", main)
        self.assertEqual(main["Actions"], "quit;")
        self.assertEqual(dict(entry["Desktop Action quit"]), {"Name": "Quit", "Exec": "tessik --quit"})

        # The desktop's own checks, on the files as installed.
        run("desktop-file-validate", package.root / DESKTOP_ENTRY)
        run("appstreamcli", "validate", "--no-net", package.root / METAINFO)
        metainfo = (package.root / METAINFO).read_text()
        self.assertIn(f"<id>{IDENTIFIER}</id>", metainfo)
        self.assertIn(f'<launchable type="desktop-id">{IDENTIFIER}.desktop</launchable>', metainfo)


class MaintainerScripts(unittest.TestCase):
    """postinst and postrm refresh the desktop's caches with whichever of
    the two tools the system has, and succeed without them."""

    TOOLS = ("update-desktop-database", "gtk-update-icon-cache")

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="tessik-scripts-"))
        self.addCleanup(shutil.rmtree, self.folder, True)
        run("dpkg-deb", "-e", package.deb, self.folder / "control")
        self.log = self.folder / "calls.log"

    def run_script(self, script, argument, tools):
        """Runs the script with only the given tools on PATH, each a stand-in
        that records how it was called. Returns the calls."""
        bin_dir = self.folder / "bin"
        shutil.rmtree(bin_dir, ignore_errors=True)
        bin_dir.mkdir()
        for tool in tools:
            stand_in = bin_dir / tool
            stand_in.write_text(f'#!/bin/sh\necho "{tool} $*" >> "{self.log}"\n')
            stand_in.chmod(0o755)
        self.log.unlink(missing_ok=True)
        path = self.folder / "control" / script
        self.assertTrue(os.access(path, os.X_OK), f"{script} is not executable")
        result = subprocess.run(["/bin/sh", path, argument], env={"PATH": str(bin_dir)}, capture_output=True,
                                text=True, timeout=20)
        self.assertEqual(result.returncode, 0, result.stderr)
        return self.log.read_text().splitlines() if self.log.exists() else []

    def test_caches_are_refreshed_with_the_tools_present(self):
        refreshed = ["update-desktop-database -q /usr/share/applications",
                     "gtk-update-icon-cache -q -t -f /usr/share/icons/hicolor"]
        cases = [
            ("postinst", "configure", self.TOOLS, refreshed),
            ("postinst", "configure", self.TOOLS[:1], refreshed[:1]),
            ("postinst", "configure", (), []),
            ("postinst", "abort-upgrade", self.TOOLS, []),
            ("postrm", "remove", self.TOOLS, refreshed),
            ("postrm", "purge", self.TOOLS[1:], refreshed[1:]),
            ("postrm", "upgrade", self.TOOLS, []),
        ]
        for script, argument, tools, expected in cases:
            with self.subTest(script=script, argument=argument, tools=tools):
                self.assertEqual(self.run_script(script, argument, tools), expected)


class UnpackedProgram(EndToEnd):
    """The program as the package installs it, run from the unpacked copy."""

    def program(self):
        return package.root / PROGRAM

    def tearDown(self):
        # A launch by the desktop that went wrong would stay behind.
        for pid in programs.running(self.desktop.home, self.program()):
            programs.end(pid, self.desktop.home, programs.signal.SIGKILL, binary=self.program())
        super().tearDown()

    def test_start_at_login_stays_hidden_and_ends_on_sigterm(self):
        # Hidden at the last exit: a start at login leaves it hidden.
        programs.write_hidden_state(self.state_file())
        app = self.start("--at-login", program=self.program())
        self.server.wait_report("loaded", timeout=60)
        # The window is made before the page loads: a show would have reached
        # the window manager by now.
        self.desktop.sync_wm()
        self.assertEqual(self.desktop.visible_windows(), [])
        self.assertTrue(app.alive())
        self.assertEqual(os.readlink(f"/proc/{app.process.pid}/exe"), str(self.program()))
        self.assert_nothing_mapped_from_the_build(app.process.pid)
        self.assertEqual(app.terminate(), 0)

    def assert_nothing_mapped_from_the_build(self, pid):
        mapped = {line.split(None, 5)[5].strip() for line in Path(f"/proc/{pid}/maps").read_text().splitlines()
                  if len(line.split(None, 5)) == 6}
        libraries = {path for path in mapped if re.search(r"\.so(\.|$)", path)}
        self.assertTrue(libraries)
        for path in libraries:
            self.assertTrue(path.startswith(("/usr/lib/", "/lib/")), f"{path} is not a system library")
        for path in mapped:
            for tree in BUILT_FROM:
                self.assertFalse(Path(path).is_relative_to(tree), f"{path} comes from {tree}")

    def test_desktop_entry_matches_the_window_and_takes_links_and_quit(self):
        root_share = package.root / "usr/share"
        # What the system has once the package is in: its program on PATH,
        # its entry among the applications, and the handler cache that
        # postinst refreshes.
        self.desktop.env["PATH"] = f"{package.root / 'usr/bin'}:{os.environ['PATH']}"
        self.desktop.env["XDG_DATA_DIRS"] = f"{root_share}:/usr/local/share:/usr/share"
        run("update-desktop-database", root_share / "applications")
        entry = package.desktop_entry()

        app = self.start(scenario="deep_link.html", program=self.program())
        listening = self.server.wait_report("listening", timeout=60)
        self.assertEqual(listening["listening"]["ok"], True)
        window = self.desktop.wait_window()
        # The desktop ties the window to the entry by its class; the name
        # matches the entry's too, as the Wayland application id does.
        wm_class = self.desktop.run("xprop", "-id", window, "WM_CLASS").stdout
        name, window_class = re.findall(r'"([^"]*)"', wm_class)
        self.assertEqual(window_class, entry["Desktop Entry"]["StartupWMClass"])
        self.assertEqual(name, IDENTIFIER)

        # A link of the scheme goes to the entry's Exec, which hands it over.
        self.desktop.run("gio", "open", "app.tessik://item/1")
        event = self.server.wait_report("deep-link")
        self.assertEqual(event["payload"], ["app.tessik://item/1"])

        # The entry's Quit action ends the running program the normal way.
        quit_command = shlex.split(entry["Desktop Action quit"]["Exec"])
        self.assertEqual(self.desktop.run(*quit_command).returncode, 0)
        self.assertEqual(app.wait(), 0)


if __name__ == "__main__":
    unittest.main()
