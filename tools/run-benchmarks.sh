#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every benchmark program of a Release build: tools/run-benchmarks.sh BUILD_DIR
# Each program's results also go to BUILD_DIR/bench-results/<program>.json, from which
# tools/draw-charts.sh draws the charts.
#   tools/run-benchmarks.sh --filter    (a filter: a benchmark's output, minus that warning)
set -euo pipefail

# Debian builds Google Benchmark's own library without NDEBUG, and every program says so
# once at its start ("Library was built as DEBUG"): about that library, not about the
# Release code measured, so it is left out.
warning='Library was built as DEBUG'
filter() { grep -v --line-buffered -F "$warning" || true; }
if [ "${1:-}" = --filter ]; then
  filter
  exit 0
fi
build=${1:-build/release}
results="$build/bench-results"
mkdir -p "$results"
found=0
for b in "$build"/bench/*/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  found=1
  name=$(basename "$b")
  echo "== $name"
  "$(dirname "$0")/with-runtime-folder.sh" "$b" --benchmark_counters_tabular=true \
    --benchmark_out="$results/$name.json" --benchmark_out_format=json 2>&1 | filter
done
[ "$found" = 1 ] || echo "no benchmark programs under $build/bench"
