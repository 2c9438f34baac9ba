# The arguments tools/run.sh starts Velmora with, in the array velmora_args: the caller's own,
# led by --game-data and a fresh demo folder only when neither they nor the user's config.yaml
# name a game-data folder. The remembered setting is read by the demo-data tool with the
# program's own configuration reader, so a remembered folder is never replaced.
#   velmora_run_args <build folder> [program arguments...]
velmora_run_args() {
    local build="$1"
    shift
    velmora_args=("$@")
    local a
    for a in "$@"; do
        case "$a" in --game-data | --game-data=*) return 0 ;; --) break ;; esac
    done
    # The settings folder SDL gives the program for Ostrevan/Velmora on Linux.
    local settings="${XDG_DATA_HOME:-$HOME/.local/share}/Ostrevan/Velmora"
    # Only a clear "none remembered" (exit 1) lets the demo folder in.
    local rc=0
    "$build/bin/velmora_demo_data" --remembers-game-data "$settings" || rc=$?
    [ "$rc" = 1 ] || return 0
    local demo="$build/demo-data"
    # The demo carries the carrier hangar, in which the tour's flights start, as the game's tour
    # does; VELMORA_DEMO_HANGAR=0 leaves it out (the tour then starts in space).
    local hangar=(--hangar)
    [ "${VELMORA_DEMO_HANGAR:-1}" = 0 ] && hangar=()
    "$build/bin/velmora_demo_data" "${hangar[@]}" "$demo"
    velmora_args=(--game-data "$demo" "$@")
}
