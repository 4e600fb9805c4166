#!/usr/bin/env bash
# Installs what is missing, builds Tessik with its tests and runs every CTest
# test: unit tests on the fake shell and end-to-end tests of the real program.
#
#   scripts/test.sh                      the plain build, every test (what CI runs)
#   scripts/test.sh --sanitize address   ASan+UBSan build: unit and end-to-end tests
#   scripts/test.sh --sanitize thread    TSan build: unit tests
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=""
if [[ $# -gt 0 ]]; then
  if [[ $# -ne 2 || $1 != --sanitize || ! $2 =~ ^(address|thread)$ ]]; then
    echo "usage: scripts/test.sh [--sanitize address|thread]" >&2
    exit 2
  fi
  sanitize=$2
fi
build=build/test${sanitize:+-$sanitize}

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSIK_DEVELOPER_BUILD=ON -DTESSIK_START_URL=https://localhost:47443/ -DTESSIK_CHALLENGE_HOST=127.0.0.1 \
  -DTESSIK_IDENTIFIER=com.tessik.desktop.test -DTESSIK_SANITIZE="$sanitize" >/dev/null
cmake --build "$build"

case $sanitize in
  "")
    ctest --test-dir "$build" --output-on-failure -j2 ;;
  address)
    # GTK and WebKit keep caches alive until exit by design, so leak reports
    # are left to the unit tests, where every allocation is ours.
    ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir "$build" --output-on-failure -j2 -L unit
    ASAN_OPTIONS=abort_on_error=1:detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir "$build" --output-on-failure -j2 -L e2e ;;
  thread)
    # GLib's own locking is invisible to ThreadSanitizer: see the file.
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan-glib.supp \
      ctest --test-dir "$build" --output-on-failure -j2 -L unit ;;
esac
