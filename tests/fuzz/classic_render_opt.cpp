// Draws whatever the OPT reader makes of arbitrary bytes through the classic renderer's node walk
// and face emitter into the recording back end: no fault, nothing written outside the buffers.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/std3d_recorder.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/opt_model.h"
#include "host/runtime/memory.h"
#include "support/scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string path = velmora_test::ScratchGameData("fuzz-render-opt") + "/fuzz.opt";
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    // The first byte picks the walk (ordinary or hardware) and the view depth of the model.
    uint8_t mode = size ? data[0] : 0;
    if (size > 1) fwrite(data + 1, 1, size - 1, f);
    fclose(f);
    sw3d_InitSceneBuffers();
    Std3DRecorderWorld device;
    if (!Std3DRecorder_Open(&device, 64, 64, 1)) abort();
    g_useHardware3D = 1;
    g_projScale = 256.0f;
    g_projScaleInt = 256;
    SetFlightViewport(64, 64, 0, 0);
    RenderBatch_AllocMeshPassBatches();
    RenderScene_Initialize(1);
    int32_t h = OptModel_LoadHandle("fuzz.opt");
    if (h) {
        OptModel *m = (OptModel *)Memory_LockHandle((MemHandle)h);
        if (m) {
            OptModel_AdjustOptimizedPolyObjectPointers(m);
            ModelNodeWalkState c = {};
            c.model_to_view[0][0] = c.model_to_view[1][1] = c.model_to_view[2][2] = 1.0f;
            c.view_position[2] = (float)((mode >> 1) * 4) - 100.0f;
            for (int32_t i = 0; m->roots && i < m->root_count; ++i) {
                if (mode & 1)
                    RenderScene_DrawModelNodeHardware(m, m->roots[i], &c);
                else
                    RenderScene_DrawModelNode(m, m->roots[i], &c);
            }
        }
        Memory_UnlockHandle((MemHandle)h);
        OptModel_FreeHandle(h);
    }
    if (g_loadOptBufHandle) OptModel_FreeHandle(g_loadOptBufHandle);
    RenderScene_EffectsPass();
    RenderScene_End3D();
    if (g_d3dVertexCount > g_maxBatchVerts || g_d3dIndexCount > g_maxBatchTris) abort();
    Std3DRecorder_Close(&device);
    return 0;
}
