#!/usr/bin/env bash
# Checks the formatting and the layering of the sources, builds Velmora, checks that no symbol
# is defined in two libraries, and runs every test headless: a private Xvfb display, SDL's dummy
# audio, Vulkan through Mesa's lavapipe. Extra arguments go to ctest (for example -R <pattern>).
# --sanitize first builds into build-sanitize with address and undefined-behaviour sanitizers
# and fails a test on any finding; leaks inside system libraries are suppressed by
# tools/sanitize/leaks.supp; tools/sanitize/undefined.supp names the few checks still left open.
# --fuzz builds the fuzz targets with clang and libFuzzer into build-fuzz and runs the smoke: each
# file reader's target (tests/fuzz/file_readers.txt) for 1,500 inputs from seed 1 (at most 30 s)
# from its corpus, under the same sanitizer options. Each stage starts with a "==== <stage>" line.
# --windows cross-builds the 64-bit Windows program and its headless tests into build-windows
# (tools/build.sh --windows), builds the Linux host tests whose films the Windows program replays
# (into VELMORA_LINUX_BUILD_DIR, build/ by default) and runs the tests labelled "windows" under
# Wine, in a Wine prefix of that build's own and without a display. A whole plain run (no cases
# picked) ends with that pass (tools/ci_windows.sh); VELMORA_TEST_WINDOWS=0 leaves it out.
# After the cases run one process each, every test executable runs once whole and once shuffled
# (tools/test_orders.sh; it prints the seed, VELMORA_TEST_SEED repeats it). A run that picks cases
# (-R, -E, -L, -LE, -I) skips that pass. --orders [test_<name>...] runs only that pass.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
section() { printf '\n==== %s\n' "$*"; }
fuzz_targets() { (cd "$here/tests/fuzz" && ls ./*.cpp | sed 's|^\./|fuzz_|; s|\.cpp$||' | tr '\n' ' '); }
# One test executable per folder of tests/ (cmake/Velmora.cmake), the support, fuzz and bench aside.
test_executables() {
    for d in "$here"/tests/*/; do
        d="$(basename "$d")"
        case "$d" in support | fuzz | bench) continue ;; esac
        ls "$here/tests/$d"/*.cpp >/dev/null 2>&1 && printf 'test_%s ' "$d"
    done
}
mode=plain
orders_only=0
if [ "${1:-}" = "--orders" ]; then
    orders_only=1
    shift
fi
if [ "${1:-}" = "--windows" ]; then
    shift
    section "format"
    bash "$here/tools/format.sh" --check
    section "layering"
    python3 "$here/tools/check_layering.py" "$here/src"
    section "build (windows)"
    build="$(bash "$here/tools/build.sh" --windows | tail -n 1)"
    # The films the Windows program replays come from the Linux test program (films across
    # programs): built into VELMORA_LINUX_BUILD_DIR, build/ unless CI gives its Debug build.
    section "build (the Linux program of the films across programs)"
    linux="$(VELMORA_BUILD_DIR="${VELMORA_LINUX_BUILD_DIR:-$here/build}" VELMORA_BUILD_TARGETS="test_host velmora_demo_data" \
        bash "$here/tools/build.sh" | tail -n 1)"
    export VELMORA_LINUX_TEST_HOST="$linux/bin/test_host"
    section "tests (windows, under Wine)"
    cd "$build"
    exec ctest --output-on-failure -j "${VELMORA_TEST_JOBS:-$(nproc)}" --timeout 300 -L '^windows$' "$@"
fi
if [ "${1:-}" = "--sanitize" ] || [ "${1:-}" = "--fuzz" ]; then
    mode="${1#--}"
    shift
    if [ "$mode" = sanitize ]; then
        export VELMORA_BUILD_DIR="${VELMORA_BUILD_DIR:-$here/build-sanitize}"
        export VELMORA_CMAKE_ARGS="${VELMORA_CMAKE_ARGS:-} -DVELMORA_SANITIZE=ON -DVELMORA_BENCHMARKS=OFF"
        # Every test executable, each case in a process of its own, but for the cases that run
        # the whole program: the program walks (their suites' names end in "Program") and the
        # playthrough take minutes each under the sanitizers and would take CI past its time;
        # the code they walk through is the code the other cases reach. The fuzz replays (label
        # fuzz) run under the same sanitizers in the fuzz stage.
        export VELMORA_BUILD_TARGETS="${VELMORA_BUILD_TARGETS:-$(test_executables)}"
        set -- -E 'Program\.' -LE '^(fuzz|playthrough)$' "$@"
    else
        export VELMORA_BUILD_DIR="${VELMORA_BUILD_DIR:-$here/build-fuzz}"
        export VELMORA_CMAKE_ARGS="${VELMORA_CMAKE_ARGS:-} -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELMORA_FUZZERS=ON -DVELMORA_BENCHMARKS=OFF"
        # Every fuzz target, so the clang build of each keeps compiling; the smoke runs the readers.
        export VELMORA_BUILD_TARGETS="${VELMORA_BUILD_TARGETS:-$(fuzz_targets)}"
        set -- -L '^fuzz_smoke$' "$@"
    fi
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:verify_asan_link_order=0"
    export LSAN_OPTIONS="suppressions=$here/tools/sanitize/leaks.supp:print_suppressions=0"
    # The Vulkan loader unloads lavapipe when an instance ends; its leaks then come from an
    # unknown module the suppressions cannot name. Preloaded, it stays and is named.
    lavapipe="$(ls /usr/lib/*/libvulkan_lvp.so 2>/dev/null | head -n 1 || true)"
    sanitize_preload="${lavapipe}"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/tools/sanitize/undefined.supp"
fi
if [ "$orders_only" = 0 ]; then
    section "format"
    bash "$here/tools/format.sh" --check
    section "layering"
    python3 "$here/tools/check_layering.py" "$here/src"
fi
section "build ($mode)"
build="$(bash "$here/tools/build.sh" | tail -n 1)"
if [ "$orders_only" = 0 ]; then
    section "symbols"
    bash "$here/tools/check_symbols.sh" "$build"
fi
if [ "$mode" = sanitize ]; then
    # The stage runs every test executable of the suite: each must have been built.
    wanted=0 built=0
    for t in $(test_executables); do
        wanted=$((wanted + 1))
        [ -x "$build/bin/$t" ] && built=$((built + 1))
    done
    echo "sanitize: $built of the suite's $wanted test executables"
    [ "$built" -eq "$wanted" ] || { echo "test: the sanitizer build lacks test executables" >&2; exit 1; }
fi

# Xvfb picks a free display number itself and reports it, so parallel runs never collide.
# -noreset: by default the server resets whenever its last client leaves, and refuses or drops the
# connections of the test processes that arrive meanwhile.
dfile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$dfile" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$dfile"' EXIT
for _ in $(seq 1 100); do [ -s "$dfile" ] && break; sleep 0.1; done
[ -s "$dfile" ] || { echo "test: Xvfb did not start" >&2; exit 1; }
display=":$(head -n 1 "$dfile")"

export DISPLAY="$display"
export SDL_VIDEO_DRIVER=x11
if [ "$orders_only" = 1 ]; then
    bash "$here/tools/test_orders.sh" "$build" "$@"
    exit
fi
picked=0
for arg in "$@"; do
    case "$arg" in -R | -E | -L | -LE | -I | --tests-regex* | --exclude-regex* | --label-regex* | --label-exclude* | --tests-information*) picked=1 ;; esac
done
cd "$build"
section "tests ($mode)"
# VELMORA_TEST_JOBS: how many tests at once (default: one per core). A failed test runs once more
# on its own; one that passes then is named below, so a test that fails now and then stays in sight
# without holding back the run (VELMORA_TEST_RETRIES=1 turns the retry off).
ctest_log="$build/Testing/ctest-output.log"
mkdir -p "$build/Testing"
set +e
LD_PRELOAD="${sanitize_preload:-${LD_PRELOAD:-}}" ctest --output-on-failure -j "${VELMORA_TEST_JOBS:-$(nproc)}" \
    --timeout 300 --repeat "until-pass:${VELMORA_TEST_RETRIES:-2}" "$@" 2>&1 | tee "$ctest_log"
status=${PIPESTATUS[0]}
set -e
still_failed="$(sed -n '/The following tests FAILED:/,$p' "$ctest_log" | sed -nE 's/^[[:space:]]+[0-9]+ - ([^ ]+) .*/\1/p')"
for name in $(sed -nE 's/^[0-9/ ]*Test +#[0-9]+: ([^ ]+) \.*\*\*\*.*/\1/p' "$ctest_log" | sort -u); do
    echo "$still_failed" | grep -qxF "$name" || echo "passed on its retry: $name"
done
# The order pass (tools/test_orders.sh), run even after a failed case so one log names both: every
# test executable once whole and once shuffled with a new seed each run, the cases
# tests/orders_left_out.txt names left out. VELMORA_TEST_ORDERS=0 leaves the pass out, =shuffled
# runs the shuffled half alone; VELMORA_TEST_SEED=<n> repeats a seed.
orders_status=0
if [ "$picked" = 0 ] && [ "$mode" = plain ] && [ "${VELMORA_TEST_ORDERS:-1}" != 0 ]; then
    section "orders"
    orders_modes="whole shuffled"
    [ "${VELMORA_TEST_ORDERS:-1}" = shuffled ] && orders_modes=shuffled
    # On four processors or fewer the whole half would take CI past its time: each case has run
    # alone already, so the shuffled half alone still mixes their order.
    [ -z "${VELMORA_TEST_ORDERS:-}" ] && [ "$(nproc)" -le 4 ] && orders_modes=shuffled
    VELMORA_TEST_ORDER_MODES="$orders_modes" bash "$here/tools/test_orders.sh" "$build" || orders_status=$?
fi
[ "$status" -eq 0 ] || exit "$status"
[ "$orders_status" -eq 0 ] || exit "$orders_status"
# The Windows pass ends a whole plain run. CI sets VELMORA_TEST_WINDOWS=0 here and runs it as a
# stage of its own, after the sanitizers and the fuzz smoke.
if [ "$picked" = 0 ] && [ "$mode" = plain ] && [ "${VELMORA_TEST_WINDOWS:-1}" != 0 ]; then
    bash "$here/tools/ci_windows.sh"
fi
