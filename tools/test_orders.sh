#!/usr/bin/env bash
# Runs every test executable of a build (or the ones named) as one process twice: once whole in
# its written order and once shuffled, so a test that leans on what an earlier one left behind,
# or leaves something behind, fails here. CTest runs one process per case and hides both.
# Usage: test_orders.sh <build folder> [test_<name>...]; needs DISPLAY (tools/test.sh gives it).
# VELMORA_TEST_SEED=<1..99999> repeats a shuffled order; by default every run draws a new one.
# VELMORA_TEST_ORDER_JOBS runs that many processes at once (default: VELMORA_TEST_JOBS, else the
# processor count / 2).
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
jobs="${VELMORA_TEST_ORDER_JOBS:-${VELMORA_TEST_JOBS:-$(( ($(nproc) + 1) / 2 ))}}"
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
logs="$build/Testing/orders"
rm -rf "$logs"
mkdir -p "$logs"
# A binary of a single case has no order to test and CTest already ran that case alone. The cases
# tests/orders_left_out.txt names (and why) stay out; each binary's filter goes to <logs>/<binary>.filter.
left_out="$here/tests/orders_left_out.txt"
kept=()
stale=0
for b in "${binaries[@]}"; do
    patterns="$(awk -v b="$b" '$1 == b { print $2 }' "$left_out")"
    cases="$("$build/bin/$b" --gtest_list_tests 2>/dev/null | grep -c '^  ' || true)"
    if [ "$patterns" = "*" ]; then
        echo "orders: $b is left out (tests/orders_left_out.txt says why)"
        continue
    fi
    filter=""
    while IFS= read -r p; do
        [ -n "$p" ] || continue
        n="$("$build/bin/$b" --gtest_list_tests "--gtest_filter=$p" 2>/dev/null | grep -c '^  ' || true)"
        [ "${n:-0}" -gt 0 ] || { echo "orders: tests/orders_left_out.txt: \"$b $p\" names no case" >&2; stale=1; }
        cases=$((cases - ${n:-0}))
        filter="${filter:+$filter:}$p"
    done <<<"$patterns"
    if [ "${cases:-0}" -le 1 ]; then
        echo "orders: $b holds ${cases:-0} case(s) to order: skipped"
        continue
    fi
    [ -z "$filter" ] || echo "--gtest_filter=-$filter" >"$logs/$b.filter"
    kept+=("$b")
done
[ "$stale" = 0 ] || exit 2
binaries=("${kept[@]}")

repeat="VELMORA_TEST_SEED=$seed"
[ "$modes" = "whole shuffled" ] || repeat="$repeat VELMORA_TEST_ORDER_MODES=$modes"
echo "orders: ${#binaries[@]} test executables ($modes) with --gtest_random_seed=$seed;" \
    "$repeat bash tools/test.sh --orders repeats it"
start=$SECONDS
# Runs the work list, a "<binary> <mode>" a line, $jobs at a time.
run_list() {
    VELMORA_ORDER_SEED="$seed" VELMORA_ORDER_BIN="$build/bin" VELMORA_ORDER_LOGS="$logs" \
        xargs -r -P "$jobs" -L 1 bash "$here/tools/test_orders_one.sh" || true
}
# The runs that took longest last time go first.
durations="$build/Testing/order_durations"
for b in "${binaries[@]}"; do
    for mode in $modes; do
        # A fresh build has no times yet: every run then counts as 0 s.
        d=""
        [ -f "$durations" ] && d="$(awk -v k="$b $mode" '$2 " " $3 == k { print $1 }' "$durations" | tail -n 1)"
        echo "${d:-0} $b $mode"
    done
done | sort -rn | cut -d' ' -f2- | run_list

# The runs that did not pass, one "<binary> <mode>" a line.
not_passed() {
    for b in "${binaries[@]}"; do
        for mode in $modes; do
            [ "$(cat "$logs/$b.$mode.result" 2>/dev/null)" = ok ] || echo "$b $mode"
        done
    done
}
# What a run that did not pass printed: how to repeat it, and its failed cases as the test's own
# summary lists them, or the end of a crashed run.
show_failure() {
    local b="$1" mode="$2" log="$3" how="$1"
    [ "$mode" = shuffled ] && how="$b --gtest_shuffle --gtest_random_seed=$seed"
    [ -f "$logs/$b.filter" ] && how="$how '$(cat "$logs/$b.filter")'"
    echo "orders: $4 $b $mode ($(cat "$logs/$b.$mode.result" 2>/dev/null || echo "did not run")); reproduce with: $how"
    if grep -q '^\[  FAILED  \] .*, listed below:' "$log" 2>/dev/null; then
        sed -n '/^\[  FAILED  \] .*, listed below:/,$p' "$log" | sed 's/^/    /'
    else
        tail -n 20 "$log" 2>/dev/null | sed 's/^/    /'
    fi
}
# A run that failed runs once more in the same order, as CTest retries a case: a case that leans on
# another's leftovers fails that order again, while one that lost a race with the machine's load
# passes and is named (VELMORA_TEST_RETRIES=1 turns the retry off).
first_failed="$(not_passed)"
if [ -n "$first_failed" ] && [ "${VELMORA_TEST_RETRIES:-2}" != 1 ]; then
    while read -r b mode; do
        show_failure "$b" "$mode" "$logs/$b.$mode.log" "failed once:"
        [ ! -f "$logs/$b.$mode.log" ] || mv "$logs/$b.$mode.log" "$logs/$b.$mode.first.log"
    done <<<"$first_failed"
    echo "$first_failed" | run_list
fi
elapsed=$((SECONDS - start))
# This pass's times, and the last ones of the runs it left out (a pass over named binaries).
{ cat "$logs"/*.seconds 2>/dev/null; cat "$durations" 2>/dev/null; } | awk '!seen[$2 " " $3]++' >"$durations.new" || true
mv -f "$durations.new" "$durations"

failed=0
while read -r b mode; do
    [ -n "$b" ] || continue
    if [ "$(cat "$logs/$b.$mode.result" 2>/dev/null)" = ok ]; then
        echo "passed on its retry: orders $b $mode (seed $seed)"
        continue
    fi
    failed=$((failed + 1))
    show_failure "$b" "$mode" "$logs/$b.$mode.log" FAILED
done <<<"$first_failed"
echo "orders: $((mode_count * ${#binaries[@]} - failed)) of $((mode_count * ${#binaries[@]})) runs passed in ${elapsed} s (seed $seed; logs in $logs)"
if [ "$failed" -gt 0 ]; then
    echo "orders: the shuffled runs used seed $seed: $repeat bash tools/test.sh --orders <test_name> repeats them" >&2
    exit 1
fi
