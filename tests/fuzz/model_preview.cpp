// The model preview on arbitrary OPT bytes: the load with its measuring and scaling walk, then a
// shaded and a wireframe viewport into a small buffer, and the wireframe walk of the model as a
// craft of type 4 (the type with a turning bridge), with hidden and rotation bytes and a switch
// index taken from the input: no fault and nothing left loaded.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "classic_render/render_scene_model.h"
#include "classic_render/render_scene_preview.h"
#include "classic_render/sw3d.h"
#include "gamedata/model/model_type.h"
#include "mission/object.h"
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
        // Mesh bytes from the input itself, so that the seed files stay plain model files.
        for (int k = 0; size && k < CRAFT_COMPONENT_STATES; ++k) {
            g_modelPreviewCraftData.componentState[k] = (uint8_t)((data[(k * 7) % size] & 3) == 0);
            g_modelPreviewCraftData.meshRotation[k] = data[(k * 13 + 5) % size];
        }
        ModelPreview_SetNodeSwitchIndex(size ? data[size / 2] % 4 : 0);
        ModelPreview_SetObjectEulerDegrees(30.0f, 45.0f, 0.0f);
        ModelPreview_RenderViewport(-8, -8, 80, 60, (uint8_t *)buffer.data(), 128, 48);
        ModelPreview_RenderWireframeViewport(-8, 4, 80, 60, 0xFFFF, (uint8_t *)buffer.data(), 128, 48);
        // The same model and bytes as a type-4 craft: the bridge turn runs too.
        ObjectSlot craft = g_modelPreviewObject;
        craft.objectType = 4;
        g_loadedModels[4] = g_loadedModels[0];
        g_rotatingBridgeMeshIndexCache = -1;
        RenderScene_ProjectPreviewWireframeModel(&craft);
        if (g_projectedFaceTraceCount < 0 || g_projectedFaceTraceCount > SCENE_FACE_TRACE_MAX) abort();
        g_loadedModels[4] = 0;
        g_rotatingBridgeMeshIndexCache = -1;
    }
    ModelPreview_FreeResources();
    if (g_loadedModels[0] || g_modelPreviewOpt) abort();
    return 0;
}
