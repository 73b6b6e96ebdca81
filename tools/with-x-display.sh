#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on a virtual X display of its own: tools/with-x-display.sh COMMAND...
# Xvfb picks a free display number itself (-displayfd), so runs at the same time never end
# up on one display, as two `xvfb-run -a` started together can. -noreset: by default the
# server resets when its last client leaves, and a client connecting meanwhile is refused (an
# AT-SPI client that reads the root window and leaves did that to the program it was
# starting). Exits with the command's status.
set -euo pipefail
dir=$(mktemp -d /tmp/corvalen-x.XXXXXX)
pid=
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
pid=$!
if ! read -r number <"$dir/display"; then
  echo "with-x-display: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
rc=0
DISPLAY=":$number" "$@" || rc=$?
exit "$rc"
