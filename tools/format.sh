#!/usr/bin/env bash
# Formats every C++ source of the tree with the tree's .clang-format.
# --check changes nothing and fails, listing the files, when any file would change.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
command -v clang-format >/dev/null || { echo "format: clang-format is not installed" >&2; exit 1; }
list="$(mktemp)"
trap 'rm -f "$list"' EXIT
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.c' >"$list"
else
    find src tests tools -name '*.cpp' -o -name '*.h' -o -name '*.c' >"$list"
fi
if [ "${1:-}" = "--check" ]; then
    # One clang-format process for the whole tree keeps the check to a second or two.
    bad="$( (xargs -r clang-format --dry-run -Werror <"$list" 2>&1 || true) | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)"
    if [ -n "$bad" ]; then
        echo "format: these files are not formatted (run bash tools/format.sh):" >&2
        printf '  %s\n' $bad >&2
        exit 1
    fi
    exit 0
fi
xargs -r -n 64 -P "$(nproc)" clang-format -i <"$list"
