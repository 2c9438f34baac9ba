/*
 * Turns a snapshot's pulse lights, effect objects, backdrops and flare sources into the light pool
 * and camera-facing quads of one flight frame. Billboards take two stages: the derive functions
 * append view-space records to a list, then the submit step turns each record into camera-local
 * corners for the scene. Records must therefore be submitted with the basis of the camera they
 * were derived under. Lens flares first collect sources, then place a row of elements for each
 * one, and share the billboards' final quad path. Lights gather in a pool that is scaled and
 * filtered in place once all have been added. The pools are fixed in size, and whatever arrives
 * after one is full is left out.
 */
#include "remaster/flight/flight_billboards.h"

#include <math.h>
#include <string.h>

#include "host/capture/snapshot_export.h"
#include "host/snapshot/snapshot.h"
#include "remaster/flight/flight.h"
#include "remaster/flight/flight_pose.h"
#include "remaster/flight/flight_settings.h"
#include "scene/scene.h"
#include "scene/world.h"

// The two type ranges below overlap but differ at both ends: 264 can only get the far-distance
// value F, 270 can only give a lens flash, and 265 to 269 can do both.
enum {
    TYPE_LENS_SHEET = 237,  // the flight effects sheet whose frames are the lens elements
    LENS_ATLAS_GROUP = 1000,
    TYPE_DEBRIS = 222,
    TYPE_LARGE_EXPLOSION = 270,
    TYPE_WRECK_FLAMES = 279,
    MESH_TYPE_FIRE = 3,
    SOURCE_FULL_SIZE = 140,  // a large explosion's source type that shows it at full size
    TYPE_F_FIRST = 264,
    TYPE_F_LAST = 269,
    TYPE_SUN_FIRST = 521,
    TYPE_SUN_LAST = 530,
    TYPE_FLASH_FIRST = 265,
    TYPE_FLASH_LAST = 270,
    GENUS_EXPLOSION = 13,
    GENUS_WRECK = 21,
    FLASH_MAX_DEPTH = 16384,
    SIDE_TOP = 4,
    SIDE_BOTTOM = 5,
    BACKDROP_USE_FRAME = 1,
    BACKDROP_STRIP = 2,
};

// Pairs with the corner order (+,+), (-,+), (-,-), (+,-): u grows with x and v with y. Changing
// the order here or in billboard_corners alone would mirror or turn the pictures.
const float fl_default_uvs[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
// One-based frame numbers of the sheet; the atlas lookup subtracts 1. Index k means the same
// element here, in the size table and in the rule table of element_position.
const uint8_t fl_lens_frame[QOR_REMASTER_FLIGHT_LENS_ELEMENTS] = {3, 4, 5, 4, 7, 8, 7};
const uint16_t fl_lens_size[QOR_REMASTER_FLIGHT_LENS_ELEMENTS] = {256, 160, 128, 96, 256, 256, 96};
// Indexed by the animation frames an explosion has left, 0 to 5. Only the alpha differs, so as the
// count falls the flash goes 0x16, 0x16, 0x32, 0x32, 0x16 and ends at 0x08.
const uint32_t fl_lens_flash_argb[6] = {0x08FFFFFF, 0x16FFFFFF, 0x32FFFFFF, 0x32FFFFFF, 0x16FFFFFF, 0x16FFFFFF};

// Takes a channel from 0 to 1; 0.5 becomes about 0.214. Callers convert first and multiply by
// alpha or intensity afterwards, so that the scaling happens in linear light.
float fl_srgb_to_linear(float c) { return c <= 0.04045f ? c / 12.92f : powf((c + 0.055f) / 1.055f, 2.4f); }

// ---- Point lights ----

void fl_pool_add_light(FlLightPool *pool, const float position[3], float range, const float colour[3])
{
    // A full pool keeps what it has, so lights added earlier win over later ones; the rest are
    // only counted.
    if (pool->count >= QOR_REMASTER_FLIGHT_MAX_LIGHTS) {
        pool->dropped++;
        return;
    }
    KelvoScenePointLight *l = &pool->lights[pool->count++];
    memcpy(l->position, position, sizeof l->position);
    l->radius = range;
    memcpy(l->color, colour, sizeof l->color);
}

// Scales the pool's lights in place and closes the gaps left by refused ones, so a second call on
// the same pool would scale the survivors twice. When the settings are disabled or the pool is
// empty, the lights and count stay as they were and the shading values are all zero.
uint32_t fl_finalize_point_lights(FlLightPool *pool, const QorRemasterPointLightSettings *settings,
                                  float out_shading[4])
{
    memset(out_shading, 0, 4 * sizeof(float));
    if (!settings->enabled || pool->count == 0) return pool->count;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < pool->count; ++i) {
        KelvoScenePointLight l = pool->lights[i];
        l.radius *= settings->range_scale;
        for (float &c : l.color) c *= settings->scale;
        const float luminance = 0.2126f * l.color[0] + 0.7152f * l.color[1] + 0.0722f * l.color[2];
        // A single infinite or NaN value is enough to refuse a light. The position is checked too,
        // since it does not enter the luminance.
        int finite = isfinite(l.radius) && isfinite(luminance);
        for (int k = 0; k < 3; ++k) finite &= isfinite(l.position[k]) && isfinite(l.color[k]);
        // A scale or range scale of 0 ends here as well: it turns each light into an invalid one
        // rather than a black one.
        if (!finite || !(l.radius > 0.0f) || !(luminance > 0.0f)) {
            pool->invalid++;
            continue;
        }
        // `kept` never runs ahead of `i`, so this write cannot overwrite a light that is still to
        // be read.
        pool->lights[kept++] = l;
    }
    out_shading[0] = settings->min_distance, out_shading[1] = settings->spec_weight;
    out_shading[2] = settings->diffuse_wrap, out_shading[3] = settings->contrib_cap;
    pool->count = kept;
    return kept;
}

// The weight of a pulse at its phase (0 to 1 of its period) with ramp h: up over the ramp in the
// first half, down over it in the second; below 0 for no light.
static float pulse_weight(float phase, float h)
{
    // With a ramp of 0.5, phase 0.625 gives m = 0.25 and a weight of 0.5, while phase 0.8 gives m
    // = 0.6, past the ramp, so no light. A ramp of 0 or less switches off at once.
    if (phase > 0.5f) {
        if (h <= 0.0f) return -1.0f;
        const float m = (phase - 0.5f) * 2.0f;
        return h < m ? -1.0f : 1.0f - m / h;
    }
    // With a ramp of 0.5, phase 0.125 gives 0.5, and from phase 0.25 to the half the weight stays
    // 1. The test on h also keeps a ramp of 0 from dividing.
    return h > 0.0f && h >= 2.0f * phase ? 2.0f * phase / h : 1.0f;
}

void fl_derive_pulse_lights(const QorSnapshot *snap, const FlRows *rows, const float craft[3], uint32_t mask,
                            FlLightPool *pool)
{
    if (!snap || !rows || !craft || !pool) return;
    const float *o = snap->cockpit.head_extra;  // the pulse-light offset
    const float(*a)[3] = rows->r;
    float origin[3];
    // The offset's second component runs along the third row and its third along the second row,
    // so the two are swapped against the row order.
    for (int i = 0; i < 3; ++i) origin[i] = craft[i] + o[0] * a[0][i] + o[1] * a[2][i] + o[2] * a[1][i];
    for (int n = 0; n < QOR_SNAPSHOT_MAX_LIGHT_PULSES; ++n) {
        const QorSnapshotLightPulse *p = &snap->light_pulses[n];
        // A set bit n in the mask leaves out pulse n, whether or not it is active.
        if ((mask >> n) & 1 || !p->active) continue;
        // The difference is taken in 64-bit integers before the conversion; turning large times
        // into floats first would lose the small steps between frames.
        const float t = (float)((int64_t)snap->time - p->start_time);
        // Removes the whole periods that have passed, which gives a phase from 0 to 1 only while
        // rate is the reciprocal of period. With period 200 and rate 0.005, t = 450 has 2 whole
        // periods behind it, leaving 50 and a phase of 0.25.
        const float phase = (t - truncf(t * p->rate) * p->period) * p->rate;
        const float k = pulse_weight(phase, p->ramp_width);
        // Only a negative weight means no light. A weight of exactly 0, at the start of a ramp,
        // still takes a pool slot and is later refused by fl_finalize_point_lights when the
        // settings are enabled.
        if (k < 0.0f) continue;
        float colour[3];
        for (int c = 0; c < 3; ++c) colour[c] = fl_srgb_to_linear(p->colour[c]) * p->intensity * k;
        // Both candidates shrink with the weight, so the light's reach pulses together with its
        // colour. With range 100, intensity 4 and weight 0.5 the choice is between 50 and 100, and
        // 100 wins.
        const float range = fmaxf(p->range * k, 50.0f * p->intensity * k);
        fl_pool_add_light(pool, origin, range, colour);
    }
}

// R·p: a world vector in view space.
static void to_view(const float r[9], const float p[3], float out[3])
{
    for (int i = 0; i < 3; ++i) out[i] = r[i * 3] * p[0] + r[i * 3 + 1] * p[1] + r[i * 3 + 2] * p[2];
}

// p.x·R0 + p.y·R1 + p.z·R2 + eye: a view-space point camera-local.
static void to_local(const FlViewBasis *basis, const float p[3], float out[3])
{
    const float *r = basis->rotation;
    // Multiplies by the transposed rotation, which undoes to_view for a pure rotation, then adds
    // the eye so that the result is relative to the scene's origin.
    for (int i = 0; i < 3; ++i) out[i] = p[0] * r[i] + p[1] * r[3 + i] + p[2] * r[6 + i] + basis->eye[i];
}

// The common last step for billboards and lens elements. Corners come in view space and are moved
// to camera-local here, but `previous` must already be camera-local, under the previous frame's
// basis. Without a texture nothing is added.
void fl_submit_view_quad_ex(KelvoScene *scene, const FlViewBasis *basis, int32_t stage, const float corners[4][3],
                            const float uvs[4][2], const QorRemasterSpriteFrame *frame, uint32_t argb,
                            const QorRemasterFlightLensSource *lens, float value, const float (*previous)[3],
                            float intensity)
{
    if (!scene || !basis || !frame || !frame->texture) return;
    KelvoSceneBillboard bb = {};
    bb.texture = frame->texture;
    bb.blend = 2;
    bb.stage = stage;
    bb.param = value;
    const float a = (float)(argb >> 24) / 255.0f;
    // The colour is premultiplied by alpha, while alpha itself is not scaled by the intensity. An
    // intensity above 1 thus brightens the quad without making it cover more. For 0x80FFFFFF at
    // intensity 2 the colour is about 1.0 and alpha about 0.5.
    const float colour[4] = {fl_srgb_to_linear((float)((argb >> 16) & 255) / 255.0f) * a * intensity,
                             fl_srgb_to_linear((float)((argb >> 8) & 255) / 255.0f) * a * intensity,
                             fl_srgb_to_linear((float)(argb & 255) / 255.0f) * a * intensity, a};
    for (int i = 0; i < 4; ++i) {
        to_local(basis, corners[i], bb.corners[i]);
        // The uvs run from 0 to 1 within the picture and are mapped into the frame's own
        // rectangle, since a texture may hold more than one frame.
        bb.uvs[i][0] = frame->u0 + (frame->u1 - frame->u0) * uvs[i][0];
        bb.uvs[i][1] = frame->v0 + (frame->v1 - frame->v0) * uvs[i][1];
        memcpy(bb.colors[i], colour, sizeof colour);
    }
    if (lens) memcpy(bb.lens_point, lens->position, sizeof bb.lens_point);
    bb.prev_corners = previous;
    KelvoScene_AddBillboard(scene, &bb);
}

// ---- Billboards ----

// The view-space corners centre ± W·u ± H·v, u = (cos roll, -sin roll), v = (sin roll, cos roll).
static void billboard_corners(const FlBillboardSource *b, float out[4][3])
{
    const float c = cosf(b->roll), sn = sinf(b->roll);
    const float u[2] = {c, -sn}, v[2] = {sn, c};
    static const int signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int k = 0; k < 4; ++k) {
        out[k][0] = b->x + signs[k][0] * b->W * u[0] + signs[k][1] * b->H * v[0];
        out[k][1] = b->y + signs[k][0] * b->W * u[1] + signs[k][1] * b->H * v[1];
        out[k][2] = b->z;
    }
}

// Works out a billboard's view-space centre, half sizes and roll without touching any texture, so
// the drawing path and fl_bb_geometry_corners_local get the same geometry. Returns 0 when the
// object has no billboard, has no usable frame or is less than 1 unit in front of the camera.
int fl_billboard_source(const QorSnapshotFlightObject *o, const FlBillboardCamera *cam, FlBillboardSource *out)
{
    if (!o || !cam || !out) return 0;
    const uint8_t frame = o->slot_subtype;  // the animation frame
    if (o->type == TYPE_DEBRIS || frame == 0) return 0;
    int32_t w = 0, h = 0, m = 0;
    if (!QorSnapshotExport_ModelTexFrame(o->type, frame, &w, &h, &m) || m <= 0) return 0;
    const KelvoWorldPos position = {o->position[0], o->position[1], o->position[2]};
    float d[3];
    KelvoWorld_DeltaI32(&position, &cam->position, d);
    const float *r = cam->rotation;
    const float c = r[6] * d[0] + r[7] * d[1] + r[8] * d[2];
    // Written as a negated comparison so that a NaN depth is refused too. It also keeps the
    // divisions by c below away from 0.
    if (!(c >= 1.0f)) return 0;
    float t = c;
    uint16_t scale;
    const uint32_t size = o->mobile_counter;  // the classic billboard size
    if (o->type == TYPE_LARGE_EXPLOSION) {
        // Pulled towards the camera by its depth offset, keeping its direction.
        t = c - (float)o->slot_value;
        // An offset that would reach or pass the camera stops at depth 1, which keeps t a valid
        // divisor.
        if (t <= 0.0f) t = 1.0f;
        scale = o->mobile_word == SOURCE_FULL_SIZE
                    ? 65535
                    : (uint16_t)QorRemasterFlight_ClassicBillboardBaseSize((int32_t)size, o->type, m);
    } else {
        scale = (uint16_t)QorRemasterFlight_ClassicBillboardBaseSize((int32_t)size, o->type, m);
    }
    // A scale that is 0 after narrowing to 16 bits draws nothing.
    if (scale == 0) return 0;
    // s is the on-screen scale with 512 as unity, and D below turns pixels at the focal length
    // into view units at depth t. With w = 64, s = 512, t = 1024 and a focal length of 512, D is 2
    // and the half width W is 128.
    float s = (float)m * (float)scale / t;
    // Below the cap t cancels out of W and H, so the size in space is constant. At the cap the
    // half width stays at 2w pixels however near the object comes. A large explosion under the
    // battle-station camera is exempt.
    if (s > 1024.0f && !(cam->battle_station && o->type == TYPE_LARGE_EXPLOSION)) s = 1024.0f;
    const float f = cam->focal > 0.0f ? cam->focal : 512.0f;
    const float D = t / f;
    out->W = (float)w * s / 512.0f * D;
    out->H = (float)h * s / 512.0f * D;
    // Scaling x and y by t / c keeps the centre on the same line of sight when t was pulled in: at
    // c = 1000 and t = 800 an x of 100 becomes 80, and both project to 0.1.
    out->x = (r[0] * d[0] + r[1] * d[1] + r[2] * d[2]) * t / c;
    out->y = (r[3] * d[0] + r[4] * d[1] + r[5] * d[2]) * t / c;
    out->z = t;
    out->roll = fl_billboard_roll(o, o->slot_class == 2, cam->rotation);
    // F is 256 times the longer picture side, and 0 unless the billboard lies deeper than that. A
    // 64 x 32 frame has its threshold at 16384. The value reaches the scene as the billboard's
    // `param`.
    const float wide = (float)(w > h ? w : h) * 256.0f;
    out->F = o->type >= TYPE_F_FIRST && o->type <= TYPE_F_LAST && t > wide ? wide : 0.0f;
    return 1;
}

// The geometry is checked before the texture is asked for. A return of 1 means the object had a
// drawable billboard, not that it was stored, since fl_bb_push silently drops records once the
// list is full.
int fl_derive_object_billboard_moving(const QorSnapshotFlightObject *o, QorRemasterAssets *assets,
                                      const FlBillboardCamera *cam, float explosion_strength,
                                      const float (*previous)[3], FlBillboardList *list)
{
    FlBillboardSource source;
    if (!list || !fl_billboard_source(o, cam, &source)) return 0;
    QorRemasterSpriteFrame frame;
    if (!QorRemasterAssets_FlightModelFrame(assets, o->type, o->slot_subtype, &frame) || !frame.texture) return 0;
    fl_bb_push(list, &source, &frame, previous, o->genus == GENUS_EXPLOSION ? explosion_strength : 1.0f);
    return 1;
}

int fl_derive_object_billboard(const QorSnapshotFlightObject *o, QorRemasterAssets *assets,
                               const FlBillboardCamera *cam, float explosion_strength, FlBillboardList *list)
{
    return fl_derive_object_billboard_moving(o, assets, cam, explosion_strength, nullptr, list);
}

// Gives the corners in the camera-local form that the `previous` arguments use. It needs no
// assets, so last frame's object, camera and basis are enough to rebuild where a billboard stood.
int fl_bb_geometry_corners_local(const QorSnapshotFlightObject *o, const FlBillboardCamera *cam,
                                 const FlViewBasis *basis, float out[4][3])
{
    FlBillboardSource source;
    if (!basis || !out || !fl_billboard_source(o, cam, &source)) return 0;
    float view[4][3];
    billboard_corners(&source, view);
    for (int k = 0; k < 4; ++k) to_local(basis, view[k], out[k]);
    return 1;
}

// A wreck's flame quad without its roll, under a camera, and the wreck's base roll and roll step;
// 0 without craft data, a flame frame, mesh types, a flame size or a depth of at least 1.
static int wreck_flame_source(const QorSnapshotFlightObject *o, const FlBillboardCamera *cam, FlBillboardSource *source,
                              float *roll, float *step, uint8_t mesh_types[50], int32_t *meshes)
{
    if (!o || !cam || !o->has_craft || o->flame_frame == 0) return 0;
    *meshes = QorSnapshotExport_ModelMeshTypes(o->type, mesh_types);
    // The callers' arrays hold 50 mesh types, so a model with more has only its first 50
    // considered.
    if (*meshes > 50) *meshes = 50;
    int32_t w = 0, h = 0, m = 0;
    if (*meshes <= 0 || !QorSnapshotExport_ModelTexFrame(TYPE_WRECK_FLAMES, o->flame_frame, &w, &h, &m) || m <= 0)
        return 0;
    const KelvoWorldPos position = fl_object_position(o);
    float d[3];
    KelvoWorld_DeltaI32(&position, &cam->position, d);
    const float *r = cam->rotation;
    const float c = r[6] * d[0] + r[7] * d[1] + r[8] * d[2];
    if (!(c >= 1.0f)) return 0;
    // Unlike the object billboards, the flames have a fixed scale of 256, with the same cap of
    // 1024. The sizes below turn this back into view units at depth c.
    const float s = fminf((float)m * 256.0f / c, 1024.0f);
    const float f = cam->focal > 0.0f ? cam->focal : 512.0f;
    *source = {};
    source->W = (float)w * s / 512.0f * c / f;
    source->H = (float)h * s / 512.0f * c / f;
    source->x = r[0] * d[0] + r[1] * d[1] + r[2] * d[2];
    source->y = r[3] * d[0] + r[4] * d[1] + r[5] * d[2];
    source->z = c;
    *roll = fl_billboard_roll(o, 0, cam->rotation);
    *step = (float)(int16_t)o->roll * 6.28318530718f / 65536.0f;
    return 1;
}

// Appends one flame quad for each intact fire mesh of a wreck, all at the same place and size but
// each with its own roll. Returns the number of such meshes, including any the full list dropped,
// or 0 when the wreck has no flames to show.
int fl_derive_wreck_flames_moving(const QorSnapshotFlightObject *o, QorRemasterAssets *assets,
                                  const FlBillboardCamera *cam, const QorSnapshotFlightObject *previous,
                                  const FlBillboardCamera *previous_camera, const FlViewBasis *previous_basis,
                                  FlBillboardList *list)
{
    if (!list) return 0;
    FlBillboardSource source;
    float roll = 0.0f, step = 0.0f;
    uint8_t mesh_types[50];
    int32_t meshes = 0;
    if (!wreck_flame_source(o, cam, &source, &roll, &step, mesh_types, &meshes)) return 0;
    QorRemasterSpriteFrame frame;
    if (!QorRemasterAssets_FlightModelFrame(assets, TYPE_WRECK_FLAMES, o->flame_frame, &frame) || !frame.texture)
        return 0;
    // The last frame's flames, from the matched wreck as it then stood: its own base roll and step.
    FlBillboardSource then;
    float then_roll = 0.0f, then_step = 0.0f;
    uint8_t then_types[50];
    int32_t then_meshes = 0;
    const int moving =
        previous && previous_camera && previous_basis && previous->type == o->type && previous->slot_class == 1 &&
        previous->genus == GENUS_WRECK &&
        wreck_flame_source(previous, previous_camera, &then, &then_roll, &then_step, then_types, &then_meshes);
    // Each intact fire mesh adds one copy, turned once more by the wreck's roll.
    int pushed = 0;
    // Two roll counters run side by side, one for this frame and one for the last, because the set
    // of intact meshes may have changed in between.
    for (int32_t i = 0; i < meshes; ++i) {
        const int had =
            moving && i < then_meshes && then_types[i] == MESH_TYPE_FIRE && !fl_object_destroyed(previous, i);
        // Must come before the skip below: a mesh destroyed since the last frame still took a step
        // then. If meshes 0 and 1 both burned and 0 is now gone, mesh 1 has base plus one step now
        // but had base plus two steps before.
        if (had) then_roll += then_step;
        if (mesh_types[i] != MESH_TYPE_FIRE || fl_object_destroyed(o, i)) continue;
        // The step is added before use, so even the first flame is turned once from the base roll.
        // The step is the wreck's signed 16-bit roll with 65536 to a full turn; a roll of 16384
        // sets the flames a quarter turn apart.
        roll += step;
        source.roll = roll;
        float corners[4][3];
        if (had) {
            float view[4][3];
            then.roll = then_roll;
            billboard_corners(&then, view);
            for (int k = 0; k < 4; ++k) to_local(previous_basis, view[k], corners[k]);
        }
        // A mesh that was not burning in the last frame is passed without previous corners, even
        // when the wreck itself was matched.
        fl_bb_push(list, &source, &frame, had ? corners : nullptr, 1.0f);
        pushed++;
    }
    return pushed;
}

int fl_derive_wreck_flames(const QorSnapshotFlightObject *o, QorRemasterAssets *assets, const FlBillboardCamera *cam,
                           FlBillboardList *list)
{
    return fl_derive_wreck_flames_moving(o, assets, cam, nullptr, nullptr, nullptr, list);
}

// Copies the source, the frame and the previous corners into the record, so callers may pass
// locals that end with their loop pass. The record is cleared first, which leaves has_previous at
// 0 when no corners are given.
void fl_bb_push(FlBillboardList *list, const FlBillboardSource *source, const QorRemasterSpriteFrame *frame,
                const float (*previous)[3], float intensity)
{
    if (!list || list->count >= QOR_REMASTER_FLIGHT_MAX_BILLBOARDS) return;
    QorRemasterFlightBillboard *b = &list->records[list->count++];
    memset(b, 0, sizeof *b);
    b->source = *source;
    b->intensity = intensity;
    b->frame = *frame;
    b->argb = 0xFFFFFFFFu;
    if (previous) {
        memcpy(b->previous, previous, sizeof b->previous);
        b->has_previous = 1;
    }
}

// Sort order for blending, farthest first. fl_submit_billboards keeps the list's order, so any
// sorting has to happen before it.
int fl_bb_depth_cmp(const void *a, const void *b)
{
    const float za = ((const QorRemasterFlightBillboard *)a)->source.z;
    const float zb = ((const QorRemasterFlightBillboard *)b)->source.z;
    return za > zb ? -1 : za < zb ? 1 : 0;
}

void fl_submit_billboards(KelvoScene *scene, const FlViewBasis *basis, const FlBillboardList *list)
{
    if (!list) return;
    for (uint32_t i = 0; i < list->count; ++i) {
        const QorRemasterFlightBillboard *b = &list->records[i];
        float corners[4][3];
        billboard_corners(&b->source, corners);
        fl_submit_view_quad_ex(scene, basis, FL_STAGE_BILLBOARD, corners, fl_default_uvs, &b->frame, b->argb, nullptr,
                               b->source.F, b->has_previous ? b->previous : nullptr, b->intensity);
    }
}

// ---- Backdrops ----

static int backdrop_frame(QorRemasterAssets *assets, const QorSnapshotBackdrop *b, int32_t number,
                          QorRemasterSpriteFrame *out)
{
    // A frame that resolves without a texture counts as missing.
    return QorRemasterAssets_FlightModelFrame(assets, b->type, number, out) && out->texture;
}

// A strip of n segments, k a texture frame; each frame after the first may change the height.
static uint32_t derive_strip(const QorSnapshotBackdrop *b, QorRemasterAssets *assets, const float r[9],
                             QorRemasterFlightBackdropQuad *out, uint32_t room)
{
    const int32_t k = b->spf;
    // Only the segments whose both points the snapshot holds.
    int32_t n = b->segments;
    // n segments need n + 1 points, hence one less than the array's size.
    if (n > QOR_SNAPSHOT_MAX_BACKDROP_POINTS - 1) n = QOR_SNAPSHOT_MAX_BACKDROP_POINTS - 1;
    if (n <= 0 || k <= 0 || room == 0) return 0;
    int32_t number = (b->flags & BACKDROP_USE_FRAME) ? b->frame : 1;
    QorRemasterSpriteFrame frame;
    if (!backdrop_frame(assets, b, number, &frame)) return 0;
    int32_t e = b->hh;
    uint32_t made = 0;
    for (int32_t j = 1; j <= n && made < room; ++j) {
        const int32_t slot = (j - 1) % k;
        // A new texture frame starts every k segments: with k = 4, segments 5, 9 and so on. If a
        // later frame is missing the strip ends there and keeps the quads already made.
        if (j > 1 && slot == 0) {
            QorRemasterSpriteFrame next;
            if (!backdrop_frame(assets, b, ++number, &next)) break;
            // The half height follows the picture's height, so a change from a 64 to a 128 pixel
            // frame takes e from 100 to 200. The product is formed in 64 bits to avoid overflow.
            if (next.height != frame.height && frame.height != 0)
                e = (int32_t)((int64_t)e * next.height / frame.height);
            frame = next;
        }
        const float *p0 = b->points[j - 1], *p1 = b->points[j];
        const float world[4][3] = {{p0[0], p0[1], p0[2] + (float)e},
                                   {p1[0], p1[1], p1[2] + (float)e},
                                   {p1[0], p1[1], p1[2] - (float)e},
                                   {p0[0], p0[1], p0[2] - (float)e}};
        QorRemasterFlightBackdropQuad *q = &out[made++];
        // Only the rotation is applied; the camera's position plays no part, so flying does not
        // shift the strip.
        for (int c = 0; c < 4; ++c) to_view(r, world[c], q->corners[c]);
        // Each segment shows its 1/k share of the frame: with k = 4, slot 1 covers u from 0.25 to
        // 0.5.
        const float u0 = (float)slot / (float)k, u1 = (float)(slot + 1) / (float)k;
        const float uvs[4][2] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
        memcpy(q->uvs, uvs, sizeof uvs);
        q->frame = frame;
    }
    return made;
}

// One quad of side 4 or 5, sized in the game's integer arithmetic. The sizes are the frame's
// classic ones: a remastered picture drawn at four times the pixels covers the same sky.
static uint32_t derive_cap(const QorSnapshotBackdrop *b, QorRemasterAssets *assets, const float r[9],
                           QorRemasterFlightBackdropQuad *out)
{
    QorRemasterSpriteFrame frame;
    if (!backdrop_frame(assets, b, (b->flags & BACKDROP_USE_FRAME) ? b->frame : 1, &frame)) return 0;
    const int32_t w = frame.classicWidth, h = frame.classicHeight;
    if (w <= 0 || h <= 0) return 0;
    // These are half sizes: one and a half times the picture side, times scale / 256. A height of
    // 128 at scale 256 gives 192. Halving an odd side truncates, so 129 gives 193.
    const int32_t E = (int32_t)(((int64_t)(h + h / 2) * b->scale) / 256);
    const int32_t F = (int32_t)(((int64_t)(w + w / 2) * b->scale) / 256);
    float view[3], centre[3];
    to_view(r, b->direction, view);
    for (int i = 0; i < 3; ++i) {
        // Truncation of a float beyond the int range is undefined; such a direction is no backdrop.
        if (!(fabsf(view[i]) < 2.0e9f)) return 0;
        // Truncates to an integer, then shifts, which divides by 512 rounding down: 100000.7
        // becomes 195 and -1000 becomes -2. The centre therefore moves in whole units.
        centre[i] = (float)((int32_t)view[i] >> 9);
    }
    // The world's x and y axes in view space, taken from the rotation's columns. The cap thus lies
    // flat in the world's xy plane instead of facing the camera.
    const float X[3] = {r[0], r[3], r[6]}, Y[3] = {r[1], r[4], r[7]};
    static const int signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i)
            out->corners[c][i] = centre[i] + (float)(signs[c][0] * E) * X[i] + (float)(signs[c][1] * F) * Y[i];
    // The corner order differs from the billboards', so with the same uvs the picture's u runs
    // along Y with F, and its v along X with E.
    memcpy(out->uvs, fl_default_uvs, sizeof out->uvs);
    out->frame = frame;
    return 1;
}

uint32_t fl_derive_backdrops(const QorSnapshot *snap, QorRemasterAssets *assets, const float r[9],
                             QorRemasterFlightBackdropQuad *out, uint32_t capacity)
{
    if (!snap || !r || !out) return 0;
    uint32_t count = 0;
    const uint32_t n =
        snap->backdrop_count < QOR_SNAPSHOT_MAX_BACKDROPS ? snap->backdrop_count : (uint32_t)QOR_SNAPSHOT_MAX_BACKDROPS;
    // The test on `count` leaves room for at least one quad, which derive_cap relies on because it
    // is given no capacity.
    for (uint32_t i = 0; i < n && count < capacity; ++i) {
        const QorSnapshotBackdrop *b = &snap->backdrops[i];
        if (b->hidden) continue;
        // The strip flag wins over the side. Caps are drawn only when the camera's forward row
        // points to their half, r[8] above 0 for the top and below 0 for the bottom; a level view
        // draws neither.
        if ((b->flags & BACKDROP_STRIP) || b->side <= 3) {
            count += derive_strip(b, assets, r, out + count, capacity - count);
        } else if ((b->side == SIDE_TOP && r[8] > 0.0f) || (b->side == SIDE_BOTTOM && r[8] < 0.0f)) {
            count += derive_cap(b, assets, r, out + count);
        }
    }
    return count;
}

// ---- Lens flares ----

int fl_lens_add_source(const QorRemasterFlightView *view, QorRemasterFlightLensSource *sources, uint32_t *count,
                       const float point[3], uint32_t argb)
{
    // Adds a camera-local point as a flare source if it projects inside the viewport. Returns 0
    // and leaves the list alone otherwise.
    if (!view || !sources || !count || *count >= QOR_REMASTER_FLIGHT_MAX_LENS_SOURCES) return 0;
    float x, y;
    if (!QorRemasterFlight_ProjectLocal(view, point, &x, &y, nullptr)) return 0;
    const int32_t *v = view->viewport;
    // The right and bottom edges are exclusive, so the first pixel past the viewport is outside.
    // The negated test refuses NaN coordinates as well.
    if (!(x >= (float)v[0] && x < (float)(v[0] + v[2]) && y >= (float)v[1] && y < (float)(v[1] + v[3]))) return 0;
    QorRemasterFlightLensSource *s = &sources[(*count)++];
    memcpy(s->position, point, sizeof s->position);
    s->x = x, s->y = y;
    s->argb = argb;
    return 1;
}

// Suns are collected before explosion flashes and share the same four places, so with four visible
// suns no explosion flares.
uint32_t fl_collect_lens_sources(const QorSnapshot *snap, const QorRemasterFlightView *view, const FlViewBasis *basis,
                                 QorRemasterFlightLensSource *sources)
{
    uint32_t count = 0;
    if (!snap || !view || !basis || !sources) return 0;
    const float *forward = basis->rotation + 6;
    const uint32_t backdrops =
        snap->backdrop_count < QOR_SNAPSHOT_MAX_BACKDROPS ? snap->backdrop_count : (uint32_t)QOR_SNAPSHOT_MAX_BACKDROPS;
    for (uint32_t i = 0; i < backdrops && count < QOR_REMASTER_FLIGHT_MAX_LENS_SOURCES; ++i) {
        const QorSnapshotBackdrop *b = &snap->backdrops[i];
        if (b->type < TYPE_SUN_FIRST || b->type > TYPE_SUN_LAST) continue;
        const float *d = b->direction;
        if (!(forward[0] * d[0] + forward[1] * d[1] + forward[2] * d[2] > 0.0f)) continue;
        // A backdrop has only a direction, so the eye is added to make a camera-local point that
        // projects along that direction.
        const float point[3] = {basis->eye[0] + d[0], basis->eye[1] + d[1], basis->eye[2] + d[2]};
        fl_lens_add_source(view, sources, &count, point, 0xFFFFFFFFu);
    }
    const uint32_t objects = snap->flight_object_count < QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS
                                 ? snap->flight_object_count
                                 : (uint32_t)QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS;
    for (uint32_t i = 0; i < objects && count < QOR_REMASTER_FLIGHT_MAX_LENS_SOURCES; ++i) {
        const QorSnapshotFlightObject *o = &snap->flight_objects[i];
        if (o->render_region != snap->camera.region || o->slot_class != 1 || o->genus != GENUS_EXPLOSION ||
            o->type < TYPE_FLASH_FIRST || o->type > TYPE_FLASH_LAST)
            continue;
        // The frames the explosion has left; its animation frame is the record's variant byte.
        const int32_t left = QorSnapshotExport_ModelFrameCount(o->type) - (o->slot_subtype + 4);
        // Only 0 to 5 frames left give a flash, which also keeps the index within the six-entry
        // table. A type with 16 frames at animation frame 10 has 2 left and uses 0x32FFFFFF.
        if (left < 0 || left > 5) continue;
        const KelvoWorldPos position = {o->position[0], o->position[1], o->position[2]};
        float local[3], depth = 0.0f, x, y;
        KelvoWorld_LocalI32(&view->origin, &position, local);
        // The result can be ignored because the depth is written even for a point behind the
        // camera, and the next line tests it. fl_lens_add_source projects the point again for the
        // viewport test.
        QorRemasterFlight_ProjectLocal(view, local, &x, &y, &depth);
        if (!(depth > 0.0f && depth < (float)FLASH_MAX_DEPTH)) continue;
        fl_lens_add_source(view, sources, &count, local, fl_lens_flash_argb[left]);
    }
    return count;
}

// All elements must resolve or the result is 0, in which case `out` may be partly filled and must
// not be used. Sizes come from the classic frame, so a larger remastered picture does not enlarge
// the flare.
int fl_lens_resolve_frames(QorRemasterAssets *assets, FlLensFrames *out)
{
    if (!assets || !out) return 0;
    for (int k = 0; k < QOR_REMASTER_FLIGHT_LENS_ELEMENTS; ++k) {
        const int32_t g = fl_lens_frame[k];
        int32_t base = 0;
        if (!QorSnapshotExport_ModelTexFrame(TYPE_LENS_SHEET, g, &out->width[k], &out->height[k], &base)) return 0;
        if (!QorRemasterAssets_FlightAtlasFrame(assets, LENS_ATLAS_GROUP, g - 1, &out->frames[k]) ||
            !out->frames[k].texture)
            return 0;
    }
    return 1;
}

// The element's offset from the source q or the centre c, by element index.
static void element_position(int k, const float q[2], const float c[2], float p[2])
{
    static const struct {
        int from_source;
        float t;
    } rule[QOR_REMASTER_FLIGHT_LENS_ELEMENTS] = {{1, -0.0625f}, {1, -0.25f}, {0, 0.125f}, {0, -0.25f},
                                                 {0, -0.5f},    {0, -1.0f},  {0, 0.5f}};
    const float *base = rule[k].from_source ? q : c;
    // Elements lie on the line through the source and the centre. With q = (800, 300) and c =
    // (500, 400), element 5 (t = -1) mirrors the source to (200, 500), while element 0 stays near
    // it at (781.25, 306.25).
    for (int i = 0; i < 2; ++i) p[i] = base[i] + rule[k].t * (q[i] - c[i]);
}

void fl_submit_lens_flares(KelvoScene *scene, const FlViewBasis *basis, const QorRemasterFlightView *view,
                           const QorSnapshotCamera *cam, const FlLensFrames *frames,
                           const QorRemasterFlightLensSource *sources, uint32_t count)
{
    if (!scene || !basis || !view || !cam || !frames || !sources) return;
    const float classic_w = cam->viewport_width ? cam->viewport_width : cam->screen_width > 0 ? cam->screen_width : 640;
    const float classic_h = cam->viewport_height     ? cam->viewport_height
                            : cam->screen_height > 0 ? cam->screen_height
                                                     : 480;
    const float vx = (float)view->viewport[0], vy = (float)view->viewport[1];
    const float width = (float)view->viewport[2], height = (float)view->viewport[3];
    if (!(width > 0.0f && height > 0.0f)) return;
    const float scale = view->scale;
    // The classic centre's distance from the middle of the classic view, scaled to output pixels.
    // The vertical one is flipped: in a 480-line view a centre of 200 lands 40 classic pixels
    // below the middle.
    const float c[2] = {width / 2 + vx + ((float)cam->viewport_center_x - classic_w / 2) * scale,
                        height / 2 + vy + (classic_h - (float)cam->viewport_center_y - classic_h / 2) * scale};
    const float f = (float)cam->projection_scale;
    const float tan_h = tanf(view->camera.half_angle_x), tan_v = tanf(view->camera.half_angle_y);
    const float depth = (float)QOR_REMASTER_FLIGHT_LENS_DEPTH;
    for (int k = 0; k < QOR_REMASTER_FLIGHT_LENS_ELEMENTS; ++k) {
        // The table sizes apply at a focal length of 512 and grow in proportion, so 1024 doubles
        // them; a focal length not above 0 leaves them unchanged.
        const float b = (float)fl_lens_size[k] * (f > 0.0f ? f / 512.0f : 1.0f);
        const float P[2] = {(float)frames->width[k] * b / 512.0f * scale,
                            (float)frames->height[k] * b / 512.0f * scale};
        // The viewport's width spans 2 * depth * tan_h view units, so this turns a half size in
        // pixels into view units. The depth cancels again in projection and does not affect the
        // size on screen.
        const float W = 2.0f * P[0] * depth * tan_h / width, H = 2.0f * P[1] * depth * tan_v / height;
        for (uint32_t s = 0; s < count; ++s) {
            const float q[2] = {sources[s].x, sources[s].y};
            float p[2];
            element_position(k, q, c, p);
            // Reverses the projection: pixel to the range -1 to 1, minus the camera's offset,
            // times the half-angle tangent and the depth. The vertical line subtracts the other
            // way round because view-space y points down.
            const float cx = (2.0f * (p[0] - vx) / width - 1.0f - view->camera.offset_x) * tan_h * depth;
            const float cy = (view->camera.offset_y - (1.0f - 2.0f * (p[1] - vy) / height)) * tan_v * depth;
            const float corners[4][3] = {
                {cx + W, cy + H, depth}, {cx - W, cy + H, depth}, {cx - W, cy - H, depth}, {cx + W, cy - H, depth}};
            // The source is handed on with each element so that the quad carries the source's own
            // camera-local position, not the element's, as its lens point.
            fl_submit_view_quad_ex(scene, basis, FL_STAGE_LENS, corners, fl_default_uvs, &frames->frames[k],
                                   sources[s].argb, &sources[s], 0.0f, nullptr, 1.0f);
        }
    }
}
