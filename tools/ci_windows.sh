#!/usr/bin/env bash
# The Windows pass of the test command and of CI: builds the Linux Debug build into build-debug
# (warnings are errors), cross-builds velmora.exe and the Windows test binaries into build-windows
# (tools/build.sh --windows) and runs the tests labelled "windows" under Wine (tools/test.sh
# --windows), the films across programs among them against the Debug build's recordings. Its last
# line says whether it passed and, when not, what failed: the build or checks before the tests, or
# which Wine-run binaries. Exits with the run's status. Extra arguments go to ctest.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

start=$SECONDS
# First the gcc Debug build, where warnings such as format truncations show first, with warnings as
# errors: the program, the host tests and the demo-data tool (all of src/ and the tests' support).
# Its test program is the Linux one of the films across programs: it records the films the Windows
# program replays.
echo "==== build (Linux, Debug)"
VELMORA_BUILD_DIR="$here/build-debug" VELMORA_CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Debug -DVELMORA_BENCHMARKS=OFF" \
    VELMORA_BUILD_TARGETS="velmora test_host velmora_demo_data" bash "$here/tools/build.sh" 2>&1 | tail -n 40
if [ "${PIPESTATUS[0]}" -ne 0 ]; then
    echo "windows: FAILED: the Linux Debug build (warnings are errors; see above)"
    exit 1
fi
echo "the Linux Debug build took $((SECONDS - start)) s"
export VELMORA_LINUX_BUILD_DIR="$here/build-debug"
bash "$here/tools/test.sh" --windows "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
took="$(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s"
if [ "$status" -eq 0 ]; then
    echo "windows: velmora.exe built and its tests passed under Wine ($took)"
    exit 0
fi
# ctest names the failed tests after "The following tests FAILED:", one binary each.
failed="$(sed -n '/The following tests FAILED:/,$p' "$log" | sed -nE 's/^[[:space:]]+[0-9]+ - ([^ ]+) .*/\1/p' | tr '\n' ' ')"
if [ -n "$failed" ]; then
    echo "windows: FAILED under Wine: ${failed}(each is one test binary; its failing cases are in its output above; bash tools/test.sh --windows -R '<name>' runs one again)"
elif grep -q '^==== tests (windows' "$log"; then
    echo "windows: FAILED: the Wine-run tests did not complete (exit status $status; see above)"
else
    echo "windows: FAILED before the Wine-run tests: the format or layering check, the set-up or the Windows build (exit status $status; see above)"
fi
exit "$status"
