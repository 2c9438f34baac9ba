#!/usr/bin/env bash
# One run of tools/test_orders.sh: test executable $1 as one process, whole or shuffled ($2),
# its output in <logs>/<binary>.<mode>.log and "ok" or what went wrong in <logs>/<binary>.<mode>.result.
# A run that outlives VELMORA_ORDER_TIMEOUT seconds (default 900) is ended and counts as failed.
set -uo pipefail
b="$1" mode="$2"
log="$VELMORA_ORDER_LOGS/$b.$mode.log"
args=()
[ "$mode" = shuffled ] && args=(--gtest_shuffle "--gtest_random_seed=$VELMORA_ORDER_SEED")
# The cases tests/orders_left_out.txt leaves out, as tools/test_orders.sh wrote them.
[ -f "$VELMORA_ORDER_LOGS/$b.filter" ] && args+=("$(cat "$VELMORA_ORDER_LOGS/$b.filter")")
start=$SECONDS
timeout -k 10 "${VELMORA_ORDER_TIMEOUT:-900}" "$VELMORA_ORDER_BIN/$b" "${args[@]}" >"$log" 2>&1
rc=$?
elapsed=$((SECONDS - start))
case "$rc" in
    0) result="ok" ;;
    1) result="failed cases" ;;
    124 | 137) result="timed out" ;;
    *) result="ended with status $rc$([ "$rc" -gt 128 ] && echo ", signal $((rc - 128))")" ;;
esac
echo "$result" >"$VELMORA_ORDER_LOGS/$b.$mode.result"
echo "$elapsed $b $mode" >"$VELMORA_ORDER_LOGS/$b.$mode.seconds"
echo "orders: $b $mode: $result in ${elapsed} s"
