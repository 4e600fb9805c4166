#!/bin/sh
# Bridge round-trip benchmark against the real program. Needs a developer
# build configured for the end-to-end tests (start URL https://localhost:47443/)
# and the same free port; see README.md.
set -eu
build=${1:-build/bridge}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../real_program_env.sh"
exec "$root/tests/e2e/run-isolated.sh" python3 "$here/bench.py"
