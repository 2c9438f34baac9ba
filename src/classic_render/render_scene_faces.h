// Face emission of the hardware path: a mesh's visible faces split, clipped and turned into device
// vertices and triangle fans in the frame buffers or in the chains of mesh-pass batches
// (deferred translucent meshes, the second texture pass, the glow-mark layers). Game thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct ClipVertex;
struct ModelNodeWalkState;
struct Std3DTextureSurface;

// The Direct3D transformed-and-lit vertex.
struct FlightVertex {
    float sx, sy, sz, rhw;
    uint32_t diffuse, specular;  // ARGB
    float tu, tv;
};
static_assert(sizeof(FlightVertex) == 32, "FlightVertex is 32 bytes");

struct FlightTriangle {
    int32_t v[3];  // into the buffer or batch that holds the vertices
    uint32_t preset;
    Std3DTextureSurface *texture;  // null: untextured
};
static_assert(sizeof(void *) != 8 || sizeof(FlightTriangle) == 24, "FlightTriangle is 24 bytes");

enum { RENDER_BATCH_VERTS = 384, RENDER_BATCH_TRIS = 384 };

// One link of a mesh-pass chain; triangle indices refer to the batch's own vertices.
struct RenderBatch {
    FlightVertex vertices[RENDER_BATCH_VERTS];
    int32_t vertex_count;
    FlightTriangle triangles[RENDER_BATCH_TRIS];
    int32_t triangle_count;
    RenderBatch *next;
};
static_assert(sizeof(void *) != 8 || sizeof(RenderBatch) == 21528, "RenderBatch is 21,528 bytes");
static_assert(offsetof(RenderBatch, vertex_count) == 12288, "vertex count follows the vertices");

// Heads of the three chains: the newest batch of each, never null between flushes.
extern RenderBatch *g_meshDeferredBatch, *g_meshPass2Batch, *g_meshMultiTexBatch;

// Render-state preset words of the face passes, filled by the device set-up.
extern uint32_t g_d3dRenderStateTexturedMesh, g_d3dRenderStateDeferredAlphaMesh, g_d3dRenderStateMeshPass2,
    g_d3dRenderStateMultiTextureMesh, g_d3dRenderStateUntexturedFace, g_d3dRenderStateGlowQuad;
// Draws every mesh with object type 237's texture.
extern int32_t g_renderSceneForceDefaultTexture;

// Glow-mark layer records the node walk hangs on the context.
struct MeshGlowLayerEntry {
    float scale;
    uint32_t colour;
    Std3DTextureSurface *texture;
};
static_assert(sizeof(void *) != 8 || sizeof(MeshGlowLayerEntry) == 16, "glow layer entry is 16 bytes");

// The depth value of a projected reciprocal depth, with the floor and the z mode applied.
float RenderScene_DepthValue(float w);
int32_t RenderScene_EmitFlightVertex(int32_t index, const ClipVertex *verts);
int32_t RenderScene_EmitClippedFaceD3DVertex(int32_t index, const ClipVertex *verts);
int32_t RenderScene_AppendProjectedVertexToBatch(RenderBatch *batch, int32_t index, const ClipVertex *verts);
// The caller has reserved room for four vertices and one triangle per visible face.
void RenderScene_DrawMeshFaces(ModelNodeWalkState *context);
void RenderScene_ClipAndEmitFace(ModelNodeWalkState *context);

void RenderBatch_AllocMeshPassBatches(void);
void RenderScene_EnsureMeshBatches(void);
void RenderScene_FlushDeferredMeshBatches(void);
// Submits the frame buffers as one execute buffer and empties them.
void RenderScene_SubmitFrameBuffers(void);
// Submits the frame buffers first when n more vertices or t more triangles would not fit.
void RenderScene_ReserveFrameBuffers(int32_t n, int32_t t);
// Drops every queued triangle (frame buffers and mesh-pass chains) drawn with `texture`, which
// is being freed: nothing may draw through a texture of a model already gone.
void RenderScene_DropTextureTriangles(const Std3DTextureSurface *texture);
// Appends a fan over `count` emitted vertex indices; 0 when the buffer is full.
void RenderScene_AppendFrameFan(const int32_t *indices, int32_t count, uint32_t preset, Std3DTextureSurface *texture);
