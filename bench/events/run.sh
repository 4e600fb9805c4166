#!/bin/sh
# Event and channel throughput benchmark against the real program. Needs a developer
# build configured for the end-to-end tests (start URL https://localhost:47443/)
# and the same free port; see README.md.
set -eu
build=${1:-build/events}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac
cert=$(sed -n 's/^TESSIK_TRUSTED_CERTIFICATE:FILEPATH=//p' "$build/CMakeCache.txt")
start=$(sed -n 's/^TESSIK_START_URL:STRING=//p' "$build/CMakeCache.txt")
export TESSIK_BINARY="$build/app/tessik"
export TESSIK_CERT_DIR="$(dirname "$cert")"
export TESSIK_TEST_PORT="$(echo "$start" | sed -n 's|^https://localhost:\([0-9]*\)/$|\1|p')"
export TESSIK_IDENTIFIER="$(sed -n 's/^TESSIK_IDENTIFIER:STRING=//p' "$build/CMakeCache.txt")"
export PYTHONDONTWRITEBYTECODE=1
exec dbus-run-session -- python3 "$here/bench.py"
