/*
 * Turns textured quads, rolled sprites and glow fans into clipped polygons in the frame's shared
 * vertex and triangle batch. Each draw routine puts its corners in g_quadClipVerts, starts the
 * index lists with reset_clip and hands over to submit_polygon, which clips, makes room in the
 * batch and converts the vertices by polygon kind. What the q field means depends on that kind, so
 * corner set-up and conversion must change together. The quad and sprite routines read
 * g_currentQuadTexCoords, which must be set before the call.
 */
#include "classic_render/render_quad.h"

#include <string.h>

#include "classic_render/render_clip.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/sw3d.h"
#include "classic_render/transfm2.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_type.h"
#include "gamedata/sprite_texture.h"
#include "host/flight_task.h"
#include "host/runtime/trig2.h"
#include "hud/hud.h"

ClipVertex g_quadClipVerts[QUAD_CLIP_VERTS];

enum { QUAD_TEXTURED, QUAD_SPRITE, QUAD_GLOW };

// The negated comparison also sends a NaN to the minimum. Compare mode 2 flips the range, so a
// depth of 0.25 becomes 0.75.
static float clamp_depth(float d)
{
    if (!(d >= g_renderMinD3DDepth)) d = g_renderMinD3DDepth;
    return g_std3DZCmpMode == 2 ? 1.0f - d : d;
}

// Falls with distance: at the default scale of 2048, z = 0 gives 1.0 and z = 2048 gives 0.5,
// before any flip in clamp_depth.
static float sprite_depth(int32_t z) { return clamp_depth(g_depthProjScale / ((float)z + g_depthProjScale)); }

// Width and height fall back to the surface's separately, and stay 0 when there is no image.
static void frame_size(const SpriteTexLevelImage *f, int32_t *w, int32_t *h)
{
    *w = f->width, *h = f->height;
    if (!*w && ((Std3DTextureSurface *)f->image)) *w = ((Std3DTextureSurface *)f->image)->width;
    if (!*h && ((Std3DTextureSurface *)f->image)) *h = ((Std3DTextureSurface *)f->image)->height;
}

// The square-texture device pads the shorter side: the coordinates along it shrink.
static void texture_scales(const SpriteTexLevelImage *f, float *su, float *sv)
{
    *su = *sv = 1.0f;
    if (!g_pStd3DCurDevice || !g_pStd3DCurDevice->square_only) return;
    int32_t w, h;
    frame_size(f, &w, &h);
    // A side of 0 would stay 0 however often it is doubled, and the loops below would not end.
    if (w <= 0 || h <= 0) return;
    // A 256 by 64 frame doubles hh twice, so sv ends at 0.25 and su stays 1. The 64-bit copies
    // leave room for the doubling.
    int64_t ww = w, hh = h;
    while (ww > hh) hh *= 2, *sv *= 0.5f;
    while (hh > ww) ww *= 2, *su *= 0.5f;
}

// Makes vertices 0 to count - 1 the polygon in list A and lets crossings write from index count
// on. It must run before every submit_polygon, since clipping changes the lists and the cursor.
static void reset_clip(int32_t count)
{
    g_clipCountA = count;
    g_clipCountB = 0;
    for (int32_t i = 0; i < count; ++i) g_clipIdxA[i] = i;
    g_clipVertCursor = count;
    g_clipVertCapacity = QUAD_CLIP_VERTS;
    g_clipInputProjVertEndIndex = count;
}

// The common tail: clip, flush when the polygon would not fit, cap the first textured draw's
// alpha, emit the vertices and the fan.
static void submit_polygon(int kind, int near_clip, ModelNodeWalkState *, SpriteTexLevelImage *frame,
                           Std3DTextureSurface *texture, uint32_t preset, float depth)
{
    ClipVertex *verts = g_quadClipVerts;
    if (!RenderClip_ClipPolygon(verts, near_clip, 1)) return;
    int32_t n = g_clipCountA;
    if (n < 3) return;
    // RenderQuad_DrawGlow caches its surface once for its four triangles, so the glow kind skips
    // this.
    if (kind != QUAD_GLOW && texture) std3D_AddToTextureCache(texture);
    if (g_d3dVertexCount + n > g_maxBatchVerts || g_d3dIndexCount + n > g_maxBatchTris)
        RenderScene_SubmitFrameBuffers();
    // Still too large after the flush, or no buffer: the polygon is dropped. A software frame sets
    // the limits to 0 and the buffer to null, which ends here.
    if (g_d3dVertexCount + n > g_maxBatchVerts || !g_flightVertexBuffer) return;
    if (g_capVertexAlpha) {
        // Takes 0xFFFFFFFF to 0xFEFFFFFF. The change is made in the frame itself, which the
        // vertices below read as their diffuse colour.
        if (kind != QUAD_GLOW && frame && (uint32_t)frame->unused > 0xFF000000u)
            frame->unused = (int32_t)((uint32_t)frame->unused & ~0x01000000u);
        g_capVertexAlpha = 0;
    }
    int32_t indices[CLIP_INDEX_CAPACITY];
    for (int32_t i = 0; i < n; ++i) {
        const ClipVertex *cv = &verts[g_clipIdxA[i]];
        FlightVertex *v = &g_flightVertexBuffer[g_d3dVertexCount];
        v->sx = cv->x + g_flightVpOriginX;
        v->sy = cv->y + g_flightVpOriginY;
        if (kind == QUAD_TEXTURED) {
            // With q = g_projScale / z this equals g_depthProjScale / (z + g_depthProjScale), the
            // formula of sprite_depth, without recovering z. For scales 512 and 2048 and z = 2048,
            // q is 0.25 and the result 512 / 1024 = 0.5.
            v->sz = clamp_depth(g_depthProjScale * cv->q / (g_projScale + g_depthProjScale * cv->q));
            v->rhw = cv->q;
            v->diffuse = (uint32_t)frame->unused;
        } else if (kind == QUAD_SPRITE) {
            // A sprite's q already holds the finished depth value, so it must not go through
            // clamp_depth again, which would undo the flip of mode 2.
            v->sz = cv->q;
            v->rhw = depth;
            v->diffuse = (uint32_t)frame->unused;
        } else {
            v->sz = v->rhw = depth;
            v->diffuse = (uint32_t)(int32_t)(cv->alpha * 255.0f) << 24 | (uint32_t)(int32_t)(cv->red * 255.0f) << 16 |
                         (uint32_t)(int32_t)(cv->green * 255.0f) << 8 | (uint32_t)(int32_t)(cv->blue * 255.0f);
        }
        v->specular = 0;
        v->tu = cv->u;
        v->tv = cv->v;
        indices[i] = g_d3dVertexCount++;
    }
    RenderScene_AppendFrameFan(indices, n, preset, texture);
}

// The colours set here do not reach the batch: quads and sprites take their diffuse from the
// frame.
static void set_corner(ClipVertex *v, float x, float y, float q, float u, float tv)
{
    v->x = x, v->y = y, v->q = q;
    v->alpha = 1.0f;
    v->red = v->green = v->blue = 0.0f;
    v->u = u, v->v = tv;
    v->layer_count = 0;
}

void RenderQuad_DrawTextured3D(const int32_t corners[4][3], SpriteTexLevelImage *frame, uint32_t preset)
{
    if (!frame) return;
    reset_clip(4);
    float su, sv;
    texture_scales(frame, &su, &sv);
    int near_clip = 0;
    for (int k = 0; k < 4; ++k) {
        float x = (float)corners[k][0], y = (float)corners[k][1];
        int32_t z = corners[k][2];
        float u = g_currentQuadTexCoords[k][0] * su, tv = g_currentQuadTexCoords[k][1] * sv;
        if (z >= 1) {
            float w = g_projScale / (float)z;
            set_corner(&g_quadClipVerts[k], x * w + g_flightVpCenterXf, y * w + g_projOffsetYf + g_flightVpCenterYf, w,
                       u, tv);
        } else {
            // A corner at z < 1 cannot be divided by its depth, so it stays in view space with a
            // negative q, -1 for z = 0. One such corner sends the whole quad through the near
            // stage.
            set_corner(&g_quadClipVerts[k], x, y, (float)z - 1.0f, u, tv);
            near_clip = 1;
        }
    }
    submit_polygon(QUAD_TEXTURED, near_clip, nullptr, frame, ((Std3DTextureSurface *)frame->image), preset, 0.0f);
}

void RenderQuad_DrawRotatedSprite(const RenderQuadPlacement *p, SpriteTexLevelImage *frame, uint32_t preset)
{
    if (!p || !frame) return;
    float d = sprite_depth(p->z);
    int32_t w, h;
    frame_size(frame, &w, &h);
    // These are distances from the centre to the edges: a width of 64 at scale 512 puts the
    // corners 64 pixels to either side.
    int32_t a = (w * (int32_t)p->scale) >> 9, c = (h * (int32_t)p->scale) >> 9;
    int32_t cx = p->x, cy = (int32_t)g_flightVpHeight - p->y;
    // At roll 0 the corners run lower right, lower left, upper left, upper right, and must match
    // the order of g_currentQuadTexCoords.
    static const int signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    float su, sv;
    texture_scales(frame, &su, &sv);
    reset_clip(4);
    for (int k = 0; k < 4; ++k) {
        int32_t ax = signs[k][0] * a, cy_ = signs[k][1] * c;
        // Turns the corner about the centre: a quarter turn, roll 16384, takes the offset (a, c)
        // to (c, -a).
        int32_t x = cx + trig2_cosinedwordmult(ax, p->roll) + trig2_sinedwordmult(cy_, p->roll);
        int32_t y = cy + trig2_cosinedwordmult(cy_, p->roll) - trig2_sinedwordmult(ax, p->roll);
        set_corner(&g_quadClipVerts[k], (float)x, (float)y, d, g_currentQuadTexCoords[k][0] * su,
                   g_currentQuadTexCoords[k][1] * sv);
    }
    float rhw = d;
    // The test of z prevents a division by zero. All four corners share the one value, so the
    // texture is mapped without perspective.
    if (g_flightConfPowerVr && p->z) rhw = g_projScale / (float)p->z;
    submit_polygon(QUAD_SPRITE, 0, nullptr, frame, ((Std3DTextureSurface *)frame->image), preset, rhw);
}

static void split_colour(ClipVertex *v, uint32_t argb)
{
    v->alpha = (float)(argb >> 24) / 255.0f;
    v->red = (float)((argb >> 16) & 255) / 255.0f;
    v->green = (float)((argb >> 8) & 255) / 255.0f;
    v->blue = (float)(argb & 255) / 255.0f;
}

void RenderQuad_DrawGlow(const int32_t points[5][3], int32_t depth, Std3DTextureSurface *surface, uint32_t outer,
                         uint32_t core)
{
    // One depth serves the whole glow. The q of each point matters to the clipper alone, as
    // submission replaces it with this value.
    float d = sprite_depth(depth);
    ClipVertex pts[5];
    int near_clip = 0;
    static const float uv[5][2] = {{0.5f, 0.5f}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 5; ++k) {
        int32_t x = points[k][0], y = points[k][1], z = points[k][2];
        ClipVertex *v = &pts[k];
        memset(v, 0, sizeof *v);
        if (z > 0) {
            v->x = (float)TRANSFM2_ProjectScreenX(x, z);
            v->y = (float)TRANSFM2_ProjectScreenY(y, z);
            v->q = sprite_depth(z);
        } else {
            v->x = (float)x, v->y = (float)y, v->q = (float)z - 1.0f;
            near_clip = 1;
        }
        // Point 0 is the centre and takes the core colour, which blends into the outer colour
        // towards the corners.
        split_colour(v, k ? outer : core);
        v->u = uv[k][0], v->v = uv[k][1];
    }
    if (surface) std3D_AddToTextureCache(surface);
    // Every triangle starts at the centre and goes round in the same direction; the last one
    // closes the ring from corner 4 to corner 1.
    static const int tris[4][3] = {{0, 2, 1}, {0, 3, 2}, {0, 4, 3}, {0, 1, 4}};
    for (int t = 0; t < 4; ++t) {
        reset_clip(3);
        // Copying from pts gives each triangle untouched corners, because clipping the one before
        // may have written new vertices from index 3 on.
        for (int k = 0; k < 3; ++k) g_quadClipVerts[k] = pts[tris[t][k]];
        RenderQuad_SubmitClippedTriangle(g_quadClipVerts, surface, d, near_clip);
    }
}

// Reads g_quadClipVerts through list A whatever pointer is passed, so both must be filled first.
// It does not cache the texture either; the caller does that.
void RenderQuad_SubmitClippedTriangle(ClipVertex *, Std3DTextureSurface *texture, float depth, int needs_near_clip)
{
    submit_polygon(QUAD_GLOW, needs_near_clip, nullptr, nullptr, texture, g_d3dRenderStateGlowQuad, depth);
}

uint32_t RenderQuad_ModelTexturePreset(int32_t type)
{
    uint32_t preset = 0x8E12;
    if (g_bilinearEnabled) {
        int hud = type == 239 || type == 537 || type == 549;
        preset = (hud && g_flightHudScaleFactor == 1.0f) ? 0x8E12 : 0x8F92;
    }
    // Both presets contain the 0x800 bit, so the subtraction clears just that bit: 0x8F92 becomes
    // 0x8792. A type outside the table skips the lookup and still gets a preset.
    if (type >= 0 && type < MODEL_TYPE_COUNT && (g_modelTypeTable[type].reserved & 0x20)) preset -= 0x800;
    return preset;
}

void RenderQuad_DrawModelTexture(int32_t type, const RenderQuadPlacement *placement, uint32_t colour)
{
    if (type < 0 || type >= MODEL_TYPE_COUNT || !placement) return;
    ModelTypeEntry *e = &g_modelTypeTable[type];
    SpriteTexLevelImage *frame = (SpriteTexLevelImage *)e->resource;
    if (!frame || !(e->kind_flags & 6)) return;
    // The software sprite routines of the flight display draw nothing yet; neither does this path.
    if (!g_useHardware3D) return;
    // submit_polygon takes the sprite's colour from this field, so it must be written before the
    // draw. It stays in the frame afterwards.
    frame->unused = (int32_t)colour;
    RenderQuadPlacement p = *placement;
    if (type >= 264 && type <= 269) {
        int32_t w, h;
        frame_size(frame, &w, &h);
        int32_t pull = (w > h ? w : h) * 256;
        // Brings the sprite nearer in depth without moving or enlarging it. A 64 by 32 frame pulls
        // by 16384, so z = 20000 becomes 3616, while z = 16384 is left alone to keep the depth
        // above 0.
        if (p.z > pull) p.z -= pull;
    }
    RenderQuad_DrawRotatedSprite(&p, frame, RenderQuad_ModelTexturePreset(type));
}
