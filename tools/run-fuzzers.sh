#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz build for a short budget each:
# tools/run-fuzzers.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-20}
found=0
for f in "$build"/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  found=1
  name=$(basename "$f")
  corpus="$build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  echo "== $name (${seconds}s)"
  "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "$corpus" 2>&1 | tail -n 3
done
[ "$found" = 1 ] || { echo "no fuzz targets under $build/fuzz"; exit 1; }
