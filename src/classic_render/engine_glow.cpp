/*
 * Draws the engine glows of the objects on the render list, or of the model shown in the front-end
 * preview. For an object it picks a glow list and an intensity, then builds a quad for a glow in
 * view space, with the centre in point 0 and the corners in 1 to 4, and hands it to the quad
 * renderer with its depth and colours. The rotation helpers return their results in the globals
 * g_rotatedX, g_rotatedY and g_rotatedZ, so these are copied out before the next rotation.
 */
#include "classic_render/engine_glow.h"

#include <math.h>
#include <string.h>

#include "classic_render/render_quad.h"
#include "classic_render/render_state.h"
#include "classic_render/transfm2.h"
#include "combat/collision.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_map.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/opt_model.h"
#include "gamedata/sprite_texture.h"
#include "host/runtime/random.h"
#include "host/runtime/scalar.h"
#include "mission/object.h"
#include "mission/player.h"
#include "net/net_session.h"
#include "options/game_config.h"
#include "rooms/model_preview.h"

// Borrowed pointers to parallel arrays: mesh[i] is the model mesh that glows[i] is attached to and
// turns with.
struct GlowList {
    int32_t count;
    const OptEngineGlow *const *glows;
    const uint8_t *mesh;
};

// A float of a model file as an integer, saturated (a file may hold anything).
static int32_t to_int(double f) { return Scalar_FloatToIntSaturated(f); }

// Byte 0 goes into the lowest bits whatever the machine's byte order: 0x11, 0x22, 0x33, 0x44
// become 0x44332211.
uint32_t EngineGlow_Colour(const uint8_t c[4])
{
    return (uint32_t)c[0] | (uint32_t)c[1] << 8 | (uint32_t)c[2] << 16 | (uint32_t)c[3] << 24;
}

// The setting is stored twice, entry 0 for a lone player and entry 1 for a session with more than
// one.
static int glows_enabled(void) { return g_gameConfig.engine_glow[NetSession_GetPlayerCount() > 1 ? 1 : 0] != 0; }

// Null when the type has no row in the model table; callers take that as having no glow list of
// its own.
static const ModelDef *type_def(int32_t type)
{
    const int32_t row = GetModelIndexFromType(type);
    return row >= 0 && row < MODEL_DEF_COUNT ? &g_modelDefs[row] : nullptr;
}

static GlowList def_list(const ModelDef *d)
{
    GlowList l = {d->engineGlowCount, d->engineGlows, d->engineGlowMesh};
    return l;
}

// The frame has to be selected before the type's resource is read. Null makes draw_glow skip the
// drawing.
static Std3DTextureSurface *glow_sprite(void)
{
    FeDiskIo_SelectTextureFrame(ENGINE_GLOW_SPRITE_TYPE, 1, 256);
    const SpriteTexLevelImage *l = (const SpriteTexLevelImage *)g_modelTypeTable[ENGINE_GLOW_SPRITE_TYPE].resource;
    return l ? (Std3DTextureSurface *)l->image : nullptr;
}

// The rotation byte of a turning mesh; meshes past the record's per-mesh bytes never turn.
static uint8_t mesh_rotation(const CraftRecord *c, int32_t mesh)
{
    return c && mesh >= 0 && mesh < CRAFT_COMPONENT_STATES ? c->meshRotation[mesh] : 0;
}

static const CraftRecord *slot_craft(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->mobileObject ? o->mobileObject->craft : nullptr;
}

// Model axes (x, y, z) turned by the mesh's animation, into world axes (x, z, -y).
static void to_world(int32_t slot, int32_t type, int32_t mesh, uint8_t k, int32_t x, int32_t y, int32_t z,
                     int32_t out[3])
{
    // The byte counts 256ths of a turn and becomes a 16-bit angle in the opposite sense: 64 gives
    // -16384, a quarter turn back. The mesh's own turn must come first, as it is about the model's
    // axes, before the object's orientation is applied.
    if (k) {
        ModelMesh_ApplyAnimatedMeshRotationToPoint((uint16_t)(-256 * k), type, mesh, x, y, z);
        x = g_rotatedX, y = g_rotatedY, z = g_rotatedZ;
    }
    pai_RotateLocalVectorToWorldScratchMaybeStatic(slot, x, z, -y);
    out[0] = g_rotatedX, out[1] = g_rotatedY, out[2] = g_rotatedZ;
}

// Rotation alone, so positions must already be relative to the camera.
static void to_view(const int32_t w[3], int32_t out[3])
{
    out[0] = TRANSFM2_CamMatDotRow0(w[0], w[1], w[2]);
    out[1] = TRANSFM2_CamMatDotRow1(w[0], w[1], w[2]);
    out[2] = TRANSFM2_CamMatDotRow2(w[0], w[1], w[2]);
}

// Expects the centre in points[0] and the width and height axes in A and B, where 32767 is a
// length of 1. Growth stops at intensity 0.8: a width of 100 at intensity 1 gives a half-width of
// 100 * 0.8 * 0.5 = 40.
void EngineGlow_BuildRectQuadCorners(const OptEngineGlow *g, EngineGlowQuad *q, float s, const int32_t A[3],
                                     const int32_t B[3])
{
    const float f = s < 0.8f ? s : 0.8f;
    const float w = g->extents[0] * f * 0.5f, h = g->extents[1] * f * 0.5f;
    for (int k = 0; k < 3; ++k) {
        const int32_t a = to_int((double)A[k] * w / 32767.0), b = to_int((double)B[k] * h / 32767.0);
        const int32_t c = q->points[0][k];
        q->points[1][k] = c - a + b;
        q->points[2][k] = c + a + b;
        q->points[3][k] = c + a - b;
        q->points[4][k] = c - a - b;
    }
}

// A square across the line of sight: the axes turned in their plane toward the viewer.
static void square_corners(const OptEngineGlow *g, EngineGlowQuad *q, float s, const int32_t A[3], const int32_t B[3])
{
    const int32_t *c = q->points[0];
    // p and r measure how far the line of sight runs along A and B. Turning the axes by them
    // leaves a at a right angle to the sight line, since (p * r - r * p) / L is 0, and b along the
    // sight's projection. When L is 0 the glow is seen straight along its normal and the axes stay
    // as they are.
    const int64_t p = ((int64_t)c[0] * A[0] + (int64_t)c[1] * A[1] + (int64_t)c[2] * A[2]) / 32768;
    const int64_t r = ((int64_t)c[0] * B[0] + (int64_t)c[1] * B[1] + (int64_t)c[2] * B[2]) / 32768;
    const double L = sqrt((double)p * (double)p + (double)r * (double)r);
    double a[3], b[3];
    for (int k = 0; k < 3; ++k) a[k] = A[k] / 32767.0, b[k] = B[k] / 32767.0;
    if (L != 0) {
        const double cq = (double)r / L, sp = (double)p / L;
        for (int k = 0; k < 3; ++k) {
            const double ak = a[k], bk = b[k];
            a[k] = ak * cq - bk * sp;
            b[k] = bk * cq + ak * sp;
        }
    }
    // Corners lie on the axes themselves, so the reach is half the diagonal, with 1.415 for the
    // square root of 2. Width 100 at full size is a square of side 80, whose corners sit about
    // 56.6 from the centre.
    const double h = g->extents[0] * (s < 0.8f ? s : 0.8f) * 1.415 * 0.5;
    for (int k = 0; k < 3; ++k) {
        q->points[1][k] = to_int(c[k] + a[k] * h);
        q->points[2][k] = to_int(c[k] + b[k] * h);
        q->points[3][k] = to_int(c[k] - a[k] * h);
        q->points[4][k] = to_int(c[k] - b[k] * h);
    }
}

// Slides the corners along the normal N in proportion to their depth difference from the centre,
// which gives a flat glow length when seen from the side. A corner at the centre's depth stays
// put, so a glow facing the viewer squarely is unchanged.
void EngineGlow_ExtrudeQuadAlongViewNormal(EngineGlowQuad *q, const int32_t N[3], int32_t amount)
{
    const int32_t *c = q->points[0];
    int64_t dot = 0;
    // A negative product means the normal points toward the viewer; the depth difference changes
    // sign with it.
    for (int k = 0; k < 3; ++k) dot += ((int64_t)N[k] * c[k]) >> 15;
    for (int i = 1; i <= 4; ++i) {
        int32_t *corner = q->points[i];
        // Taken before the inner loop, which alters corner[2]. Factors are in 32768ths: a d of
        // -1000 with 10000 moves the corner about 305 against a full-length N.
        const int32_t d = dot < 0 ? corner[2] - c[2] : c[2] - corner[2];
        // The far side of the glow is pulled out a long way.
        const int64_t factor = d >= 0 ? amount : 10000;
        for (int k = 0; k < 3; ++k) {
            const int32_t t = (int32_t)(((int64_t)N[k] * d) >> 15);
            corner[k] += (int32_t)(((int64_t)t * factor) >> 15);
        }
    }
}

// Returns 1 with the five points filled in. On 0 the quad must not be used, though its centre may
// already be written. A null glow is accepted and gives 0.
int32_t EngineGlow_BuildProjectedQuad(int32_t slot, const OptEngineGlow *g, int32_t mesh, EngineGlowQuad *q, float s)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    const PlayerRecord *player = Player_Local();
    if (!g || !o || !player) return 0;
    // In the preview the type comes from the previewed model, while the slot still supplies
    // position and orientation.
    const int32_t type = g_flightRenderToFrontend ? g_modelPreviewModelType : o->objectType;
    const uint8_t k = mesh_rotation(slot_craft(slot), mesh);
    int32_t w[3];
    to_world(slot, type, mesh, k, to_int(g->position[0]), to_int(g->position[1]), to_int(g->position[2]), w);
    // The camera is subtracted here because to_view does not translate.
    w[0] += o->worldX - player->camera.camX;
    w[1] += o->worldY - player->camera.camY;
    w[2] += o->worldZ - player->camera.camZ;
    to_view(w, q->points[0]);
    const int32_t z = q->points[0][2];
    // A centre at or behind the eye cannot be projected, and z is a divisor below.
    if (z <= 0) return 0;
    float largest = g->extents[0];
    if (g->extents[1] > largest) largest = g->extents[1];
    if (g->extents[2] > largest) largest = g->extents[2];
    // Under one pixel at its distance (a NaN size draws nothing either).
    if (!(largest * 256.0f / (float)z >= 1.0f)) return 0;
    int32_t axes[3][3];  // normal, height axis, width axis, in view space
    for (int a = 0; a < 3; ++a) {
        int32_t world[3];
        to_world(slot, type, mesh, k, to_int(g->axes[a][0] * 32767.0), to_int(g->axes[a][1] * 32767.0),
                 to_int(g->axes[a][2] * 32767.0), world);
        to_view(world, axes[a]);
    }
    // Width and height within these bounds are treated as a square, for which the width alone sets
    // the size: 100 by 90 gives 1.11 and counts, 100 by 80 gives 1.25 and does not. A zero height
    // fails the test and takes the rectangle path.
    const float r = g->extents[0] / g->extents[1];
    if (r > 0.85f && r < 1.2f)
        square_corners(g, q, s, axes[2], axes[1]);
    else
        EngineGlow_BuildRectQuadCorners(g, q, s, axes[2], axes[1]);
    // Must follow the corner step, since it moves those corners. The amount is intensity times
    // glow length, in the 32767 scale.
    EngineGlow_ExtrudeQuadAlongViewNormal(q, axes[0], to_int((double)s * g->extents[2] * 32767.0));
    return 1;
}

// Shifts the depth by where the camera stands relative to the object's forward axis. Ahead of it,
// the glow moves back: width 400 at cosine 0.5 adds 200. Elsewhere it comes nearer by a quarter of
// the width, here 100. At zero distance the cosine is taken as 0, avoiding a division by zero.
int32_t EngineGlow_AdjustSuperDreadspireDepth(int32_t slot, int32_t depth, const OptEngineGlow *g)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    const PlayerRecord *player = Player_Local();
    if (!o || !player || !o->mobileObject) return depth;
    const int32_t v[3] = {player->camera.camX - o->worldX, player->camera.camY - o->worldY,
                          player->camera.camZ - o->worldZ};
    const int16_t *f = o->mobileObject->axes[OBJECT_AXIS_FORWARD];
    int64_t dot = 0;
    for (int k = 0; k < 3; ++k) dot += ((int64_t)f[k] * v[k]) >> 15;
    const uint32_t distance = collide_roughdistance3d(v[0], v[1], v[2]);
    const double cosine = distance ? (double)dot / (double)distance : 0.0;
    if (cosine > 0.15) return depth + to_int(g->extents[0] * cosine);
    return depth - (to_int(g->extents[0]) >> 2);
}

float EngineGlow_CraftIntensity(const CraftRecord *c, uint16_t speed)
{
    // In these two states the glow follows the speed above maxSpeed, from 1 up to 12. With
    // maxSpeed 600, m is 12000, so speed 3600 gives 1 + 11 * 3000 / 12000 = 3.75. A zero m is
    // caught before the division.
    if (c->state == 5 || c->state == 6) {
        const int32_t e = (int32_t)speed - c->maxSpeed, m = (3600 - (int32_t)c->maxSpeed) * 4;
        if (e > m || m == 0) return 12.0f;
        return 1.0f + 11.0f * (float)e / (float)m;
    }
    // The low four bits dim the glow by up to 6 percent, a new flicker on each call.
    const uint32_t r = GameRand2();
    // What the laser, shield and beam rates leave out of 16 scales the glow. Full throttle and
    // output with rates 4, 4 and 0 give 8 / 16 = 0.5, or 0.47 at the deepest flicker. The result
    // does not fall below 0.35.
    const int32_t pips = 16 - c->laserRate - c->shieldRate - c->beamRate;
    const float s = ((float)c->throttle / 65535.0f) * (1.0f - 0.004f * (float)(r & 15)) *
                    ((float)c->engineOutput / 65535.0f) * (float)pips / 16.0f;
    return s > 0.35f ? s : 0.35f;
}

// Draws one glow when its quad is built and the sprite has a surface.
static void draw_glow(int32_t slot, int32_t type, const OptEngineGlow *g, int32_t mesh, float s)
{
    Std3DTextureSurface *surface = glow_sprite();
    EngineGlowQuad q;
    if (!EngineGlow_BuildProjectedQuad(slot, g, mesh, &q, s)) return;
    // The nearest corner gives the depth for the whole quad. A corner at or behind the eye ends
    // the search, and the depth passed on is at least 1.
    int32_t depth = q.points[1][2];
    for (int i = 1; i <= 4; ++i) {
        if (q.points[i][2] < depth) depth = q.points[i][2];
        if (q.points[i][2] <= 0) break;
    }
    if (type == ENGINE_GLOW_SUPER_DREADSPIRE) depth = EngineGlow_AdjustSuperDreadspireDepth(slot, depth, g);
    if (surface)
        RenderQuad_DrawGlow(q.points, depth > 1 ? depth : 1, surface, EngineGlow_Colour(g->outer_colour),
                            EngineGlow_Colour(g->core_colour));
}

// The engine number is the glow's index in its list. Without render state no engine counts as
// knocked out.
static int knocked_out(int32_t slot, int32_t engine)
{
    for (const EngineKnockoutMark *m = g_objRenderState ? g_objRenderState[slot].knockouts : nullptr; m; m = m->next)
        if (m->engine_index == engine) return 1;
    return 0;
}

// The glow list of the object: the own craft's exterior or cockpit list, its type's, or the
// space bomb's; count 0 for none.
static GlowList object_list(int32_t slot, const ObjectSlot *o)
{
    GlowList none = {0, nullptr, nullptr};
    const PlayerRecord *p = Player_Local();
    const ModelDef *d = type_def(o->objectType);
    if (p && slot == p->craftSlot) {
        if (!d) return none;
        // Film playback with overlay 1 uses the exterior list even when the camera is not
        // external.
        if (p->camera.camExternal || (g_filmPlaybackMode && g_filmOverlayActive == 1)) {
            GlowList l = {g_exteriorEngineGlowCount, g_exteriorEngineGlows, g_exteriorEngineGlowMeshIdx};
            return l;
        }
        if (!p->cockpitModelState[0]) return none;
        GlowList l = {g_cockpitEngineGlowCount, g_cockpitEngineGlows, g_cockpitEngineGlowMeshIdx};
        return l;
    }
    if (d) return def_list(d);
    if (o->objectType == ENGINE_GLOW_SPACE_BOMB) {
        GlowList l = {g_spaceBombEngineGlowCount, g_spaceBombEngineGlows, g_spaceBombEngineGlowMeshIdx};
        return l;
    }
    return none;
}

// The intensity of the object's glows, or a negative value when none are drawn.
static float object_intensity(const ObjectSlot *o)
{
    const MobileObject *m = o->mobileObject;
    // A zero maxSpeed skips this branch, so it is not divided by; the object is then judged as a
    // craft.
    if (o->objectType == ENGINE_GLOW_SPACE_BOMB && m && m->warheadGuidance && m->warheadGuidance->maxSpeed)
        return (float)m->speed / (float)m->warheadGuidance->maxSpeed;
    CraftRecord *c = m ? m->craft : nullptr;
    // Left pointing at this object's craft after the call, or at null when it has none.
    g_curCraft = c;
    if (!c || !c->engineOutput || !c->systemFlagsWorking) return -1.0f;
    return EngineGlow_CraftIntensity(c, m->speed);
}

void EngineGlow_RenderForObject(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return;
    // The list comes before the intensity, so an object without glows draws no random number.
    const GlowList l = object_list(slot, o);
    const int32_t count = l.count < MODEL_DEF_ENGINE_GLOWS ? l.count : MODEL_DEF_ENGINE_GLOWS;
    if (count <= 0) return;
    const float s = object_intensity(o);
    if (s < 0) return;
    for (int32_t i = 0; i < count; ++i) {
        const OptEngineGlow *g = l.glows[i];
        // Skipped glows keep their index, because i must match both the mesh array and the
        // knockout marks.
        if (knocked_out(slot, i) || !g || g->disabled) continue;
        draw_glow(slot, o->objectType, g, l.mesh[i], s);
    }
}

void EngineGlow_RenderSceneGlows(void)
{
    if (!glows_enabled()) return;
    if (g_flightRenderToFrontend) {
        const ModelDef *d = type_def(g_modelPreviewModelType);
        if (!d || !d->engineGlowCount) return;
        // One value between 0.5625 and 0.6 serves the whole model, so its glows flicker together.
        const float s = 0.6f - 0.0025f * (float)(GameRand2() & 15);
        const int32_t count = d->engineGlowCount < MODEL_DEF_ENGINE_GLOWS ? d->engineGlowCount : MODEL_DEF_ENGINE_GLOWS;
        // The preview draws through slot 0 and does not look at knockout marks or the disabled
        // flag; a null glow is turned away by EngineGlow_BuildProjectedQuad.
        for (int32_t i = 0; i < count; ++i)
            draw_glow(0, g_modelPreviewModelType, d->engineGlows[i], d->engineGlowMesh[i], s);
        return;
    }
    // The low 16 bits of the entry's object value are the slot number.
    for (const RenderListEntry *e = g_renderListHead; e; e = e->next) EngineGlow_RenderForObject(e->object & 0xFFFF);
}
