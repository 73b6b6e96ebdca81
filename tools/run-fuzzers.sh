#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every libFuzzer target of the fuzz build for a short budget each, then ends with one
# line per target: its executions and whether it found anything (exit 1 when one did).
# tools/run-fuzzers.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-20}
summary=()
status=0
for f in "$build"/fuzz/fuzz_*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="$build/fuzz/corpus/$name"
  artifacts="$build/fuzz/artifacts/$name"
  log="$build/fuzz/$name.log"
  mkdir -p "$corpus" "$artifacts"
  echo "== $name (${seconds}s)"
  rc=0
  dict=()
  [ -f "$build/fuzz/xml.dict" ] && dict=(-dict="$build/fuzz/xml.dict")
  "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "${dict[@]}" \
    -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1 || rc=$?
  grep -E '^#[0-9]+' "$log" | tail -n 1 || true
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$rc" -eq 0 ]; then
    found="nothing found"
  else
    status=1
    unit=$(sed -n 's/.*Test unit written to //p' "$log" | tail -n 1)
    found="FOUND a failure (exit $rc${unit:+, input $unit}; log $log)"
  fi
  summary+=("$name: ${runs:-0} executions, $found")
done
[ "${#summary[@]}" -gt 0 ] || { echo "no fuzz targets under $build/fuzz"; exit 1; }
printf '%s\n' "${summary[@]}"
exit "$status"
