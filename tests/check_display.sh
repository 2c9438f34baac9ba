#!/bin/sh
# Run by ctest before any test: the tests need a display, which the README's test command starts.
[ -n "$DISPLAY" ] && exit 0
echo "No display for the tests: run them with 'bash tools/test.sh' (see README.md), which starts a private one."
exit 1
