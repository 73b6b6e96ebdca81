#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Screenshot tour on a virtual display: tools/tour.sh BUILD_DIR OUT_DIR
# Builds the tour program in BUILD_DIR, runs it on a virtual X display of its own and prints the PNG files it
# wrote under OUT_DIR.
set -euo pipefail
build=${1:-build/dev}
out=${2:-build/tour}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake --build "$build" --target quillby_tour -j "$(nproc 2>/dev/null || echo 2)" >"$log" 2>&1; then
  cat "$log" >&2
  echo "tour: could not build the target quillby_tour in $build" >&2
  exit 1
fi
if ! command -v Xvfb >/dev/null; then
  echo "tour: Xvfb is missing (Debian package xvfb)" >&2
  exit 1
fi
mkdir -p "$out"
rm -f "$out"/*.png
# Xvfb offers the X11 platform; the program must not pick up a platform from elsewhere. A
# runtime folder of the tour's own: Qt then does not warn and leaves nothing behind.
env -u QT_QPA_PLATFORM "$(dirname "$0")/with-runtime-folder.sh" "$(dirname "$0")/with-x-display.sh" \
  "$build/tools/tour/quillby_tour" "$out"
