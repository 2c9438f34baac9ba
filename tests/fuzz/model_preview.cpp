// The model preview on arbitrary OPT bytes: the load with its measuring and scaling walk, then a
// shaded and a wireframe viewport into a small buffer, with no fault and nothing left loaded.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "classic_render/sw3d.h"
#include "gamedata/model/model_type.h"
#include "mission/player.h"
#include "rooms/model_preview.h"
#include "support/scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = velmora_test::ScratchGameData("fuzz-preview") + "/fuzz.opt";
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) fwrite(data, 1, size, f);
    fclose(f);
    sw3d_InitSceneBuffers();
    g_useHardware3D = 0;
    g_localPlayer = 0;
    static std::vector<uint16_t> buffer(64 * 48);
    if (ModelPreview_LoadModel("fuzz", 0)) {
        ModelPreview_SetObjectEulerDegrees(30.0f, 45.0f, 0.0f);
        ModelPreview_RenderViewport(-8, -8, 80, 60, (uint8_t *)buffer.data(), 128, 48);
        ModelPreview_RenderWireframeViewport(-8, 4, 80, 60, 0xFFFF, (uint8_t *)buffer.data(), 128, 48);
    }
    ModelPreview_FreeResources();
    if (g_loadedModels[0] || g_modelPreviewOpt) abort();
    return 0;
}
