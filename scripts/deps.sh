#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; only what is missing.
set -euo pipefail
pkgs=(
    g++ cmake ninja-build pkg-config python3
    liblua5.1-0-dev libminizip-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev
    libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libvorbis-dev
    libfreetype-dev fonts-dejavu-core librsvg2-dev libcairo2-dev
)
if [ "${1:-}" = "--test" ]; then
    pkgs+=(googletest libgtest-dev libgmock-dev libbenchmark-dev
           clang clang-format libclang-rt-14-dev libfuzzer-14-dev xvfb xauth git
           libboost-graph-dev)
fi
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
