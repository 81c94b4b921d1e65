#!/usr/bin/env bash
# Installs what is missing, builds the program and its data folder, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_BENCH=OFF >/dev/null
cmake --build build --target quillmarsh
cd build
exec ./quillmarsh
