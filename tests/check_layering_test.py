#!/usr/bin/env python3
"""The layering check passes a tree that keeps the order and fails each kind of break."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import check_layering  # noqa: E402

# (case, {file: text}, expected result)
CASES = [
    ("the order kept", {"platform/a.h": "", "host/runtime/b.cpp": '#include "platform/a.h"\n',
                        "flight/c.cpp": '#include "host/runtime/b.h"\n#include "hud/d.h"\n',
                        "hud/d.h": '#include "flight/c.h"\n'}, 0),
    ("an upward include from the runtime", {"host/runtime/b.cpp": '#include "flight/c.h"\n', "flight/c.h": ""}, 1),
    ("the readers including the port", {"gamedata/e.cpp": '#include "host/port.h"\n', "host/port.h": ""}, 1),
    ("the readers including the model services",
     {"gamedata/e.cpp": '#include "gamedata/model/m.h"\n', "gamedata/model/m.h": ""}, 1),
    ("a named exception", {"gamedata/pilot.cpp": '#include "frontend/frontend_file_list.h"\n',
                           "frontend/frontend_file_list.h": ""}, 0),
    ("a header of no folder", {"flight/c.cpp": '#include "nowhere/x.h"\n'}, 1),
]

failed = 0
for name, tree, expected in CASES:
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as handle:
                handle.write(text)
        got = check_layering.check(root)
    if got != expected:
        print(f"FAIL {name}: result {got}, expected {expected}")
        failed += 1
sys.exit(1 if failed else 0)
