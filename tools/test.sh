#!/usr/bin/env bash
# Checks the formatting and the layering of the sources, builds Velmora, checks that no symbol
# is defined in two libraries, and runs every test headless: a private Xvfb display, SDL's dummy
# audio, Vulkan through Mesa's lavapipe. Extra arguments go to ctest (for example -R <pattern>).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/tools/format.sh" --check
python3 "$here/tools/check_layering.py" "$here/src"
build="$(bash "$here/tools/build.sh" | tail -n 1)"
bash "$here/tools/check_symbols.sh" "$build"

# Xvfb picks a free display number itself and reports it, so parallel runs never collide.
dfile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$dfile"' EXIT
for _ in $(seq 1 100); do [ -s "$dfile" ] && break; sleep 0.1; done
[ -s "$dfile" ] || { echo "test: Xvfb did not start" >&2; exit 1; }
display=":$(head -n 1 "$dfile")"

export DISPLAY="$display"
export SDL_VIDEO_DRIVER=x11
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300 "$@"
