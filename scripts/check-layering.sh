#!/usr/bin/env bash
# Checks the layering of our code (ARCHITECTURE.md) and prints every offending line:
# 1. Only compat/ includes the platform's own headers (SDL, OpenGL, EGL, vorbis, POSIX); the
#    engine and the game call the stand-in names.
# 2. A folder includes headers of its own layer and the layers below it only, in the chain
#    compat < core base < io < script < render < sound < gui < application core < platform
#    < app < world < game < scenes < main. So the engine includes none of app/, world/, game/,
#    scenes/; app/ includes neither world/ nor game/ nor scenes/; world/ includes neither game/
#    nor scenes/; game/ never includes scenes/.
set -euo pipefail
cd "$(dirname "$0")/.."

# The layers, lowest first: a path prefix each (engine/core's base is told apart by file name).
layers=(compat engine/core:base engine/io engine/script engine/render engine/sound engine/gui
        engine/core engine/platform app world game scenes main)
# engine/core's base: strings, formatter, paths, locale table, animation helpers, Log.
base_files="Animation Format Locale Log Path String"

# The rank of a source path in the chain, or nothing for paths outside it.
rank_of() {
    local path=$1 dir stem i
    dir=${path%/*}
    stem=${path##*/}
    stem=${stem%%.*}
    if [ "$dir" = engine/core ] && [[ " $base_files " == *" $stem "* ]]; then
        echo 1
        return
    fi
    for i in "${!layers[@]}"; do
        case "${layers[$i]}" in
            *:*) ;;
            *) if [ "$path" != "${path#"${layers[$i]}"/}" ]; then
                   echo "$i"
                   return
               fi ;;
        esac
    done
}

failed=0
folders=()
for d in engine app game world scenes main; do
    [ -d "$d" ] && folders+=("$d")
done

pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL|GL/|EGL/|vorbis/|ogg/|unistd\.h|dirent\.h|fcntl\.h|pthread\.h|dlfcn\.h|signal\.h|sys/)'
if hits=$(grep -rnE "$pattern" "${folders[@]}" --include='*.h' --include='*.cpp'); then
    echo "platform headers outside compat/:"
    echo "$hits"
    failed=1
fi

while IFS= read -r file; do
    own=$(rank_of "$file")
    [ -n "$own" ] || continue
    while IFS= read -r hit; do
        line=${hit%%:*}
        header=$(sed -E 's/^[^"]*"([^"]+)".*/\1/' <<<"${hit#*:}")
        theirs=$(rank_of "$header")
        if [ -n "$theirs" ] && [ "$theirs" -gt "$own" ]; then
            echo "$file:$line: includes $header, a layer above it"
            failed=1
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find "${folders[@]}" \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "layering: only compat/ includes platform headers; every include points down the chain"
