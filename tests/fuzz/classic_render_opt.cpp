// Draws whatever the OPT reader makes of arbitrary bytes through the classic renderer's node walk
// (flight, hangar and preview) and face emitter into the recording back end: no fault, nothing
// written outside the buffers.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/render_scene_preview.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/std3d_recorder.h"
#include "classic_render/sw3d.h"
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
            for (int k = 0; k < 3; ++k) c.model_to_view[k][k] = c.view_to_model[k][k] = 1.0f;
            c.view_position[2] = (float)((mode >> 2) * 8) - 100.0f;
            c.eye_position[2] = -c.view_position[2];
            // The software walk keeps its meshes queued; the hardware one reuses one slot.
            g_useHardware3D = (mode & 2) ? 0 : 1;
            g_nodeSwitchIndex = (int32_t)(mode >> 5) - 2;
            viewZ = (int32_t)(mode >> 2) * 16;
            for (int32_t i = 0; m->roots && i < m->root_count; ++i) {
                if (mode & 1)
                    RenderScene_DrawModelNodeHardware(m, m->roots[i], &c);
                else
                    RenderScene_DrawModelNode(m, m->roots[i], &c);
            }
            if (g_meshQueueIndex > g_meshQueueMax || g_visFaceCount > g_sceneFaceMax) abort();
            // The preview's wireframe walk over the same model.
            g_visFaceCount = g_meshQueueIndex = 0;
            g_projectedFaceTraceCount = 0;
            for (int32_t i = 0; m->roots && i < m->root_count; ++i)
                RenderScene_WalkPreviewOptNodeForProjection(m, m->roots[i], &c);
            if (g_projectedFaceTraceCount > SCENE_FACE_TRACE_MAX) abort();
            g_useHardware3D = 1;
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
