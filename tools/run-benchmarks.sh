#!/usr/bin/env bash
# Runs every benchmark program of a Release build: tools/run-benchmarks.sh BUILD_DIR
set -euo pipefail
build=${1:-build/release}
found=0
for b in "$build"/bench/*/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
[ "$found" = 1 ] || echo "no benchmark programs under $build/bench"
