#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a command with a runtime folder of its own (XDG_RUNTIME_DIR, mode 0700) under /tmp,
# removed afterwards: Qt programs then neither warn nor share the user's fallback folder,
# and a socket path in it stays within the 108 bytes of a socket address wherever the
# build tree lives.   tools/with-runtime-folder.sh COMMAND...
set -eu
XDG_RUNTIME_DIR=$(mktemp -d /tmp/corvalen-rt-XXXXXX)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
rc=0
"$@" || rc=$?
exit "$rc"
