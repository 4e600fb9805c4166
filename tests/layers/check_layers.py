#!/usr/bin/env python3
"""Checks every #include "..." of the source tree against the layers.

Each file belongs to a layer by its folder; a file may include its own
layer and the layers its row names, nothing else. Tests of a layer may also
include the fake shell and the shared test helpers. Exits 1 and names each
include that breaks the table.

    check_layers.py [SOURCE_ROOT]
"""

import os
import re
import sys

# Lower layers first. A row names what a layer may include besides itself.
PORTABLE_SHELL = ["shell", "shell/macos"]
ALLOWED = {
    "base": [],
    "web": ["base"],
    # The interfaces every backend implements, and the desktop profiles that
    # are only files and arguments (shell/macos), usable from every layer above.
    "shell": ["base", "web", "shell/macos"],
    "shell/macos": ["base", "web", "shell"],
    # Backends: GTK and GIO only from the program's entry, the fake only from tests.
    "shell/fake": ["base", "web", *PORTABLE_SHELL],
    # Owners and the exception guard for GLib's C callbacks, shared by both backends.
    "shell/glib": ["base"],
    "shell/gtk": ["base", "web", *PORTABLE_SHELL, "shell/glib"],
    "shell/gio": ["base", "web", *PORTABLE_SHELL, "shell/glib"],
    "permissions": ["base", "web"],
    "bridge": ["base", "web", "permissions", *PORTABLE_SHELL],
    "main_window": ["base", "web", "permissions", "bridge", *PORTABLE_SHELL],
    # Each service folder is a layer of its own: services do not include
    # one another.
    "services/*": ["base", "web", "permissions", "bridge", *PORTABLE_SHELL],
    "app": ["base", "web", "permissions", "bridge", "main_window", "services/*", *PORTABLE_SHELL,
            "shell/gtk", "shell/gio"],
    # Tools around the program: they may use any layer, never the backends'
    # internals but through app.
    "fuzz": ["base", "web", "permissions", "bridge", "main_window", "services/*", *PORTABLE_SHELL],
    "bench": ["base", "web", "permissions", "bridge", "main_window", "services/*", *PORTABLE_SHELL],
    "packaging": ["base", "web", "permissions", "bridge", "main_window", "services/*", "app", *PORTABLE_SHELL],
}
# What the tests of any layer may include on top of that layer's row.
TEST_SUPPORT = ["shell/fake", "base/testing"]
# Test helpers: a layer of their own that only tests include.
SUPPORT_LAYERS = {"base/testing": ["base"]}

SKIPPED_FOLDERS = {".git", "build", "node_modules"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    """The layer of a path relative to the root, and whether it is test code."""
    parts = path.split("/")
    testing = "tests" in parts[:-1] or parts[0] == "fuzz"
    top = parts[0]
    if top == "shell" and len(parts) > 2 and parts[1] in ("macos", "fake", "gtk", "gio", "glib"):
        return "shell/" + parts[1], testing
    if top == "base" and len(parts) > 2 and parts[1] == "testing":
        return "base/testing", True
    if top == "services" and len(parts) > 2:
        return "services/" + parts[1], testing
    return top, testing


def allowed_layers(layer, testing):
    if layer in SUPPORT_LAYERS:
        row = SUPPORT_LAYERS[layer]
    else:
        key = "services/*" if layer.startswith("services/") else layer
        if key not in ALLOWED:
            return None
        row = ALLOWED[key]
    if testing:
        row = row + TEST_SUPPORT
    return row


def may_include(source_layer, testing, target_layer):
    if target_layer == source_layer:
        return True
    row = allowed_layers(source_layer, testing)
    if row is None:
        return False
    if target_layer.startswith("services/") and "services/*" in row:
        return True
    return target_layer in row


def source_files(root):
    for folder, folders, files in os.walk(root):
        folders[:] = sorted(f for f in folders if f not in SKIPPED_FOLDERS)
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def check(root):
    problems = []
    for path in source_files(root):
        source_layer, testing = layer_of(path)
        if allowed_layers(source_layer, testing) is None:
            continue  # a folder outside the table's layers (a C benchmark, a test page)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                found = INCLUDE.match(line)
                if not found:
                    continue
                included = found.group(1)
                if "/" not in included:
                    # A file beside the includer is the includer's own layer.
                    if os.path.exists(os.path.join(root, os.path.dirname(path), included)):
                        continue
                    problems.append(f"{path}:{number}: \"{included}\" is not written from the source root")
                    continue
                target_layer, _ = layer_of(included)
                if target_layer == source_layer:
                    continue
                if target_layer in ("base/testing", "shell/fake") and not testing:
                    problems.append(f"{path}:{number}: {source_layer} is not test code and may not include "
                                    f"{target_layer} (\"{included}\")")
                elif not may_include(source_layer, testing, target_layer):
                    problems.append(f"{path}:{number}: {source_layer} may not include {target_layer} "
                                    f"(\"{included}\")")
    return problems


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the layers")
        return 1
    print("every include keeps to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
