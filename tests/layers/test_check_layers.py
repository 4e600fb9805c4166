"""The layer check itself: it passes a tree that keeps to the table and
names each include that breaks it."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)


def run_checker(files):
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, files)
        done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True, check=False)
        return done.returncode, done.stdout


# Every include here follows the table.
CLEAN = {
    "base/log.h": "#pragma once\n",
    "web/url.h": '#include "base/log.h"\n',
    "shell/shell.h": '#include "web/url.h"\n',
    "shell/macos/open_tool.h": '#include "shell/shell.h"\n',
    "shell/gtk/gtk_shell.cpp": '#include "shell/shell.h"\n#include "shell/gtk/gtk_backend.h"\n',
    "shell/gtk/gtk_backend.h": "#pragma once\n",
    "shell/fake/fake_shell.h": '#include "shell/shell.h"\n',
    "base/testing/temp_home.h": "#pragma once\n",
    "bridge/command.h": '#include "shell/shell.h"\n#include "shell/macos/open_tool.h"\n',
    "bridge/tests/module_call.h": "#pragma once\n",
    "bridge/tests/command_test.cpp": '#include "bridge/command.h"\n#include "shell/fake/fake_shell.h"\n'
                                     '#include "base/testing/temp_home.h"\n#include "module_call.h"\n',
    "services/opener/opener.cpp": '#include "bridge/command.h"\n',
    "main_window/main_window.cpp": '#include "bridge/command.h"\n',
    "app/main.cpp": '#include "services/opener/opener.h"\n#include "shell/gtk/gtk_shell.h"\n'
                    '#include "app/build_settings.h"\n',
}


class LayerCheck(unittest.TestCase):
    def test_a_tree_that_keeps_to_the_layers_passes(self):
        status, output = run_checker(CLEAN)
        self.assertEqual(status, 0, output)
        self.assertIn("every include keeps to the layers", output)

    def test_each_wrong_include_is_named(self):
        cases = [
            ("upward", "web/url.cpp", '#include "bridge/command.h"\n', "web may not include bridge"),
            ("backend from a portable layer", "bridge/ipc.cpp", '#include "shell/gtk/gtk_backend.h"\n',
             "bridge may not include shell/gtk"),
            ("one service from another", "services/opener/opener.h", '#include "services/process/relaunch.h"\n',
             "services/opener may not include services/process"),
            ("the fake outside tests", "main_window/policy.cpp", '#include "shell/fake/fake_shell.h"\n',
             "main_window is not test code and may not include shell/fake"),
            ("sideways from the window", "main_window/state.cpp", '#include "services/opener/opener.h"\n',
             "main_window may not include services/opener"),
            ("not from the root", "bridge/ipc.cpp", '#include "url.h"\n', "is not written from the source root"),
        ]
        for name, path, text, message in cases:
            with self.subTest(name):
                status, output = run_checker({**CLEAN, path: text})
                self.assertEqual(status, 1, output)
                self.assertIn(f"{path}:1: ", output)
                self.assertIn(message, output)
                self.assertIn("1 include(s) break the layers", output)


if __name__ == "__main__":
    unittest.main()
