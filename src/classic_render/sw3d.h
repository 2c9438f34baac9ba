// The classic renderer's scene buffers: the fixed lists made once at port start, and the
// model-sized lists that grow with the largest model loaded so far. Game thread only.
#pragma once

#include <stdint.h>

#include "classic_render/render_scene_core.h"

struct ClipVertex;
struct VisibleFace;
struct ModelNodeWalkState;
struct OptTextureHeader;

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

// ---- Face spans

// Fixed tables: log2 of a texture side by side / 16 (sides 8-256, else 0), 1/n for span lengths
// (entry 0 is 1), the dither start by row parity, and the float biases that round a coordinate
// in texture units to 8.8 texels of a side of 2^s.
enum { SW3D_SPAN_RECIPROCALS = 70 };
extern const uint8_t g_sw3dTextureShiftBySizeDiv16[17];
extern const float *const g_sw3dSpanLengthReciprocal;
extern const int32_t g_sw3dShadeDitherInitialByScanlineParity[2];
extern const float g_sw3dTexCoordBiasByShift[10];
extern const int32_t g_sw3dLightSampleBlockShift, g_sw3dLightSampleBlockMask;
// Lets a face far enough away take a smaller level of its texture; 1 at start.
extern int32_t g_sw3dMipmapEnabled;
// The span kernel's state: the destination row's byte offset, the run, its 8.8 texel coordinates,
// shade and their steps, the dither accumulator, and the texture level with its shade table.
extern int32_t g_sw3dScanlineByteOffset;
extern int32_t g_sw3dSpanStartX, g_sw3dSpanLength;
extern int32_t g_sw3dSpanUQ8, g_sw3dSpanVQ8, g_sw3dSpanStepUQ8, g_sw3dSpanStepVQ8;
extern int32_t g_sw3dSpanShadeQ8, g_sw3dSpanShadeStepQ8, g_sw3dSpanShadeDitherAccum;
extern const uint8_t *g_sw3dSpanTexels;
extern int32_t g_sw3dSpanTexelMask, g_sw3dSpanTextureWidthShift;
extern const uint16_t *g_sw3dSpanShadeTable;

// The integer bits of (value + bias) less those of the bias: value rounded to the bias's unit.
int32_t sw3d_FloatBitsDelta(float value, float bias);
// A span shade (0-1 per level step of 1/15) as 8.8 shade-table levels, clamped to 0-0xEFF.
int32_t sw3d_ShadeQ8(float shade);
// The texture level a face of that size draws from: its texel offset and sides; level 0 unless
// mip-mapping is on and the texture holds its levels one after another.
int32_t sw3d_ChooseTextureLevel(const OptTextureHeader *desc, int32_t face_size, int32_t *offset, int32_t *width,
                                int32_t *height);
// The software projection's span lists: the face's span on each row whose centre it covers
// (viewport-clipped, shade from the corners' red), kept in the face's row pointers and entered in
// the row's list in x order for the faces and boxes drawn over it. The count of rows with a span.
int32_t sw3d_ScanFaceSpans(VisibleFace *face, const ClipVertex *const *corners, int32_t count);
// The same for every visible face of the projected mesh (faces reaching behind the eye get none).
void sw3d_ScanMeshFaceSpans(const ModelNodeWalkState *c);
// Draws the faces from the draw start to the face count into the flight surface (locked here
// unless it is already), each row span cut around the spans in front of it.
void sw3d_DrawVisibleFaces(void);
// The same into a caller's buffer of `rows` rows of width / 2 16-bit pixels (the model previews);
// the flight surface is the software target again afterwards.
void sw3d_DrawVisibleFacesToSurface(uint8_t *pixels, int32_t width, int32_t rows);
// One segment [x0, x1) of the current row, q0 the q plane at x0, in pieces that end at multiples
// of 16 pixels; the inner pixel loop over the kernel state.
void sw3d_DrawTexturedShadeSpan(int32_t x0, int32_t x1, float q0);
void sw3d_DrawTexturedShadeSpanGeneric(void);
