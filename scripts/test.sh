#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the plain suite, every benchmark
# once in its short mode (a crash fails; no timing goal), each fuzz target for a bounded time,
# and the suite again under address and undefined-behaviour sanitizers. The plain build lives
# in build/, the sanitizer build in build-asan/ (scripts/play.sh uses build-release/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --test
jobs=$(nproc)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

bash scripts/check-layering.sh
bash scripts/check-format.sh

echo "== plain build and tests"
# Line tables only: enough for a failing test's backtrace and a profile's lines, and the build
# compiles a quarter faster than with full debug information.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    >/dev/null
cmake --build build -j "$jobs"
bash scripts/check-links.sh
# The fuzz targets build beside the suite, on the cores its last long tests leave idle; the
# build stops with this script.
setsid bash scripts/fuzz.sh --build >build/fuzz-build.log 2>&1 &
fuzz_build=$!
trap 'kill -- -"$fuzz_build" 2>/dev/null || true' EXIT
# Every test carries its own guard against a hang (cmake/Quillmarsh.cmake): no limit here.
ctest --test-dir build -j "$jobs" --output-on-failure

echo "== benchmarks, once each in the short mode"
for bench in build/bench/*/bench_*; do
    [ -x "$bench" ] || continue
    echo "-- $bench"
    # A guard against a hang only, far above any benchmark's short run on a busy machine.
    QM_BENCH_SHORT=1 timeout 1800 "$bench" --benchmark_min_time=0.01 >/dev/null
done

echo "== fuzz targets"
if ! wait "$fuzz_build"; then
    tail -60 build/fuzz-build.log
    echo "the fuzz build failed (build/fuzz-build.log)"
    exit 1
fi
bash scripts/fuzz.sh --run "${QM_FUZZ_SECONDS:-20}"

echo "== sanitizer build and tests"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
# Mesa's shader-cache thread is off here: the leak checker stops every thread at exit and can
# crash on that one while it goes away. Every test but the level tests; the soak plays the first
# five levels. Then of the level tests one seed of those labelled to cover every feature once.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    MESA_SHADER_CACHE_DISABLE=true
QM_SOAK_LEVELS=5 ctest --test-dir build-asan -j "$jobs" --output-on-failure -LE '^level'
QM_LEVEL_SEEDS=1 ctest --test-dir build-asan -j "$jobs" --output-on-failure -L '^level_features$'
