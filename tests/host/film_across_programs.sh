#!/bin/sh
# Films across programs (tests/host/film_across_programs_test.cpp), a test of the Windows build:
# the Linux test program records the scripted melee's films and the world's hash at every step,
# then this build's test program, under Wine, replays each film and flies it anew from the same
# start, and must meet the recorded world at every step.
#   film_across_programs.sh <wine> <test_host.exe> <work folder>
# The Linux program is $VELMORA_LINUX_TEST_HOST (tools/test.sh --windows builds it and says where),
# with its own build's demo-data tool beside it.
set -u
wine="$1" windows="$2" work="$3"
linux="${VELMORA_LINUX_TEST_HOST:-}"
if [ -z "$linux" ] || [ ! -x "$linux" ]; then
    echo "films across programs: no Linux test program at '$linux' (bash tools/test.sh --windows builds it and sets VELMORA_LINUX_TEST_HOST)"
    exit 1
fi
rm -rf "$work"
mkdir -p "$work"
start=$(date +%s)
# Each film in a process of its own on both sides: a flight's film starts with values the process's
# last flight left, so only first flights give byte-identical films.
for length in 1Ticks 8Ticks; do
    filter="StepLengths/FilmAcrossPrograms.*/$length"
    if ! VELMORA_FILM_ACROSS="record:$work" VELMORA_DEMO_TOOL="$(dirname "$linux")/velmora_demo_data" DISPLAY= \
        "$linux" --gtest_filter="$filter" >"$work/linux-$length.log" 2>&1; then
        cat "$work/linux-$length.log"
        echo "films across programs: the Linux program did not record the $length film"
        exit 1
    fi
    # Its output through a file, as tests/wine_run.sh says why.
    if ! VELMORA_FILM_ACROSS="check:$work" "$wine" "$windows" --gtest_filter="$filter" >"$work/windows-$length.log" 2>&1; then
        cat "$work/windows-$length.log"
        echo "films across programs: the Windows program left the Linux program's $length film (above: the first step that differs)"
        exit 1
    fi
    grep -E '^\[ +OK +\]' "$work/windows-$length.log" || { cat "$work/windows-$length.log"; exit 1; }
done
echo "films across programs: recorded on Linux, replayed and flown anew under Wine in $(($(date +%s) - start)) s"
