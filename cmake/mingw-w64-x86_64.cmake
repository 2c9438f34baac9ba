# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the posix-threads flavour, whose C++
# runtime has std::thread and std::mutex through winpthreads).
# VELMORA_DEPS_PREFIX names the cross-built dependencies (tools/setup_windows.sh prints it; the
# dependency builds themselves pass CMAKE_PREFIX_PATH).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)
set(CMAKE_AR ${triplet}-gcc-ar-posix)
set(CMAKE_RANLIB ${triplet}-gcc-ranlib-posix)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(deps_prefix "${VELMORA_DEPS_PREFIX}")
if(NOT deps_prefix)
  set(deps_prefix "${CMAKE_PREFIX_PATH}")
endif()
if(deps_prefix)
  list(APPEND CMAKE_FIND_ROOT_PATH ${deps_prefix})
endif()
# Programs (glslangValidator, ccache) are the build machine's; libraries and headers the target's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks only into the cross prefix, never at the build machine's .pc files.
if(deps_prefix)
  set(ENV{PKG_CONFIG_LIBDIR} "${deps_prefix}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
  set(ENV{PKG_CONFIG_PATH} "")
endif()

# Test executables run under Wine; the discovery of their cases too.
find_program(VELMORA_WINE NAMES wine64 wine HINTS /usr/lib/wine)
if(VELMORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_WINE})
endif()

# The C++ runtime, libgcc and winpthreads go into each executable, so it needs no DLL of the
# compiler's beside it (only SDL3.dll, which the build copies into the program's folder).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The program formats text through SDL's formatter and mingw-w64's C99 printf (which
# __USE_MINGW_ANSI_STDIO selects for C as libstdc++ does for C++), never through msvcrt's. GCC
# checks the printf archetype against msvcrt's dialect here, so the archetype of the format
# attributes (SDL's and the program's, all spelled __printf__) is made the C99 one: "%zu" is
# accepted and "%ld" given a 64-bit value is still caught, long being 32 bits on Windows.
# _USE_MATH_DEFINES: the C runtime's M_PI, which glibc shows without asking.
set(CMAKE_C_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1 -D__printf__=__gnu_printf__ -D_USE_MATH_DEFINES")
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1 -D__printf__=__gnu_printf__ -D_USE_MATH_DEFINES")
