#!/usr/bin/env bash
# Builds a demo Tessik whose start URL is the bundled demo web app, serves the
# app on https://localhost:8443/ and starts the program. Without a display it
# runs under Xvfb, saves a screenshot once the page has loaded, says where,
# and quits.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
port=${TESSIK_DEMO_PORT:-8443}
build=$root/build/demo

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSIK_DEVELOPER_BUILD=ON -DTESSIK_START_URL="https://localhost:$port/" \
  -DTESSIK_IDENTIFIER=com.tessik.desktop.demo \
  -DTESSIK_BUILD_TESTS=OFF -DTESSIK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target tessik

cert_dir=$(dirname "$(scripts/make-dev-cert.sh "$build/dev-cert")")
marker=$(mktemp -u /tmp/tessik-demo-loaded.XXXXXX)
python3 demo/server.py --port "$port" --cert-dir "$cert_dir" --loaded-marker "$marker" &
server=$!
pids=("$server")
cleanup() { kill "${pids[@]}" 2>/dev/null || true; rm -f "$marker"; }
trap cleanup EXIT

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$build/app/tessik"
  exit 0
fi

echo "No display: running under Xvfb and taking a screenshot."
# The process substitution runs Xvfb itself, so $! is the server this run
# started and never another one on the machine.
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp 2>/dev/null)
xvfb=$!
pids+=("$xvfb")
read -r -t 30 display <&3 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display" GDK_BACKEND=x11 NO_AT_BRIDGE=1
export WEBKIT_DISABLE_COMPOSITING_MODE=1 WEBKIT_DISABLE_DMABUF_RENDERER=1 LIBGL_ALWAYS_SOFTWARE=1
# A private session bus, so this run does not meet another Tessik.
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
openbox --sm-disable >/dev/null 2>&1 &
pids+=("$!")

"$build/app/tessik" &
app=$!
for _ in $(seq 1 120); do
  [ -f "$marker" ] && break
  sleep 0.5
done
[ -f "$marker" ] || { echo "the demo page did not load" >&2; kill "$app"; exit 1; }
sleep 1
shot=$build/screenshot.png
import -window root "$shot"
kill -TERM "$app"
wait "$app"
echo "Screenshot of the Tessik window: $shot"
