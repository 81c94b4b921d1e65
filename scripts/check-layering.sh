#!/usr/bin/env bash
# Only compat/ may include the platform's own headers (SDL, OpenGL, EGL, vorbis, POSIX); the
# engine calls the stand-in names. Prints offending lines and fails when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL|GL/|EGL/|vorbis/|ogg/|unistd\.h|dirent\.h|fcntl\.h|pthread\.h|dlfcn\.h|signal\.h|sys/)'
folders=()
for d in engine app game world scenes; do
    [ -d "$d" ] && folders+=("$d")
done
if hits=$(grep -rnE "$pattern" "${folders[@]}" --include='*.h' --include='*.cpp'); then
    echo "platform headers outside compat/:"
    echo "$hits"
    exit 1
fi
echo "layering: only compat/ includes platform headers"
