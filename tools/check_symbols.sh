#!/usr/bin/env bash
# Fails when one symbol is defined in two of the program's static libraries: the linker would
# quietly take whichever it meets first. Inline and template code (weak symbols) may repeat.
# Usage: check_symbols.sh <build folder>
set -euo pipefail
build="${1:?usage: check_symbols.sh <build folder>}"
list="$build/velmora_libraries.txt"
[ -s "$list" ] || { echo "symbols: $list is missing; configure the build first" >&2; exit 1; }
mapfile -t libs <"$list"
dups="$(for lib in "${libs[@]}"; do
    # Strong definitions only: text, data, read-only data and zeroed data.
    nm --defined-only --extern-only "$lib" 2>/dev/null | awk -v lib="$(basename "$lib")" \
        'NF == 3 && $2 ~ /^[TDRBCG]$/ { print $3, lib }'
done | sort -u | awk '{ libs[$1] = libs[$1] " " $2; count[$1]++ }
    END { for (s in count) if (count[s] > 1) print s ":" libs[s] }' | sort)"
if [ -n "$dups" ]; then
    echo "symbols: defined in more than one library:" >&2
    while IFS= read -r line; do
        name="${line%%:*}"
        printf '  %s (%s):%s\n' "$(echo "$name" | c++filt)" "$name" "${line#*:}" >&2
    done <<<"$dups"
    exit 1
fi
