// The classic renderer's scene buffers: the fixed lists made once at port start, and the
// model-sized lists that grow with the largest model loaded so far. Game thread only.
#pragma once

#include <stdint.h>

#include "classic_render/render_scene_core.h"

struct ClipVertex;
struct VisibleFace;
struct ModelNodeWalkState;

// One edge record of the software rasteriser.
struct SceneEdge {
    int32_t words[8];
};
static_assert(sizeof(SceneEdge) == 32, "SceneEdge is 32 bytes");

enum {
    SCENE_SPAN_RECORDS = 40000,
    SCENE_FACE_MAX = 10000,
    SCENE_SCANLINE_LIST_ROWS = 1200,
    SCENE_MESH_QUEUE_MAX = 1000,
    SCENE_LIGHT_SAMPLE_BLOCK = 16,
    SCENE_LIGHT_SAMPLE_BYTES = (1600 / SCENE_LIGHT_SAMPLE_BLOCK) * 2400 + 2412,
    SCENE_MODEL_LIST_START = 400,  // both model capacities at port start
    SCENE_MODEL_LIST_MAX = 32768,  // the most vertices or edges the model lists grow to
    SCENE_FACE_TRACE_MAX = 5000,
};

// Fixed buffers.
extern SceneSpan **g_sceneSpanPtrList;
extern VisibleFace *g_visFaceList;
extern int32_t g_sceneFaceMax;
extern SceneSpan **g_sceneSclEdgeList;
extern uint8_t *g_scenePhongData;
extern ModelNodeWalkState *g_meshQueue;
extern int32_t g_meshQueueMax;

// Model-sized lists: room for four times the largest model's vertices and edges (clipping adds
// both), one remap entry per vertex and one flag per edge.
extern ClipVertex *g_projVertList;
extern int32_t g_projVertMax, g_projVertCount;
extern SceneEdge *g_sceneEdgeList;
extern int32_t g_sceneEdgeMax;
extern int32_t *g_vertexRemap;
extern int32_t g_vertexRemapCapacity;
extern int32_t *g_sceneEdgeFlags;
extern int32_t g_sceneEdgeFlagsCapacity;

// The wireframe preview's face outlines: screen points per face, each face ended by (0, 0).
extern int32_t g_projectedFaceTraceX[SCENE_FACE_TRACE_MAX], g_projectedFaceTraceY[SCENE_FACE_TRACE_MAX];
extern int32_t g_projectedFaceTraceCount;

// Allocates the fixed buffers, sets both model capacities to 400 and allocates the model lists.
// Calling it again keeps what exists. Out of memory is fatal file error 0.
void sw3d_InitSceneBuffers(void);
void sw3d_AllocSceneBuffers(void);
// Grows the model lists to the current capacities (contents are not kept); the edge capacity.
int32_t sw3d_AllocSceneModelLists(void);

// Copies the 16-bit pixels run[0 .. x1 - x0) into viewport row `row` at [x0, x1), leaving out
// what the row's scene spans hide: the cockpit mask always, a face where its reciprocal depth
// (projection scale / z) is above `key`. Clipped to the viewport; the surface must be locked.
void sw3d_BlitOccludedSpan(const uint16_t *run, int32_t x0, int32_t x1, int32_t row, float key);
// The part [*h0, *h1) of [a, b) on `row` that the span's owner hides from a point of the key's
// depth; empty when *h0 >= *h1.
void sw3d_SpanHiddenRange(const SceneSpan *span, int32_t a, int32_t b, int32_t row, float key, int32_t *h0,
                          int32_t *h1);
// Rasterises the queued faces into a 16-bit buffer of that pitch (bytes) and height.
void sw3d_DrawVisibleFacesToSurface(uint8_t *pixels, int32_t pitch, int32_t height);
