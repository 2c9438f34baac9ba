/*
 * Turns one object's model into a flat list of screen points for outline drawing. The entry point
 * empties the trace, the face list and the mesh queue, then sends each root node through the
 * shared model walk in preview mode. A drawn mesh is copied into the queue, given its faces and
 * then projected, in that order, because the projection reads the face range that the copy
 * carries. The outline of each face in the trace ends with a 0,0 pair.
 */
#include "classic_render/render_scene_preview.h"

#include <string.h>

#include "classic_render/render_clip.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/renderer.h"
#include "classic_render/sw3d.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/memory.h"
#include "mission/object.h"

// A full trace drops further points without telling the caller, so a long outline can lose its
// tail.
static void trace(int32_t x, int32_t y)
{
    if (g_projectedFaceTraceCount < 0 || g_projectedFaceTraceCount >= SCENE_FACE_TRACE_MAX) return;
    g_projectedFaceTraceX[g_projectedFaceTraceCount] = x;
    g_projectedFaceTraceY[g_projectedFaceTraceCount] = y;
    ++g_projectedFaceTraceCount;
}

// A point behind the eye has no screen position: its view x and y are traced as they are.
static int32_t to_int(float v)
{
    // The negated test also catches NaN, which fails every comparison and becomes 0. The limits
    // are the largest floats below 2^31 in size, so the final cast stays in range.
    if (!(v > -2147483520.0f)) return v != v ? 0 : INT32_MIN;
    if (!(v < 2147483520.0f)) return INT32_MAX;
    return (int32_t)v;
}

void sw3d_ProjectPreviewVisibleFaceVertices(ModelNodeWalkState *c)
{
    // Set before the early return, so that a mesh that can't be projected still has a valid, empty
    // range.
    c->proj_vert_first = g_projVertCount;
    c->proj_vert_count = 0;
    if (!g_projVertList || !g_vertexRemap) return;
    int32_t n = c->vertex_count < g_vertexRemapCapacity ? c->vertex_count : g_vertexRemapCapacity;
    // -1 marks a vertex not yet projected; a shared vertex is projected once and then found here.
    for (int32_t i = 0; i < n; ++i) g_vertexRemap[i] = -1;
    int32_t count = 0, last = c->vis_face_first + c->vis_face_count;
    if (last > g_sceneFaceMax) last = g_sceneFaceMax;
    for (int32_t fi = c->vis_face_first; fi < last; ++fi) {
        int32_t f = g_visFaceList[fi].face_index;
        if (f < 0 || f >= c->face_count) continue;
        int32_t rec[16];
        memcpy(rec, c->faces + (size_t)f * OPT_FACE_RECORD_SIZE, sizeof rec);
        for (int k = 0; k < 4; ++k) {
            int32_t vi = rec[k];
            // A negative index ends the outline, so a face with -1 as its fourth index gives three
            // points.
            if (vi < 0 || vi >= n) break;
            if (g_vertexRemap[vi] < 0) {
                if (g_projVertCount + count >= g_projVertMax) break;
                ClipVertex *o = &g_projVertList[c->proj_vert_first + count];
                g_vertexRemap[vi] = count++;
                const OptFloat *p = c->vertices + (size_t)vi * 3;
                float v[3];
                for (int r = 0; r < 3; ++r)
                    v[r] = c->model_to_view[r][0] * p[0] + c->model_to_view[r][1] * p[1] +
                           c->model_to_view[r][2] * p[2] + c->view_position[r];
                memset(o, 0, sizeof *o);
                // Below depth 1 nothing is divided, and q holds the depth minus 1: depth 0.25
                // gives -0.75. The sign tells such a vertex from a projected one.
                if (v[2] < 1.0f) {
                    o->x = v[0], o->y = v[1], o->q = v[2] - 1.0f;
                } else {
                    // With a scale of 512 and a depth of 256, q is 2, so a view x of 10 lands 20
                    // pixels right of the centre.
                    float q = (float)g_projScaleInt / v[2];
                    o->x = (float)(g_flightVpWidth / 2) + v[0] * q;
                    o->y = (float)(g_flightVpHeight / 2) + (float)g_projOffsetY + v[1] * q;
                    o->q = q;
                }
            }
            const ClipVertex *o = &g_projVertList[c->proj_vert_first + g_vertexRemap[vi]];
            trace(to_int(o->x), to_int(o->y));
        }
        trace(0, 0);
    }
    c->proj_vert_count = count;
    g_projVertCount += count;
}

void RenderScene_DrawPreviewMesh(ModelNodeWalkState *c)
{
    if (!RenderScene_MeshFitsSceneLists(c)) return;
    // The queue index moves on only after a face was appended, so a mesh without faces leaves its
    // slot to the next one.
    ModelNodeWalkState *copy = &g_meshQueue[g_meshQueueIndex];
    *copy = *c;
    RenderScene_AppendMeshFacesNoCull(copy);
    if (!copy->vis_face_count) return;
    sw3d_ProjectPreviewVisibleFaceVertices(copy);
    ++g_meshQueueIndex;
}

void RenderScene_WalkPreviewOptNodeForProjection(OptModel *model, OptNode *node, ModelNodeWalkState *state)
{
    RenderScene_WalkModelNode(model, node, state, MODEL_WALK_PREVIEW);
}

void RenderScene_ProjectPreviewWireframeModel(ObjectSlot *o)
{
    // Emptied before the checks, so a null object or a model that isn't loaded leaves an empty
    // trace and not the previous outline.
    g_projectedFaceTraceCount = 0;
    if (!o || o->objectType >= MODEL_TYPE_COUNT || !g_loadedModels[o->objectType]) return;
    const MobileObject *mo = o->mobileObject;
    g_nodeSwitchIndex = mo ? mo->nodeSwitchIndex : 0;
    MemHandle h = (MemHandle)g_loadedModels[o->objectType];
    OptModel *m = (OptModel *)Memory_LockHandle(h);
    if (!m) return;
    OptModel_AdjustOptimizedPolyObjectPointers(m);
    // The preview's own lists: every mesh of the model is traced into a fresh queue.
    g_visFaceCount = g_meshQueueIndex = 0;
    ModelNodeWalkState state, saved;
    RenderScene_PlaceModel(&state, o);
    RenderScene_ResetWalkTexture();
    const int craft = mo && mo->craft;
    int32_t mesh = 0;
    for (int32_t i = 0; m->roots && i < m->root_count; ++i) {
        OptNode *node = m->roots[i];
        if (!node) continue;
        state.mesh_angle = 0.0f;
        int restore = 0;
        if (!ModelMesh_RootIsTexture(node)) {
            // Texture roots take no number, and a hidden mesh still uses up its own: roots of
            // texture, mesh, mesh are numbered none, 0, 1.
            const int32_t n = mesh++;
            if (craft) {
                if (RenderScene_MeshHidden(o, n)) continue;
                state.mesh_angle = RenderScene_MeshRotationAngle(o, n);
            }
            restore = RenderScene_TurnBridgeMesh(&state, &saved, m, o, n);
        }
        ++g_curLayerId;
        RenderScene_WalkPreviewOptNodeForProjection(m, node, &state);
        // The turn holds for this root alone; without the copy back it would carry over to the
        // roots after it.
        if (restore) state = saved;
    }
    Memory_UnlockHandle(h);
}
