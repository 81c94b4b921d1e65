#!/usr/bin/env bash
# Runs every benchmark of a build RUNS times in a row (default 3), each pinned to the same CPUs
# (default 8-11) and printing the load average before it, and keeps only the summary lines (the
# ratios, and the peak and per-win resident memory where a benchmark reports it):
#   bash bench/run-all.sh [BUILD_DIR] [RUNS] [CPUS]
# The figures are judged by the ratios within each run: both sides of a round meet the same load.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-3}
cpus=${3:-8-11}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
for run in $(seq 1 "$runs"); do
    for bench in "$build"/bench/*/bench_*; do
        [ -x "$bench" ] || continue
        echo "== run $run: $(basename "$bench") [$(date -u +%H:%M:%S) load $(cut -d' ' -f1-3 /proc/loadavg)]"
        taskset -c "$cpus" "$bench" 2>/dev/null |
            grep -E 'median|goal|draws into|peer:|peak resident|resident after' || echo "   (no summary: exit $?)"
    done
done
