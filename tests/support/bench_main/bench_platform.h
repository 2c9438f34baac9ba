// The platform of a benchmark that needs the GPU: started once per program, with a private
// settings folder that goes when the program ends.
#pragma once

#include <stdlib.h>

#include "platform/kelvo.h"
#include "support/scratch_dir.h"

namespace velmora_bench {

inline int StartPlatform()
{
    if (g_kelvo.initialised) return 1;
    setenv("XDG_DATA_HOME", velmora_test::ScratchRoot("bench").c_str(), 1);
    setenv("SDL_AUDIO_DRIVER", "dummy", 0);
    KelvoInitDesc desc = {};
    desc.organisation = "Ostrevan";
    desc.application_name = "VelmoraBench";
    desc.shader_folder = "shaders";
    desc.window_title = "bench";
    desc.logical_width = 1920;
    desc.logical_height = 1080;
    desc.presentation_mode = 1;
    return Kelvo_Init(&desc);
}

}  // namespace velmora_bench
