/*
 * Clips a polygon by walking its edges through a series of stages, each keeping the inside
 * vertices and adding a new one where an edge crosses the limit. Polygons are lists of indices
 * into the caller's vertex array; new vertices go in at g_clipVertCursor and the input vertices
 * stay unchanged. Lists A and B take turns as input and output, and the final polygon ends in A.
 * The caller first fills g_clipIdxA and g_clipCountA and sets the cursor and capacity.
 */
#include "classic_render/render_clip.h"

#include <math.h>
#include <string.h>

#include "classic_render/render_scene_core.h"
#include "classic_render/renderer.h"
#include "flight/flight_view.h"

int32_t g_clipIdxA[CLIP_INDEX_CAPACITY], g_clipIdxB[CLIP_INDEX_CAPACITY];
int32_t g_clipCountA, g_clipCountB;
int32_t g_clipVertCursor;
int32_t g_clipVertCapacity;
int32_t g_clipOccurred;
int32_t g_clipInputProjVertEndIndex;

static void append(int32_t *list, int32_t *count, int32_t index)
{
    // A full list drops the index silently, so the polygon loses that corner.
    if (*count < CLIP_INDEX_CAPACITY) list[(*count)++] = index;
}

// The next free vertex, or -1 when the caller's array is full (the crossing is then dropped).
static int32_t take_vertex(void)
{
    if (g_clipVertCursor >= g_clipVertCapacity) return -1;
    // The flag is raised here and not cleared by the clipper, so its value carries over from one
    // polygon to the next.
    g_clipOccurred = 1;
    return g_clipVertCursor++;
}

static void lerp_layers(ClipVertex *n, const ClipVertex *b, const ClipVertex *o, int32_t count, float t)
{
    if (count > CLIP_LAYER_PAIRS) count = CLIP_LAYER_PAIRS;
    if (count < 0) count = 0;
    for (int32_t j = 0; j < count; ++j) {
        n->layers[j][0] = b->layers[j][0] + t * (o->layers[j][0] - b->layers[j][0]);
        n->layers[j][1] = b->layers[j][1] + t * (o->layers[j][1] - b->layers[j][1]);
    }
}

// The crossing of an edge stage: computed from the endpoint nearer the edge, texture coordinates
// at the crossing's view depth unless both ends lie at one depth.
static int32_t edge_crossing(int32_t prev, int32_t cur, ClipVertex *verts, float d_prev, float d_cur, int axis_y,
                             float limit)
{
    int32_t at = take_vertex();
    if (at < 0) return -1;
    const ClipVertex *p = &verts[prev], *c = &verts[cur];
    const ClipVertex *b = c, *o = p;
    float db = d_cur, dother = d_prev;
    // Starting from the nearer end keeps t at or below 0.5. Distances -10 and 30 give t = -10 /
    // (-10 - 30) = 0.25. The ends lie on opposite sides, so the divisor is never zero.
    if (fabsf(d_prev) < fabsf(d_cur)) b = p, o = c, db = d_prev, dother = d_cur;
    float t = db / (db - dother);
    ClipVertex *n = &verts[at];
    n->x = b->x + t * (o->x - b->x);
    n->y = b->y + t * (o->y - b->y);
    n->q = b->q + t * (o->q - b->q);
    n->alpha = b->alpha + t * (o->alpha - b->alpha);
    n->red = b->red + t * (o->red - b->red);
    n->green = b->green + t * (o->green - b->green);
    n->blue = b->blue + t * (o->blue - b->blue);
    // Set exactly, so rounding in the interpolation cannot leave the vertex just outside the edge.
    if (axis_y)
        n->y = limit;
    else
        n->x = limit;
    float tt = t;
    // Screen position and q are linear along the projected edge, but texture coordinates are
    // linear in view depth. For depths 1 and 4 with t = 0.5, the crossing lies at depth 1.6, so tt
    // = 0.6 / 3 = 0.2. Equal depths would divide by zero, hence the test.
    if (fabsf(c->q - p->q) >= 0.00001f) {
        float s = g_projScale;
        float zb = s / b->q, zo = s / o->q, zn = s / n->q;
        tt = (zn - zb) / (zo - zb);
    }
    n->u = b->u + tt * (o->u - b->u);
    n->v = b->v + tt * (o->v - b->v);
    n->layer_count = p->layer_count;
    lerp_layers(n, b, o, p->layer_count, tt);
    return at;
}

// One edge stage: d is the signed distance of a vertex from the edge, positive inside.
static void edge_stage(int32_t prev, int32_t cur, ClipVertex *verts, float d_prev, float d_cur, int axis_y, float limit,
                       int32_t *list, int32_t *count)
{
    // A vertex exactly on the edge counts as inside. Each call emits the crossing, if any, before
    // cur, which keeps the winding order; an edge wholly outside emits nothing.
    int p_in = d_prev >= 0, c_in = d_cur >= 0;
    if (p_in && c_in) {
        append(list, count, cur);
    } else if (!p_in && c_in) {
        int32_t n = edge_crossing(prev, cur, verts, d_prev, d_cur, axis_y, limit);
        if (n >= 0) append(list, count, n);
        append(list, count, cur);
    } else if (p_in && !c_in) {
        int32_t n = edge_crossing(prev, cur, verts, d_prev, d_cur, axis_y, limit);
        if (n >= 0) append(list, count, n);
    }
}

void RenderClip_ClipPolyTop(int32_t prev, int32_t cur, ClipVertex *verts)
{
    edge_stage(prev, cur, verts, verts[prev].y, verts[cur].y, 1, 0.0f, g_clipIdxB, &g_clipCountB);
}

void RenderClip_ClipPolyBottom(int32_t prev, int32_t cur, ClipVertex *verts)
{
    float m = (float)g_flightVpMaxY;
    edge_stage(prev, cur, verts, m - verts[prev].y, m - verts[cur].y, 1, m, g_clipIdxA, &g_clipCountA);
}

void RenderClip_ClipPolyLeft(int32_t prev, int32_t cur, ClipVertex *verts)
{
    edge_stage(prev, cur, verts, verts[prev].x, verts[cur].x, 0, 0.0f, g_clipIdxB, &g_clipCountB);
}

void RenderClip_ClipPolyRight(int32_t prev, int32_t cur, ClipVertex *verts)
{
    float m = (float)g_flightVpMaxX;
    edge_stage(prev, cur, verts, m - verts[prev].x, m - verts[cur].x, 0, m, g_clipIdxA, &g_clipCountA);
}

// The near crossing lies at view depth 1 and is projected with the 16-bit centre.
static int32_t near_crossing(int32_t prev, int32_t cur, ClipVertex *verts)
{
    int32_t at = take_vertex();
    if (at < 0) return -1;
    const ClipVertex *p = &verts[prev], *c = &verts[cur];
    // The sign of q tells the two vertex forms apart: f, in front, holds screen coordinates and
    // projection w, while k, behind, holds view x and y with depth minus 1 in q.
    const ClipVertex *f = p->q >= 0 ? p : c, *k = p->q >= 0 ? c : p;
    float s = g_projScale;
    float zf = s / f->q;
    // Undoes the projection of f, so that both ends are in view space before they are
    // interpolated.
    float fx = (f->x - g_flightVpCenterXf) * zf * g_invProjScale;
    float fy = (f->y - (g_flightVpCenterYf + g_projOffsetYf)) * zf * g_invProjScale;
    float zk = k->q + 1.0f;
    // For k at depth -1 (q = -2) and f at depth 3, t = -2 / (-1 - 3) = 0.5, which lands on depth
    // 1.
    float t = k->q / (zk - zf);
    ClipVertex *n = &verts[at];
    float x = k->x + t * (fx - k->x);
    float y = k->y + t * (fy - k->y);
    n->alpha = k->alpha + t * (f->alpha - k->alpha);
    n->red = k->red + t * (f->red - k->red);
    n->green = k->green + t * (f->green - k->green);
    n->blue = k->blue + t * (f->blue - k->blue);
    n->u = k->u + t * (f->u - k->u);
    n->v = k->v + t * (f->v - k->v);
    n->layer_count = p->layer_count;
    lerp_layers(n, k, f, p->layer_count, t);
    // Projection w is g_projScale over depth, and the depth here is 1.
    n->q = s;
    n->x = (float)g_flightVpCenterX + s * x;
    n->y = (float)g_flightVpCenterY + (float)g_projOffsetY + s * y;
    return at;
}

void RenderClip_ClipPolyNear(int32_t prev, int32_t cur, ClipVertex *verts)
{
    int p_in = verts[prev].q >= 0, c_in = verts[cur].q >= 0;
    if (p_in && c_in) {
        append(g_clipIdxA, &g_clipCountA, cur);
    } else if (p_in != c_in) {
        int32_t n = near_crossing(prev, cur, verts);
        if (n >= 0) append(g_clipIdxA, &g_clipCountA, n);
        if (c_in) append(g_clipIdxA, &g_clipCountA, cur);
    }
}

typedef void (*ClipStage)(int32_t prev, int32_t cur, ClipVertex *verts);

// Runs one stage over every edge of `in` (from the last vertex to the first, then in order);
// the stage appends to `out`, which starts empty.
static int32_t run_stage(ClipStage stage, const int32_t *in, int32_t *in_count, int32_t *out_count, ClipVertex *verts)
{
    // The stage writes to a fixed global list, so out_count has to be that list's counter: B for
    // top and left, A for near, bottom and right.
    int32_t n = *in_count;
    *out_count = 0;
    if (n < 1) return 0;
    int32_t local[CLIP_INDEX_CAPACITY];
    // The stages read this copy, so their appends cannot disturb the walk. The input count must
    // not exceed CLIP_INDEX_CAPACITY.
    memcpy(local, in, (size_t)n * sizeof *local);
    stage(local[n - 1], local[0], verts);
    for (int32_t i = 1; i < n; ++i) stage(local[i - 1], local[i], verts);
    *in_count = 0;
    return *out_count;
}

int32_t RenderClip_ClipNearOnly(ClipVertex *verts)
{
    // The near stage appends to A, so the input is moved to B first and the result is back in A,
    // where the edge stages expect it.
    memcpy(g_clipIdxB, g_clipIdxA, (size_t)g_clipCountA * sizeof *g_clipIdxA);
    g_clipCountB = g_clipCountA;
    return run_stage(RenderClip_ClipPolyNear, g_clipIdxB, &g_clipCountB, &g_clipCountA, verts);
}

int32_t RenderClip_ClipPolygon(ClipVertex *verts, int near_clip, int edges)
{
    // Has to precede the edges: a vertex behind the near plane still holds view coordinates, which
    // the edge stages would take for screen positions.
    if (near_clip && !RenderClip_ClipNearOnly(verts)) return 0;
    if (!edges) return g_clipCountA;
    // Each stage reads the list the previous one filled. If one leaves nothing, the rest are
    // skipped and g_clipCountA is 0 as well, because a stage either empties A as its input or
    // fills it as its output.
    if (!run_stage(RenderClip_ClipPolyTop, g_clipIdxA, &g_clipCountA, &g_clipCountB, verts)) return 0;
    if (!run_stage(RenderClip_ClipPolyBottom, g_clipIdxB, &g_clipCountB, &g_clipCountA, verts)) return 0;
    if (!run_stage(RenderClip_ClipPolyLeft, g_clipIdxA, &g_clipCountA, &g_clipCountB, verts)) return 0;
    return run_stage(RenderClip_ClipPolyRight, g_clipIdxB, &g_clipCountB, &g_clipCountA, verts);
}
