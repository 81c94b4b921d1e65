#!/usr/bin/env bash
# After a build: no static library of the chain leaves a symbol undefined that a library above
# it defines (nm over each), which would make it need the layer above to link. Prints each such
# symbol. The order of the libraries is the table in scripts/layering.py. An argument names
# another build folder than build/.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 scripts/layering.py links "${1:-build}"
