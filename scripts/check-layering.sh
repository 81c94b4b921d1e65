#!/usr/bin/env bash
# Checks the layering of our code (ARCHITECTURE.md) and prints every offending line: every
# folder includes headers of its own layer and the layers below it only, stand-alone tools their
# own only, and only compat/ includes the platform's own headers (SDL, OpenGL, EGL, vorbis,
# POSIX). The order of the layers is the table in scripts/layering.py. An argument checks
# another copy of the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 scripts/layering.py includes "${1:-.}"
