#!/usr/bin/env bash
# Installs what building and testing Velmora needs, and nothing when it is all there.
#  - Debian 12 packages through apt-get, the Windows cross toolchain and Wine among them;
#  - SDL3, built once per machine from Debian 13's source package into a cached prefix;
#  - cgltf.h, taken from Debian's meshoptimizer source package into the same prefix.
# Prints the prefix on its last line (callers pass it to CMake as VELMORA_DEPS_PREFIX).
set -euo pipefail

cache_root="${VELMORA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora}"
mkdir -p "$cache_root"

say() { echo "setup: $*" >&2; }
source "$(dirname "${BASH_SOURCE[0]}")/apt_source.sh"


packages=(
    build-essential cmake ninja-build ccache pkg-config dpkg-dev git
    clang libclang-rt-14-dev clang-format python3
    libgtest-dev libgmock-dev libbenchmark-dev valgrind locales
    # OpenAL Soft: only the mixer benchmark mixes through it, to compare
    libopenal-dev
    libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
    libzstd-dev libyaml-dev libcjson-dev libstb-dev
    glslang-tools mesa-vulkan-drivers libvulkan-dev
    xvfb xauth xorriso
    # the folder picker and message boxes without a desktop portal
    zenity
    # what SDL3's build needs for X11, ALSA, PulseAudio, udev and D-Bus
    libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxfixes-dev libxi-dev
    libxss-dev libxtst-dev libxkbcommon-dev libasound2-dev libpulse-dev
    libudev-dev libdbus-1-dev libdrm-dev libgbm-dev libegl-dev libgles-dev
    # the 64-bit Windows build (mingw-w64 with posix threads; nasm for FFmpeg's assembly, whose
    # cross build tools/setup_windows.sh makes) and Wine, which runs its tests
    g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 nasm
)

install_packages "${packages[@]}"

# Source packages come from Debian 13 through a private apt configuration.
aptdir="$cache_root/apt-src"

sdl_ver_file="$cache_root/sdl3-version"
prefix=""
if [ -f "$sdl_ver_file" ]; then
    prefix="$cache_root/prefix-$(cat "$sdl_ver_file")"
fi
if [ -z "$prefix" ] || [ ! -f "$prefix/.sdl3-built" ] || [ ! -f "$prefix/include/cgltf.h" ]; then
    prepare_apt_src trixie
    version=$(apt_src apt-cache showsrc libsdl3 2>/dev/null | awk '/^Version:/ && !v {v=$2} END {print v}')
    [ -n "$version" ] || { say "source package libsdl3 not found"; exit 1; }
    prefix="$cache_root/prefix-sdl3-$version"
    work="$cache_root/work"
    if [ ! -f "$prefix/.sdl3-built" ]; then
        say "building SDL3 $version into $prefix"
        rm -rf "$work/sdl3"
        mkdir -p "$work/sdl3"
        (cd "$work/sdl3" && apt_src apt-get source --download-only libsdl3 >&2)
        orig=$(ls "$work/sdl3"/libsdl3_*.orig.tar.* | head -n 1)
        mkdir -p "$work/sdl3/src"
        tar -xf "$orig" -C "$work/sdl3/src" --strip-components=1
        cmake -S "$work/sdl3/src" -B "$work/sdl3/build" -G Ninja \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
            -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF \
            -DSDL_INSTALL_TESTS=OFF -DSDL_WAYLAND=OFF -DSDL_X11=ON -DSDL_VULKAN=ON \
            -DSDL_RPATH=ON >&2
        cmake --build "$work/sdl3/build" >&2
        cmake --install "$work/sdl3/build" >&2
        touch "$prefix/.sdl3-built"
    fi
    if [ ! -f "$prefix/include/cgltf.h" ]; then
        say "taking cgltf.h from the meshoptimizer source package"
        rm -rf "$work/mesh"
        mkdir -p "$work/mesh"
        (cd "$work/mesh" && apt_src apt-get source --download-only meshoptimizer >&2)
        orig=$(ls "$work/mesh"/meshoptimizer_*.orig.tar.* | head -n 1)
        tar -xf "$orig" -C "$work/mesh" --wildcards '*/extern/cgltf.h'
        mkdir -p "$prefix/include"
        cp "$(find "$work/mesh" -path '*/extern/cgltf.h' | head -n 1)" "$prefix/include/cgltf.h"
    fi
    echo "sdl3-$version" >"$sdl_ver_file"
    rm -rf "$work"
fi

# A user locale with a decimal comma, for the locale-independence tests.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8 >&2 2>/dev/null || say "could not generate de_DE.UTF-8"
fi

echo "$prefix"
