// The software path's face spans: each visible face's row spans cut around the spans in front of
// them, filled with a perspective-correct (per 16 pixels), shaded and dithered texture lookup
// through the face's shade table.
#include <math.h>
#include <string.h>

#include "classic_render/render_clip.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/renderer.h"
#include "classic_render/sw3d.h"
#include "flight/flight_display.h"
#include "flight/flight_light.h"
#include "flight/flight_render.h"
#include "flight/flight_view.h"
#include "gamedata/opt_model.h"

// Sides 8 ... 256 by side / 16; 0 marks a side the kernel does not take.
const uint8_t g_sw3dTextureShiftBySizeDiv16[17] = {3, 4, 5, 0, 6, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 8};

struct SpanReciprocals {
    float v[SW3D_SPAN_RECIPROCALS];
    constexpr SpanReciprocals() : v()
    {
        v[0] = 1.0f;
        for (int n = 1; n < SW3D_SPAN_RECIPROCALS; ++n) v[n] = 1.0f / (float)n;
    }
};
static constexpr SpanReciprocals k_reciprocals;
const float *const g_sw3dSpanLengthReciprocal = k_reciprocals.v;
const int32_t g_sw3dShadeDitherInitialByScanlineParity[2] = {0, 128};
const float g_sw3dTexCoordBiasByShift[10] = {49152.0f, 24576.0f, 12288.0f, 6144.0f, 3072.0f,
                                             1536.0f,  768.0f,   384.0f,   192.0f,  96.0f};
const int32_t g_sw3dLightSampleBlockShift = 4, g_sw3dLightSampleBlockMask = 15;
int32_t g_sw3dMipmapEnabled = 1;

int32_t g_sw3dScanlineByteOffset;
int32_t g_sw3dSpanStartX, g_sw3dSpanLength;
int32_t g_sw3dSpanUQ8, g_sw3dSpanVQ8, g_sw3dSpanStepUQ8, g_sw3dSpanStepVQ8;
int32_t g_sw3dSpanShadeQ8, g_sw3dSpanShadeStepQ8, g_sw3dSpanShadeDitherAccum;
const uint8_t *g_sw3dSpanTexels;
int32_t g_sw3dSpanTexelMask, g_sw3dSpanTextureWidthShift;
const uint16_t *g_sw3dSpanShadeTable;

// The face being drawn and its row.
struct FaceDraw {
    const VisibleFace *face;
    int32_t row;
    int32_t width_shift, height_shift;
    int32_t origin_x;
    float origin_shade, shade_slope;
    float q_row;  // q's row part: row × y coefficient + constant
    // Light samples of the row: its stamp and the share of the block row above it.
    int32_t stamp;
    float fraction;
    uint8_t *light_cache;
    int32_t light_blocks;
    int32_t bytes_per_pixel;
};
static FaceDraw s_draw;

int32_t sw3d_FloatBitsDelta(float value, float bias)
{
    const float sum = value + bias;
    int32_t a, b;
    memcpy(&a, &sum, sizeof a);
    memcpy(&b, &bias, sizeof b);
    return a - b;
}

int32_t sw3d_ShadeQ8(float shade)
{
    const int32_t q = sw3d_FloatBitsDelta(shade * 15.0f, 49152.0f);
    return q < 0 ? 0 : q > 0xEFF ? 0xEFF : q;
}

int32_t sw3d_ChooseTextureLevel(const OptTextureHeader *desc, int32_t face_size, int32_t *offset, int32_t *width,
                                int32_t *height)
{
    int32_t w = desc->width, h = desc->height, level = 0;
    *offset = 0;
    // A size too large for 32 bits (or not a number) stays in range.
    const float scaled = (float)face_size * g_mipLodScale;
    const int32_t t0 = scaled >= 2147483520.0f ? 2147483647 : scaled > 0.0f ? (int32_t)scaled : 0;
    if (g_sw3dMipmapEnabled && (int64_t)w * h == desc->pixel_count) {
        for (int32_t t = t0; t > 256 && w != 8 && h != 8 && w > 1 && h > 1; t >>= 2) {
            *offset += w * h;
            w >>= 1, h >>= 1;
            ++level;
        }
    }
    *width = w, *height = h;
    return level;
}

static int32_t side_shift(int32_t side)
{
    if (side < 8 || side > 256) return -1;
    const int32_t s = g_sw3dTextureShiftBySizeDiv16[side >> 4];
    return s && (1 << s) == side ? s : -1;
}

// One light sample of the face (the software light model yields 0 here).
static float sample_light(void) { return (float)FlightLight_ComputeSoftwareFaceSampleIntensity(s_draw.face); }

// The light of block column b on the current row: its block row's top sample and the
// difference to its bottom, cached per face with the row's stamp.
static float block_light(int32_t b)
{
    if (!s_draw.light_cache || b < 0 || b >= s_draw.light_blocks) return 0.0f;
    uint8_t *entry = s_draw.light_cache + (size_t)b * 12;
    int32_t stamp;
    float top, diff;
    memcpy(&stamp, entry, 4);
    memcpy(&top, entry + 4, 4);
    memcpy(&diff, entry + 8, 4);
    if (stamp != s_draw.stamp) {
        if (stamp == s_draw.stamp - 1) {
            top += diff;  // one block row down: the old bottom is the new top
        } else {
            top = sample_light();
        }
        diff = sample_light() - top;
        stamp = s_draw.stamp;
        memcpy(entry, &stamp, 4);
        memcpy(entry + 4, &top, 4);
        memcpy(entry + 8, &diff, 4);
    }
    return top + diff * s_draw.fraction;
}

// Blends the two block columns around x.
static float light_at(int32_t x)
{
    const int32_t b = x >> g_sw3dLightSampleBlockShift;
    const float t = (float)(x & g_sw3dLightSampleBlockMask) * g_sw3dSpanLengthReciprocal[16];
    const float left = block_light(b);
    return left + (block_light(b + 1) - left) * t;
}

static int32_t shade_end(int32_t x)
{
    const float span_shade = s_draw.origin_shade + (float)(x - s_draw.origin_x) * s_draw.shade_slope;
    return sw3d_ShadeQ8(light_at(x) + span_shade);
}

void sw3d_DrawTexturedShadeSpanGeneric(void)
{
    uint8_t *dst = g_surfacePixels + g_sw3dScanlineByteOffset + (int64_t)g_sw3dSpanStartX * s_draw.bytes_per_pixel;
    const uint8_t *texels = g_sw3dSpanTexels;
    const uint16_t *table = g_sw3dSpanShadeTable;
    const int32_t mask = g_sw3dSpanTexelMask, shift = g_sw3dSpanTextureWidthShift;
    int32_t u = g_sw3dSpanUQ8, v = g_sw3dSpanVQ8, shade = g_sw3dSpanShadeQ8, dither = g_sw3dSpanShadeDitherAccum;
    const int32_t du = g_sw3dSpanStepUQ8, dv = g_sw3dSpanStepVQ8, ds = g_sw3dSpanShadeStepQ8;
    const int wide = s_draw.bytes_per_pixel >= 2;
    for (int32_t i = 0; i < g_sw3dSpanLength; ++i) {
        // Unsigned, so that coordinates far outside the texture wrap instead of overflowing.
        const uint8_t texel = texels[(((uint32_t)(v >> 8) << shift) + (uint32_t)(u >> 8)) & (uint32_t)mask];
        const int32_t k = shade + dither;
        dither = k & 0xFF;
        // The table lies inside the model's bytes, at any alignment the file gives it.
        uint16_t pixel;
        memcpy(&pixel, table + ((k & 0xF00) | texel), sizeof pixel);
        // A 16-bit frame takes the whole table entry, an 8-bit one its low byte.
        if (wide)
            memcpy(dst + 2 * i, &pixel, 2);
        else
            dst[i] = (uint8_t)pixel;
        shade += ds, u += du, v += dv;
    }
    g_sw3dSpanShadeDitherAccum = dither;
}

void sw3d_DrawTexturedShadeSpan(int32_t x0, int32_t x1, float q0)
{
    const float *pl = s_draw.face->planes;
    const float uq_row = pl[1] * (float)s_draw.row + pl[2], vq_row = pl[4] * (float)s_draw.row + pl[5];
    const float ubias = g_sw3dTexCoordBiasByShift[s_draw.width_shift];
    const float vbias = g_sw3dTexCoordBiasByShift[s_draw.height_shift];
    g_sw3dSpanShadeDitherAccum = g_sw3dShadeDitherInitialByScanlineParity[s_draw.row & 1];
    float qa = q0;
    for (int32_t a = x0, b; a < x1; a = b) {
        b = ((a + 16) & ~15) < x1 ? (a + 16) & ~15 : x1;
        const int32_t n = b - a;
        const float qb = (float)b * pl[6] + s_draw.q_row;
        const float ua = ((float)a * pl[0] + uq_row) / qa, va = ((float)a * pl[3] + vq_row) / qa;
        const float ub = ((float)b * pl[0] + uq_row) / qb, vb = ((float)b * pl[3] + vq_row) / qb;
        const float r = g_sw3dSpanLengthReciprocal[n];
        g_sw3dSpanStartX = a, g_sw3dSpanLength = n;
        g_sw3dSpanUQ8 = sw3d_FloatBitsDelta(ua, ubias);
        g_sw3dSpanVQ8 = sw3d_FloatBitsDelta(va, vbias);
        g_sw3dSpanStepUQ8 = sw3d_FloatBitsDelta((ub - ua) * r, ubias);
        g_sw3dSpanStepVQ8 = sw3d_FloatBitsDelta((vb - va) * r, vbias);
        const int32_t sa = shade_end(a), sb = shade_end(b);
        g_sw3dSpanShadeQ8 = sa;
        g_sw3dSpanShadeStepQ8 = sw3d_FloatBitsDelta((float)(sb - sa) * r, 12582912.0f);
        sw3d_DrawTexturedShadeSpanGeneric();
        qa = qb;
    }
}

// Draws [x0, x1) of the current row clipped to [0, limit).
static void draw_piece(int32_t x0, int32_t x1, int32_t limit)
{
    if (x0 < 0) x0 = 0;
    if (x1 > limit) x1 = limit;
    if (x0 >= x1) return;
    sw3d_DrawTexturedShadeSpan(x0, x1, (float)x0 * s_draw.face->planes[6] + s_draw.q_row);
}

// The span's pixels that no span in front of it covers: the front spans follow it in x order.
static void draw_row_span(const SceneSpan *span, int32_t limit)
{
    int32_t x = span->first_x;
    const int32_t end = span->end_x;
    for (const SceneSpan *s = span->next; s && s->first_x < end && x < end; s = s->next) {
        if (x < s->first_x) {
            draw_piece(x, s->first_x, limit);
            x = s->end_x;
        } else if (x < s->end_x) {
            x = s->end_x;
        }
    }
    if (x < end) draw_piece(x, end, limit);
}

// ---- The span lists of the software projection

static SceneSpan *take_span(void)
{
    if (!g_pSceneSpanDataCur || !g_pSceneSpanDataEnd || g_pSceneSpanDataCur > g_pSceneSpanDataEnd) return nullptr;
    return g_pSceneSpanDataCur++;
}

// Inserts the span into the row's list in x order.
static void insert_row_span(int32_t row, SceneSpan *span)
{
    SceneSpan **at = &g_scanlineSpanHeads[row];
    while (*at && (*at)->first_x <= span->first_x) at = &(*at)->next;
    span->next = *at;
    *at = span;
}

int32_t sw3d_ScanFaceSpans(VisibleFace *face, const ClipVertex *const *corners, int32_t count)
{
    if (!face || count < 3 || count > 8 || !g_sceneSpanPtrList) return 0;
    float top = corners[0]->y, bottom = corners[0]->y;
    for (int32_t k = 1; k < count; ++k) {
        top = corners[k]->y < top ? corners[k]->y : top;
        bottom = corners[k]->y > bottom ? corners[k]->y : bottom;
    }
    if (!(top == top) || !(bottom == bottom)) return 0;  // not a number
    const float rows_limit = (float)(g_flightVpHeight < SCENE_SCANLINE_ROWS ? g_flightVpHeight : SCENE_SCANLINE_ROWS);
    // Rows whose centres the face covers, inside the viewport.
    const float first_f = ceilf(top - 0.5f), end_f = ceilf(bottom - 0.5f);
    const int32_t first = first_f < 0.0f ? 0 : first_f > rows_limit ? (int32_t)rows_limit : (int32_t)first_f;
    const int32_t end = end_f < 0.0f ? 0 : end_f > rows_limit ? (int32_t)rows_limit : (int32_t)end_f;
    if (first >= end || end - first > g_sceneSpanPtrAvail) return 0;
    SceneSpan **row_spans = g_sceneSpanPtrList + (g_sceneSpanPtrMax - g_sceneSpanPtrAvail);
    g_sceneSpanPtrAvail -= end - first;
    face->first_row = first, face->end_row = end, face->row_spans = row_spans;
    int32_t made = 0;
    for (int32_t r = first; r < end; ++r) {
        row_spans[r - first] = nullptr;
        const float yc = (float)r + 0.5f;
        float xl = 0.0f, xr = 0.0f, sl = 0.0f, sr = 0.0f;
        int found = 0;
        for (int32_t k = 0; k < count; ++k) {
            const ClipVertex *a = corners[k], *b = corners[(k + 1) % count];
            if (a->y == b->y || yc < (a->y < b->y ? a->y : b->y) || yc >= (a->y < b->y ? b->y : a->y)) continue;
            const float t = (yc - a->y) / (b->y - a->y);
            const float x = a->x + (b->x - a->x) * t, shade = a->red + (b->red - a->red) * t;
            if (!found || x < xl) xl = x, sl = shade;
            if (!found || x > xr) xr = x, sr = shade;
            found = 1;
        }
        if (!found) continue;
        const float width_limit = (float)g_flightVpWidth;
        const float x0f = ceilf(xl - 0.5f), x1f = ceilf(xr - 0.5f);
        // NaN edges (a damaged model) land on 0 like an edge left of the screen.
        const int32_t x0 = !(x0f > 0.0f) ? 0 : x0f > width_limit ? (int32_t)width_limit : (int32_t)x0f;
        const int32_t x1 = !(x1f > 0.0f) ? 0 : x1f > width_limit ? (int32_t)width_limit : (int32_t)x1f;
        if (x0 >= x1) continue;
        SceneSpan *own = take_span(), *entry = take_span();
        if (!own || !entry) break;  // the pool is full: the face keeps the rows it has
        const float step = xr > xl ? (sr - sl) / (xr - xl) : 0.0f;
        *own = {nullptr, x0, x1, sl + ((float)x0 + 0.5f - xl) * step, step, face};
        *entry = *own;
        insert_row_span(r, entry);
        row_spans[r - first] = own;
        ++made;
    }
    return made;
}

void sw3d_ScanMeshFaceSpans(const ModelNodeWalkState *c)
{
    if (!c || !c->faces || !g_projVertList) return;
    int32_t last = c->vis_face_first + c->vis_face_count;
    if (last > g_sceneFaceMax) last = g_sceneFaceMax;
    for (int32_t i = c->vis_face_first; i < last; ++i) {
        VisibleFace *face = &g_visFaceList[i];
        face->row_spans = nullptr;
        // A face reaching behind the eye plane is left to the clipping projection.
        if (face->near_field < 0 || face->face_index < 0 || face->face_index >= c->face_count) continue;
        int32_t rec[16];
        memcpy(rec, c->faces + (size_t)face->face_index * OPT_FACE_RECORD_SIZE, sizeof rec);
        const ClipVertex *corners[4];
        int32_t n = 0;
        for (int k = 0; k < 4 && rec[k] != -1; ++k) {
            const int32_t vi = rec[k];
            if (vi < 0 || vi >= c->vertex_count || vi >= g_vertexRemapCapacity || g_vertexRemap[vi] < 0) break;
            const int32_t at = c->proj_vert_first + g_vertexRemap[vi];
            if (at < 0 || at >= g_projVertMax) break;
            corners[n++] = &g_projVertList[at];
        }
        if (n >= 3) sw3d_ScanFaceSpans(face, corners, n);
    }
}

// q of a face at a screen point; a face without planes by the middle of its depth range.
static float face_q(const VisibleFace *f, float x, float y)
{
    const float *p = f->planes;
    if (p[6] == 0.0f && p[7] == 0.0f && p[8] == 0.0f) return (f->min_q + f->max_q) * 0.5f;
    return p[6] * x + p[7] * y + p[8];
}

enum { FRONT_CHAIN_MAX = 256 };
static SceneSpan s_front[FRONT_CHAIN_MAX];

// The spans of the row's list in front of the face's own span, in x order: the cockpit mask, and
// faces nearer at the middle of the overlap. Only for an own span that came without a chain.
static SceneSpan *front_chain(const VisibleFace *f, const SceneSpan *own, int32_t row)
{
    SceneSpan *head = nullptr, *tail = nullptr;
    int32_t n = 0;
    for (const SceneSpan *s = g_scanlineSpanHeads[row]; s && s->first_x < own->end_x && n < FRONT_CHAIN_MAX;
         s = s->next) {
        if (s->owner == f || s->end_x <= own->first_x) continue;
        if (s->owner != &g_sw3dCockpitMaskSentinelFace) {
            const VisibleFace *g = (const VisibleFace *)s->owner;
            if (!g) continue;
            const int32_t a = s->first_x > own->first_x ? s->first_x : own->first_x;
            const int32_t b = s->end_x < own->end_x ? s->end_x : own->end_x;
            const float x = 0.5f * (float)(a + b), y = (float)row + 0.5f;
            if (!(g->min_q > f->max_q) && !(face_q(g, x, y) > face_q(f, x, y))) continue;
        }
        SceneSpan *c = &s_front[n++];
        *c = *s;
        c->next = nullptr;
        if (tail)
            tail->next = c;
        else
            head = c;
        tail = c;
    }
    return head;
}

// The room a face may draw in: the viewport, inside the target's rows and columns.
struct SpanTarget {
    int32_t pitch, bytes_per_pixel;
    int32_t columns, rows;  // of the viewport that lie inside the target
};

static void draw_face(const VisibleFace *f, const SpanTarget *target)
{
    const ModelNodeWalkState *c = f->context;
    if (!c || !c->texture_desc || !c->shade_tables || !c->palette || !f->row_spans) return;
    const OptTextureHeader *desc = c->texture_desc;
    int32_t offset, w, h;
    sw3d_ChooseTextureLevel(desc, f->lod_size, &offset, &w, &h);
    // A texture that lacks the chosen level draws from its base level; one whose base level does
    // not fit its texel data draws nothing.
    const int64_t texels = desc->byte_count > desc->pixel_count ? desc->byte_count : desc->pixel_count;
    if ((int64_t)offset + (int64_t)w * h > texels) offset = 0, w = desc->width, h = desc->height;
    const int32_t ws = side_shift(w), hs = side_shift(h);
    if (ws < 0 || hs < 0 || (int64_t)w * h > texels) return;
    s_draw.face = f;
    s_draw.width_shift = ws, s_draw.height_shift = hs;
    s_draw.bytes_per_pixel = target->bytes_per_pixel;
    s_draw.light_cache = (uint8_t *)f->light_cache;
    s_draw.light_blocks = 0;
    if (s_draw.light_cache && g_scenePhongData && g_phongSlotStride > 0) {
        const int64_t room = g_scenePhongData + SCENE_LIGHT_SAMPLE_BYTES - s_draw.light_cache;
        const int64_t blocks = room > 0 ? room / 12 : 0;
        s_draw.light_blocks = blocks < g_phongSlotStride ? (int32_t)blocks : g_phongSlotStride;
    }
    g_sw3dSpanTexels = c->shade_tables + offset;
    g_sw3dSpanTexelMask = w * h - 1;
    g_sw3dSpanTextureWidthShift = ws;
    g_sw3dSpanShadeTable = c->palette;
    const int32_t first = f->first_row > 0 ? f->first_row : 0;
    const int32_t end = f->end_row < target->rows ? f->end_row : target->rows;
    for (int32_t r = first; r < end; ++r) {
        const SceneSpan *span = f->row_spans[r - f->first_row];
        if (!span) continue;
        g_sw3dScanlineByteOffset = target->bytes_per_pixel * g_flightVpX + (g_flightVpY + r) * target->pitch;
        s_draw.row = r;
        const int32_t s = r & g_sw3dLightSampleBlockMask;
        s_draw.fraction = s ? (float)s * g_sw3dSpanLengthReciprocal[16] : 0.0f;
        s_draw.stamp = (r >> g_sw3dLightSampleBlockShift) + g_sw3dLightSampleCacheSceneStampBase;
        s_draw.origin_x = span->first_x;
        s_draw.origin_shade = span->shade;
        s_draw.shade_slope = span->shade_step;
        s_draw.q_row = (float)r * f->planes[7] + f->planes[8];
        if (!span->next && r < SCENE_SCANLINE_ROWS && g_scanlineSpanHeads[r]) {
            // A span of the software projection: its chain is the row's spans in front of it.
            SceneSpan own = *span;
            own.next = front_chain(f, span, r);
            draw_row_span(&own, target->columns);
            continue;
        }
        draw_row_span(span, target->columns);
    }
}

static void draw_faces(const SpanTarget *target)
{
    if (!g_visFaceList || !g_surfacePixels) return;
    const int32_t end = g_visFaceCount < g_sceneFaceMax ? g_visFaceCount : g_sceneFaceMax;
    for (int32_t i = g_visFaceDrawStartIndex > 0 ? g_visFaceDrawStartIndex : 0; i < end; ++i) {
        FlightLight_ResetSoftwareFaceSampleCache();
        draw_face(&g_visFaceList[i], target);
    }
}

void sw3d_DrawVisibleFaces(void)
{
    if (g_visFaceCount <= g_visFaceDrawStartIndex) return;  // nothing to draw: no lock
    const int locked_here = g_surfaceLockCount == 0;
    if (locked_here) FlightSurface_Lock();
    const SpanTarget target = {g_surfacePitch, g_flight16bppBytesPerPixel > 0 ? g_flight16bppBytesPerPixel : 2,
                               g_flightVpWidth, g_flightVpHeight};
    draw_faces(&target);
    if (locked_here) FlightSurface_Unlock();
}

void sw3d_DrawVisibleFacesToSurface(uint8_t *pixels, int32_t width, int32_t rows)
{
    if (!pixels || width < 2 || rows <= 0) return;
    uint8_t *const saved = g_surfacePixels;
    FlightSw_SetRenderTarget(pixels, (uint32_t)(width >> 1), (uint32_t)rows, width);
    // The buffer holds width / 2 16-bit pixels a row: the viewport is cut to it.
    const int32_t columns = (width >> 1) - g_flightVpX, fit_rows = rows - g_flightVpY;
    const SpanTarget target = {FlightSw_GetLinePitch(), 2,
                               columns < (int32_t)g_flightVpWidth ? columns : (int32_t)g_flightVpWidth,
                               fit_rows < (int32_t)g_flightVpHeight ? fit_rows : (int32_t)g_flightVpHeight};
    if (target.columns > 0 && target.rows > 0) draw_faces(&target);
    FlightSw_SetRenderTarget(nullptr, 0, 0, -1);
    g_surfacePixels = saved;  // the caller's buffer is not the flight surface's
}
