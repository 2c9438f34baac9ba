// Draws whatever the OPT reader makes of arbitrary bytes through the classic renderer's node walk
// (flight, hangar and preview) and face emitter into the recording back end: no fault, nothing
// written outside the buffers. The model is then drawn as objects: as a detached part (type 222)
// with an arbitrary mesh index and origin type, where an index outside the model or an origin
// type without a model walks nothing, and as the obstacle course (type 388) with arbitrary arm
// angles (NaN, +-1e30 among them), whose turns stay within a turn.
// Input: a mode byte, then the model file; its last 20 bytes also give the object draws' values:
// the mesh index (i32), the origin type (u16), a flags byte, an angle-kind byte and three floats.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#define FLIGHT_WORLD_NO_GTEST

#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/render_scene_preview.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/std3d_recorder.h"
#include "classic_render/sw3d.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/model/model_type.h"
#include "gamedata/opt_model.h"
#include "hangar/yard.h"
#include "host/runtime/memory.h"
#include "support/flight_world.h"
#include "support/scratch_dir.h"

enum { TAIL = 20, PART_SLOT = 5, COURSE_SLOT = 6, OWN_SLOT = 7 };

static int32_t mesh_count(const OptModel *m)
{
    int32_t n = 0;
    for (int32_t i = 0; m->roots && i < m->root_count; ++i)
        if (m->roots[i] && !ModelMesh_RootIsTexture(m->roots[i])) ++n;
    return n;
}

// The model of handle h as a detached part and as the course, placed ahead of an unturned camera.
static void draw_as_objects(int32_t h, int32_t meshes, const uint8_t *tail, uint8_t mode)
{
    int32_t index;
    uint16_t origin;
    float floats[3];
    memcpy(&index, tail, 4);
    memcpy(&origin, tail + 4, 2);
    memcpy(floats, tail + 8, sizeof floats);
    const uint8_t flags = tail[6], kinds = tail[7];
    flight_world::open_world();
    memset(g_viewMtx, 0, sizeof g_viewMtx);
    memset(g_objViewMatF, 0, sizeof g_objViewMatF);
    for (int k = 0; k < 3; ++k) g_viewMtx[k][k] = g_objViewMatF[k][k] = 1.0f;
    g_renderFlags = 0;
    const int32_t depth = (mode >> 2) * 8 + 20;

    // The part always has a model of its own type, which it must never show.
    g_loadedModels[222] = (uint16_t)h;
    if ((flags & 1) && origin < MODEL_TYPE_COUNT) g_loadedModels[origin] = (uint16_t)h;
    const int shows = origin < MODEL_TYPE_COUNT && g_loadedModels[origin] && index >= 0 && index < meshes;
    ObjectSlot *part = flight_world::place(PART_SLOT, 222, 11, 0, 0, depth);
    flight_world::give_mobile(PART_SLOT)->originType = origin;
    const int32_t layer = g_curLayerId;
    RenderScene_DrawNoAssetSourceModel(part, index);
    if (!shows && g_curLayerId != layer) abort();
    if (origin < MODEL_TYPE_COUNT) g_loadedModels[origin] = 0;
    g_loadedModels[222] = 0;

    // The course: its arms' angles as given, or not finite, or far out of range.
    static const float special[4] = {0.0f, NAN, 1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
        const int kind = (kinds >> (2 * k)) & 3;
        g_yardContext.centrifugeArms[k].angle = kind ? special[kind] : floats[k];
        const float turn = RenderScene_CourseArmAngle(k);
        if (!(turn >= 0.0f && turn < 6.2832f)) abort();
    }
    g_loadedModels[RENDER_COURSE_TYPE] = (uint16_t)h;
    ObjectSlot *course = flight_world::place(COURSE_SLOT, RENDER_COURSE_TYPE, 1, 0, 0, depth);
    CraftRecord *c = flight_world::give_craft(COURSE_SLOT);
    memset(c->meshRotation, tail[5], sizeof c->meshRotation);
    if (flags & 2) {
        // The player's craft inside the course: every mesh of it is walked.
        flight_world::place(OWN_SLOT, 10, 1, 0, 0, 0);
        flight_world::give_craft(OWN_SLOT);
        flight_world::mobiles[OWN_SLOT].containingObject = COURSE_SLOT;
        Player_Local()->craftSlot = OWN_SLOT;
    }
    RenderScene_DrawObjectModel(course);
    RenderScene_DrawObjectModelHardware(course);
    g_loadedModels[RENDER_COURSE_TYPE] = 0;
    memset(g_yardContext.centrifugeArms, 0, sizeof g_yardContext.centrifugeArms);
    flight_world::reset_globals();
}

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
            g_visFaceCount = g_meshQueueIndex = 0;
        }
        const int32_t meshes = m ? mesh_count(m) : 0;
        Memory_UnlockHandle((MemHandle)h);
        if (m) {
            static const uint8_t none[TAIL] = {};
            draw_as_objects(h, meshes, size > TAIL ? data + size - TAIL : none, mode);
            if (g_meshQueueIndex > g_meshQueueMax || g_visFaceCount > g_sceneFaceMax) abort();
        }
        g_useHardware3D = 1;
        OptModel_FreeHandle(h);
    }
    if (g_loadOptBufHandle) OptModel_FreeHandle(g_loadOptBufHandle);
    RenderScene_EffectsPass();
    RenderScene_End3D();
    if (g_d3dVertexCount > g_maxBatchVerts || g_d3dIndexCount > g_maxBatchTris) abort();
    Std3DRecorder_Close(&device);
    return 0;
}
