#!/usr/bin/env bash
# One fuzz target's smoke: libFuzzer from a copy of the target's corpus (it adds what it finds to
# its first folder; the tree's corpus stays as it is) for <seconds>. A crash, leak, sanitizer
# finding or input slower than the per-input limit fails it; the input is kept beside the build.
# Usage: smoke.sh <fuzz executable> <corpus folder> <seconds> <artifact folder>
set -euo pipefail
target="$1" corpus="$2" seconds="$3" artifacts="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -R "$corpus/." "$work/"
mkdir -p "$artifacts"
name="$(basename "$target")"
# A fixed seed and run count make the smoke the same run on every machine: what passes here passes
# in CI; the time limit only caps a slow machine.
if ! "$target" -seed=1 -runs=1500 -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "$work" 2>"$work.log"; then
    tail -n 60 "$work.log"
    rm -f "$work.log"
    echo "$name: failed; the input is in $artifacts (replay: $target <input>)"
    exit 1
fi
grep -E '^stat::number_of_executed_units|^Done ' "$work.log" || true
rm -f "$work.log"
