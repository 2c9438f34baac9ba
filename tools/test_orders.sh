#!/usr/bin/env bash
# Runs every test executable of a build (or the ones named) as one process twice: once whole in
# its written order and once shuffled, so a test that leans on what an earlier one left behind,
# or leaves something behind, fails here. CTest runs one process per case and hides both.
# Usage: test_orders.sh <build folder> [test_<name>...]; needs DISPLAY (tools/test.sh gives it).
# VELMORA_TEST_SEED=<1..99999> repeats a shuffled order; by default every run draws a new one.
# VELMORA_TEST_ORDER_JOBS runs that many processes at once (default: the processor count / 2).
# VELMORA_TEST_ORDER_MODES=shuffled leaves out the whole runs (the cheap form: CTest has already
# run every case alone, and a shuffled order also runs each case after others).
set -euo pipefail
build="$1"
shift
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seed="${VELMORA_TEST_SEED:-$((RANDOM % 99999 + 1))}"
case "$seed" in
    '' | *[!0-9]*) echo "orders: VELMORA_TEST_SEED must be a number from 1 to 99999" >&2; exit 2 ;;
esac
[ "$seed" -ge 1 ] && [ "$seed" -le 99999 ] || { echo "orders: VELMORA_TEST_SEED must be from 1 to 99999" >&2; exit 2; }
jobs="${VELMORA_TEST_ORDER_JOBS:-$(( ($(nproc) + 1) / 2 ))}"
modes="${VELMORA_TEST_ORDER_MODES:-whole shuffled}"
case "$modes" in
    "whole shuffled" | shuffled | whole) ;;
    *) echo "orders: VELMORA_TEST_ORDER_MODES must be \"whole shuffled\", \"shuffled\" or \"whole\"" >&2; exit 2 ;;
esac
mode_count=$(echo $modes | wc -w)

# The environment CTest gives each test (written by the build from the same list).
envfile="$build/tests/test_environment"
[ -f "$envfile" ] || { echo "orders: $envfile is missing; build first" >&2; exit 2; }
while IFS= read -r line; do [ -n "$line" ] && export "$line"; done <"$envfile"

if [ "$#" -gt 0 ]; then
    binaries=("$@")
else
    binaries=()
    for b in "$build"/bin/test_*; do [ -x "$b" ] && binaries+=("$(basename "$b")"); done
fi
# A binary of a single case has no order to test and CTest already ran that case alone. The
# playthrough keeps no game state in its own process (each case starts the program in a process
# of its own) and sends real input to the shared display, so CTest runs its cases alone and here
# it has nothing to show.
kept=()
for b in "${binaries[@]}"; do
    cases="$("$build/bin/$b" --gtest_list_tests 2>/dev/null | grep -c '^  ' || true)"
    if [ "$b" = test_playthrough ]; then
        echo "orders: $b starts the program for each case and needs the display alone: skipped"
    elif [ "${cases:-0}" -le 1 ]; then
        echo "orders: $b holds ${cases:-0} case(s): skipped"
    else
        kept+=("$b")
    fi
done
binaries=("${kept[@]}")
logs="$build/Testing/orders"
rm -rf "$logs"
mkdir -p "$logs"

repeat="VELMORA_TEST_SEED=$seed"
[ "$modes" = "whole shuffled" ] || repeat="$repeat VELMORA_TEST_ORDER_MODES=$modes"
echo "orders: ${#binaries[@]} test executables ($modes) with --gtest_random_seed=$seed;" \
    "$repeat bash tools/test.sh --orders repeats it"
start=$SECONDS
# Each line of the work list is "<binary> <mode>"; the runs that took longest last time go first.
durations="$build/Testing/order_durations"
for b in "${binaries[@]}"; do
    for mode in $modes; do
        d="$(awk -v k="$b $mode" '$2 " " $3 == k { print $1 }' "$durations" 2>/dev/null | tail -n 1)"
        echo "${d:-0} $b $mode"
    done
done | sort -rn | cut -d' ' -f2- |
    VELMORA_ORDER_SEED="$seed" VELMORA_ORDER_BIN="$build/bin" VELMORA_ORDER_LOGS="$logs" \
        xargs -P "$jobs" -L 1 bash "$here/tools/test_orders_one.sh" || true
elapsed=$((SECONDS - start))
cat "$logs"/*.seconds >"$durations" 2>/dev/null || true

failed=0
for b in "${binaries[@]}"; do
    for mode in $modes; do
        result="$(cat "$logs/$b.$mode.result" 2>/dev/null || echo "did not run")"
        [ "$result" = "ok" ] && continue
        failed=$((failed + 1))
        how="$b"
        [ "$mode" = shuffled ] && how="$b --gtest_shuffle --gtest_random_seed=$seed"
        echo "orders: FAILED $b $mode ($result); reproduce with: $how"
        # The failed cases as the test's own summary lists them, or the end of a crashed run.
        if grep -q '^\[  FAILED  \] .*, listed below:' "$logs/$b.$mode.log"; then
            sed -n '/^\[  FAILED  \] .*, listed below:/,$p' "$logs/$b.$mode.log" | sed 's/^/    /'
        else
            tail -n 20 "$logs/$b.$mode.log" | sed 's/^/    /'
        fi
    done
done
echo "orders: $((mode_count * ${#binaries[@]} - failed)) of $((mode_count * ${#binaries[@]})) runs passed in ${elapsed} s (seed $seed; logs in $logs)"
if [ "$failed" -gt 0 ]; then
    echo "orders: the shuffled runs used seed $seed: $repeat bash tools/test.sh --orders <test_name> repeats them" >&2
    exit 1
fi
