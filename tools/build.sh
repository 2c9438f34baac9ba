#!/usr/bin/env bash
# Installs what is missing, then configures and builds Velmora into build/ (or $VELMORA_BUILD_DIR).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prefix="$(bash "$here/tools/setup.sh" | tail -n 1)"
build="${VELMORA_BUILD_DIR:-$here/build}"
if [ ! -f "$build/CMakeCache.txt" ] || ! grep -q "VELMORA_DEPS_PREFIX:PATH=$prefix\$" "$build/CMakeCache.txt"; then
    cmake -S "$here" -B "$build" -G Ninja -DVELMORA_DEPS_PREFIX="$prefix" ${VELMORA_CMAKE_ARGS:-} >&2
fi
# VELMORA_BUILD_TARGETS (blank-separated) builds only those targets instead of everything.
cmake --build "$build" ${VELMORA_BUILD_TARGETS:+--target $VELMORA_BUILD_TARGETS} >&2
echo "$build"
