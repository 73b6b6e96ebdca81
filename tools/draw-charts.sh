#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws the benchmark charts (SVG, gnuplot) from the CSV results the benchmark runner wrote:
#   tools/draw-charts.sh RESULTS_DIR [OUT_DIR]
# RESULTS_DIR holds bench_hub.json and bench_screens.json (tools/run-benchmarks.sh writes them);
# OUT_DIR defaults to build/charts/ (make charts-update copies the charts into docs/).
set -euo pipefail
results=${1:?results folder}
out=${2:-build/charts}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# series JSON PREFIX FIELD: "N value" lines of the runs named PREFIX/N: the median of repeated
# runs (--benchmark_repetitions), or the one run's value when the run was not repeated. Google
# Benchmark writes its JSON one field per line, a run's name before its fields.
series() {
  awk -v p="$2/" -v f="\"$3\":" '
    $1 == "\"name\":" {
      name = $2; gsub(/[",]/, "", name)
      keep = index(name, p) == 1 && name !~ /_(mean|stddev|cv|min|max)$/
      median = name ~ /_median$/
      if (keep) { n = substr(name, length(p) + 1); sub(/\/.*/, "", n); sub(/_median$/, "", n) }
    }
    keep && $1 == f {
      v = $2; sub(/,$/, "", v); v += 0
      if (median) { med[n] = v } else { one[n] = v; runs[n]++ }
    }
    END {
      for (n in one) if (!(n in med) && runs[n] == 1) med[n] = one[n]
      for (n in med) print n, med[n]
    }' "$1" | sort -n
}

hub=$results/bench_hub.json
if [ -f "$hub" ]; then
  plots=()
  for entry in \
      "BM_SyncEvent|SyncControl, typed" \
      "BM_PublishedSyncEvent|published names, public API (Catalogue, Invoke, EventSink)" \
      "BM_ProgramSyncEvent|published names through SyncHost, as the screens call" \
      "BM_PlainLoop|plain loop, fresh copy" \
      "BM_PlainLoopReusedBuffer|plain loop, reused buffer" \
      "BM_ArgumentLoop|published contract alone: host and sinks, no hub" \
      "BM_QtSignal<Copy::Fresh>|Qt 6 signal, fresh copy" \
      "BM_QtSignal<Copy::Reuse>|Qt 6 signal, reused buffer" \
      "BM_Signals2<Copy::Fresh>|Boost.Signals2, fresh copy" \
      "BM_Signals2<Copy::Reuse>|Boost.Signals2, reused buffer"; do
    name=${entry%%|*}
    file=$work/$(echo "$name" | tr -c 'A-Za-z0-9\n' '_').dat
    series "$hub" "$name" per_control | awk '{ print $1, $2 * 1e9 }' >"$file"
    [ -s "$file" ] && plots+=("'$file' using 1:2 with linespoints title '${entry#*|}'")
  done
  if [ ${#plots[@]} -gt 0 ]; then
    gnuplot <<GNUPLOT
set terminal svg size 960,680 dynamic enhanced font 'sans,13' background '#ffffff'
set output '$out/broadcast.svg'
set title 'One broadcast: time per receiving control'
set xlabel 'controls (N)'
set ylabel 'ns per control'
set logscale xy
set yrange [5:*]
set key below maxrows 4 width -8
set grid
plot $(IFS=,; echo "${plots[*]}")
GNUPLOT
    echo "drew $out/broadcast.svg"
  fi
fi

screens=$results/bench_screens.json
if [ -f "$screens" ]; then
  series "$screens" BM_CloseAll real_time >"$work/close.dat"
  series "$screens" BM_ArrowPress real_time >"$work/arrow.dat"
  series "$screens" BM_OpenOneMoreDetail real_time >"$work/open.dat"
  if [ -s "$work/close.dat" ]; then
    gnuplot <<GNUPLOT
set terminal svg size 960,600 dynamic enhanced font 'sans,13' background '#ffffff'
set output '$out/screens.svg'
set title 'The list screen with n detail screens open'
set xlabel 'detail screens open (n)'
set ylabel 'ms'
set logscale xy
set xrange [20:2000]
set xtics (25, 50, 100, 200, 400, 800, 1600)
set key left top
set grid
plot '$work/close.dat' using 1:(\$2/1000) with linespoints title 'closing the list (closes every screen)', \
     '$work/arrow.dat' using 1:(\$2/1000) with linespoints title 'an arrow press (<< or >>)', \
     '$work/open.dat' using 1:(\$2/1000) with linespoints title 'opening one more detail screen'
GNUPLOT
    echo "drew $out/screens.svg"
  fi
fi
