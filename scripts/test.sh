#!/usr/bin/env bash
# Installs what is missing, builds Tessik with its tests and runs every CTest
# test: unit tests on the fake shell and end-to-end tests of the real program.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/test

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSIK_DEVELOPER_BUILD=ON -DTESSIK_START_URL=https://localhost:47443/ -DTESSIK_CHALLENGE_HOST=127.0.0.1 \
  -DTESSIK_IDENTIFIER=com.tessik.desktop.test >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j2
