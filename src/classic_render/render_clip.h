// The polygon clipper: one edge of a polygon at a time against the eye's near plane and the
// four viewport edges, appending indices to the two shared index lists and new vertices to the
// caller's vertex array. Game thread only.
#pragma once

#include <stdint.h>

enum { CLIP_LAYER_PAIRS = 16 };

// The vertex of every polygon the classic renderer clips or emits. Behind the near plane x and y
// hold the view-space position and q holds view depth - 1 (negative).
struct ClipVertex {
    float x, y;
    float q;  // g_projScale / view depth
    float alpha;
    float red, green, blue;
    float u, v;
    float layers[CLIP_LAYER_PAIRS][2];
    int32_t layer_count;
};
static_assert(sizeof(ClipVertex) == 168, "ClipVertex is 168 bytes");

// A face of four corners grows by at most one vertex per stage; the lists hold far more so that
// the quad and glow callers share them.
enum { CLIP_INDEX_CAPACITY = 64 };

extern int32_t g_clipIdxA[CLIP_INDEX_CAPACITY], g_clipIdxB[CLIP_INDEX_CAPACITY];
extern int32_t g_clipCountA, g_clipCountB;
// Index of the next vertex a crossing creates; crossings stop at g_clipVertCapacity.
extern int32_t g_clipVertCursor;
extern int32_t g_clipVertCapacity;
extern int32_t g_clipOccurred;
// Indices below this are the mesh's own projected vertices (the emitted-vertex cache covers them).
extern int32_t g_clipInputProjVertEndIndex;

// Each takes the edge from vertex `prev` to vertex `cur` of `verts`.
void RenderClip_ClipPolyTop(int32_t prev, int32_t cur, ClipVertex *verts);
void RenderClip_ClipPolyBottom(int32_t prev, int32_t cur, ClipVertex *verts);
void RenderClip_ClipPolyLeft(int32_t prev, int32_t cur, ClipVertex *verts);
void RenderClip_ClipPolyRight(int32_t prev, int32_t cur, ClipVertex *verts);
void RenderClip_ClipPolyNear(int32_t prev, int32_t cur, ClipVertex *verts);

// The stage sequence over the polygon in list A, leaving the result in list A: near (when asked)
// then, unless `edges` is 0, top, bottom, left and right. Returns the vertices left (0 when a
// stage emptied it).
int32_t RenderClip_ClipPolygon(ClipVertex *verts, int near_clip, int edges);
// The near stage alone over list A (result in A).
int32_t RenderClip_ClipNearOnly(ClipVertex *verts);
