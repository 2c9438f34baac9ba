#!/bin/sh
# Runs a Windows test binary under Wine (wine_run.sh <wine> <program> [arguments]) with its output
# through a file. The Wine prefix's own processes (wineserver, services, the desktop) are started
# by whichever test needs them first and keep that test's output open until the last test ends,
# so ctest, reading a pipe, would wait that long for the test to end.
log="$(mktemp)"
"$@" >"$log" 2>&1
status=$?
cat "$log"
rm -f "$log"
exit "$status"
