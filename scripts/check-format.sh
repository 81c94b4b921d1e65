#!/usr/bin/env bash
# Every C++ file we keep is formatted with the repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror; then
    echo "format: run clang-format -i on the files above"
    exit 1
fi
echo "format: every C++ file is formatted"
