#!/usr/bin/env bash
# Runs an end-to-end test in a private D-Bus session and, where the machine
# allows it, in a network namespace of its own with only loopback, so that
# nothing the program does can reach another machine.
set -euo pipefail
if [ -z "${TESSIK_E2E_ISOLATED:-}" ] && unshare -n true 2>/dev/null; then
  export TESSIK_E2E_ISOLATED=1
  exec unshare -n "$0" "$@"
fi
if [ -n "${TESSIK_E2E_ISOLATED:-}" ]; then
  ip link set lo up
fi
exec dbus-run-session -- "$@"
