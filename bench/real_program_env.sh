# Sourced by the run.sh of the benchmarks that drive the real program: with
# $build set to a developer build configured like the end-to-end tests, it
# exports what the end-to-end harness reads and sets $root.
root=$(cd "$(dirname "$0")/../.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac
cache=$build/CMakeCache.txt
cert=$(sed -n 's/^TESSIK_TRUSTED_CERTIFICATE:FILEPATH=//p' "$cache")
start=$(sed -n 's/^TESSIK_START_URL:STRING=//p' "$cache")
export TESSIK_BINARY="$build/app/tessik"
export TESSIK_CERT_DIR="$(dirname "$cert")"
export TESSIK_TEST_PORT="$(echo "$start" | sed -n 's|^https://localhost:\([0-9]*\)/$|\1|p')"
export TESSIK_IDENTIFIER="$(sed -n 's/^TESSIK_IDENTIFIER:STRING=//p' "$cache")"
export PYTHONDONTWRITEBYTECODE=1
