#!/usr/bin/env bash
# Builds the release program and its Debian package, tessik_<version>_<arch>.deb,
# in build/package, and prints the package's path.
#
#   scripts/package.sh [-DSETTING=VALUE ...]
#
# Build settings go to CMake as they are, for example a build for another
# hosted application:
#
#   scripts/package.sh -DTESSIK_START_URL=https://tessik.example.com/ -DTESSIK_IDENTIFIER=com.example.tessik
#
# Settings stay in build/package's cache for later runs; remove the folder to
# start over from the defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/package

for argument in "$@"; do
  if [[ $argument != -D* ]]; then
    echo "usage: scripts/package.sh [-DSETTING=VALUE ...]" >&2
    exit 2
  fi
done

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSIK_DEVELOPER_BUILD=OFF \
  -DTESSIK_BUILD_TESTS=OFF -DTESSIK_BUILD_BENCHMARKS=OFF "$@" >/dev/null
cmake --build "$build"
# Whatever the settings given, the package never ships the test hooks.
scripts/check-release-program.sh "$build/app/tessik"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package=("$build"/*.deb)
echo "$(pwd)/${package[0]}"
