#!/usr/bin/env bash
# Cross-builds the program's dependencies for 64-bit Windows once per machine from Debian's source
# packages into a cached prefix beside the Linux one (~/.cache/velmora/prefix-windows-<versions>),
# with the cross toolchain (Debian's mingw-w64, posix threads) and Wine that the Linux set-up
# (tools/setup.sh, which this runs first) installs:
#  - SDL3 (Debian 13's libsdl3; a DLL, copied beside the program), without the Direct3D renderers
#    and GPU backend, whose compiled shaders Debian's repacked source leaves out (the program
#    draws through SDL's GPU API on Vulkan);
#  - zstd, libyaml, cJSON (the archive's newest), static;
#  - FFmpeg (Debian 12's 5.1, the API the Linux build compiles against; static): only the movie player's demuxers and decoders (mov/mp4, avi,
#    matroska; mpeg4, mjpeg, aac, pcm_s16le), swscale and swresample, plus the muxers and encoders
#    of the same formats the tests' movie writer needs;
#  - GoogleTest from the build machine's /usr/src/googletest, static;
#  - cgltf.h and the stb headers, copied from the Linux prefix and the system include folder.
# Each step says what it builds and how long it took; a prefix already built is reused as it is.
# Prints the prefix on its last line (tools/build.sh --windows passes it to CMake).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache_root="${VELMORA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora}"
mkdir -p "$cache_root"
say() { echo "setup-windows: $*" >&2; }
source "$here/tools/apt_source.sh"
triplet=x86_64-w64-mingw32
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-4}"

# The Linux prefix supplies cgltf.h; the Linux set-up also installs the toolchain, Wine, glslang,
# stb and GoogleTest's sources.
linux_prefix="$(bash "$here/tools/setup.sh" | tail -n 1)"

aptdir="$cache_root/apt-src-windows"

# The prefix is named by the versions it holds, so a new source version builds a new prefix.
ver_file="$cache_root/windows-version"
prefix=""
[ -f "$ver_file" ] && prefix="$cache_root/prefix-windows-$(cat "$ver_file")"
if [ -n "$prefix" ] && [ -f "$prefix/.complete" ]; then
    say "reusing $prefix"
    echo "$prefix"
    exit 0
fi

prepare_apt_src bookworm trixie
# newest <source package> <major version>: the archive's newest version of that major one.
newest() {
    apt_src apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | grep -E "^([0-9]+:)?$2\\." | sort -V | tail -n 1
}
sdl_ver=$(newest libsdl3 3)
# FFmpeg keeps the major version of Debian 12, whose headers the Linux build compiles against.
ffmpeg_ver=$(newest ffmpeg 5)
zstd_ver=$(newest libzstd 1)
yaml_ver=$(newest libyaml 0)
cjson_ver=$(newest cjson 1)
for v in sdl_ver ffmpeg_ver zstd_ver yaml_ver cjson_ver; do
    [ -n "${!v}" ] || { say "no source version found for ${v%_ver}"; exit 1; }
done
say "sources: SDL3 $sdl_ver, FFmpeg $ffmpeg_ver, zstd $zstd_ver, libyaml $yaml_ver, cJSON $cjson_ver"
tag="sdl3-${sdl_ver}-ffmpeg-${ffmpeg_ver#*:}"
prefix="$cache_root/prefix-windows-$tag"
work="$cache_root/work-windows"
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"

# fetch <source package> <version>: unpacks its upstream tarball into $work/<package>/src.
fetch() {
    rm -rf "$work/$1"
    mkdir -p "$work/$1/src"
    (cd "$work/$1" && apt_src apt-get source --download-only "$1=$2" >&2)
    local orig
    orig=$(ls "$work/$1"/*.orig.tar.* | grep -v '\.asc$' | head -n 1)
    tar -xf "$orig" -C "$work/$1/src" --strip-components=1
}
# step <name> <function>: runs a build step once, timing it.
step() {
    [ -f "$prefix/.built-$1" ] && return 0
    local start=$SECONDS
    say "building $1 into $prefix"
    "$2"
    touch "$prefix/.built-$1"
    say "$1 took $((SECONDS - start)) s"
}
cross_cmake() {
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        "${@:3}" >&2
    cmake --build "$2" -j "$jobs" >&2
    cmake --install "$2" >&2
}

build_sdl3() {
    fetch libsdl3 "$sdl_ver"
    cross_cmake "$work/libsdl3/src" "$work/libsdl3/build" \
        -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_INSTALL_TESTS=OFF \
        -DSDL_VULKAN=ON -DSDL_RENDER_D3D=OFF -DSDL_RENDER_D3D11=OFF -DSDL_RENDER_D3D12=OFF
}
build_zstd() {
    fetch libzstd "$zstd_ver"
    cross_cmake "$work/libzstd/src/build/cmake" "$work/libzstd/build" \
        -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON -DZSTD_BUILD_TESTS=OFF
}
build_yaml() {
    fetch libyaml "$yaml_ver"
    cross_cmake "$work/libyaml/src" "$work/libyaml/build" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF
    # libyaml's CMake build writes no pkg-config file; the static library needs YAML_DECLARE_STATIC.
    cat >"$prefix/lib/pkgconfig/yaml-0.1.pc" <<EOF
prefix=$prefix
Name: LibYAML
Description: Library to parse and emit YAML
Version: ${yaml_ver%%-*}
Cflags: -I\${prefix}/include -DYAML_DECLARE_STATIC
Libs: -L\${prefix}/lib -lyaml
EOF
}
build_cjson() {
    fetch cjson "$cjson_ver"
    cross_cmake "$work/cjson/src" "$work/cjson/build" -DBUILD_SHARED_LIBS=OFF -DBUILD_SHARED_AND_STATIC_LIBS=OFF \
        -DENABLE_CJSON_TEST=OFF -DENABLE_CJSON_UTILS=OFF -DENABLE_CUSTOM_COMPILER_FLAGS=OFF
}
build_ffmpeg() {
    fetch ffmpeg "$ffmpeg_ver"
    mkdir -p "$work/ffmpeg/build"
    (cd "$work/ffmpeg/build" && "$work/ffmpeg/src/configure" --prefix="$prefix" \
        --enable-cross-compile --target-os=mingw32 --arch=x86_64 --cross-prefix=$triplet- \
        --cc=$triplet-gcc-posix --cxx=$triplet-g++-posix --pkg-config=pkg-config \
        --enable-static --disable-shared --disable-programs --disable-doc --disable-network \
        --disable-autodetect --disable-everything --disable-debug \
        --enable-avformat --enable-avcodec --enable-swscale --enable-swresample \
        --enable-demuxer=mov,avi,matroska --enable-muxer=mov,mp4,avi,matroska \
        --enable-decoder=mpeg4,mjpeg,aac,pcm_s16le --enable-encoder=mpeg4,mjpeg,aac,pcm_s16le \
        --enable-parser=mpeg4video,mjpeg,aac --enable-protocol=file >&2)
    make -C "$work/ffmpeg/build" -j "$jobs" >&2
    make -C "$work/ffmpeg/build" install >&2
}
build_gtest() {
    cross_cmake /usr/src/googletest "$work/gtest" -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF
}
copy_headers() {
    cp "$linux_prefix/include/cgltf.h" "$prefix/include/cgltf.h"
    rm -rf "$prefix/include/stb"
    cp -r /usr/include/stb "$prefix/include/stb"
}

total=$SECONDS
step sdl3 build_sdl3
step zstd build_zstd
step yaml build_yaml
step cjson build_cjson
step ffmpeg build_ffmpeg
step gtest build_gtest
step headers copy_headers
touch "$prefix/.complete"
echo "$tag" >"$ver_file"
rm -rf "$work"
say "the prefix is complete ($((SECONDS - total)) s this run)"
echo "$prefix"
