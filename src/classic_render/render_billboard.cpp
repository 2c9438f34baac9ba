#include "classic_render/render_billboard.h"

#include <math.h>
#include <string.h>

#include "classic_render/render_clip.h"
#include "classic_render/render_quad.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/transfm2.h"
#include "combat/effects.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_type.h"
#include "gamedata/sprite_texture.h"
#include "host/runtime/trig2.h"
#include "mission/object.h"
#include "mission/player.h"

const float g_renderBillboardNearCullZ = 10.0f;

int32_t SceneBillboard_ComputeProjectedSize(int32_t depth, uint16_t size, uint16_t scale, int32_t clamp)
{
    int64_t d = (depth < 0 ? -(int64_t)depth : depth) >> 8;
    if (d == 0) return 0;
    int64_t s = (int64_t)size / d * scale;
    if (clamp && s > 262399) return 1024;
    return (int32_t)(s >> 8);
}

// A world position relative to the local player's eye, in view axes.
static void eye_view(const float *world, float out[3])
{
    const PlayerRecord *p = Player_Local();
    float d[3] = {world[0] - (p ? (float)p->camera.camX : 0.0f), world[1] - (p ? (float)p->camera.camY : 0.0f),
                  world[2] - (p ? (float)p->camera.camZ : 0.0f)};
    out[0] = TRANSFM2_ViewTransformX(d[0], d[1], d[2]);
    out[1] = TRANSFM2_ViewTransformY(d[0], d[1], d[2]);
    out[2] = TRANSFM2_ViewTransformZ(d[0], d[1], d[2]);
}

// The texture frame of an effect for a particle (static effects use one frame for all).
struct EffectTexture {
    int32_t type;
    SpriteTexLevelImage *frame;
    float su, sv;
};

static int32_t effect_type(const ParticleEffect *e)
{
    if (e->frameCount && e->textureId) return e->textureId;
    return e->tmpl ? e->tmpl->textureId : 0;
}

// The type's current frame, made resident; a square-only device pads the shorter side, so only
// one copy of the picture is shown.
static void take_current_frame(EffectTexture *t)
{
    t->frame = (SpriteTexLevelImage *)g_modelTypeTable[t->type].resource;
    if (!t->frame) return;
    if (t->frame->image) std3D_AddToTextureCache((Std3DTextureSurface *)t->frame->image);
    if (g_pStd3DCurDevice && g_pStd3DCurDevice->square_only && t->frame->width && t->frame->height) {
        int64_t w = t->frame->width, h = t->frame->height;
        while (2 * w < h) w *= 2, t->su *= 0.5f;
        while (2 * h < w) h *= 2, t->sv *= 0.5f;
    }
}

static void texture_for(const ParticleEffect *e, const ParticleRecord *p, EffectTexture *t)
{
    t->type = effect_type(e);
    t->frame = nullptr;
    t->su = t->sv = 1.0f;
    if (t->type <= 0 || t->type >= MODEL_TYPE_COUNT) return;
    if (e->frameCount > 0 && p) {
        float factor = e->tmpl ? e->tmpl->invLifetime : 1.0f;
        double f = (double)p->age * e->animCycles * factor;
        int32_t n = isfinite(f) && fabs(f) < 2e9 ? (int32_t)f : 0;
        int32_t frame = (n % e->frameCount + e->frameCount) % e->frameCount + 1;
        FeDiskIo_SelectTextureFrame(t->type, frame, 256);
    }
    take_current_frame(t);
}

static void corner(ClipVertex *v, float x, float y, float w, int k, const EffectTexture *t)
{
    v->x = x, v->y = y, v->q = w;
    v->alpha = v->red = v->green = v->blue = 1.0f;
    v->u = g_currentQuadTexCoords[k][0] * t->su;
    v->v = g_currentQuadTexCoords[k][1] * t->sv;
    v->layer_count = 0;
}

// How a clipped vertex gets its colour and depth.
enum QuadColour { QUAD_COLOUR_FIXED, QUAD_COLOUR_ATTRIBUTES, QUAD_COLOUR_FADE };
struct QuadStyle {
    QuadColour colour_from;
    uint32_t colour;  // the fixed colour, or the mask of a fade
    int w_as_depth;   // the oriented sprite keeps w itself as its depth
    int near_clip;
};

static int32_t channel(float v) { return (int32_t)(v * 255.0f); }

static uint32_t vertex_colour(const ClipVertex *cv, const QuadStyle *q)
{
    switch (q->colour_from) {
        case QUAD_COLOUR_ATTRIBUTES:
            return (uint32_t)channel(cv->alpha) << 24 | (uint32_t)(channel(cv->red) & 0xFF) << 16 |
                   (uint32_t)(channel(cv->green) & 0xFF) << 8 | (uint32_t)(channel(cv->blue) & 0xFF);
        case QUAD_COLOUR_FADE:
            return ((uint32_t)(int32_t)(cv->alpha * 255.0) << 24 | 0xFFFFFFu) & q->colour;
        default:
            return q->colour;
    }
}

// Clips the polygon of `count` vertices in g_quadClipVerts (against the near plane when asked,
// then the four edges) and adds it to the flight batch, submitting the batch first when the
// clipped polygon would not fit.
static void submit_polygon(int32_t count, uint32_t preset, const EffectTexture *t, const QuadStyle *q)
{
    g_clipCountA = count;
    g_clipCountB = 0;
    for (int32_t i = 0; i < count; ++i) g_clipIdxA[i] = i;
    g_clipVertCursor = count;
    g_clipVertCapacity = QUAD_CLIP_VERTS;
    g_clipInputProjVertEndIndex = count;
    if (!RenderClip_ClipPolygon(g_quadClipVerts, q->near_clip, 1)) return;
    int32_t n = g_clipCountA;
    if (n < 3) return;
    RenderScene_ReserveFrameBuffers(n, n);
    if (!g_flightVertexBuffer || g_d3dVertexCount + n > g_maxBatchVerts) return;
    int32_t indices[CLIP_INDEX_CAPACITY];
    for (int32_t i = 0; i < n; ++i) {
        const ClipVertex *cv = &g_quadClipVerts[g_clipIdxA[i]];
        FlightVertex *v = &g_flightVertexBuffer[g_d3dVertexCount];
        v->sx = cv->x + g_flightVpOriginX;
        v->sy = cv->y + g_flightVpOriginY;
        v->sz = q->w_as_depth ? cv->q : RenderScene_DepthValue(cv->q);
        v->rhw = cv->q;
        v->diffuse = vertex_colour(cv, q);
        v->specular = 0;
        v->tu = cv->u;
        v->tv = cv->v;
        indices[i] = g_d3dVertexCount++;
    }
    RenderScene_AppendFrameFan(indices, n, preset, t->frame ? (Std3DTextureSurface *)t->frame->image : nullptr);
}

static void submit_quad(uint32_t colour, uint32_t preset, const EffectTexture *t)
{
    const QuadStyle q = {QUAD_COLOUR_FIXED, colour, 0, 0};
    submit_polygon(4, preset, t, &q);
}

static void frame_half_size(const EffectTexture *t, float *w, float *h)
{
    *w = *h = 0.0f;
    if (!t->frame) return;
    *w = (float)((uint32_t)t->frame->width << (t->frame->level & 15));
    *h = (float)((uint32_t)t->frame->height << (t->frame->level & 15));
}

static int screen_of(const float v[3], float *sx, float *sy, float *w)
{
    if (!(v[2] > 0.0f)) {
        *sx = *sy = *w = 0.0f;
        return 0;
    }
    *w = g_projScale / v[2];
    *sx = v[0] * *w + g_flightVpCenterXf;
    *sy = v[1] * *w + g_projOffsetYf + g_flightVpCenterYf;
    return 1;
}

static int32_t dot_q15(const int32_t d[3], const int16_t v[3])
{
    return (int32_t)(((int64_t)d[0] * v[0] >> 15) + ((int64_t)d[1] * v[1] >> 15) + ((int64_t)d[2] * v[2] >> 15));
}

void RenderBillboard_DrawRollAlignedObjectModel(int32_t slot)
{
    if (!g_objectTable || slot < 0 || slot >= g_objectTableSlotCount) return;
    ObjectSlot *o = &g_objectTable[slot];
    MobileObject *m = o->mobileObject;
    const PlayerRecord *p = Player_Local();
    if (!m || !p) return;
    if (m->orientDirty) FVIEW_RefreshObjectFrame(slot);
    int32_t d[3] = {p->camera.camX - o->worldX, p->camera.camY - o->worldY, p->camera.camZ - o->worldZ};
    int16_t up[3] = {m->axes[OBJECT_AXIS_UP][0], m->axes[OBJECT_AXIS_UP][1], m->axes[OBJECT_AXIS_UP][2]};
    int16_t side[3] = {m->axes[OBJECT_AXIS_SIDE][0], m->axes[OBJECT_AXIS_SIDE][1], m->axes[OBJECT_AXIS_SIDE][2]};
    uint16_t old_roll = o->roll;
    o->roll = (uint16_t)(trig2_arctan(dot_q15(d, up), dot_q15(d, side)) + old_roll - 0x4000);
    m->orientDirty = 1;
    FVIEW_SetObjectTransform(o->roll, o->pitch, o->yaw, 0, slot);
    RenderScene_DrawObjectModel(o);
    o->roll = old_roll;
    m->orientDirty = 1;
}

// ---- object-space effects ----

// An object effect's frame: its owner's rows (right, -forward, up) with the owner's spin, and
// the effect's origin relative to the eye.
struct OwnerFrame {
    float m[3][3];  // world = m x local
    float origin[3];
};

static void mat_vec(const float m[3][3], const float v[3], float out[3])
{
    for (int r = 0; r < 3; ++r) out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
}

// Rotation about a unit axis by angle a (radians).
static void axis_rotation(const float axis[3], float a, float r[3][3])
{
    const float c = cosf(a), s = sinf(a), t = 1.0f - c;
    const float x = axis[0], y = axis[1], z = axis[2];
    r[0][0] = t * x * x + c, r[0][1] = t * x * y - s * z, r[0][2] = t * x * z + s * y;
    r[1][0] = t * x * y + s * z, r[1][1] = t * y * y + c, r[1][2] = t * y * z - s * x;
    r[2][0] = t * x * z - s * y, r[2][1] = t * y * z + s * x, r[2][2] = t * z * z + c;
}

// 0 when the effect has no live owner or its origin lies nearer than depth 1.
static int owner_frame(const ParticleEffect *e, OwnerFrame *f)
{
    if (!g_objectTable || e->ownerSlot >= (uint32_t)g_objectTableSlotCount) return 0;
    const ObjectSlot *o = &g_objectTable[e->ownerSlot];
    const MobileObject *mo = o->mobileObject;
    const PlayerRecord *p = Player_Local();
    if (!o->objectType || !mo || !p) return 0;
    const float k = 1.0f / 32767.0f;
    const int16_t *right = mo->axes[OBJECT_AXIS_SIDE], *fwd = mo->axes[OBJECT_AXIS_FORWARD],
                  *up = mo->axes[OBJECT_AXIS_UP];
    for (int r = 0; r < 3; ++r) {
        f->m[r][0] = right[r] * k;
        f->m[r][1] = -fwd[r] * k;
        f->m[r][2] = up[r] * k;
    }
    float turned[3];
    if (mo->spinAngle) {
        // The spin turns the offset about its pivot, and the particles with it.
        float spin[3][3];
        axis_rotation(mo->spinAxis, -(float)mo->spinAngle * 6.2831855f / 65536.0f, spin);
        const float rel[3] = {e->offset[0] - mo->spinPivot[0], e->offset[1] - mo->spinPivot[1],
                              e->offset[2] - mo->spinPivot[2]};
        float offset[3];
        mat_vec(spin, rel, offset);
        for (int a = 0; a < 3; ++a) offset[a] += mo->spinPivot[a];
        mat_vec(f->m, offset, turned);
        float m[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = f->m[r][0] * spin[0][c] + f->m[r][1] * spin[1][c] + f->m[r][2] * spin[2][c];
        memcpy(f->m, m, sizeof m);
    } else {
        mat_vec(f->m, e->offset, turned);
    }
    // Relative to the eye: the owner's place less the camera's, in whole units first.
    const float rel[3] = {(float)(o->worldX - p->camera.camX) + turned[0],
                          (float)(o->worldY - p->camera.camY) + turned[1],
                          (float)(o->worldZ - p->camera.camZ) + turned[2]};
    f->origin[0] = rel[0], f->origin[1] = rel[1], f->origin[2] = rel[2];
    return TRANSFM2_ViewTransformZ(rel[0], rel[1], rel[2]) >= 1.0f;
}

// A particle's view position from a point in its owner's frame.
static void owner_view(const OwnerFrame *f, const float local[3], float out[3])
{
    float w[3];
    mat_vec(f->m, local, w);
    for (int a = 0; a < 3; ++a) w[a] += f->origin[a];
    out[0] = TRANSFM2_ViewTransformX(w[0], w[1], w[2]);
    out[1] = TRANSFM2_ViewTransformY(w[0], w[1], w[2]);
    out[2] = TRANSFM2_ViewTransformZ(w[0], w[1], w[2]);
}

// A particle's view position: a world effect's relative to the eye, an object effect's through
// its owner's frame.
static void particle_view(const OwnerFrame *owner, const float p[3], float out[3])
{
    if (owner)
        owner_view(owner, p, out);
    else
        eye_view(p, out);
}

// Every live record as a sprite of fixed screen orientation; an object effect's sprites keep w
// itself as their depth.
static void draw_sprites(const ParticleEffect *e, uint32_t preset, const OwnerFrame *owner)
{
    EffectTexture t;
    texture_for(e, nullptr, &t);
    const float size = e->tmpl ? (float)e->tmpl->sizeScale : 0.0f;
    int guard = PARTICLE_RECORDS_100;
    for (const ParticleRecord *p = e->liveRecords; p && guard-- > 0; p = p->next) {
        if (e->frameCount > 0) texture_for(e, p, &t);
        float v[3], sx, sy, w;
        particle_view(owner, p->pos, v);
        if (!(v[2] > 1.0f) || !screen_of(v, &sx, &sy, &w)) continue;
        float fw, fh;
        frame_half_size(&t, &fw, &fh);
        const float ex = fw * p->size * size / v[2], fy = fh * p->size * size / v[2];
        // A sprite of no size draws nothing.
        if (!(ex > 0.0f) || !(fy > 0.0f)) continue;
        corner(&g_quadClipVerts[0], sx + ex, sy + fy, w, 0, &t);
        corner(&g_quadClipVerts[1], sx - ex, sy + fy, w, 1, &t);
        corner(&g_quadClipVerts[2], sx - ex, sy - fy, w, 2, &t);
        corner(&g_quadClipVerts[3], sx + ex, sy - fy, w, 3, &t);
        const QuadStyle q = {QUAD_COLOUR_FIXED, p->colour, owner != nullptr, 0};
        submit_polygon(4, preset, &t, &q);
    }
}

// Neither offset of an oriented streak shrinks below one pixel.
static float at_least_one(float v) { return v < 1.0f ? 1.0f : v; }

// Every live record as a streak back along its velocity: a world streak trails half of it in the
// particle's colour; an object's trails a tenth, four times as wide, burning orange at its head.
static void draw_streaks(const ParticleEffect *e, uint32_t preset, const OwnerFrame *owner)
{
    EffectTexture t;
    texture_for(e, nullptr, &t);
    const float size = e->tmpl ? (float)e->tmpl->sizeScale : 0.0f;
    const float back = owner ? 0.1f : 0.5f, widen = owner ? 4.0f : 1.0f;
    int guard = PARTICLE_RECORDS_100;
    for (const ParticleRecord *p = e->liveRecords; p && guard-- > 0; p = p->next) {
        if (e->frameCount > 0) texture_for(e, p, &t);
        const float tail_at[3] = {p->pos[0] - back * p->vel[0], p->pos[1] - back * p->vel[1],
                                  p->pos[2] - back * p->vel[2]};
        float head[3], tail[3];
        particle_view(owner, p->pos, head);
        particle_view(owner, tail_at, tail);
        if (!(head[2] >= 1.0f) || !(tail[2] >= 1.0f)) continue;
        float hx, hy, hw, tx, ty, tw;
        screen_of(head, &hx, &hy, &hw);
        screen_of(tail, &tx, &ty, &tw);
        float fw, fh;
        frame_half_size(&t, &fw, &fh);
        const float half = fw * p->size * size * widen / head[2] + 0.5f;
        if (!owner) {
            const float theta = atan2f(hy - ty, tx - hx);
            const float dx = half * sinf(theta), dy = half * cosf(theta);
            corner(&g_quadClipVerts[0], hx + dx, hy + dy, hw, 0, &t);
            corner(&g_quadClipVerts[1], hx - dx, hy - dy, hw, 1, &t);
            corner(&g_quadClipVerts[2], tx - dx, ty - dy, tw, 2, &t);
            corner(&g_quadClipVerts[3], tx + dx, ty + dy, tw, 3, &t);
            submit_quad(p->colour, preset, &t);
            continue;
        }
        const float theta = atan2f(ty - hy, tx - hx);
        const float dx = at_least_one(sinf(theta) * half), dy = at_least_one(cosf(theta) * half);
        corner(&g_quadClipVerts[0], tx + dx, ty + dy, tw, 0, &t);
        corner(&g_quadClipVerts[1], tx - dx, ty - dy, tw, 1, &t);
        corner(&g_quadClipVerts[2], hx - dx, hy - dy, hw, 2, &t);
        corner(&g_quadClipVerts[3], hx + dx, hy + dy, hw, 3, &t);
        ClipVertex *hot = &g_quadClipVerts[3];
        hot->alpha = 1.0f, hot->red = 0.8f, hot->green = 0.2f, hot->blue = 0.0f;
        const QuadStyle q = {QUAD_COLOUR_ATTRIBUTES, 0, 0, 0};
        submit_polygon(4, preset, &t, &q);
    }
}

// A world effect whose origin lies nearer than `near` is left out whole.
static int world_effect_ahead(const ParticleEffect *e, float near)
{
    float origin[3];
    eye_view(e->origin, origin);
    return origin[2] >= near;
}

void RenderBillboard_DrawSpriteFacingCamera(const ParticleEffect *e, uint32_t preset)
{
    if (e && world_effect_ahead(e, g_renderBillboardNearCullZ)) draw_sprites(e, preset, nullptr);
}

void RenderBillboard_DrawStretched(const ParticleEffect *e, uint32_t preset)
{
    if (e && world_effect_ahead(e, 1.0f)) draw_streaks(e, preset, nullptr);
}

void RenderBillboard_DrawOriented(const ParticleEffect *e, uint32_t preset)
{
    OwnerFrame f;
    if (e && owner_frame(e, &f)) draw_sprites(e, preset, &f);
}

void RenderBillboard_DrawOrientedStretched(const ParticleEffect *e, uint32_t preset)
{
    OwnerFrame f;
    if (e && owner_frame(e, &f)) draw_streaks(e, preset, &f);
}

// ---- warhead trails ----

// One end of a trail segment: on screen (w > 0) or behind the eye (its view position kept for
// the near clip).
struct TrailEnd {
    int front;
    float x, y, w;  // screen and projection w, or view x, y and depth - 1 behind the eye
    float vx, vy;   // the half-width vector on screen
    float fade, v;
};

static void trail_end(const float world[3], TrailEnd *end)
{
    float view[3];
    eye_view(world, view);
    end->front = view[2] >= 1.0f;
    if (end->front) {
        screen_of(view, &end->x, &end->y, &end->w);
    } else {
        end->x = view[0], end->y = view[1], end->w = view[2] - 1.0f;
    }
}

static void trail_corner(ClipVertex *c, const TrailEnd *e, float sign, int k, float v, const EffectTexture *t)
{
    c->x = e->front ? e->x + sign * e->vx : e->x;
    c->y = e->front ? e->y + sign * e->vy : e->y;
    c->q = e->w;
    c->alpha = e->fade;
    c->red = c->green = c->blue = 1.0f;
    c->u = g_currentQuadTexCoords[k][0] * t->su;
    c->v = v * t->sv;
    c->layer_count = 0;
}

// The emitter's texture at the head's size: frame 1 unless it animates.
static void trail_texture(ObjectTrailEmitter *em, float scale, EffectTexture *t)
{
    t->type = em->texture;
    t->frame = nullptr;
    t->su = t->sv = 1.0f;
    if (t->type <= 0 || t->type >= MODEL_TYPE_COUNT) return;
    if (em->frameCount) {
        const double f = (double)em->animCycles * em->invMaxAge * em->animTicks;
        const int32_t n = isfinite(f) && fabs(f) < 2e9 ? (int32_t)f : 0;
        FeDiskIo_SelectTextureFrame(t->type, (n % em->frameCount + em->frameCount) % em->frameCount + 1, 256);
    } else {
        // The frame's size follows the head's depth (256 / depth).
        FeDiskIo_SelectTextureFrame(t->type, 1, (uint16_t)(scale < 1.0f ? 1.0f : scale > 256.0f ? 256.0f : scale));
    }
    take_current_frame(t);
    em->frame = t->frame;
}

void RenderBillboard_DrawObjectTrail(ObjectTrailEmitter *em)
{
    FlightTrace_Note("RenderBillboard_DrawObjectTrail");
    if (!em || !em->points) return;
    const ObjectTrailPoint *head = em->points;
    TrailEnd prev;
    trail_end(head->pos, &prev);
    float view[3];
    eye_view(head->pos, view);
    // The head's depth sets the strip's width; a head behind the eye draws it as at depth 1.
    const float scale = 256.0f / (view[2] > 1.0f ? view[2] : 1.0f);
    EffectTexture t;
    trail_texture(em, scale, &t);
    RenderScene_ReserveFrameBuffers(em->pointCount, em->pointCount);
    const float J = em->fadeStart, r = em->fadeRate, k = em->taper, W = em->width;
    prev.fade = J > 0.0f ? 1.0f : J * r + 1.0f;
    prev.v = 0.0f;
    const QuadStyle q = {QUAD_COLOUR_FADE, em->colour, 0, 1};
    int first = 1, guard = 65536;
    for (const ObjectTrailPoint *p = head->next; p && guard-- > 0; p = p->next) {
        const float a = p->ageFraction;
        TrailEnd cur;
        float pos[3], c;
        if (a < 1.0f) {
            cur.fade = a < J ? 1.0f : 1.0f - (a - J) * r;
            memcpy(pos, p->pos, sizeof pos);
            c = a * k + 1.0f;
        } else {
            // Old points are drawn closer to the head.
            cur.fade = J > 1.0f ? 1.0f : 1.0f - (1.0f - J) * r;
            for (int i = 0; i < 3; ++i) pos[i] = head->pos[i] + (p->pos[i] - head->pos[i]) / a;
            c = k + 1.0f;
        }
        cur.v = p->fade;
        trail_end(pos, &cur);
        const float theta = atan2f(prev.y - cur.y, cur.x - prev.x);
        cur.vx = c * scale * W * sinf(theta), cur.vy = c * scale * W * cosf(theta);
        if (first) prev.vx = W * scale * sinf(theta), prev.vy = W * scale * cosf(theta), first = 0;
        if (prev.front || cur.front) {
            trail_corner(&g_quadClipVerts[0], &prev, 1.0f, 0, prev.v, &t);
            trail_corner(&g_quadClipVerts[1], &prev, -1.0f, 1, prev.v, &t);
            trail_corner(&g_quadClipVerts[2], &cur, -1.0f, 2, cur.v, &t);
            trail_corner(&g_quadClipVerts[3], &cur, 1.0f, 3, cur.v, &t);
            QuadStyle qs = q;
            qs.near_clip = !(prev.front && cur.front);
            submit_polygon(4, (uint32_t)em->renderFlags, &t, &qs);
        }
        prev = cur;
    }
}
