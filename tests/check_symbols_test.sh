#!/usr/bin/env bash
# The symbol check passes libraries that share only inline code and fails a second definition.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cxx="${CXX:-c++}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir"
printf 'inline int shared_inline() { return 1; }\nint only_a() { return shared_inline(); }\n' >a.cpp
printf 'inline int shared_inline() { return 1; }\nint only_b() { return shared_inline(); }\n' >b.cpp
printf 'int only_a() { return 2; }\n' >c.cpp
for f in a b c; do "$cxx" -c -O0 "$f.cpp" -o "$f.o" && ar rcs "lib$f.a" "$f.o"; done
printf '%s\n' "$dir/liba.a" "$dir/libb.a" >velmora_libraries.txt
bash "$here/tools/check_symbols.sh" "$dir" 2>/dev/null || { echo "FAIL: inline code shared by two libraries was refused"; exit 1; }
printf '%s\n' "$dir/liba.a" "$dir/libb.a" "$dir/libc.a" >velmora_libraries.txt
if bash "$here/tools/check_symbols.sh" "$dir" 2>/dev/null; then
    echo "FAIL: a function defined in two libraries passed"
    exit 1
fi
