#!/usr/bin/env python3
"""Fails when a source under src/ includes a header of a folder it may not stand on.

The lower stack follows the order of building: each room may include only the rooms below it.
The game's subsystems above it call one another both ways and may include each other and the
whole lower stack. Every include that breaks this is listed in EXCEPTIONS with its reason.
"""
import os
import re
import sys

LOWER = ["platform", "host/runtime", "host/snapshot", "gamedata", "legacy_api"]
# A lower room may include itself and the rooms before it in LOWER.
ALLOWED = {room: set(LOWER[: i + 1]) for i, room in enumerate(LOWER)}
# Flight models, textures and atlases stand on the platform layer alone (and zstd, cJSON, cgltf,
# stb_image and libyaml).
ALLOWED["assets"] = {"platform", "assets"}
# The scene renderer stands on the platform's GPU backend alone.
ALLOWED["scene"] = {"platform", "scene"}
# The executable's main only starts the host.
ALLOWED["app"] = {"host"}

# (including file, included header): why the include is allowed although it points upward.
EXCEPTIONS = {
    ("gamedata/opt_model.cpp", "classic_render/sw3d.h"): "loading a model grows the classic renderer's scene lists",
    ("gamedata/opt_model.cpp", "gamedata/model/model_texture.h"): "loading a model prepares its textures for the flight",
    ("gamedata/pilot.cpp", "frontend/frontend_file_list.h"): "a pilot is found by name in the front end's sorted file list",
    ("gamedata/string_table.cpp", "gamedata/model/model_def.h"): "a craft name also names its model definition, set as the strings are read",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def room_of(path, rooms):
    """The longest room that holds the path (host/runtime before host)."""
    best = None
    for room in rooms:
        if path == room or path.startswith(room + "/"):
            if best is None or len(room) > len(best):
                best = room
    return best


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    return check(os.path.normpath(src))


def check(src):
    files = []
    for root, _, names in os.walk(src):
        for name in names:
            if name.endswith((".cpp", ".h", ".c")):
                files.append(os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/"))
    # Every folder that holds sources is a room; a folder under a lower room is part of it
    # unless it is a room of its own (gamedata/model is a game room above gamedata).
    rooms = sorted({os.path.dirname(f) for f in files} | set(LOWER))
    failures = []
    used = set()
    for f in sorted(files):
        here = room_of(f, rooms)
        with open(os.path.join(src, f), encoding="utf-8", errors="replace") as handle:
            text = handle.read()
        for header in INCLUDE.findall(text):
            if "/" not in header:
                continue  # a file of the same folder
            there = room_of(header, rooms)
            if there is None:
                failures.append(f"{f}: includes \"{header}\", which is in no folder of src/")
                continue
            if (f, header) in EXCEPTIONS:
                used.add((f, header))
                continue
            allowed = ALLOWED.get(here)
            if allowed is None:
                # A game room stands on everything but the executable's main.
                ok = there != "app"
            else:
                ok = there in allowed
            if not ok:
                failures.append(f"{f}: {here}/ may not include \"{header}\" ({there}/)")
    for stale in sorted(set(EXCEPTIONS) - used):
        if stale[0] in files:
            failures.append(f"exception no longer needed: {stale[0]} includes \"{stale[1]}\"")
    if failures:
        print("layering: includes that break the order of the rooms:", file=sys.stderr)
        for line in failures:
            print("  " + line, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
