#!/usr/bin/env python3
"""The layering check passes a tree that keeps the order and fails each kind of break."""
import contextlib
import io
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import check_layering  # noqa: E402

# (case, {file: text}, expected result)
CASES = [
    ("the order kept", {"platform/a.h": "", "host/runtime/b.cpp": '#include "platform/a.h"\n',
                        "flight/c.cpp": '#include "host/runtime/b.h"\n#include "rooms/d.h"\n',
                        "rooms/d.h": '#include "flight/c.h"\n', "hud/d.h": '#include "flight/c.h"\n'}, 0),
    ("an upward include from the runtime", {"host/runtime/b.cpp": '#include "flight/c.h"\n', "flight/c.h": ""}, 1),
    ("the readers including the port", {"gamedata/e.cpp": '#include "host/port.h"\n', "host/port.h": ""}, 1),
    ("the readers including the model services",
     {"gamedata/e.cpp": '#include "gamedata/model/m.h"\n', "gamedata/model/m.h": ""}, 1),
    ("a named exception", {"gamedata/pilot.cpp": '#include "frontend/frontend_file_list.h"\n',
                           "frontend/frontend_file_list.h": ""}, 0),
    ("a header of no folder", {"flight/c.cpp": '#include "nowhere/x.h"\n'}, 1),
    # The seam between the simulation and its presentation.
    ("the simulation asking for cues",
     {"combat/c.cpp": "".join(f'#include "{h}"\n' for h in check_layering.CUES),
      **{h: "" for h in check_layering.CUES}}, 0),
    ("the presentation reading the world", {"classic_render/r.cpp": '#include "mission/object.h"\n',
                                            "mission/object.h": ""}, 0),
    ("a drawing half inside the flight folder", {"flight/flight_display.cpp": '#include "classic_render/renderer.h"\n',
                                                 "classic_render/renderer.h": ""}, 0),
    ("a renderer header from combat", {"combat/c.cpp": '#include "classic_render/renderer.h"\n',
                                       "classic_render/renderer.h": ""}, 1),
    ("a HUD header from the AI", {"ai/a.cpp": '#include "hud/hud.h"\n', "hud/hud.h": ""}, 1),
    ("a drawing half from the mission", {"mission/m.cpp": '#include "flight/flight_display.h"\n',
                                         "flight/flight_display.h": ""}, 1),
    ("a named seam exception", {"mission/player_participation.cpp": '#include "flight/flight_text.h"\n',
                                "flight/flight_text.h": ""}, 0),
    # The same world everywhere: no C-library transcendental where results reach the world.
    ("the craft turn calling atan2f", {"options/orientation.cpp": "float a = atan2f(y, x);\n"}, 1),
    ("the runtime calling sin", {"host/runtime/math3d.cpp": "double s = sin(t);\n"}, 1),
    ("std:: and power forms", {"combat_sim/s.cpp": "double p = std::pow(a, b);\n"}, 1),
    ("the hangar calling cos", {"hangar/h.cpp": "x = R * cos (a);\n"}, 1),
    ("a logarithm in the net session", {"net/n.cpp": "return log2f(v);\n"}, 1),
    ("an arcsine in the mission", {"mission/m.cpp": "return asin(v);\n"}, 1),
    ("the deterministic forms, other names, comments and strings",
     {"flight/f.cpp": "x = SimMath_Sin(t) + Kelvo_log(1) + my_cos(2) + v.sin(3) + p->exp(4);\n"
                      "// sin(x) is not called here\n/* nor cos(y) */ const char *s = \"atan2(\";\n"}, 0),
    ("the presentation keeping the C library", {"scene/s.cpp": "float c = cosf(a);\n",
                                                "remaster/flight/f.cpp": "float c = atan2f(a, b);\n"}, 0),
    ("a named math exception", {"combat/starfield.cpp": "double a = acos(c);\n"}, 0),
    ("a math exception no longer needed", {"combat/starfield.cpp": "double a = 1.0;\n"}, 1),
    # Every path's letters: files are opened through the platform layer.
    ("the remastered assets calling fopen", {"remaster/ui/assets.cpp": 'FILE *f = fopen(path, "rb");\n'}, 1),
    ("std::fopen in the textures", {"assets/ktx2.cpp": 'FILE *f = std::fopen(p, "wb");\n'}, 1),
    ("an input stream in the runtime", {"host/runtime/r.cpp": "std::ifstream in(path);\n"}, 1),
    ("an output stream in the front end", {"frontend/f.cpp": "std::ofstream out(path, std::ios::binary);\n"}, 1),
    ("freopen in the host", {"host/h.cpp": 'freopen(name, "w", stderr);\n'}, 1),
    ("the platform layer opening files itself", {"platform/host_file.cpp": 'FILE *f = fopen(path, mode);\n'}, 0),
    ("the host-file opener, other names, comments and strings",
     {"assets/a.cpp": 'FILE *f = Kelvo_OpenHostFile(p, "rb", r, n); MxResFopen(p, "rb"); s.fopen(p);\n'
                      '// fopen(path) is not called here\nconst char *t = "std::ifstream";\n'}, 0),
]

failed = 0
for name, tree, expected in CASES:
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as handle:
                handle.write(text)
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            got = check_layering.check(root)
    if got != expected:
        print(f"FAIL {name}: result {got}, expected {expected}")
        failed += 1

# A renderer header planted in combat/ fails with a message that names the seam's rule.
with tempfile.TemporaryDirectory() as root:
    os.makedirs(os.path.join(root, "combat"))
    os.makedirs(os.path.join(root, "classic_render"))
    with open(os.path.join(root, "combat", "c.cpp"), "w") as handle:
        handle.write('#include "classic_render/render_state.h"\n')
    open(os.path.join(root, "classic_render", "render_state.h"), "w").close()
    err = io.StringIO()
    with contextlib.redirect_stderr(err):
        got = check_layering.check(root)
    if got != 1 or check_layering.SEAM_RULE not in err.getvalue() or "combat/c.cpp" not in err.getvalue():
        print(f"FAIL the planted renderer include: result {got}, message {err.getvalue()!r}")
        failed += 1

# A C-library arctangent planted in the craft turn fails with the rule, the file and the line.
with tempfile.TemporaryDirectory() as root:
    os.makedirs(os.path.join(root, "options"))
    with open(os.path.join(root, "options", "orientation.cpp"), "w") as handle:
        handle.write("#include <math.h>\n\nfloat turn(float y, float x) { return atan2f(y, x); }\n")
    err = io.StringIO()
    with contextlib.redirect_stderr(err):
        got = check_layering.check(root)
    if got != 1 or check_layering.MATH_RULE not in err.getvalue() or "options/orientation.cpp:3" not in err.getvalue():
        print(f"FAIL the planted atan2f: result {got}, message {err.getvalue()!r}")
        failed += 1

# A plain fopen planted in the remastered assets fails with a message that names the file's line
# and the rule.
with tempfile.TemporaryDirectory() as root:
    os.makedirs(os.path.join(root, "remaster", "ui"))
    with open(os.path.join(root, "remaster", "ui", "assets.cpp"), "w") as handle:
        handle.write('#include <stdio.h>\n\nFILE *open_it(const char *p) { return fopen(p, "rb"); }\n')
    err = io.StringIO()
    with contextlib.redirect_stderr(err):
        got = check_layering.check(root)
    if got != 1 or check_layering.FILE_RULE not in err.getvalue() or "remaster/ui/assets.cpp:3" not in err.getvalue():
        print(f"FAIL the planted fopen: result {got}, message {err.getvalue()!r}")
        failed += 1
sys.exit(1 if failed else 0)
