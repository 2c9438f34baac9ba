#include "classic_render/render_billboard.h"

#include <math.h>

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
    float d[3] = {world[0] - (p ? (float)p->cameraX : 0.0f), world[1] - (p ? (float)p->cameraY : 0.0f),
                  world[2] - (p ? (float)p->cameraZ : 0.0f)};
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
    t->frame = (SpriteTexLevelImage *)g_modelTypeTable[t->type].resource;
    if (!t->frame) return;
    if (t->frame->image) std3D_AddToTextureCache((Std3DTextureSurface *)t->frame->image);
    // A square-only device pads the shorter side; only one copy of the picture is shown.
    if (g_pStd3DCurDevice && g_pStd3DCurDevice->square_only && t->frame->width && t->frame->height) {
        int64_t w = t->frame->width, h = t->frame->height;
        while (2 * w < h) w *= 2, t->su *= 0.5f;
        while (2 * h < w) h *= 2, t->sv *= 0.5f;
    }
}

static void corner(ClipVertex *v, float x, float y, float w, int k, const EffectTexture *t)
{
    v->x = x, v->y = y, v->q = w;
    v->alpha = v->red = v->green = v->blue = 1.0f;
    v->u = g_currentQuadTexCoords[k][0] * t->su;
    v->v = g_currentQuadTexCoords[k][1] * t->sv;
    v->layer_count = 0;
}

// Clips the quad in g_quadClipVerts against the four edges and adds it to the flight batch,
// submitting the batch first when the clipped polygon would not fit.
static void submit_quad(uint32_t colour, uint32_t preset, const EffectTexture *t)
{
    g_clipCountA = 4;
    g_clipCountB = 0;
    for (int32_t i = 0; i < 4; ++i) g_clipIdxA[i] = i;
    g_clipVertCursor = 4;
    g_clipVertCapacity = QUAD_CLIP_VERTS;
    g_clipInputProjVertEndIndex = 4;
    if (!RenderClip_ClipPolygon(g_quadClipVerts, 0, 1)) return;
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
        v->sz = RenderScene_DepthValue(cv->q);
        v->rhw = cv->q;
        v->diffuse = colour;
        v->specular = 0;
        v->tu = cv->u;
        v->tv = cv->v;
        indices[i] = g_d3dVertexCount++;
    }
    RenderScene_AppendFrameFan(indices, n, preset, t->frame ? (Std3DTextureSurface *)t->frame->image : nullptr);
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
    if (!(v[2] > 0.0f)) return 0;
    *w = g_projScale / v[2];
    *sx = v[0] * *w + g_flightVpCenterXf;
    *sy = v[1] * *w + g_projOffsetYf + g_flightVpCenterYf;
    return 1;
}

void RenderBillboard_DrawSpriteFacingCamera(const ParticleEffect *e, uint32_t preset)
{
    if (!e) return;
    float origin[3];
    eye_view(e->origin, origin);
    if (!(origin[2] >= g_renderBillboardNearCullZ)) return;
    EffectTexture t;
    texture_for(e, nullptr, &t);
    float size = e->tmpl ? (float)e->tmpl->sizeScale : 0.0f;
    int guard = PARTICLE_RECORDS_100;
    for (const ParticleRecord *p = e->liveRecords; p && guard-- > 0; p = p->next) {
        if (e->frameCount > 0) texture_for(e, p, &t);
        float v[3], sx, sy, w;
        eye_view(p->pos, v);
        if (!(v[2] > 1.0f) || !screen_of(v, &sx, &sy, &w)) continue;
        float fw, fh;
        frame_half_size(&t, &fw, &fh);
        float ex = fw * p->size * size / v[2], fy = fh * p->size * size / v[2];
        // A sprite of no size draws nothing.
        if (!(ex > 0.0f) || !(fy > 0.0f)) continue;
        corner(&g_quadClipVerts[0], sx + ex, sy + fy, w, 0, &t);
        corner(&g_quadClipVerts[1], sx - ex, sy + fy, w, 1, &t);
        corner(&g_quadClipVerts[2], sx - ex, sy - fy, w, 2, &t);
        corner(&g_quadClipVerts[3], sx + ex, sy - fy, w, 3, &t);
        submit_quad(p->colour, preset, &t);
    }
}

void RenderBillboard_DrawStretched(const ParticleEffect *e, uint32_t preset)
{
    if (!e) return;
    float origin[3];
    eye_view(e->origin, origin);
    if (!(origin[2] >= 1.0f)) return;
    EffectTexture t;
    texture_for(e, nullptr, &t);
    float size = e->tmpl ? (float)e->tmpl->sizeScale : 0.0f;
    int guard = PARTICLE_RECORDS_100;
    for (const ParticleRecord *p = e->liveRecords; p && guard-- > 0; p = p->next) {
        if (e->frameCount > 0) texture_for(e, p, &t);
        float tail_world[3] = {p->pos[0] - 0.5f * p->vel[0], p->pos[1] - 0.5f * p->vel[1],
                               p->pos[2] - 0.5f * p->vel[2]};
        float head[3], tail[3];
        eye_view(p->pos, head);
        eye_view(tail_world, tail);
        if (!(head[2] >= 1.0f) || !(tail[2] >= 1.0f)) continue;
        float hx, hy, hw, tx, ty, tw;
        screen_of(head, &hx, &hy, &hw);
        screen_of(tail, &tx, &ty, &tw);
        float fw, fh;
        frame_half_size(&t, &fw, &fh);
        float half = fw * p->size * size / head[2] + 0.5f;
        float theta = atan2f(hy - ty, tx - hx);
        float dx = half * sinf(theta), dy = half * cosf(theta);
        corner(&g_quadClipVerts[0], hx + dx, hy + dy, hw, 0, &t);
        corner(&g_quadClipVerts[1], hx - dx, hy - dy, hw, 1, &t);
        corner(&g_quadClipVerts[2], tx - dx, ty - dy, tw, 2, &t);
        corner(&g_quadClipVerts[3], tx + dx, ty + dy, tw, 3, &t);
        submit_quad(p->colour, preset, &t);
    }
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
    int32_t d[3] = {p->cameraX - o->worldX, p->cameraY - o->worldY, p->cameraZ - o->worldZ};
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

// Object-space particles are not drawn until the oriented billboards are built.
void RenderBillboard_DrawOriented(const ParticleEffect *effect, uint32_t preset) { (void)effect, (void)preset; }
// Object-space streaks are not drawn until the oriented billboards are built.
void RenderBillboard_DrawOrientedStretched(const ParticleEffect *effect, uint32_t preset)
{
    (void)effect, (void)preset;
}
// Notes the call until the trail strips are drawn.
void RenderBillboard_DrawObjectTrail(const ObjectTrailEmitter *)
{
    FlightTrace_Note("RenderBillboard_DrawObjectTrail");
}
