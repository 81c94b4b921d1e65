#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time, several at once.
#   fuzz.sh [SECONDS]          both (20 s unless given)
#   fuzz.sh --build            the build alone
#   fuzz.sh --run [SECONDS]    the runs alone, over a build already made
set -euo pipefail
cd "$(dirname "$0")/.."
mode=all
case ${1:-} in
    --build) mode=build; shift ;;
    --run) mode=run; shift ;;
esac
seconds=${1:-20}
jobs=$(nproc)
if [ "$mode" != run ]; then
    # Line tables only, as the test build: enough to name the lines of a finding.
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DQM_FUZZ=ON -DQM_TESTS=OFF -DQM_BENCH=OFF >/dev/null
    cmake --build build-fuzz -j "$jobs"
fi
[ "$mode" != build ] || exit 0
shopt -s nullglob
targets=(build-fuzz/fuzz/fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets"; exit 0; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
pids=() ; names=()
mkdir -p build-fuzz/runs
for t in "${targets[@]}"; do
    n=$(basename "$t")
    corpus=build-fuzz/runs/$n
    mkdir -p "$corpus"
    seeds=()
    [ -d "fuzz/seeds/$n" ] && seeds=("fuzz/seeds/$n")
    # The game's own files seed their readers too, as they are now: the level sources and the
    # levels, scenes (map.lvx, achieve.lvx) and comics built from them.
    case $n in
        fuzz_level_source) seeds+=(content/level) ;;
        fuzz_level | fuzz_editor | fuzz_map | fuzz_achieve) seeds+=(build-fuzz/data/level) ;;
        fuzz_comics) seeds+=(build-fuzz/data/comics) ;;
    esac
    # A single allocation of 1 GiB is a finding: nothing a hostile input may ask for comes near it.
    (cd build-fuzz/runs && "../../$t" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 \
        -print_final_stats=0 \
        "$n" "${seeds[@]/#/../../}" >"$n.log" 2>&1) &
    pids+=($!) ; names+=("$n")
done
fail=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        echo "fuzz ${names[$i]}: ok"
    else
        echo "fuzz ${names[$i]}: FAILED"; tail -40 "build-fuzz/runs/${names[$i]}.log"; fail=1
    fi
done
exit $fail
