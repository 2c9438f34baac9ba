/*
 * Renders the targeted craft, its shots, explosions and effects into a private off-screen scene,
 * then places that picture on the HUD. Preparation finds the target in the snapshot, sizes the
 * picture from the layout, gathers meshes, billboards and lights in eye space, renders, tone-maps
 * and fills one prepared record. The draw-list step turns that record into a sprite plus marker
 * fills, and the render step replays the list into the caller's pass. They must run in that order
 * each frame, after a successful init. All helpers share one static state holding the long-lived
 * GPU objects and the current frame's pools and pointers.
 */
#include "remaster/ui/hud_cmd.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "host/capture/snapshot_export.h"
#include "host/snapshot/snapshot.h"
#include "platform/kelvo.h"
#include "platform/log.h"
#include "remaster/flight/effects.h"
#include "remaster/flight/flight_billboards.h"
#include "remaster/flight/flight_pose.h"
#include "remaster/flight/flight_settings.h"
#include "remaster/flight/glow_marks.h"
#include "remaster/flight/ship.h"
#include "remaster/ui/assets.h"
#include "remaster/ui/draw_list2d.h"
#include "remaster/ui/hud.h"
#include "remaster/ui/hud_cmd_math.h"
#include "remaster/ui/hud_layout.h"
#include "remaster/ui/qor_remaster.h"
#include "remaster/ui/text.h"
#include "scene/scene_present.h"

static const char channel[] = "qor.hud";

enum {
    GENUS_LASER = 6,
    GENUS_WARHEAD = 7,
    GENUS_EXPLOSION = 13,
    TYPE_DEBRIS = 222,
    TYPE_BIG_EXPLOSION = 270,
    TYPE_FLAMES = 279,
    NO_SLOT = 0xFFFF,
    FLIGHT_PALETTE_MARKER = 63,
};

// The GPU objects last across frames, while the pools and scratch are refilled by each
// preparation. snap, cb and assets are borrowed from the caller: snap goes back to null when a
// preparation ends, but the other two keep their last value and must not be read between frames.
struct CmdState {
    KelvoScene *scene;
    QorRemasterTrails *trails;
    QorRemasterParticles *particles;
    KelvoScenePresentChain *present;
    KelvoTexture *target;
    KelvoSampler *sampler;
    KelvoDrawList *list;
    int32_t width, height, msaa;
    QorRemasterHudCmdPrepared out;
    // Per-frame pools.
    QorRemasterHudCmdBillboardPool billboards;
    QorRemasterMeshTable tables[QOR_REMASTER_HUD_CMD_MESH_TABLES];
    FlTablePool table_pool;
    FlLightPool lights;
    // Ids of the particle effects that have already given a light this frame; only the first
    // lit_count entries count.
    uint32_t lit_effects[QOR_REMASTER_HUD_CMD_LIT_EFFECTS];
    uint32_t lit_count;
    QorRemasterHudCmdFrameCounts counts;
    // Frame scratch.
    const QorSnapshot *snap;
    KelvoCommandBuffer *cb;
    QorRemasterAssets *assets;
    // The view and viewer must be set before any eye-space helper runs, because object_eye and
    // eye_matrix read them from here and not from arguments.
    QorRemasterHudCmdView view;
    int32_t viewer[3];
    QorRemasterEffectView effects;
    QorRemasterSpriteFrame glow;
    int32_t glow_ok;
};

static CmdState s_cmd;

int QorRemasterHudCmd_Init(void)
{
    // Each resource is made only while it is missing, so a repeated call changes nothing and a
    // call after a failure resumes at the one that failed. What was made before the failure stays
    // until shutdown.
    if (!s_cmd.list && !(s_cmd.list = KelvoDrawList_Create(8))) return 0;
    if (!s_cmd.trails && !(s_cmd.trails = QorRemasterTrails_Create())) return 0;
    if (!s_cmd.particles && !(s_cmd.particles = QorRemasterParticles_Create())) return 0;
    return 1;
}

void QorRemasterHudCmd_Shutdown(void)
{
    Kelvo_DestroyRenderTarget(s_cmd.target);
    KelvoScene_Destroy(s_cmd.scene);
    QorRemasterParticles_Destroy(s_cmd.particles);
    QorRemasterTrails_Destroy(s_cmd.trails);
    KelvoDrawList_Destroy(s_cmd.list);
    Kelvo_DestroySampler(s_cmd.sampler);
    KelvoScenePresentChain_Destroy(s_cmd.present);
    // Nulls every handle at once, so a later init starts from nothing and the prepared record
    // reads as not valid.
    memset(&s_cmd, 0, sizeof s_cmd);
}

// The address never changes, but the contents are replaced by the next preparation. The texture in
// the record belongs to the render target held here, so a copied pointer must not be kept past a
// change of panel size or sample count.
const QorRemasterHudCmdPrepared *QorRemasterHudCmd_Prepared(void) { return &s_cmd.out; }
KelvoScene *QorRemasterHudCmd_Scene(void) { return s_cmd.scene; }
void QorRemasterHudCmd_GetFrameCounts(QorRemasterHudCmdFrameCounts *out)
{
    if (out) *out = s_cmd.counts;
}

// ---- Resources ----

static int prepare_resources(KelvoCommandBuffer *cb, int32_t width, int32_t height)
{
    // The present chain and the sampler do not depend on the picture's size, so they are made once
    // and survive the rebuilds of the scene below.
    if (!s_cmd.present) {
        s_cmd.present = KelvoScenePresentChain_Create(KELVO_TEXTURE_FORMAT_RGBA16F);
        KelvoScenePresentChain_SetSceneCoverage(s_cmd.present, 1);
    }
    if (!s_cmd.sampler) {
        KelvoSamplerDesc desc = {};
        desc.min_filter = desc.mag_filter = 1;
        s_cmd.sampler = Kelvo_CreateSampler(&desc);
    }
    if (!s_cmd.present || !s_cmd.sampler) {
        Kelvo_LogError(channel, "CMD PiP present chain creation failed");
        Kelvo_CommandBufferSetFailure(cb, "HUD CMD render-target preparation failed");
        return 0;
    }
    const int32_t msaa = QorRemaster_MsaaSampleCount();
    // Scene and target are reused only while width, height and sample count all match; a panel
    // going from 300x200 to 301x200 rebuilds both.
    if (s_cmd.scene && s_cmd.target && s_cmd.width == width && s_cmd.height == height && s_cmd.msaa == msaa) {
        // The flight's mesh sampler is taken again each frame: a change of filtering replaces it.
        KelvoScene_SetMeshSampler(s_cmd.scene, fl_mesh_sampler());
        return 1;
    }
    // Handles are nulled and the recorded size cleared before anything new is made, so a failure
    // halfway leaves nothing that the reuse test above could accept and no handle that could be
    // destroyed twice.
    Kelvo_DestroyRenderTarget(s_cmd.target);
    KelvoScene_Destroy(s_cmd.scene);
    s_cmd.target = nullptr;
    s_cmd.scene = nullptr;
    s_cmd.width = s_cmd.height = s_cmd.msaa = 0;
    const KelvoSceneDesc desc = {width, height, KELVO_TEXTURE_FORMAT_RGBA16F, 1, msaa, 0, 0.0f, 0.0244140625f};
    s_cmd.scene = KelvoScene_Create(&desc);
    const KelvoRenderTargetDesc target = {width, height, KELVO_TEXTURE_FORMAT_RGBA16F, 1, 0, "qor.hud.cmd_present"};
    if (s_cmd.scene) s_cmd.target = Kelvo_CreateRenderTarget(&target);
    if (!s_cmd.scene || !s_cmd.target || !KelvoScene_SetMeshSampler(s_cmd.scene, fl_mesh_sampler())) {
        Kelvo_LogError(channel, "CMD PiP target creation failed at %dx%d", width, height);
        Kelvo_CommandBufferSetFailure(cb, "HUD CMD render-target preparation failed");
        // The scene may exist without the target here. Dropping both keeps them a pair, and the
        // next frame tries again from the start.
        Kelvo_DestroyRenderTarget(s_cmd.target);
        KelvoScene_Destroy(s_cmd.scene);
        s_cmd.target = nullptr;
        s_cmd.scene = nullptr;
        return 0;
    }
    // Alpha is cleared to zero along with the colour, so pixels that no object covers start out
    // empty and not as opaque black.
    KelvoScene_SetClearColor(s_cmd.scene, 0.0f, 0.0f, 0.0f, 0.0f);
    s_cmd.width = width, s_cmd.height = height, s_cmd.msaa = msaa;
    s_cmd.counts.scene_created = 1;
    return 1;
}

// ---- Billboards ----

int QorRemasterHudCmd_AddBillboard(QorRemasterHudCmdBillboardPool *pool, const QorRemasterHudCmdBillboardSource *src,
                                   const float c[3], float projection, QorRemasterHudCmdFrameFn frames, void *user)
{
    // The depth and projection tests are written as negated comparisons so that NaN is rejected
    // too. Frame 0 means no picture, and a full pool refuses further entries without touching
    // those already in it.
    if (!pool || !src || !c || !frames || src->frame == 0 || !(c[2] >= 1.0f) ||
        pool->count >= QOR_REMASTER_HUD_CMD_BILLBOARDS || !(projection > 0.0f))
        return 0;
    int32_t fw = 0, fh = 0, m = 0;
    KelvoTexture *texture = nullptr;
    float uv[4] = {0, 0, 1, 1};
    if (!frames(user, src->type, src->frame, &fw, &fh, &m, &texture, uv) || m < 1 || !texture) return 0;
    float t = c[2];
    // A big explosion is drawn nearer than its object, by at least one unit. With c = (20, 0, 200)
    // and an offset of 100, t is 100 and the centre below becomes (10, 0, 100): the same direction
    // from the eye, so it stays put on screen but sorts in front of the craft.
    if (src->type == TYPE_BIG_EXPLOSION) t = c[2] - (float)(src->depth_offset > 0 ? src->depth_offset : 1);
    // A big explosion pulled to or past the eye has no size left to draw.
    if (!(t >= 1.0f)) return 0;
    double o = src->size;
    // An explicit size wins. Zero asks for the classic base size of the type, apart from big
    // explosions of source type 140, which take the fixed 65535. If the base size is also zero
    // there is nothing to draw.
    if (o == 0) {
        if (src->type == TYPE_BIG_EXPLOSION && src->source_type == 140)
            o = 65535;
        else
            o = QorRemasterFlight_ClassicBillboardBaseSize((int32_t)src->billboard_size, src->type, m);
        if (o == 0) return 0;
    }
    // The classic scale, capped at 1024. Below the cap, t cancels out of the half sizes: with fw
    // 64, m 2, o 256, t 100 and projection 256, g is 5.12 and the half width 0.25, as it would be
    // at any greater depth. At the cap the half width grows with t instead, which fixes the size
    // on screen at 2 * fw either side of the centre.
    const float g = (float)fmin(1024.0, (double)m * o / t);
    QorRemasterHudCmdBillboard *e = &pool->entries[pool->count];
    for (int i = 0; i < 3; ++i) e->centre[i] = c[i] * t / c[2];
    e->half_width = (float)fw * g / 512.0f * t / projection;
    e->half_height = (float)fh * g / 512.0f * t / projection;
    e->roll = src->roll;
    // Only types 264 to 269 farther away than 256 times their longer frame side carry a param. A
    // 64 x 32 frame gives 16384, so at depth 20000 param is 16384 and at depth 10000 it is 0.
    const float largest = 256.0f * (float)(fw > fh ? fw : fh);
    e->param = src->type >= 264 && src->type <= 269 && t > largest ? largest : 0.0f;
    e->texture = texture;
    memcpy(e->uv, uv, sizeof e->uv);
    // The entry has been written in place by now, but count has not moved, so a rejected entry is
    // simply overwritten by the next one.
    if (!isfinite(e->half_width) || !isfinite(e->half_height) || !isfinite(e->centre[0]) || !isfinite(e->centre[1]))
        return 0;
    pool->count++;
    return 1;
}

static int far_first(const void *a, const void *b)
{
    // Compares the stored centre, which for a big explosion is the pulled-in depth and not the
    // object's own. Entries at equal depth may come out in either order, as qsort is not stable.
    const float za = ((const QorRemasterHudCmdBillboard *)a)->centre[2];
    const float zb = ((const QorRemasterHudCmdBillboard *)b)->centre[2];
    return za > zb ? -1 : za < zb ? 1 : 0;
}

void QorRemasterHudCmd_SortBillboards(QorRemasterHudCmdBillboardPool *pool)
{
    if (pool && pool->count > 1) qsort(pool->entries, pool->count, sizeof pool->entries[0], far_first);
}

static void submit_billboards(KelvoScene *scene, const QorRemasterHudCmdBillboardPool *pool)
{
    // Submits in pool order, so the pool has to be sorted first for the blended quads to layer
    // from back to front.
    for (uint32_t i = 0; i < pool->count; ++i) {
        const QorRemasterHudCmdBillboard *e = &pool->entries[i];
        KelvoSceneBillboard b = {};
        b.texture = e->texture;
        b.blend = 2;
        b.stage = 1;
        b.param = e->param;
        const float cr = cosf(e->roll), sr = sinf(e->roll);
        static const float sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
        // Turns each corner about the centre by the roll. All four keep the centre's depth, so the
        // quad stays square to the viewing axis. The texture turns with it, since the UVs follow
        // the unrotated signs: negative x takes u0 and negative y takes v0.
        for (int k = 0; k < 4; ++k) {
            const float x = sx[k] * e->half_width, y = sy[k] * e->half_height;
            b.corners[k][0] = e->centre[0] + x * cr - y * sr;
            b.corners[k][1] = e->centre[1] + x * sr + y * cr;
            b.corners[k][2] = e->centre[2];
            b.uvs[k][0] = sx[k] < 0 ? e->uv[0] : e->uv[2];
            b.uvs[k][1] = sy[k] < 0 ? e->uv[1] : e->uv[3];
            for (int c = 0; c < 4; ++c) b.colors[k][c] = 1.0f;
        }
        KelvoScene_AddBillboard(scene, &b);
    }
}

// The game's sprite sizes with the remastered frame's texture.
static int asset_frames(void *user, int32_t type, int32_t frame, int32_t *w, int32_t *h, int32_t *m,
                        KelvoTexture **texture, float uv[4])
{
    // The sizes come from the game's own frame and only the texture and UVs from the remastered
    // one, so a sharper texture does not change how large the sprite is drawn. Either one missing
    // means no billboard.
    if (!QorSnapshotExport_ModelTexFrame(type, frame, w, h, m)) return 0;
    QorRemasterSpriteFrame sprite = {};
    if (!QorRemasterAssets_FlightModelFrame((QorRemasterAssets *)user, type, frame, &sprite) || !sprite.texture)
        return 0;
    *texture = sprite.texture;
    uv[0] = sprite.u0, uv[1] = sprite.v0, uv[2] = sprite.u1, uv[3] = sprite.v1;
    return 1;
}

// ---- Objects ----

static uint32_t capped(uint32_t count, uint32_t most) { return count < most ? count : most; }

static const QorSnapshotFlightObject *find_object(const QorSnapshot *snap, uint16_t slot, int32_t signature)
{
    // The count is capped to the array's capacity before the scan. A negative signature accepts
    // whichever object holds the slot; otherwise both must match, so a slot that has been reused
    // by another object is not mistaken for the old one.
    const uint32_t n = capped(snap->flight_object_count, QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS);
    for (uint32_t i = 0; i < n; ++i) {
        const QorSnapshotFlightObject *o = &snap->flight_objects[i];
        if (o->slot == slot && (signature < 0 || o->signature == signature)) return o;
    }
    return nullptr;
}

static float object_eye(const QorSnapshotFlightObject *o, float out[3])
{
    // Works relative to the viewer position, which preparation sets to the target's own, so the
    // target lands the viewing distance from the eye.
    return QorRemasterHudCmdMath_ObjectEye(s_cmd.view.rotation, s_cmd.view.distance, s_cmd.viewer, o->position, out);
}

// The object's model matrix turned into eye space.
static void eye_matrix(const QorSnapshotFlightObject *o, int facing, float out[16])
{
    // The matrix is row-major: the view rotation times the model's 3x3 part, with the eye-space
    // position in elements 3, 7 and 11. The model's own translation is dropped, because object_eye
    // supplies the place.
    float model[16], direction[3];
    QorRemasterHudCmdMath_CameraMinusObject(s_cmd.view.rotation, s_cmd.view.distance, s_cmd.viewer, o->position,
                                            direction);
    QorRemasterFlight_ObjectModelMatrixForCameraDelta(o, direction, facing, model);
    const float *r = s_cmd.view.rotation;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out[row * 4 + col] =
                r[row * 3] * model[col] + r[row * 3 + 1] * model[4 + col] + r[row * 3 + 2] * model[8 + col];
    float t[3];
    object_eye(o, t);
    out[3] = t[0], out[7] = t[1], out[11] = t[2];
    out[12] = out[13] = out[14] = 0.0f;
    out[15] = 1.0f;
}

// A mesh of the object into the scene; with marks, its glow marks, engine glows and their lights.
static int submit_model(const QorSnapshotFlightObject *o, int facing, int marks, float out_eye[16])
{
    FlPreparedMesh prepared;
    // Without a mesh the function returns before out_eye is written, so callers may read that
    // matrix only after a result of 1.
    if (!fl_prepare_object_mesh(&s_cmd.table_pool, o, nullptr, &prepared)) return 0;
    KelvoSceneMeshInstance instance = {};
    eye_matrix(o, facing, instance.model);
    if (out_eye) memcpy(out_eye, instance.model, sizeof instance.model);
    // Previous and current matrices are equal, so the instance shows no motion; the picture keeps
    // no history between frames.
    memcpy(instance.prev_model, instance.model, sizeof instance.model);
    instance.mesh = prepared.mesh;
    instance.mesh_table = prepared.table;
    instance.variant = fl_object_material_variant(o);
    instance.no_local_lights = 1;
    instance.no_history = 1;
    instance.cull = facing ? 0 : 2;
    if ((o->genus == GENUS_LASER || o->genus == GENUS_WARHEAD) && prepared.source == 1)
        instance.emissive_strength = QorRemasterShip_OptProjectileEmissiveStrength();
    KelvoScene_AddMeshInstance(s_cmd.scene, &instance);
    if (!marks) return 1;
    QorRemasterGlowMarks_SubmitObject(s_cmd.scene, s_cmd.cb, s_cmd.assets, s_cmd.snap, o, prepared.mesh, instance.model,
                                      prepared.table, 1.0f);
    const uint64_t tick = s_cmd.snap->tick;
    // A value from 0 to 15 taken only from the tick and the object's identity, so drawing the same
    // snapshot again gives the same flicker while different craft flicker out of step. Tick 5,
    // slot 3 and signature 1 give 7.
    const uint32_t flicker = (uint32_t)((tick ^ o->slot ^ o->signature ^ tick >> 16) & 15);
    if (s_cmd.glow_ok)
        QorRemasterShip_SubmitEngineGlows(
            s_cmd.scene, prepared.mesh, instance.model, QOR_REMASTER_MODEL_UNIT, prepared.table, o->knocked_out_engines,
            QorRemasterShip_EngineGlowScaleWithFlicker(o, flicker), nullptr, nullptr, &s_cmd.glow);
    FlLightPool *pool = &s_cmd.lights;
    uint32_t dropped = 0;
    // The collector appends behind the lights already pooled and is told only the room that is
    // left. Lights that did not fit are added to the pool's dropped total.
    pool->count += QorRemasterShip_CollectEngineGlowPointLights(prepared.mesh, instance.model, prepared.table, o,
                                                                pool->lights + pool->count,
                                                                QOR_REMASTER_HUD_CMD_LIGHTS - pool->count, &dropped);
    pool->dropped += dropped;
    return 1;
}

// The start roll of a wreck's flames from its eye matrix (not facing the camera).
static float flame_roll(const float m[16])
{
    // Picks whichever of the model's first two axes has the smaller depth part, since the one
    // lying more across the view gives the steadier angle. An axis seen as (1, 1) gives -45
    // degrees, and so does its reverse (-1, -1), so turning the axis end for end does not flip the
    // sprite.
    const int col = fabsf(m[8]) < fabsf(m[9]) ? 0 : 1;
    const float x = m[col], y = m[4 + col];
    return x < 0.0f ? atan2f(y, -x) : -atan2f(y, x);
}

static void add_billboard(const QorSnapshotFlightObject *o, int32_t type, int32_t frame, int32_t size, float roll)
{
    float c[3];
    object_eye(o, c);
    // The object's mobile_counter serves as the billboard size and its slot_value as the depth
    // offset. The result is not checked: a refused billboard is just not drawn.
    const QorRemasterHudCmdBillboardSource src = {
        type, frame, size, o->mobile_counter, o->slot_value, fl_object_source_type(o), roll};
    QorRemasterHudCmd_AddBillboard(&s_cmd.billboards, &src, c, s_cmd.view.projection, asset_frames, s_cmd.assets);
}

static void wreck_flames(const QorSnapshotFlightObject *o)
{
    // Only craft with a current flame frame burn; frame 0 would be refused by the billboard pool
    // in any case.
    if (!o->has_craft || !o->flame_frame) return;
    float m[16];
    eye_matrix(o, 0, m);
    float roll = flame_roll(m);
    uint8_t types[50];
    int32_t meshes = QorSnapshotExport_ModelMeshTypes(o->type, types);
    // The export's count may exceed the local array, so it is cut to 50 before types is indexed.
    if (meshes > 50) meshes = 50;
    for (int32_t i = 0; i < meshes; ++i) {
        if (types[i] != 3 || fl_object_destroyed(o, i)) continue;
        // The roll adds up over the flames, so each is turned one step further than the one
        // before. With an object roll of 16384, a quarter turn, the first flame sits at the start
        // roll plus 90 degrees and the second at plus 180. Skipped meshes add no step.
        roll += (float)o->roll * 6.28318530718f / 65536.0f;
        add_billboard(o, TYPE_FLAMES, o->flame_frame, 256, roll);
    }
}

static void add_light(const float position[3], float radius, const float colour[3])
{
    fl_pool_add_light(&s_cmd.lights, position, radius, colour);
}

// The object's own light, as the flight frame gives it.
static void object_light(const QorSnapshotFlightObject *o)
{
    float colour[3] = {0, 0, 0}, intensity = 0.0f;
    int32_t radius = 0;
    // No light is added when the export has none for this object or when its intensity is zero,
    // negative or NaN.
    if (!QorSnapshotExport_PointLightForObject(o->type, o->genus, o->slot_subtype, o->slot_value,
                                               (int32_t)o->mobile_counter, s_cmd.snap->camera.brightness, colour,
                                               &intensity, &radius) ||
        !(intensity > 0.0f))
        return;
    float c[3], linear[3];
    object_eye(o, c);
    // The colour is made linear before it is scaled; scaling first would bend the brightness
    // through the sRGB curve.
    for (int k = 0; k < 3; ++k) linear[k] = fl_srgb_to_linear(colour[k]) * intensity;
    // The radius is at least 50 times the intensity: radius 60 at intensity 2 becomes 100, while
    // radius 200 stays 200.
    add_light(c, (float)radius > 50.0f * intensity ? (float)radius : 50.0f * intensity, linear);
}

static void particle_lights(const QorSnapshotFlightObject *o)
{
    const QorSnapshot *snap = s_cmd.snap;
    const uint32_t n = capped(snap->particle_effect_count, QOR_SNAPSHOT_MAX_PARTICLE_EFFECTS);
    for (uint32_t i = 0; i < n; ++i) {
        const QorSnapshotParticleEffect *e = &snap->particle_effects[i];
        // Slot and signature must both match, so an effect left by a former holder of the slot
        // lights nothing here.
        if (e->source != 1 || !e->light || e->owner_slot != o->slot || e->owner_signature != o->signature) continue;
        int seen = 0;
        // An effect gives at most one light per frame, even when its owner is passed in twice.
        // Once the list of ids is full, further effects add no light, because they could no longer
        // be told apart from repeats.
        for (uint32_t k = 0; k < s_cmd.lit_count; ++k) seen |= s_cmd.lit_effects[k] == e->id;
        if (seen || s_cmd.lit_count >= QOR_REMASTER_HUD_CMD_LIT_EFFECTS) continue;
        s_cmd.lit_effects[s_cmd.lit_count++] = e->id;
        float c[3];
        fl_effect_to_camera(&s_cmd.effects, e->emitter_int, e->emitter_frac, c);
        // Already linear and passed on as it stands, unlike the colours in object_light.
        static const float fire[3] = {125.0f, 125.0f, 65.3152f};
        add_light(c, 6250.0f, fire);
    }
}

static void object_effects(const QorSnapshotFlightObject *o)
{
    QorRemasterParticles_SubmitOwner(s_cmd.particles, s_cmd.scene, s_cmd.snap, o->slot, o->signature);
    QorRemasterTrails_SubmitOwner(s_cmd.trails, s_cmd.scene, o->slot, o->signature);
    particle_lights(o);
}

static int target_draws_as_mesh(const QorSnapshotFlightObject *o)
{
    const uint8_t g = o->genus;
    // Objects without a mobile record are drawn as meshes for a different set of genera than those
    // with one. Lasers and warheads are in neither set, since submit_target handles them first,
    // and explosions are left out, so an explosion as target yields no mesh and no marker.
    if (!o->has_mobile) return g == 8 || g == 10 || g == 11 || g == 15;
    return g <= 5 || g == 9 || g == 14 || (g >= 17 && g <= 21);
}

// The craft the target carries, when it is among the snapshot's objects and is not the
// player's own craft (which the display never shows).
static const QorSnapshotFlightObject *carried_object(const QorSnapshotFlightObject *t)
{
    if (!t->has_craft || t->link_slot == 0xFFFF || t->link_slot == s_cmd.snap->hud.craft_slot) return nullptr;
    const QorSnapshotFlightObject *o = find_object(s_cmd.snap, t->link_slot, t->link_signature);
    return o && o != t && o->has_craft ? o : nullptr;
}

// Step 6: the target and the craft it carries; 1 when the target is drawn.
static int submit_target(const QorSnapshotFlightObject *t, float eye[16])
{
    int drawn = 0;
    // Shots are turned to face the camera and get no marks. Other targets keep their own attitude
    // and bring glow marks, engine glows and engine lights.
    if (t->genus == GENUS_LASER || t->genus == GENUS_WARHEAD)
        drawn = submit_model(t, 1, 0, eye);
    else if (target_draws_as_mesh(t))
        drawn = submit_model(t, 0, 1, eye);
    wreck_flames(t);
    // The carried craft is drawn without marks, so it adds neither glows nor engine lights. Its
    // result does not affect the return value, which speaks for the target alone.
    if (const QorSnapshotFlightObject *carried = carried_object(t)) {
        submit_model(carried, 0, 0, nullptr);
        wreck_flames(carried);
    }
    return drawn;
}

// Step 8: the target region's shots and explosions.
static void submit_region(const QorSnapshotFlightObject *t)
{
    const QorSnapshot *snap = s_cmd.snap;
    const QorSnapshotHudCrt *crt = &snap->hud.crt;
    const uint16_t player = snap->hud.craft_slot;
    const uint32_t n = capped(snap->flight_object_count, QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS);
    for (uint32_t i = 0; i < n; ++i) {
        const QorSnapshotFlightObject *o = &snap->flight_objects[i];
        // The target has been submitted already; taking it again here would draw it twice.
        if (o == t || o->render_region != t->render_region) continue;
        if ((o->genus == GENUS_LASER || o->genus == GENUS_WARHEAD) && o->slot_class == 1) {
            if (o->slot == crt->exclude_a || o->slot == crt->exclude_b) continue;
            // A shot counts when the target fired it or, outside the map, when the player did.
            // Shots fired by others in the same region are left out.
            if (o->parent_slot != t->slot && !(crt->map == 0 && o->parent_slot == player)) continue;
            submit_model(o, 1, 0, nullptr);
            object_light(o);
            if (crt->map == 0) object_effects(o);
        } else if (o->genus == GENUS_EXPLOSION && (o->slot_class == 1 || o->slot_class == 2)) {
            // The subtype is the explosion's frame number, with 0 meaning no picture. Size 0 is
            // passed on so that the pool picks the size from the type.
            if (o->slot_subtype != 0 && o->type != TYPE_DEBRIS) {
                float m[16];
                eye_matrix(o, 0, m);
                add_billboard(o, o->type, o->slot_subtype, 0, flame_roll(m));
            }
            // The light does not depend on the picture, so an explosion without a frame, or
            // debris, can still light the target.
            object_light(o);
            if (o->slot_class == 1) {
                QorRemasterParticles_SubmitOwner(s_cmd.particles, s_cmd.scene, snap, o->slot, o->signature);
                particle_lights(o);
            }
        }
    }
}

// Steps 11 to 13: the pooled lights through the flight's point-light settings, then the lighting.
static int light_scene(void)
{
    QorRemasterPointLightSettings point = {};
    QorRemasterFlight_GetPointLights(&point);
    float shading[4] = {0, 0, 0, 0};
    int lit = 0;
    if (point.enabled) {
        // Has to run before the lights are added: it works on the pool and fills the shading
        // values handed to the environment below.
        fl_finalize_point_lights(&s_cmd.lights, &point, shading);
        for (uint32_t i = 0; i < s_cmd.lights.count; ++i) KelvoScene_AddLight(s_cmd.scene, &s_cmd.lights.lights[i]);
        lit = s_cmd.lights.count > 0;
        const KelvoSceneClusteredLightConfig clustered = {
            point.clustered, point.cluster_depth_slices, {point.min_distance, point.contrib_cap}, point.cluster_debug};
        if (!KelvoScene_SetClusteredLights(s_cmd.scene, &clustered)) {
            Kelvo_CommandBufferSetFailure(s_cmd.cb, "HUD CMD clustered-light configuration failed");
            return 0;
        }
    } else {
        // Emptied so that the frame counts report no lights when point lights are switched off.
        s_cmd.lights.count = 0;
    }
    const QorSnapshot *snap = s_cmd.snap;
    // At most eight directional lights are passed on, whatever count the snapshot holds.
    const uint32_t lights = snap->light_count < 8u ? snap->light_count : 8u;
    float ambient[6][3];
    QorRemasterShip_GetAmbientCube(ambient);
    QorRemasterShip_SetPbrEnv(s_cmd.scene, snap->lights, lights, s_cmd.view.rotation, nullptr, nullptr,
                              lit ? shading : nullptr, ambient, nullptr);
    return 1;
}

// Step 14: the scene tone-mapped into the picture.
static int tonemap(void)
{
    KelvoTexture *colour = KelvoScene_SceneRt(s_cmd.scene);
    if (!colour) return 0;
    return KelvoScenePresentChain_DrawToTarget(s_cmd.present, s_cmd.cb, s_cmd.target, "Velmora CMD display tonemap",
                                               colour, s_cmd.sampler, nullptr, 0.0f, s_cmd.width, s_cmd.height);
}

void QorRemasterHudCmd_Prepare(KelvoCommandBuffer *cb, const QorSnapshot *snap, QorRemasterAssets *assets,
                               int32_t profile_index, int32_t width, int32_t height)
{
    // Cleared before the first test, so every early return below leaves a record that is not valid
    // and the render step draws nothing instead of last frame's picture.
    memset(&s_cmd.out, 0, sizeof s_cmd.out);
    memset(&s_cmd.counts, 0, sizeof s_cmd.counts);
    if (!cb || !snap || !assets || !snap->hud.crt.visible) return;
    const QorSnapshotHudCrt *crt = &snap->hud.crt;
    // Step 1: the panel.
    const QorRemasterHudProfile *profile = QorRemasterHudLayout_Profile(QorRemasterHud_Layout(), profile_index);
    float ox = 0, oy = 0, k = 0;
    if (!profile || !QorRemasterHudLayout_OutputTransform(profile, width, height, &ox, &oy, &k)) return;
    const QorRemasterHudAnchor *a = &profile->anchors[QOR_HUD_ANCHOR_CMD_CRT];
    QorRemasterHudCmdPanel panel;
    if (!QorRemasterHudCmdMath_Panel((float)a->x, (float)a->y, (float)a->width, (float)a->height, k,
                                     snap->camera.screen_height, snap->hud.scale, &panel))
        return;
    const QorSnapshotFlightObject *t = find_object(snap, crt->target_slot, crt->target_signature);
    if (!t) return;
    // Step 2: resources.
    const int32_t w = panel.pixel_width, h = panel.pixel_height;
    if (!prepare_resources(cb, w, h)) return;
    // Step 3: the camera.
    s_cmd.snap = snap, s_cmd.cb = cb, s_cmd.assets = assets;
    QorRemasterHudCmdMath_View(crt, &s_cmd.view);
    KelvoSceneCamera camera;
    QorRemasterHudCmdMath_Camera(&s_cmd.view, w, h, &camera);
    // Making the target's position the viewer origin centres the scene on it and keeps the numbers
    // small near the target.
    memcpy(s_cmd.viewer, t->position, sizeof s_cmd.viewer);
    // Step 4: effects, the frame and the pools.
    const KelvoWorldPos origin = fl_object_position(t);
    const float eye[3] = {0.0f, 0.0f, (float)s_cmd.view.distance};
    // The last argument is the picture's pixels per classic display pixel: a picture 300 high for
    // a display 100 high gives 3.
    QorRemasterEffectView_EyeLocal(&s_cmd.effects, &origin, eye, s_cmd.view.rotation, &camera,
                                   (float)h / (float)s_cmd.view.display_height);
    // Particles and trails are prepared for this view before the scene begins, as the per-owner
    // submissions later in the frame draw on what is prepared here.
    QorRemasterParticles_Prepare(s_cmd.particles, cb, snap, nullptr, assets, &s_cmd.effects, nullptr);
    QorRemasterTrails_Prepare(s_cmd.trails, cb, snap, assets, &s_cmd.effects);
    if (!KelvoScene_Begin(s_cmd.scene, &camera)) {
        Kelvo_CommandBufferSetFailure(cb, "HUD CMD scene initialization failed");
        s_cmd.snap = nullptr;
        return;
    }
    KelvoScene_SetPost(s_cmd.scene, nullptr);
    KelvoScene_SetMotionContext(s_cmd.scene, nullptr, 0);
    // The pools are emptied by resetting their counts; old entries stay in memory but are never
    // read.
    s_cmd.billboards.count = 0;
    s_cmd.table_pool = FlTablePool{s_cmd.tables, 0, QOR_REMASTER_HUD_CMD_MESH_TABLES, 1};
    s_cmd.lights.count = s_cmd.lights.dropped = s_cmd.lights.invalid = 0;
    s_cmd.lit_count = 0;
    // A missing glow sprite only leaves out the engine glows; the engines' lights are still
    // collected.
    s_cmd.glow_ok = QorRemasterAssets_FlightAtlasFrame(assets, 1000, 0, &s_cmd.glow) && s_cmd.glow.texture;
    // Steps 5 to 10.
    float target_eye[16];
    const int drawn = submit_target(t, target_eye);
    submit_region(t);
    object_effects(t);
    // Sorting waits until target, carried craft and region have all added their billboards, so
    // that the order holds across objects.
    QorRemasterHudCmd_SortBillboards(&s_cmd.billboards);
    submit_billboards(s_cmd.scene, &s_cmd.billboards);
    s_cmd.counts.dropped_lights = s_cmd.lights.dropped;
    if (!light_scene()) {
        s_cmd.snap = nullptr;
        return;
    }
    s_cmd.counts.instances = s_cmd.scene->instance_count;
    s_cmd.counts.msaa_samples = s_cmd.msaa;
    s_cmd.counts.mesh_tables = s_cmd.table_pool.used;
    // Read after light_scene, so this is the number really handed to the scene, or zero with point
    // lights off.
    s_cmd.counts.lights = s_cmd.lights.count;
    s_cmd.counts.billboards = s_cmd.billboards.count;
    const int rendered = KelvoScene_Render(s_cmd.scene, cb) && tonemap();
    s_cmd.snap = nullptr;
    // A failed render leaves the record cleared, so its picture is never shown.
    if (!rendered) return;
    // Step 15: the output.
    QorRemasterHudCmdPrepared *out = &s_cmd.out;
    out->texture = Kelvo_RenderTargetGetTexture(s_cmd.target);
    out->valid = out->texture != nullptr;
    out->profile_index = (uint16_t)profile_index;
    out->target_slot = t->slot, out->target_signature = t->signature;
    out->width = (uint16_t)w, out->height = (uint16_t)h;
    out->display_width = (uint16_t)s_cmd.view.display_width;
    out->display_height = (uint16_t)s_cmd.view.display_height;
    out->x = panel.x, out->y = panel.y, out->w = panel.width, out->h = panel.height;
    // The target's matrix is filled in only when its mesh was submitted, so without one there is
    // nothing to place the marker by.
    if (crt->marker && drawn) {
        float p[3];
        // The matrix's rotation part carries the model scale, which the division removes. With no
        // rotation and a translation of (0, 0, 500), a focus of (10, 0, 0) ends up at (10, 0,
        // 500).
        for (int r = 0; r < 3; ++r)
            p[r] = (target_eye[r * 4] * (float)crt->focus[0] + target_eye[r * 4 + 1] * (float)crt->focus[1] +
                    target_eye[r * 4 + 2] * (float)crt->focus[2]) /
                       QOR_REMASTER_MODEL_UNIT +
                   target_eye[r * 4 + 3];
        out->marker = (uint8_t)QorRemasterHudCmdMath_Marker(&s_cmd.view, p, &out->marker_x, &out->marker_y);
    }
}

void QorRemasterHudCmd_PrepareDrawList(KelvoCommandBuffer *cb, int32_t width, int32_t height)
{
    // The list is begun and prepared even without a valid picture, so it then holds nothing
    // instead of the last frame's sprite.
    KelvoDrawList *list = KelvoDrawList_Begin(s_cmd.list, nullptr, width, height, 1, nullptr);
    if (!list) return;
    const QorRemasterHudCmdPrepared *p = &s_cmd.out;
    const QorRemasterHudProfile *profile = QorRemasterHudLayout_Profile(QorRemasterHud_Layout(), p->profile_index);
    float ox = 0, oy = 0, c = 0;
    if (p->valid && QorRemasterHudLayout_OutputTransform(profile, width, height, &ox, &oy, &c) && c > 0.0f) {
        // Rounds outward to whole pixels so that no part of the panel is cut off. Edges at 10.4
        // and 110.2 become 10 and 111, a width of 101; against a picture made 100 wide, that
        // differs by more than half a pixel and turns on the filter flag below.
        const float x0 = floorf(ox + p->x * c), y0 = floorf(oy + p->y * c);
        const float x1 = ceilf(ox + (p->x + p->w) * c), y1 = ceilf(oy + (p->y + p->h) * c);
        KelvoDrawListSprite sprite = {};
        sprite.texture = p->texture;
        sprite.uv[2] = sprite.uv[3] = 1.0f;
        sprite.dest[0] = x0, sprite.dest[1] = y0, sprite.dest[2] = x1 - x0, sprite.dest[3] = y1 - y0;
        for (float &v : sprite.color) v = 1.0f;
        // Tells the shader to filter when the picture is drawn at another size than it was made.
        sprite.reserved[0] = fabsf(sprite.dest[2] - p->width) > 0.5f || fabsf(sprite.dest[3] - p->height) > 0.5f;
        sprite.blend = 1;
        sprite.sampler = 1;
        KelvoDrawList_AddSprite(list, &sprite);
        // The display sizes are divisors just below, so zero in either one leaves the marker out.
        if (p->marker && p->display_width && p->display_height) {
            const float u = sprite.dest[2] / p->display_width, v = sprite.dest[3] / p->display_height;
            const float mx = x0 + p->marker_x * sprite.dest[2], my = y0 + p->marker_y * sprite.dest[3];
            float colour[4];
            QorRemasterText_ArgbToPremultipliedLinear(QorSnapshotExport_FlightPaletteColor(FLIGHT_PALETTE_MARKER),
                                                      colour);
            // A hollow 4 x 4 display-pixel square around the point.
            KelvoDrawList_AddFill(list, mx - 2 * u, my - 2 * v, 4 * u, v, colour, 1, nullptr);
            KelvoDrawList_AddFill(list, mx - 2 * u, my + v, 4 * u, v, colour, 1, nullptr);
            KelvoDrawList_AddFill(list, mx - 2 * u, my - v, u, 2 * v, colour, 1, nullptr);
            KelvoDrawList_AddFill(list, mx + u, my - v, u, 2 * v, colour, 1, nullptr);
        }
    }
    KelvoDrawList_Prepare(list, cb);
}

void QorRemasterHudCmd_Render(KelvoCommandBuffer *cb, KelvoRenderPass *pass, KelvoTexture *target, int32_t width,
                              int32_t height)
{
    // Width and height only decide whether to draw at all; the placement was fixed when the list
    // was prepared.
    if (!cb || !pass || !target || !s_cmd.out.valid || width <= 0 || height <= 0) return;
    KelvoDrawList_RenderIntoPass(s_cmd.list, cb, pass, target);
}
