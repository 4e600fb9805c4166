#!/usr/bin/env bash
# Fails when a program or library built for release holds what only
# developer builds may: the test hooks, which can run any script in the
# bridge's script world, or the test-only bridge plugin.
#
#   scripts/check-release-program.sh FILE
#
# It looks for the texts those parts cannot work without, so a hook that is
# compiled in is found whatever the build did with its symbols.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: scripts/check-release-program.sh FILE" >&2
  exit 2
fi
file=$1
if [[ ! -f $file ]]; then
  echo "$file: no such file" >&2
  exit 2
fi
# Every build of the GTK shell names the bridge's script world: without it,
# the file is not one the check can vouch for.
if ! grep -qaF 'tessik-bridge' "$file"; then
  echo "$file: not a build of the GTK shell (no bridge script world in it)" >&2
  exit 2
fi

found=0
for text in 'test-evaluate' 'test-spelling' 'Tessik test %s: %s' 'bridge-test'; do
  if grep -qaF -- "$text" "$file"; then
    echo "$file: holds \"$text\", a part only developer builds may contain" >&2
    found=1
  fi
done
exit $found
