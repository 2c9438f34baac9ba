#!/usr/bin/env bash
# Builds Velmora and runs every test headless: a private Xvfb display, SDL's dummy audio,
# Vulkan through Mesa's lavapipe. Extra arguments go to ctest (for example -R <pattern>).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(bash "$here/tools/build.sh" | tail -n 1)"

display=""
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "test: no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

export DISPLAY="$display"
export SDL_VIDEO_DRIVER=x11
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300 "$@"
