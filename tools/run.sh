#!/usr/bin/env bash
# Builds Velmora and starts it. Arguments go to the program; without --game-data, and with no
# folder remembered in the user's config.yaml, it starts on freshly generated demo data.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(bash "$here/tools/build.sh" | tail -n 1)"

given=0
for a in "$@"; do
    case "$a" in --game-data|--game-data=*) given=1 ;; --) break ;; esac
done
user_config="${XDG_DATA_HOME:-$HOME/.local/share}/Ostrevan/Velmora/config.yaml"
if [ "$given" = 0 ] && ! grep -Eq '^[[:space:]]+game_data:[[:space:]]*[^[:space:]"'"'"']' "$user_config" 2>/dev/null; then
    demo="$build/demo-data"
    "$build/bin/velmora_demo_data" "$demo"
    set -- --game-data "$demo" "$@"
fi
exec "$build/bin/velmora" "$@"
