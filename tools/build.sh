#!/usr/bin/env bash
# Installs what is missing, then configures and builds Velmora into build/ (or $VELMORA_BUILD_DIR).
# --windows cross-compiles the 64-bit Windows program and its headless tests into build-windows/
# (tools/setup_windows.sh makes the toolchain and the dependencies first).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ "${1:-}" = "--windows" ]; then
    prefix="$(bash "$here/tools/setup_windows.sh" | tail -n 1)"
    build="${VELMORA_BUILD_DIR:-$here/build-windows}"
    cmake_args="-DCMAKE_TOOLCHAIN_FILE=$here/cmake/mingw-w64-x86_64.cmake -DVELMORA_BENCHMARKS=OFF ${VELMORA_CMAKE_ARGS:-}"
else
    prefix="$(bash "$here/tools/setup.sh" | tail -n 1)"
    build="${VELMORA_BUILD_DIR:-$here/build}"
    cmake_args="${VELMORA_CMAKE_ARGS:-}"
fi
if [ ! -f "$build/CMakeCache.txt" ] || ! grep -q "VELMORA_DEPS_PREFIX:PATH=$prefix\$" "$build/CMakeCache.txt"; then
    cmake -S "$here" -B "$build" -G Ninja -DVELMORA_DEPS_PREFIX="$prefix" $cmake_args >&2
fi
# VELMORA_BUILD_TARGETS (blank-separated) builds only those targets instead of everything.
cmake --build "$build" ${VELMORA_BUILD_TARGETS:+--target $VELMORA_BUILD_TARGETS} >&2
echo "$build"
