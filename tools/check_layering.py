#!/usr/bin/env python3
"""Fails when a source under src/ includes a header of a folder it may not stand on.

The lower stack follows the order of building: each room may include only the rooms below it.
The game's subsystems above it call one another both ways and may include each other and the
whole lower stack. Every include that breaks this is listed in EXCEPTIONS with its reason.

Within the game's group one more rule holds, the seam: the simulation (SIMULATION) includes from
the presentation (PRESENTATION and the DRAWING halves kept inside the simulation's folders) only
the cue headers (CUES). Every include that breaks it is listed in SEAM_EXCEPTIONS with its reason.

A third rule keeps the world the same on every build: no file of the folders whose results reach
the world or a written file (SAME_WORLD) calls a transcendental function of the C library (sine,
arctangent, power, logarithm, ...), whose last bit differs between glibc and the mingw-w64
runtime; they call host/runtime/sim_math.h instead. Every file that still may is listed in
MATH_EXCEPTIONS with its reason.

A fourth rule keeps every path's letters: outside the platform layer no file opens a file by its
path with the C runtime's fopen or the C++ file streams, which read a path in Windows' local code
page; they call platform/host_file.h or the virtual file system instead. Every file that still may
is listed in FILE_EXCEPTIONS with its reason.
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
# The scene renderer stands on the platform's GPU backend, and its meshes on the flight models and
# texture uploads of the assets.
ALLOWED["scene"] = {"platform", "assets", "scene"}
# The executable's main only starts the host.
ALLOWED["app"] = {"host"}

# (including file, included header): why the include is allowed although it points upward.
EXCEPTIONS = {
    ("assets/opt_model.h", "gamedata/opt_format.h"): "the OPT file's records have one owner header, which holds layout only",
    ("gamedata/opt_model.cpp", "classic_render/sw3d.h"): "loading a model grows the classic renderer's scene lists",
    ("gamedata/opt_model.cpp", "gamedata/model/model_texture.h"): "loading a model prepares its textures for the flight",
    ("gamedata/pilot.cpp", "frontend/frontend_file_list.h"): "a pilot is found by name in the front end's sorted file list",
    ("gamedata/string_table.cpp", "gamedata/model/model_def.h"): "a craft name also names its model definition, set as the strings are read",
}

# The seam. The simulation steps the world; the presentation shows and sounds it.
SIMULATION = ["mission", "flight", "combat", "ai"]
PRESENTATION = ["classic_render", "hud", "audio", "remaster", "scene"]
# The drawing halves that still live in the simulation's folders: the flight display and its
# surfaces, the software renderer, the flight text, the map view, the palette, the view's scene
# walk, the star field and hyperspace streaks, the trails and the batch pools they draw from.
DRAWING = {
    "flight/flight_display.h", "flight/flight_display.cpp", "flight/flight_render.h", "flight/flight_render.cpp",
    "flight/flight_text.h", "flight/flight_text.cpp", "flight/flight_map.h", "flight/flight_map.cpp",
    "flight/flight_palette.h", "flight/flight_palette.cpp", "flight/flight_view.cpp", "combat/starfield.cpp",
    "combat/render_batch_pool.h", "combat/render_batch_pool.cpp", "combat/object_trail.h", "combat/object_trail.cpp",
}
# The folders that hold the drawing halves of a simulation subsystem: presentation, though under
# the simulation's folders.
DRAWING_ROOMS = ["combat/fx"]
# What the simulation may include of the presentation: the cues that ask for something to be
# shown or heard, in the order the game asks.
CUES = {
    "audio/sound.h": "sound effects",
    "audio/fsfx.h": "flight sound effects",
    "audio/music.h": "music",
    "hud/hud_message.h": "HUD messages",
    "hud/hud_cues.h": "the cockpit's view-state, shield-flash and command-menu requests",
    "classic_render/glow_mark.h": "glow-mark requests",
    "combat/effects.h": "particle attach",
}
SEAM_RULE = "the seam: the simulation includes from the presentation only the cue headers"

# (including file, included header): why the simulation still includes this presentation header.
SEAM_EXCEPTIONS = {
    ("combat/effects.cpp", "classic_render/render_state.h"):
        "particles hang on the object's render record",
    ("combat/effects.cpp", "classic_render/renderer.h"):
        "the effect templates take their sizes from the projection scale and their look from the texture filtering",
    ("combat/impact.cpp", "combat/object_trail.h"):
        "a destroyed object frees its trails",
    ("combat/projectile.cpp", "combat/object_trail.h"):
        "a warhead launched in the player's region starts its trail",
    ("flight/fe_disk_io.cpp", "classic_render/lens_flare.h"):
        "loading the flight's resources sets up the lens-flare queue",
    ("flight/fe_disk_io.cpp", "classic_render/std3d.h"):
        "loading the flight's resources uploads the sprite textures",
    ("flight/fe_disk_io.cpp", "flight/flight_display.h"):
        "loading the flight's resources draws the loading frame",
    ("flight/fe_disk_io.cpp", "flight/flight_palette.h"):
        "loading the flight's resources builds the text palette",
    ("flight/fe_disk_io.cpp", "flight/flight_render.h"):
        "loading the flight's resources sets the software renderer's screen hooks",
    ("flight/fe_disk_io.cpp", "flight/flight_text.h"):
        "loading the flight's resources loads and remaps the flight fonts",
    ("flight/film.cpp", "audio/frontend_sound.h"):
        "the film-name prompt loads the front end's sound list",
    ("flight/film.cpp", "flight/flight_display.h"):
        "an ended recording's save waits on the display's modal",
    ("flight/film.cpp", "hud/hud.h"):
        "the start of a played film redraws both MFDs",
    ("flight/flight_actions.cpp", "hud/hud.h"):
        "the cockpit keys toggle the HUD's elements and MFD overlay",
    ("flight/flight_actions_common.cpp", "hud/hud.h"):
        "the cockpit keys switch MFD pages, the map view and the HUD",
    ("flight/flight_pause.cpp", "hud/hud.h"):
        "the playback overlay shows and hides its HUD elements, and the options dialog redraws the software HUD",
    ("flight/flight_confirm.cpp", "hud/hud.h"):
        "the confirmation prompts clear and restore the cockpit around them",
    ("flight/flight_input.cpp", "classic_render/renderer.h"):
        "the hit-effects setting holds only where the renderer clamps textures",
    ("flight/flight_input.cpp", "hud/hud.h"):
        "the HUD colour setting is applied as it is read",
    ("flight/flight_light.cpp", "combat/fx/particle_draw.h"):
        "an object's point lights take in the glow of the effects the view draws on it",
    ("flight/flight_light.cpp", "flight/flight_palette.h"):
        "the lights follow the display's brightness",
    ("flight/flight_object.cpp", "classic_render/render_state.h"):
        "removing an object frees what its render record holds",
    ("flight/flight_update.cpp", "classic_render/render_scene_core.h"):
        "the paused and modal frames are drawn from the update",
    ("flight/flight_update.cpp", "flight/flight_display.h"):
        "the screenshot and the paused frame are drawn from the update",
    ("flight/flight_update.cpp", "flight/flight_map.h"):
        "the map view picks the object nearest the screen centre as the target",
    ("flight/flight_update.cpp", "flight/flight_render.h"):
        "the paused and modal frames are drawn from the update",
    ("flight/flight_update.cpp", "flight/flight_text.h"):
        "the paused and modal frames are drawn from the update",
    ("flight/flight_update.cpp", "hud/hud.h"):
        "the paused and modal frames redraw the software HUD, and a player's HUD is restored",
    ("mission/mission.cpp", "flight/flight_display.h"):
        "the mission's loading unlocks the flight surface around file reads",
    ("mission/tarnhold.cpp", "classic_render/render_scene_core.h"):
        "the tunnel sets the quad depth scale of the station segment the player is in",
    ("mission/tarnhold.cpp", "classic_render/scene_billboard.h"):
        "the tunnel's first window makes the textures of the segments ahead resident",
    ("mission/player_participation.cpp", "flight/flight_text.h"):
        "the kill messages take an object's name from the flight text's scratch",
}

# The folders whose arithmetic reaches the world or a written file: the simulation, the hangar,
# the combat simulator's mission generator, the flight input and the craft turn of the options,
# the multiplayer session, and the runtime's helpers that all of them call.
SAME_WORLD = ["mission", "flight", "combat", "ai", "hangar", "combat_sim", "options", "net", "host/runtime"]
MATH_RULE = "the same world everywhere: the simulation calls host/runtime/sim_math.h, not the C library's transcendentals"
# A call of the C library's transcendental functions (also std:: and the float and long double forms).
TRANSCENDENTAL = re.compile(
    r"(?<![\w.>])(?:std::|::)?((?:a?sin|a?cos|a?tan|atan2|sincos|a?sinh|a?cosh|a?tanh|exp|exp2|expm1|log|log2|log10|"
    r"log1p|pow|hypot|cbrt|erfc?|tgamma|lgamma)[fl]?)\s*\("
)
# Comments, and string and character literals, which may name a function without calling it.
NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)

# file: why it may still call the C library's transcendentals.
MATH_EXCEPTIONS = {
    "combat/starfield.cpp": "the star field's bins and the hyperspace streaks' angles are only drawn",
}

FILE_RULE = "every path's letters: files are opened through platform/host_file.h or the virtual file system"
# A file opened by its path: the C runtime's openers (std:: too) and the C++ file streams.
PATH_OPEN = re.compile(r"(?<![\w.>])(?:std::|::)?(fopen|freopen|_wfopen|_wfreopen|fopen_s)\s*\(|"
                       r"(?<![\w.>])((?:std::)?(?:basic_)?[io]?fstream)\b")
# file: why it may still open a file by its path itself.
FILE_EXCEPTIONS = {}


def path_opens(text):
    """The openers of a file by its path that the code calls, with their line numbers."""
    code = NOT_CODE.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    return [(code.count("\n", 0, m.start()) + 1, m.group(1) or m.group(2)) for m in PATH_OPEN.finditer(code)]


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def room_of(path, rooms):
    """The longest room that holds the path (host/runtime before host)."""
    best = None
    for room in rooms:
        if path == room or path.startswith(room + "/"):
            if best is None or len(room) > len(best):
                best = room
    return best


def in_drawing(path):
    return path in DRAWING or any(path.startswith(room + "/") for room in DRAWING_ROOMS)


def is_simulation(path):
    return any(path.startswith(room + "/") for room in SIMULATION) and not in_drawing(path)


def in_same_world(path):
    return any(path.startswith(room + "/") for room in SAME_WORLD)


def transcendental_calls(text):
    """The C library's transcendental functions the code calls, with their line numbers."""
    code = NOT_CODE.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    return [(code.count("\n", 0, m.start()) + 1, m.group(1)) for m in TRANSCENDENTAL.finditer(code)]


def is_presentation(header):
    return any(header.startswith(room + "/") for room in PRESENTATION) or in_drawing(header)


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
    seam_used = set()
    math_used = set()
    file_used = set()
    for f in sorted(files):
        here = room_of(f, rooms)
        with open(os.path.join(src, f), encoding="utf-8", errors="replace") as handle:
            text = handle.read()
        if in_same_world(f):
            calls = transcendental_calls(text)
            if calls and f in MATH_EXCEPTIONS:
                math_used.add(f)
            elif calls:
                for line, name in calls:
                    failures.append(f"{f}:{line}: calls {name}(), which breaks {MATH_RULE}")
        if room_of(f, rooms) != "platform":
            opens = path_opens(text)
            if opens and f in FILE_EXCEPTIONS:
                file_used.add(f)
            else:
                for line, name in opens:
                    failures.append(f"{f}:{line}: opens a file with {name}, which breaks {FILE_RULE}")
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
                continue
            if is_simulation(f) and is_presentation(header) and header not in CUES:
                if (f, header) in SEAM_EXCEPTIONS:
                    seam_used.add((f, header))
                else:
                    failures.append(f"{f}: includes \"{header}\", which breaks {SEAM_RULE}")
    for stale in sorted(set(EXCEPTIONS) - used):
        if stale[0] in files:
            failures.append(f"exception no longer needed: {stale[0]} includes \"{stale[1]}\"")
    for stale in sorted(set(SEAM_EXCEPTIONS) - seam_used):
        if stale[0] in files:
            failures.append(f"seam exception no longer needed: {stale[0]} includes \"{stale[1]}\"")
    for stale in sorted(set(MATH_EXCEPTIONS) - math_used):
        if stale in files:
            failures.append(f"math exception no longer needed: {stale} calls no C-library transcendental")
    for stale in sorted(set(FILE_EXCEPTIONS) - file_used):
        if stale in files:
            failures.append(f"file exception no longer needed: {stale} opens no file by its path")
    if failures:
        print("layering: includes that break the order of the rooms, or calls that break the same world "
              "or a path's letters:",
              file=sys.stderr)
        for line in failures:
            print("  " + line, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
