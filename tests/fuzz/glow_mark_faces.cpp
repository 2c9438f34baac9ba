// Lays glow marks with arbitrary projectors over whatever the OPT reader makes of arbitrary bytes,
// whose mesh descriptors the input gives bounds as they stand, inverted, huge or not finite for
// the marks' reach test, and builds and draws the model's engine glows into the recording back
// end: no fault, nothing written outside the patch arrays or the frame buffers.
// Input: a mode byte, a mesh byte, 18 floats (origin, plane normal, u axis, v axis, the two inverse
// scales, a glow's width, height and depth, its intensity), then the model file.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#define FLIGHT_WORLD_NO_GTEST
#include "classic_render/engine_glow.h"
#include "classic_render/glow_mark.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/std3d_recorder.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/opt_model.h"
#include "host/runtime/memory.h"
#include "support/flight_world.h"
#include "support/scratch_dir.h"

enum { TYPE = 40, SLOT = 5, HEADER = 2 + 18 * 4 };

static Std3DRecorderWorld g_device;

static void view(void)
{
    sw3d_InitSceneBuffers();
    if (!Std3DRecorder_Open(&g_device, 64, 64, 1)) abort();
    g_useHardware3D = 1;
    g_projScale = 256.0f;
    g_projScaleInt = 256;
    SetFlightViewport(64, 64, 0, 0);
    memset(g_camMat, 0, sizeof g_camMat);
    for (int k = 0; k < 3; ++k) g_camMat[k][k] = 32768;
    RenderBatch_AllocMeshPassBatches();
    RenderScene_Initialize(1);
}

// Every mesh descriptor that lies whole in the payload gets bounds of one of four kinds, chosen
// per descriptor from the input: the input's own floats, inverted, huge, or not finite.
static void input_bounds(OptModel *m, const float f[18], uint8_t choice)
{
    int32_t n = 0;
    for (int32_t i = 0; i < m->memo_count; ++i) {
        OptNode *node = m->memo[i];
        if (node->type != OPT_NODE_MESH_DESCRIPTOR ||
            !OptModel_SpanInPayload(m, node->data, 1, sizeof(OptMeshDescriptor), 0))
            continue;
        OptMeshDescriptor d;
        memcpy(&d, node->data, sizeof d);
        float lo = f[n % 12], hi = f[(n + 3) % 12];
        switch ((choice + n++) & 3) {
            case 1:
                lo = 1e30f, hi = -1e30f;
                break;
            case 2:
                lo = -3e38f, hi = 3e38f;
                break;
            case 3:
                lo = NAN, hi = INFINITY;
                break;
            default:
                break;
        }
        for (int k = 0; k < 3; ++k) d.bounds_min[k] = lo, d.bounds_max[k] = hi;
        memcpy(node->data, &d, sizeof d);
    }
}

// The model's engine-glow records that lie whole in its payload, as the craft's glow list.
static void glow_list(OptModel *m, ModelDef *d)
{
    d->engineGlowCount = 0;
    for (int32_t i = 0; i < m->memo_count && d->engineGlowCount < MODEL_DEF_ENGINE_GLOWS; ++i) {
        const OptNode *n = m->memo[i];
        if (n->type != OPT_NODE_ENGINE_GLOW || !OptModel_SpanInPayload(m, n->data, 1, sizeof(OptEngineGlow), 0))
            continue;
        d->engineGlows[d->engineGlowCount] = (const OptEngineGlow *)n->data;
        d->engineGlowMesh[d->engineGlowCount++] = (uint8_t)(i * 7);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < HEADER) return 0;
    float f[18];
    memcpy(f, data + 2, sizeof f);
    std::string path = velmora_test::ScratchGameData("fuzz-glow-marks", true) + "/fuzz.opt";
    FILE *out = fopen(path.c_str(), "wb");
    if (!out) return 0;
    fwrite(data + HEADER, 1, size - HEADER, out);
    fclose(out);

    flight_world::open_world();
    view();
    CraftRecord *c = flight_world::craft_with_def(SLOT, TYPE);
    c->throttle = 0xFFFF;
    c->systemFlagsWorking = 0xFFFF;
    memset(c->componentState, data[1], sizeof c->componentState);  // every mesh hidden
    memset(c->meshRotation, data[1], sizeof c->meshRotation);      // and turned
    g_objectTable[SLOT].worldZ = 100;
    g_objectTable[SLOT].mobileObject->orientDirty = 0;
    g_modelTypeTable[TYPE].value = 100;
    g_hitEffectsEnabled = 1;
    static const int32_t widths[1] = {16};
    flight_world::texture_type(ENGINE_GLOW_SPRITE_TYPE, 1, widths);
    GlowMark_InitFrameScalesAndPools();

    int32_t h = OptModel_LoadHandle("fuzz.opt");
    if (h) {
        g_loadedModels[TYPE] = (uint16_t)h;
        g_modelTypeTable[TYPE].kind_flags = MODEL_KIND_OPT;
        OptModel *m = (OptModel *)Memory_LockHandle((MemHandle)h);
        if (m) {
            OptModel_AdjustOptimizedPolyObjectPointers(m);
            glow_list(m, &g_modelDefs[SLOT + 1]);
            input_bounds(m, f, data[0] >> 3);
        }
        Memory_UnlockHandle((MemHandle)h);
        // The projector as given, through the request processing and its face collection.
        GlowMarkRequest *r = GlowMark_TakeRequest(SLOT);
        if (r) {
            r->worldSegment = data[0] & 1;
            if (r->worldSegment)
                memcpy(r->segment, f, sizeof r->segment);
            else
                memcpy(r->placement, f, sizeof r->placement);
            r->markType = (data[0] & 2) ? GLOW_MARK_BLAST : GLOW_MARK_STUNWAVE;
            r->sizes[0] = f[12], r->sizes[1] = f[13];
        }
        GlowMark_ProcessPendingRequests(SLOT);
        // Face collection under a projector taken as it stands.
        GlowMarkPatch *p = GlowMark_AllocAnimatedPatch(0, GLOW_MARK_ION);
        m = (OptModel *)Memory_LockHandle((MemHandle)h);
        if (p && m) {
            memcpy(p->origin, f, 6 * sizeof(float));
            p->planeOffset = f[6];
            memcpy(p->uAxis, f + 6, 6 * sizeof(float));
            g_glowMarkInvScaleU = f[12], g_glowMarkInvScaleV = f[13];
            g_collisionHitInWorld = (data[0] >> 2) & 1;
            for (int32_t i = 0; m->roots && i < m->root_count; ++i) {
                g_glowMarkTraversalActive = 1;
                GlowMark_CollectModelFaces(p, m, m->roots[i]);
            }
            g_collisionHitInWorld = 0;
        }
        Memory_UnlockHandle((MemHandle)h);
        for (int i = 0; i < 3; ++i) GlowMark_UpdateActivePatches();
        // The model's glows, and one of the given size, on an input-chosen mesh.
        EngineGlow_RenderForObject(SLOT);
        OptEngineGlow g = {};
        memcpy(g.extents, f + 14, sizeof g.extents);
        memcpy(g.position, f, sizeof g.position);
        memcpy(g.axes, f + 3, sizeof g.axes);
        EngineGlowQuad q;
        EngineGlow_BuildProjectedQuad(SLOT, &g, data[1], &q, f[17]);
        OptModel_FreeHandle(h);
    }
    if (g_loadOptBufHandle) OptModel_FreeHandle(g_loadOptBufHandle);
    GlowMark_ShutdownFrameScalesAndPools();
    RenderScene_EffectsPass();
    RenderScene_End3D();
    if (g_d3dVertexCount > g_maxBatchVerts || g_d3dIndexCount > g_maxBatchTris) abort();
    Std3DRecorder_Close(&g_device);
    g_loadedModels[TYPE] = 0;
    ModelBounds_ClearCache();
    flight_world::reset_globals();
    return 0;
}
