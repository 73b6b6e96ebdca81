#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a build or a test run with its whole output in a log, and shows only what a reader
# needs: warnings, errors, failing tests with their output, the tally and where the log is.
#   tools/quietly.sh build LOG COMMAND...   a cmake --build
#   tools/quietly.sh test LOG COMMAND...    a ctest run
# With V=1 in the environment the command runs as it is, its output untouched.
set -euo pipefail
kind=${1:?usage: tools/quietly.sh build|test LOG COMMAND...}
log=${2:?usage: tools/quietly.sh build|test LOG COMMAND...}
shift 2

if [ "${V:-0}" = 1 ]; then
  exec "$@"
fi

mkdir -p "$(dirname "$log")"
rc=0
case "$kind" in
  build)
    # Progress lines ("[ 42%] …": the Makefile generator's own, and the messages of Qt's code
    # generators and custom commands) and CMake's when it configures again; everything else
    # (a warning, an error) is shown.
    "$@" >"$log" 2>&1 || rc=$?
    grep -Ev '^\[ *[0-9]+%\] |^\[ *[0-9]+%\]$|^(Scanning dependencies|Consolidate compiler generated dependencies)|^g?make(\[[0-9]+\])?: (Entering|Leaving) directory|^AutoMoc|^AutoUic|^AutoRcc|^-- ' \
      "$log" || true
    compiled=$(grep -Ec '^\[ *[0-9]+%\] Building' "$log" || true)
    linked=$(grep -Ec '^\[ *[0-9]+%\] Linking' "$log" || true)
    if [ "$rc" -ne 0 ]; then
      echo "build failed (exit $rc); the whole output: $log" >&2
    elif [ "$compiled" -eq 0 ] && [ "$linked" -eq 0 ]; then
      echo "build: up to date ($log)"
    else
      echo "build: $compiled compiled, $linked linked ($log)"
    fi
    ;;
  test)
    # A passing test is one "Start" and one "Passed" line: both are left out (a skipped one is
    # listed once in the tally's "did not run"). A failing one keeps its line and the output
    # ctest prints after it.
    set +e
    "$@" 2>&1 | tee "$log" |
      grep -Ev --line-buffered '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*( Passed|\*+Skipped) +[0-9.]+ sec$|^Test project |^$'
    rc=${PIPESTATUS[0]}
    set -e
    echo "the whole output: $log"
    ;;
  *)
    echo "usage: tools/quietly.sh build|test LOG COMMAND..." >&2
    exit 2
    ;;
esac
exit "$rc"
