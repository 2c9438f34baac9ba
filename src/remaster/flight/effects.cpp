/*
 * Turns the particle effects and trails of a snapshot into lists of textured quads, then passes
 * them to a KelvoScene as billboards. A Prepare call empties and refills its list; the Submit
 * calls then pick quads by region or owner and leave the list unchanged. Both kinds take the same
 * path: points move into camera space, are widened there by offsets worked out for the screen, are
 * checked for finite values, and go through to_scene. Particle quads live in an array of fixed
 * size, trail quads in one that grows. Quads borrow their texture pointers, and destroying a list
 * does not release them.
 */
#include "remaster/flight/effects.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "host/capture/snapshot_export.h"
#include "host/snapshot/snapshot.h"
#include "platform/log.h"
#include "remaster/flight/flight.h"
#include "remaster/flight/flight_billboards.h"
#include "remaster/ui/assets.h"

static const char channel[] = "qor.remaster";

// ---- Views ----

static void transpose3(const float m[9], float out[9])
{
    // For a rotation the transpose is also the inverse, which is how the main view gets its way
    // back from camera axes.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[c * 3 + r] = m[r * 3 + c];
}

static float focal(int32_t size, float half_angle)
{
    const float t = tanf(half_angle);
    // Focal length in pixels: a 1280-pixel side with a half angle of 45 degrees gives 640. A
    // tangent that is not positive gives 0, which the prepare functions refuse.
    return t > 0.0f ? (float)size * 0.5f / t : 0.0f;
}

// The view is zeroed first, so missing input leaves focal lengths of 0 and nothing is prepared
// from it. The eye offset stays zero; the camera position is added by to_scene instead.
void QorRemasterEffectView_Main(QorRemasterEffectView *out, const QorRemasterFlightView *view, const float rotation[9])
{
    if (!out) return;
    memset(out, 0, sizeof *out);
    if (!view || !rotation) return;
    out->origin = view->origin;
    memcpy(out->rotation, rotation, sizeof out->rotation);
    memcpy(out->camera_position, view->camera.position, sizeof out->camera_position);
    transpose3(rotation, out->inverse_rotation);
    out->focal_x = focal(view->viewport[2], view->camera.half_angle_x);
    out->focal_y = focal(view->viewport[3], view->camera.half_angle_y);
    out->pixel_scale = view->scale;
    out->near = view->camera.near_plane;
}

// Builds a view whose quads stay in camera space: the inverse rotation is the identity and the
// camera position stays zero, so to_scene changes nothing. The eye is an optional offset; null
// means none.
void QorRemasterEffectView_EyeLocal(QorRemasterEffectView *out, const KelvoWorldPos *origin, const float *eye,
                                    const float rotation[9], const KelvoSceneCamera *camera, float pixel_scale)
{
    if (!out) return;
    memset(out, 0, sizeof *out);
    if (!origin || !rotation || !camera) return;
    out->origin = *origin;
    memcpy(out->rotation, rotation, sizeof out->rotation);
    if (eye) memcpy(out->eye, eye, sizeof out->eye);
    out->inverse_rotation[0] = out->inverse_rotation[4] = out->inverse_rotation[8] = 1.0f;
    // A viewport side below 1 counts as 1, so an empty viewport alone does not bring the focal
    // length to 0.
    out->focal_x = focal(camera->viewport[2] > 1 ? camera->viewport[2] : 1, camera->half_angle_x);
    out->focal_y = focal(camera->viewport[3] > 1 ? camera->viewport[3] : 1, camera->half_angle_y);
    out->pixel_scale = pixel_scale;
    out->near = camera->near_plane;
}

// Integer position and float offset are passed separately, and the float result relative to the
// view is what gets rotated. The eye is added after the rotation, so it is measured along the
// camera's axes. A null offset counts as zero.
void fl_effect_to_camera(const QorRemasterEffectView *view, const int32_t position[3], const float offset[3],
                         float out[3])
{
    const KelvoWorldPos p = {position[0], position[1], position[2]};
    static const float zero[3] = {0, 0, 0};
    float local[3];
    KelvoWorld_LocalPointI32F32(&view->origin, &p, offset ? offset : zero, local);
    const float *r = view->rotation;
    for (int i = 0; i < 3; ++i)
        out[i] = r[i * 3 + 0] * local[0] + r[i * 3 + 1] * local[1] + r[i * 3 + 2] * local[2] + view->eye[i];
}

// The eye is not subtracted: it is zero in a main view, and an eye-local view wants its points
// left in camera space.
static void to_scene(const QorRemasterEffectView *view, const float c[3], float out[3])
{
    const float *m = view->inverse_rotation;
    for (int i = 0; i < 3; ++i)
        out[i] = m[i * 3 + 0] * c[0] + m[i * 3 + 1] * c[1] + m[i * 3 + 2] * c[2] + view->camera_position[i];
}

// ---- Colour ----

// Linear RGB premultiplied by alpha (alpha first scaled by `fade`), then alpha.
static void argb_to_linear(uint32_t argb, float fade, float out[4])
{
    // The channels are made linear before the multiplication; the other order would give different
    // colours. 0x80FF0000 with a fade of 0.5 has alpha 128 / 255 * 0.5, about 0.251, so the result
    // is about 0.251, 0, 0, 0.251.
    const float a = (float)(argb >> 24) / 255.0f * fade;
    out[0] = fl_srgb_to_linear((float)((argb >> 16) & 255) / 255.0f) * a;
    out[1] = fl_srgb_to_linear((float)((argb >> 8) & 255) / 255.0f) * a;
    out[2] = fl_srgb_to_linear((float)(argb & 255) / 255.0f) * a;
    out[3] = a;
}

// ---- Texture frames ----

static int resolve_assets_frame(void *user, int32_t type, int32_t frame, QorRemasterSpriteFrame *out)
{
    // Fails unless the frame has both a positive size from the snapshot export and a texture from
    // the assets.
    int32_t w = 0, h = 0, base = 0;
    if (!QorSnapshotExport_ModelTexFrame(type, frame, &w, &h, &base) || w <= 0 || h <= 0) return 0;
    if (!QorRemasterAssets_FlightModelFrame((QorRemasterAssets *)user, type, frame, out) || !out->texture) return 0;
    // Set after the asset lookup so that the exported size wins. Particle quads are sized from
    // these numbers, whatever the resolution of the texture itself.
    out->width = w, out->height = h;
    return 1;
}

// The result keeps the assets pointer, so the assets must outlive its use. Prepare code sees just
// the callback and can work with another source of frames.
FlEffectFrames fl_effect_frames(QorRemasterAssets *assets) { return FlEffectFrames{resolve_assets_frame, assets}; }

// Checks the result of whichever callback is in use. Clearing the frame first means that fields
// the callback leaves alone read as 0, not as leftovers.
static int resolve(const FlEffectFrames *frames, int32_t type, int32_t frame, QorRemasterSpriteFrame *out)
{
    memset(out, 0, sizeof *out);
    if (!frames->resolve(frames->user, type, frame, out)) return 0;
    return out->texture && out->width > 0 && out->height > 0;
}

// ---- Particles ----

QorRemasterParticles *QorRemasterParticles_Create(void)
{
    QorRemasterParticles *p = (QorRemasterParticles *)calloc(1, sizeof *p);
    if (!p) return nullptr;
    // The whole array is allocated once, so preparing particles allocates nothing. If this fails,
    // the outer block is freed and the caller gets null.
    p->quads = (QorRemasterParticleQuad *)calloc(QOR_REMASTER_PARTICLE_QUADS, sizeof *p->quads);
    if (!p->quads) {
        free(p);
        return nullptr;
    }
    p->capacity = QOR_REMASTER_PARTICLE_QUADS;
    return p;
}

void QorRemasterParticles_Destroy(QorRemasterParticles *particles)
{
    if (!particles) return;
    free(particles->quads);
    free(particles);
}

static int finite3(const float v[3]) { return isfinite(v[0]) && isfinite(v[1]) && isfinite(v[2]); }

// Works out four camera-space corners, in order around the outline. Mode 0 is an upright rectangle
// centred on the head; the other modes are strips from head to tail. Returns 0 when the particle
// cannot be drawn.
int fl_particle_corners(const QorRemasterEffectView *v, int32_t mode, const float head[3], const float tail[3], float w,
                        float h, float s, float out[4][3])
{
    const float fx = v->focal_x, fy = v->focal_y, ps = v->pixel_scale;
    if (!finite3(head)) return 0;
    if (mode == 0) {
        // The negated comparison also turns away a depth or near plane that is not a number.
        if (!(head[2] > v->near)) return 0;
        // Half sizes in camera units. With w 32, s 2, scale 1 and focal length 640, hx is 0.1,
        // which at depth 10 covers 0.1 * 640 / 10 = 6.4 pixels to each side.
        const float hx = w * s * ps / fx, hy = h * s * ps / fy;
        const float c[4][3] = {{head[0] + hx, head[1] + hy, head[2]},
                               {head[0] - hx, head[1] + hy, head[2]},
                               {head[0] - hx, head[1] - hy, head[2]},
                               {head[0] + hx, head[1] - hy, head[2]}};
        memcpy(out, c, sizeof c);
        // Corners 0 and 2 between them hold each x and y value used, so testing these two covers
        // all four.
        return finite3(out[0]) && finite3(out[2]);
    }
    // Strips are not clipped: if either end lies before the near plane, the whole particle is
    // dropped.
    if (!finite3(tail) || !(head[2] >= v->near) || !(tail[2] >= v->near)) return 0;
    const float zh = head[2], zt = tail[2];
    // Both ends are projected to pixels, because the strip's direction and width are worked out on
    // the screen.
    const float sxh = head[0] * fx / zh, syh = head[1] * fy / zh;
    const float sxt = tail[0] * fx / zt, syt = tail[1] * fy / zt;
    const float dy = syh - syt;
    float ox, oy;
    if (mode == 1) {
        // Sine and cosine of this angle give an offset at right angles to the strip on the screen.
        // With w 16, s 2, head depth 64 and scale 1, the offset is 0.5 + 0.5 = 1 pixel to each
        // side.
        const float angle = atan2f(dy, sxt - sxh);
        const float m = ps * (0.5f + w * s / zh);
        ox = sinf(angle) * m, oy = cosf(angle) * m;
    } else {
        // The horizontal difference has the opposite sign from mode 1 and the sized part counts
        // four times, so the same numbers give 0.5 + 2 = 2.5. Each component is then raised to at
        // least one scaled pixel, so neither can be zero or negative.
        const float angle = atan2f(dy, sxh - sxt);
        const float m = ps * (0.5f + 4.0f * w * s / zh);
        ox = fmaxf(ps, sinf(angle) * m), oy = fmaxf(ps, cosf(angle) * m);
    }
    // Multiplying by depth over focal length turns pixels back into camera units. Each end uses
    // its own depth, so the strip is equally wide on the screen at both ends.
    const float c[4][3] = {{head[0] + ox * zh / fx, head[1] + oy * zh / fy, zh},
                           {head[0] - ox * zh / fx, head[1] - oy * zh / fy, zh},
                           {tail[0] - ox * zt / fx, tail[1] - oy * zt / fy, zt},
                           {tail[0] + ox * zt / fx, tail[1] + oy * zt / fy, zt}};
    memcpy(out, c, sizeof c);
    for (int i = 0; i < 4; ++i)
        if (!finite3(out[i])) return 0;
    return 1;
}

static int range_valid(const QorSnapshot *snap, const QorSnapshotParticleEffect *e)
{
    const uint32_t total =
        snap->particle_count < QOR_SNAPSHOT_MAX_PARTICLES ? snap->particle_count : (uint32_t)QOR_SNAPSHOT_MAX_PARTICLES;
    // The count is compared with what remains after the first particle, so no sum can wrap. With
    // 100 particles, a range of 20 starting at 90 fails because 20 > 10.
    return e->first_particle <= total && e->particle_count <= total - e->first_particle;
}

// A stored count above the array's limit is cut to that limit, so loops over the effects stay
// inside the array.
static uint32_t effect_count(const QorSnapshot *snap)
{
    return snap->particle_effect_count < QOR_SNAPSHOT_MAX_PARTICLE_EFFECTS
               ? snap->particle_effect_count
               : (uint32_t)QOR_SNAPSHOT_MAX_PARTICLE_EFFECTS;
}

// Finds the same effect in the previous snapshot by its id; id 0 matches nothing. The same index
// is tried first, which saves the search when the order has not changed. A returned effect has a
// valid particle range.
static const QorSnapshotParticleEffect *find_twin(const QorSnapshot *prev, uint32_t index,
                                                  const QorSnapshotParticleEffect *e)
{
    if (!prev || e->id == 0) return nullptr;
    const uint32_t n = effect_count(prev);
    if (index < n && prev->particle_effects[index].id == e->id && range_valid(prev, &prev->particle_effects[index]))
        return &prev->particle_effects[index];
    for (uint32_t i = 0; i < n; ++i)
        if (prev->particle_effects[i].id == e->id && range_valid(prev, &prev->particle_effects[i]))
            return &prev->particle_effects[i];
    return nullptr;
}

// Same method for one particle of a matched effect. It indexes without a check and relies on
// find_twin having tested the range.
static const QorSnapshotParticle *find_twin_particle(const QorSnapshot *prev, const QorSnapshotParticleEffect *twin,
                                                     uint32_t k, uint32_t id)
{
    if (k < twin->particle_count && prev->particles[twin->first_particle + k].id == id)
        return &prev->particles[twin->first_particle + k];
    for (uint32_t i = 0; i < twin->particle_count; ++i)
        if (prev->particles[twin->first_particle + i].id == id) return &prev->particles[twin->first_particle + i];
    return nullptr;
}

// The camera-space corners of one particle of an effect, with its resolved frame.
static int build_particle(const QorRemasterEffectView *view, const QorSnapshotParticleEffect *e,
                          const QorSnapshotParticle *p, const QorRemasterSpriteFrame *frame, float out[4][3])
{
    float head[3], tail[3];
    fl_effect_to_camera(view, p->position_int, p->position_frac, head);
    fl_effect_to_camera(view, p->tail_int, p->tail_frac, tail);
    // Modes other than 0 and 1 are drawn as 2. Mode 0 ignores the tail computed above.
    return fl_particle_corners(view,
                               e->mode == 0   ? 0
                               : e->mode == 1 ? 1
                                              : 2,
                               head, tail, (float)frame->width, (float)frame->height, p->size, out);
}

// Refills the quad list from one snapshot. The previous snapshot and view may be null; the quads
// then carry no previous corners.
void fl_particles_prepare(QorRemasterParticles *r, const QorSnapshot *snap, const QorSnapshot *prev,
                          const FlEffectFrames *frames, const QorRemasterEffectView *view,
                          const QorRemasterEffectView *prev_view)
{
    if (!r) return;
    // Reset before the checks, so an early return leaves an empty list and not the quads of the
    // last call.
    r->count = 0;
    r->cap_hit = 0;
    // The focal lengths must be positive because the corner code divides by them.
    if (!snap || !frames || !frames->resolve || !view || !(view->focal_x > 0.0f) || !(view->focal_y > 0.0f)) return;
    const uint32_t effects = effect_count(snap);
    for (uint32_t i = 0; i < effects && !r->cap_hit; ++i) {
        const QorSnapshotParticleEffect *e = &snap->particle_effects[i];
        if (!range_valid(snap, e)) continue;
        const QorSnapshotParticleEffect *twin = find_twin(prev, i, e);
        float origin[3];
        fl_effect_to_camera(view, e->emitter_int, e->emitter_frac, origin);
        // The emitter's depth decides for the whole effect: below this distance none of its
        // particles are drawn, wherever they are themselves.
        const float cull = e->mode == 0 && !e->top_level_a ? 10.0f : 1.0f;
        if (!(origin[2] >= cull)) continue;
        for (uint32_t k = 0; k < e->particle_count; ++k) {
            // Tested before the particle is looked at, so a full list sets the flag even if this
            // particle would have drawn nothing. Quads already built are kept.
            if (r->count >= r->capacity) {
                r->cap_hit = 1;
                break;
            }
            const QorSnapshotParticle *p = &snap->particles[e->first_particle + k];
            QorRemasterSpriteFrame frame;
            if (!resolve(frames, e->texture, p->frame, &frame)) continue;
            // The slot is not counted until the quad is finished, so a particle skipped on the way
            // leaves no gap.
            QorRemasterParticleQuad *q = &r->quads[r->count];
            float corners[4][3];
            if (!build_particle(view, e, p, &frame, corners)) continue;
            // Slots are reused between calls; without this, has_prev could survive from an older
            // quad.
            memset(q, 0, sizeof *q);
            // Slot in the low 16 bits, signature in the high 16: slot 5 with signature 3 gives
            // 0x00030005. SubmitOwner builds its key the same way.
            q->owner_key = (uint32_t)e->owner_slot | (uint32_t)e->owner_signature << 16;
            q->has_owner = e->source == 1;
            q->region = e->render_region;
            q->attached_a = e->top_level_a, q->attached_b = e->top_level_b;
            q->texture = frame.texture;
            for (int c = 0; c < 4; ++c) to_scene(view, corners[c], q->corners[c]);
            // A previous position needs a matched effect, a nonzero particle id and the previous
            // view. The old corners use the old frame, position and view, so they include both
            // particle and camera movement. If any step fails, has_prev stays 0 and the quad is
            // still drawn.
            const QorSnapshotParticle *before =
                twin && p->id && prev_view ? find_twin_particle(prev, twin, k, p->id) : nullptr;
            QorRemasterSpriteFrame prev_frame;
            if (before && resolve(frames, twin->texture, before->frame, &prev_frame) &&
                build_particle(prev_view, twin, before, &prev_frame, corners)) {
                for (int c = 0; c < 4; ++c) to_scene(prev_view, corners[c], q->prev_corners[c]);
                q->has_prev = 1;
            }
            // In the order of the corners: corner 0, at plus x and plus y, takes u1 and v1.
            const float uvs[4][2] = {
                {frame.u1, frame.v1}, {frame.u0, frame.v1}, {frame.u0, frame.v0}, {frame.u1, frame.v0}};
            memcpy(q->uvs, uvs, sizeof uvs);
            argb_to_linear(p->colour, 1.0f, q->color);
            r->count++;
        }
    }
    // Logged once for the whole call, not once for each particle left out.
    if (r->cap_hit)
        Kelvo_LogWarn(channel, "prepared particle quad cap (%u) hit", (unsigned)QOR_REMASTER_PARTICLE_QUADS);
}

// The list is emptied before the checks, so a missing command buffer or missing assets leaves
// nothing to submit.
void QorRemasterParticles_Prepare(QorRemasterParticles *particles, KelvoCommandBuffer *command_buffer,
                                  const QorSnapshot *snapshot, const QorSnapshot *previous, QorRemasterAssets *assets,
                                  const QorRemasterEffectView *view, const QorRemasterEffectView *previous_view)
{
    if (!particles) return;
    particles->count = particles->cap_hit = 0;
    if (!command_buffer || !assets) return;
    const FlEffectFrames frames = fl_effect_frames(assets);
    fl_particles_prepare(particles, snapshot, previous, &frames, view, previous_view);
}

// Corners, coordinates and colours are copied into the billboard. The previous corners go in as a
// pointer into the prepared quad, or as null if there are none.
static void add_billboard(KelvoScene *scene, KelvoTexture *texture, const float corners[4][3], const float uvs[4][2],
                          const float colors[4][4], const float (*prev)[3])
{
    KelvoSceneBillboard b = {};
    b.texture = texture;
    b.blend = 2;
    b.stage = 1;
    memcpy(b.corners, corners, sizeof b.corners);
    memcpy(b.uvs, uvs, sizeof b.uvs);
    memcpy(b.colors, colors, sizeof b.colors);
    b.prev_corners = prev;
    KelvoScene_AddBillboard(scene, &b);
}

static void submit_particle(KelvoScene *scene, const QorRemasterParticleQuad *q)
{
    const float colors[4][4] = {{q->color[0], q->color[1], q->color[2], q->color[3]},
                                {q->color[0], q->color[1], q->color[2], q->color[3]},
                                {q->color[0], q->color[1], q->color[2], q->color[3]},
                                {q->color[0], q->color[1], q->color[2], q->color[3]}};
    add_billboard(scene, q->texture, q->corners, q->uvs, colors, q->has_prev ? q->prev_corners : nullptr);
}

// The player's own craft hides what its view would put in the way.
static int hidden_own(const QorRemasterParticleQuad *q, const QorSnapshot *snap)
{
    // Applies to quads owned by the craft in the camera's slot; everything else stays visible. The
    // film overlay hides quads marked attached_b, the exterior view those marked attached_a.
    if (!snap || !q->has_owner || (int32_t)(q->owner_key & 0xFFFF) != snap->camera.craft_slot) return 0;
    return (q->attached_b && snap->camera.film_overlay) || (q->attached_a && snap->camera.exterior_view);
}

// Picks by region alone, so particles without an owner are included. They go to the scene in the
// order they were prepared.
void QorRemasterParticles_SubmitRegion(const QorRemasterParticles *particles, KelvoScene *scene,
                                       const QorSnapshot *snapshot, uint32_t region)
{
    if (!particles || !scene) return;
    for (uint32_t i = 0; i < particles->count; ++i) {
        const QorRemasterParticleQuad *q = &particles->quads[i];
        if (q->region != region || hidden_own(q, snapshot)) continue;
        submit_particle(scene, q);
    }
}

void QorRemasterParticles_SubmitOwner(const QorRemasterParticles *particles, KelvoScene *scene,
                                      const QorSnapshot *snapshot, uint16_t slot, uint16_t signature)
{
    if (!particles || !scene) return;
    const uint32_t key = (uint32_t)slot | (uint32_t)signature << 16;
    for (uint32_t i = 0; i < particles->count; ++i) {
        const QorRemasterParticleQuad *q = &particles->quads[i];
        // has_owner has to be tested as well, because the key is filled in for ownerless quads
        // too. The signature in the key tells apart owners that have used the same slot.
        if (!q->has_owner || q->owner_key != key || hidden_own(q, snapshot)) continue;
        submit_particle(scene, q);
    }
}

// ---- Trails ----

QorRemasterTrails *QorRemasterTrails_Create(void) { return (QorRemasterTrails *)calloc(1, sizeof(QorRemasterTrails)); }

void QorRemasterTrails_Destroy(QorRemasterTrails *trails)
{
    if (!trails) return;
    // The array is null until the first trail quad is needed, and freeing null does nothing.
    free(trails->quads);
    free(trails);
}

// One end of a segment: camera-space position, texture coordinate, fade and width factor.
struct TrailEnd {
    float c[3];
    // t counts repeats of the texture along the strip, fade scales alpha, and growth multiplies
    // the width.
    float t, fade, growth;
};

// What stays the same throughout one trail. The pointers are borrowed and need to last just as
// long as the build_trail call.
struct TrailBuild {
    QorRemasterTrails *trails;
    const QorRemasterEffectView *view;
    const QorRemasterSpriteFrame *frame;
    uint32_t argb, key, region;
};

// Interpolates depth, texture coordinate, fade and width together, so a cut end matches the uncut
// strip at that point.
static TrailEnd lerp_end(const TrailEnd &a, const TrailEnd &b, float f)
{
    TrailEnd out;
    for (int i = 0; i < 3; ++i) out.c[i] = a.c[i] + (b.c[i] - a.c[i]) * f;
    out.t = a.t + (b.t - a.t) * f;
    out.fade = a.fade + (b.fade - a.fade) * f;
    out.growth = a.growth + (b.growth - a.growth) * f;
    return out;
}

// Takes the next slot and doubles the array when it is full, up to the maximum. The pointer holds
// until the next call, which may move the array. The slot is not cleared, so the caller has to
// write the fields that are read later.
static QorRemasterTrailQuad *next_trail_quad(QorRemasterTrails *t)
{
    if (t->count >= t->capacity) {
        if (t->capacity >= QOR_REMASTER_TRAIL_QUADS_MAX) {
            t->cap_hit = 1;
            return nullptr;
        }
        uint32_t grown = t->capacity ? t->capacity * 2 : (uint32_t)QOR_REMASTER_TRAIL_QUADS_FIRST;
        if (grown > QOR_REMASTER_TRAIL_QUADS_MAX) grown = QOR_REMASTER_TRAIL_QUADS_MAX;
        // Kept in a separate variable because a failed realloc leaves the old block valid; the
        // quads so far are still submitted.
        QorRemasterTrailQuad *quads = (QorRemasterTrailQuad *)realloc(t->quads, grown * sizeof *quads);
        if (!quads) {
            t->cap_hit = 1;
            return nullptr;
        }
        t->quads = quads;
        t->capacity = grown;
    }
    return &t->quads[t->count++];
}

// One quad between two ends with their pixel offsets and v fractions.
static void emit_trail_quad(TrailBuild *b, const TrailEnd &s, const TrailEnd &e, const float os[2], const float oe[2],
                            float vs, float ve)
{
    const QorRemasterEffectView *v = b->view;
    // Pixel offsets become camera units at each end's own depth, as for particle strips.
    const float sx = os[0] * s.c[2] / v->focal_x, sy = os[1] * s.c[2] / v->focal_y;
    const float ex = oe[0] * e.c[2] / v->focal_x, ey = oe[1] * e.c[2] / v->focal_y;
    const float corners[4][3] = {{s.c[0] + sx, s.c[1] + sy, s.c[2]},
                                 {s.c[0] - sx, s.c[1] - sy, s.c[2]},
                                 {e.c[0] - ex, e.c[1] - ey, e.c[2]},
                                 {e.c[0] + ex, e.c[1] + ey, e.c[2]}};
    // Checked before a slot is taken, so a rejected piece uses none.
    for (const float *c : corners)
        if (!finite3(c)) return;
    QorRemasterTrailQuad *q = next_trail_quad(b->trails);
    if (!q) return;
    q->owner_key = b->key;
    q->region = b->region;
    q->texture = b->frame->texture;
    for (int i = 0; i < 4; ++i) to_scene(v, corners[i], q->corners[i]);
    const QorRemasterSpriteFrame *f = b->frame;
    // The fractions run within the frame's own range: 0.25 between v0 0.5 and v1 1.0 gives 0.625.
    const float v0 = f->v0 + vs * (f->v1 - f->v0), v1 = f->v0 + ve * (f->v1 - f->v0);
    const float uvs[4][2] = {{f->u1, v0}, {f->u0, v0}, {f->u0, v1}, {f->u1, v1}};
    memcpy(q->uvs, uvs, sizeof uvs);
    // Both corners of an end share its colour, so the fade runs along the strip and not across it.
    argb_to_linear(b->argb, s.fade, q->colors[0]);
    memcpy(q->colors[1], q->colors[0], sizeof q->colors[1]);
    argb_to_linear(b->argb, e.fade, q->colors[2]);
    memcpy(q->colors[3], q->colors[2], sizeof q->colors[3]);
}

// The segment split at whole values of t, the texture repeating every unit, at most 8 pieces.
// A piece that meets a whole value takes the repeat's edge it meets: 1 at its end while t
// rises, 1 at its start while t falls.
static void emit_trail_segment(TrailBuild *b, const TrailEnd &s, const TrailEnd &e, const float os[2],
                               const float oe[2])
{
    const float span = e.t - s.t;
    // With nearly constant t there is no whole value to split at, and the divisions by span below
    // would blow up.
    if (fabsf(span) < 0.000001f) {
        emit_trail_quad(b, s, e, os, oe, s.t - floorf(s.t), e.t - floorf(e.t));
        return;
    }
    const float dir = span > 0.0f ? 1.0f : -1.0f;
    // Rising from 0.5 to 2.25, the pieces end at t 1, 2 and 2.25 and show v 0.5 to 1, 0 to 1 and 0
    // to 0.25. Falling from 1.25 to 0.5, they show 0.25 to 0 and then 1 to 0.5.
    float a = 0.0f, ta = s.t;
    for (int piece = 0; piece < 8; ++piece) {
        // The small nudge makes a start that lies on a whole value look for the next one, not find
        // itself again.
        const float nudged = ta + 0.00001f * dir;
        const float whole = dir > 0.0f ? floorf(nudged) + 1.0f : ceilf(nudged) - 1.0f;
        float bfrac = (whole - s.t) / span;
        int last = 0;
        // A next whole value at or past the end, or one too close to advance, makes this the last
        // piece, which runs to the segment's end.
        if (bfrac - a < 0.000001f || bfrac >= 1.0f) bfrac = 1.0f, last = 1;
        const TrailEnd ps = lerp_end(s, e, a), pe = lerp_end(s, e, bfrac);
        const float pos[2] = {os[0] + (oe[0] - os[0]) * a, os[1] + (oe[1] - os[1]) * a};
        const float poe[2] = {os[0] + (oe[0] - os[0]) * bfrac, os[1] + (oe[1] - os[1]) * bfrac};
        const float tb = last ? e.t : whole;
        float vs = ta - floorf(ta), ve = tb - floorf(tb);
        if (!last && dir > 0.0f && fabsf(ve) <= 0.00001f) ve = 1.0f;
        if (piece > 0 && dir < 0.0f && fabsf(vs) <= 0.00001f) vs = 1.0f;
        emit_trail_quad(b, ps, pe, pos, poe, vs, ve);
        if (last) return;
        // The next piece starts from the exact whole value, not an interpolated one, so rounding
        // errors do not add up.
        a = bfrac, ta = whole;
    }
}

static const QorSnapshotFlightObject *trail_owner(const QorSnapshot *snap, const QorSnapshotTrail *t)
{
    const uint32_t n = snap->flight_object_count < QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS
                           ? snap->flight_object_count
                           : (uint32_t)QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS;
    // Slot and signature must both match, so an object that has taken over the slot of the trail's
    // owner is not mistaken for it.
    for (uint32_t i = 0; i < n; ++i) {
        const QorSnapshotFlightObject *o = &snap->flight_objects[i];
        if (o->slot == t->owner_slot && o->signature == t->owner_signature) return o;
    }
    return nullptr;
}

static void point_end(const QorRemasterEffectView *view, const QorSnapshotTrail *t, const QorSnapshotTrailPoint *p,
                      float age, TrailEnd *out)
{
    fl_effect_to_camera(view, p->position, nullptr, out->c);
    out->t = p->texture_v;
    // fade_end works as a rate, not as an age: with fade_start 0.2, fade_end 2 and age 0.5 the
    // fade is 1 - 2 * 0.3 = 0.4. It is held at 0 from below.
    out->fade = age < t->fade_start ? 1.0f : fmaxf(0.0f, 1.0f - t->fade_end * (age - t->fade_start));
    out->growth = 1.0f + age * t->bias;
}

// Walks the points in pairs, clips each segment at the near plane and emits it as part of a joined
// strip. Needs at least two points, which fl_trails_prepare checks.
static void build_trail(TrailBuild *b, const QorSnapshotTrail *t, const QorSnapshotTrailPoint *points)
{
    const QorRemasterEffectView *view = b->view;
    // Slightly beyond the near plane, so with a near plane of 0 the projection still divides by a
    // positive depth.
    const float clip = view->near + 0.0001f;
    TrailEnd first;
    point_end(view, t, &points[0], points[0].age, &first);
    // The width is set by the first point's depth, kept at least the near plane so a first point
    // at or behind the camera gives no infinite or flipped strip.
    const float k = 256.0f / fmaxf(first.c[2], view->near) * t->width;
    // Offset in pixels to each side before growth: width 2 at a first depth of 128 and scale 1
    // gives 256 / 128 * 2 = 4.
    const float scale = k * view->pixel_scale;
    TrailEnd start = first;
    int joined = 0;  // a segment was emitted and the strip goes on
    float prev_end_offset[2] = {0, 0};
    for (uint32_t i = 1; i < t->point_count; ++i) {
        float age = points[i].age;
        TrailEnd end;
        point_end(view, t, &points[i], age >= 1.0f ? 1.0f : age, &end);
        // Fade and growth keep their values for age 1; position and texture coordinate move. At
        // age 4 the end keeps a quarter of its distance from the start.
        if (age >= 1.0f) {
            // A point past its life is pulled toward the segment's start.
            const TrailEnd pulled = lerp_end(start, end, 1.0f / age);
            for (int c = 0; c < 3; ++c) end.c[c] = pulled.c[c];
            end.t = pulled.t;
        }
        // The unclipped end is kept, so the next segment is clipped from the real point and not
        // from the cut one.
        const TrailEnd next_start = end;
        TrailEnd s = start, e = end;
        int start_clipped = 0;
        const int s_front = s.c[2] >= clip, e_front = e.c[2] >= clip;
        // A segment wholly behind the clip depth breaks the strip, and the next visible one starts
        // with its own offset.
        if (!s_front && !e_front) {
            joined = 0;
            start = next_start;
            continue;
        }
        if (s_front && !e_front) {
            // The ends lie on opposite sides, so the divisor is not zero: from depth 3 to -1 with
            // the clip at 1 the fraction is -2 / -4 = 0.5. The depth is then set exactly, to
            // remove rounding.
            e = lerp_end(s, e, (clip - s.c[2]) / (e.c[2] - s.c[2]));
            e.c[2] = clip;
        } else if (!s_front && e_front) {
            s = lerp_end(s, e, (clip - s.c[2]) / (e.c[2] - s.c[2]));
            s.c[2] = clip;
            start_clipped = 1;
        }
        const float sxs = s.c[0] * view->focal_x / s.c[2], sys = s.c[1] * view->focal_y / s.c[2];
        const float sxe = e.c[0] * view->focal_x / e.c[2], sye = e.c[1] * view->focal_y / e.c[2];
        const float angle = atan2f(sys - sye, sxe - sxs);
        const float sn = sinf(angle), cs = cosf(angle);
        float os[2] = {sn * s.growth * scale, cs * s.growth * scale};
        const float oe[2] = {sn * e.growth * scale, cs * e.growth * scale};
        // Reusing the last end's offset makes neighbouring segments share an edge, so a bend
        // leaves no gap. A clipped start is a new point on the strip and uses its own direction.
        if (!start_clipped && joined) os[0] = prev_end_offset[0], os[1] = prev_end_offset[1];
        emit_trail_segment(b, s, e, os, oe);
        prev_end_offset[0] = oe[0], prev_end_offset[1] = oe[1];
        joined = 1;
        start = next_start;
    }
}

void fl_trails_prepare(QorRemasterTrails *r, const QorSnapshot *snap, const FlEffectFrames *frames,
                       const QorRemasterEffectView *view)
{
    if (!r) return;
    r->count = 0;
    r->cap_hit = 0;
    if (!snap || !frames || !frames->resolve || !view) return;
    const uint32_t trails =
        snap->trail_count < QOR_SNAPSHOT_MAX_TRAILS ? snap->trail_count : (uint32_t)QOR_SNAPSHOT_MAX_TRAILS;
    const uint32_t points = snap->trail_point_count < QOR_SNAPSHOT_MAX_TRAIL_POINTS
                                ? snap->trail_point_count
                                : (uint32_t)QOR_SNAPSHOT_MAX_TRAIL_POINTS;
    for (uint32_t i = 0; i < trails; ++i) {
        const QorSnapshotTrail *t = &snap->trails[i];
        // Same form as range_valid: the count is held against what is left after the first point.
        // A bad trail is skipped and the others go on.
        if (t->first_point > points || t->point_count > points - t->first_point) continue;
        const QorSnapshotFlightObject *owner = trail_owner(snap, t);
        // The owner supplies the render region, so a trail whose owner is not in the snapshot is
        // not drawn.
        if (!owner) continue;
        QorRemasterSpriteFrame frame;
        if (!resolve(frames, t->texture, t->texture_frame, &frame)) continue;
        if (t->point_count < 2 || !(view->focal_x > 0.0f) || !(view->focal_y > 0.0f)) continue;
        TrailBuild b = {r,
                        view,
                        &frame,
                        t->colour,
                        (uint32_t)t->owner_slot | (uint32_t)t->owner_signature << 16,
                        owner->render_region};
        // The build data points to the frame local to this pass of the loop; the quads copy what
        // they need before it goes out of scope.
        build_trail(&b, t, &snap->trail_points[t->first_point]);
    }
    if (r->cap_hit) Kelvo_LogWarn(channel, "prepared trail quad cap (%u) hit", (unsigned)QOR_REMASTER_TRAIL_QUADS_MAX);
}

void QorRemasterTrails_Prepare(QorRemasterTrails *trails, KelvoCommandBuffer *command_buffer,
                               const QorSnapshot *snapshot, QorRemasterAssets *assets,
                               const QorRemasterEffectView *view)
{
    if (!trails) return;
    trails->count = trails->cap_hit = 0;
    if (!command_buffer || !assets) return;
    const FlEffectFrames frames = fl_effect_frames(assets);
    fl_trails_prepare(trails, snapshot, &frames, view);
}

static void submit_trail(KelvoScene *scene, const QorRemasterTrailQuad *q)
{
    // The quad's own corners also serve as the previous ones, so a trail counts as unmoved; trail
    // quads are not matched with an earlier snapshot.
    add_billboard(scene, q->texture, q->corners, q->uvs, q->colors, q->corners);
}

void QorRemasterTrails_SubmitRegion(const QorRemasterTrails *trails, KelvoScene *scene, uint32_t region)
{
    if (!trails || !scene) return;
    for (uint32_t i = 0; i < trails->count; ++i)
        if (trails->quads[i].region == region) submit_trail(scene, &trails->quads[i]);
}

void QorRemasterTrails_SubmitOwner(const QorRemasterTrails *trails, KelvoScene *scene, uint16_t slot,
                                   uint16_t signature)
{
    if (!trails || !scene) return;
    // No test for an owner is needed here, unlike for particles: trails without one were dropped
    // during preparation.
    const uint32_t key = (uint32_t)slot | (uint32_t)signature << 16;
    for (uint32_t i = 0; i < trails->count; ++i)
        if (trails->quads[i].owner_key == key) submit_trail(scene, &trails->quads[i]);
}
