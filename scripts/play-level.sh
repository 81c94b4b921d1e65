#!/usr/bin/env bash
# Plays one level of a build's data folder with the scripted player, as LevelTest does, and
# prints its report: scripts/play-level.sh BUILD INDEX|levelNNN [SEED[,SEED...]]. A file's stem
# stands for its place in the build's level listing (the map's index). Several seeds are played
# in turn in one run, as the level test does (the later ones' files in shots/seed<n>/). Only the
# screenshots' frames are drawn; QM_DRIVER_DRAW=1 draws all, N one in N. The player's step budget
# ends a play that cannot be won. The run's folder (screenshots in shots/, driver.log,
# report.txt) is kept and named at the end.
set -euo pipefail
build=$(cd "$1" && pwd)
index=$2
if [[ $index == level* ]]; then
    place=$(ls "$build/data/level" | grep '\.lvl$' | sort | grep -nx "$index.lvl" | cut -d: -f1)
    [[ -n $place ]] || { echo "no $index.lvl in $build/data/level" >&2; exit 2; }
    index=$((place - 1))
fi
seed=${3:-1}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
root=$(mktemp -d /tmp/qm_play_level.XXXXXX)
mkdir -p "$root/work" "$root/home" "$root/xdg" "$root/run" "$root/shots"
chmod 700 "$root/run"
ln -s "$build/data" "$root/work/data"
cd "$root/work"
rc=0
env XDG_DATA_HOME="$root/xdg" XDG_RUNTIME_DIR="$root/run" HOME="$root/home" \
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=4 \
    QM_SOURCE_DIR="$source_dir" QM_BINARY_DIR="$build" \
    QM_DRIVER_PHASE=$((10 + index)) QM_DRIVER_OUT="$root/shots" QM_DRIVER_SEED="$seed" \
    "$build/quillmarsh_level_driver" || rc=$?
cat "$root/shots/report.txt" "$root"/shots/seed*/report.txt 2>/dev/null || true
echo "exit $rc; run kept in $root"
exit "$rc"
