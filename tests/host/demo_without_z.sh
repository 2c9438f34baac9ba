#!/bin/sh
# The demo data made on a Windows that has nothing of Linux: a copy of the build's Wine prefix
# without its Z: drive (the Linux root), the tool, SDL3.dll and the resources copied into C:, and
# the demo written to C:. The tool must find its typefaces in its own resources.
#   demo_without_z.sh <wine> <bin folder> <work folder>
set -u
wine="$1" bin="$2" work="$3"
fail() { echo "demo without Z: FAILED: $*"; exit 1; }
[ -d "${WINEPREFIX:-}" ] || fail "no Wine prefix at '${WINEPREFIX:-}'"
rm -rf "$work"
mkdir -p "$work" || fail "cannot make $work"
cp -a "$WINEPREFIX" "$work/prefix" || fail "cannot copy the prefix"
export WINEPREFIX="$work/prefix"
rm -f "$WINEPREFIX/dosdevices/z:"
[ ! -e "$WINEPREFIX/dosdevices/z:" ] || fail "the Z: drive is still there"
tool_dir="$WINEPREFIX/drive_c/Velmora"
mkdir -p "$tool_dir"
cp "$bin/velmora_demo_data.exe" "$bin/SDL3.dll" "$tool_dir/" || fail "cannot copy the tool"
cp -r "$bin/resources" "$tool_dir/resources" || fail "cannot copy the resources"
log="$work/tool.log"
# The prefix's own processes outlive the tool: its output goes through a file (see wine_run.sh).
"$wine" 'C:\Velmora\velmora_demo_data.exe' 'C:\Demo Daten' >"$log" 2>&1
status=$?
"${wine%/*}/wineserver" -k 2>/dev/null || wineserver -k 2>/dev/null || true
cat "$log"
[ "$status" -eq 0 ] || fail "the tool ended with $status"
for f in RESDATA.TXT MISSIONS/MISSION.LST remaster/fonts/font12.png MOVIES/DATAPAD.SNM; do
    [ -f "$WINEPREFIX/drive_c/Demo Daten/$f" ] || fail "the demo data has no $f"
done
rm -rf "$work"
echo "demo without Z: the tool wrote the demo data from its own resources"
