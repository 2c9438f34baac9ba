#!/usr/bin/env bash
# Builds what Velmora needs to run (the program, its resources and shaders, the demo-data tool)
# and starts it. Arguments go to the program; without --game-data, and with no folder remembered
# in the user's config.yaml, it starts on freshly generated demo data.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(VELMORA_BUILD_TARGETS="velmora velmora_shaders velmora_demo_data" bash "$here/tools/build.sh" | tail -n 1)"
source "$here/tools/run_args.sh"
velmora_run_args "$build" "$@"
exec "$build/bin/velmora" "${velmora_args[@]}"
