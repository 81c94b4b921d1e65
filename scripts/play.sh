#!/usr/bin/env bash
# Installs what is missing, builds the program and its data folder, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# A build folder of its own: the test command's build/ has other settings.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_BENCH=OFF >/dev/null
cmake --build build-release --target quillmarsh
cd build-release
exec ./quillmarsh
