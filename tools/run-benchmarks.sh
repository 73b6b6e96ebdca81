#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every benchmark program of a Release build: tools/run-benchmarks.sh BUILD_DIR
# Each program's results also go to BUILD_DIR/bench-results/<program>.json, from which
# tools/draw-charts.sh draws the charts.
set -euo pipefail
build=${1:-build/release}
results="$build/bench-results"
mkdir -p "$results"
found=0
for b in "$build"/bench/*/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  found=1
  name=$(basename "$b")
  echo "== $name"
  "$b" --benchmark_counters_tabular=true \
    --benchmark_out="$results/$name.json" --benchmark_out_format=json
done
[ "$found" = 1 ] || echo "no benchmark programs under $build/bench"
