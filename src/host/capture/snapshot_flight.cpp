/*
 * Copies the running flight into the snapshot's write copy, one kind of thing at a time, so that
 * drawing can work from plain records instead of the game's live tables. The Note functions are
 * called while the game works and leave facts in globals that the game's own structures do not
 * hold; QorSnapshot_CaptureFlight reads them back later. The capture walks the object table first,
 * because the map looks its objects up in the list that walk produces, then adds trails,
 * particles, marks, camera, cockpit and backdrops. The lists have fixed capacities: an entry that
 * does not fit is left out and counted in `dropped`. Object references are mostly stored as a slot
 * together with that slot's signature.
 */
#include "host/capture/snapshot_flight.h"

#include <math.h>
#include <string.h>

#include "classic_render/glow_mark.h"
#include "classic_render/render_state.h"
#include "classic_render/renderer.h"
#include "combat/effects.h"
#include "combat/starfield.h"
#include "flight/flight.h"
#include "flight/flight_palette.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "hangar/hangar.h"
#include "host/capture/snapshot_export.h"
#include "host/capture/snapshot_flight_map.h"
#include "host/capture/snapshot_hud.h"
#include "host/runtime/math3d.h"
#include "host/snapshot/snapshot.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// Side tables parallel to the two patch pools: entry i describes patch i. They must be at least as
// long as GLOW_MARK_PATCHES and BLAST_MARK_PATCHES, since patch_meta and capture_marks index them
// by a patch's place in its pool.
QorGlowMarkMeta g_glow_mark_meta[24];
QorGlowMarkMeta g_blast_mark_meta[32];
// One counter serves both pools, so a generation identifies an allocation across the two until the
// 32 bits wrap. It is raised before use, which leaves 0 for a patch whose allocation was never
// noted.
uint32_t g_glow_mark_generation;
// While this is 0 the count below is ignored, so a noted count of zero streaks differs from no
// count noted at all.
uint8_t g_hyperspace_visible_streak_valid;
uint32_t g_hyperspace_visible_streak_count;

// The segment limit is 255 because a backdrop's segment count is stored in one byte. The laser
// target type serves both as an index into g_modelTypeTable and as the object type the target must
// have.
enum { TRAIL_POINTS_PER_TRAIL = 256, BACKDROP_MAX_SEGMENTS = 255, LASER_TARGET_TYPE = 306 };

// ---------------------------------------------------------------- notes

void QorSnapshot_NoteHyperspaceVisibleStreakCount(int32_t count)
{
    // Negative counts become 0 before the cast; cast first, -1 would turn into a huge unsigned
    // number and limit nothing.
    if (count < 0) count = 0;
    g_hyperspace_visible_streak_count =
        (uint32_t)(count > QOR_SNAPSHOT_MAX_STREAKS ? (int32_t)QOR_SNAPSHOT_MAX_STREAKS : count);
    g_hyperspace_visible_streak_valid = 1;
}

// Drops the noted count, so that the next capture takes the game's own streak count.
// capture_hyperspace clears only the valid flag, and does so itself once the player's hyperspace
// state is 0.
void QorSnapshot_ForgetHyperspaceVisibleStreaks(void)
{
    g_hyperspace_visible_streak_valid = 0;
    g_hyperspace_visible_streak_count = 0;
}

// The meta of a patch of either pool; null for any other pointer.
static QorGlowMarkMeta *patch_meta(const void *patch)
{
    // The range tests decide which pool the pointer belongs to, and the subtraction then gives the
    // patch's index in elements, not bytes: the pool's start plus 3 selects meta entry 3.
    const GlowMarkPatch *p = (const GlowMarkPatch *)patch;
    if (p >= g_glowMarkPatchPool && p < g_glowMarkPatchPool + GLOW_MARK_PATCHES)
        return &g_glow_mark_meta[p - g_glowMarkPatchPool];
    if (p >= g_blastMarkPatchPool && p < g_blastMarkPatchPool + BLAST_MARK_PATCHES)
        return &g_blast_mark_meta[p - g_blastMarkPatchPool];
    return nullptr;
}

// Must come first for a newly taken patch: it wipes what the previous user of the patch left,
// including projector scales and mesh bits, and stamps a new generation so that a reused patch can
// be told from its earlier life.
void QorSnapshot_NoteGlowMarkAllocation(const void *patch, int32_t type)
{
    QorGlowMarkMeta *meta = patch_meta(patch);
    if (!meta) return;
    memset(meta, 0, sizeof *meta);
    meta->type = (uint16_t)type;
    meta->generation = ++g_glow_mark_generation;
}

// Starts a new projection for the patch and empties its mesh set, so meshes have to be noted after
// this call or they are lost. Type and generation stay as the allocation set them.
void QorSnapshot_NoteGlowMarkProjector(const void *patch, float inverse_scale_u, float inverse_scale_v, int32_t flag)
{
    QorGlowMarkMeta *meta = patch_meta(patch);
    if (!meta) return;
    meta->meshes = 0;
    meta->inverse_scale[0] = inverse_scale_u;
    meta->inverse_scale[1] = inverse_scale_v;
    meta->projected = flag != 0;
}

void QorSnapshot_NoteGlowMarkMesh(const void *patch, int32_t mesh)
{
    QorGlowMarkMeta *meta = patch_meta(patch);
    // One bit per mesh: meshes 0 and 5 give 0x21. The constant has to be 64 bits wide for the
    // higher meshes, and a number outside 0 to 63 is ignored because such a shift is undefined.
    if (meta && mesh >= 0 && mesh < 64) meta->meshes |= 1ull << mesh;
}

// ---------------------------------------------------------------- helpers

static const PlayerRecord *local_player(void)
{
    // Stands in when there is no local player, so callers need no null test. It is rebuilt on each
    // such call, and the slot fields get explicit "none" values because a plain 0 would name a
    // real slot.
    static PlayerRecord none;
    if (PlayerRecord *p = Player_Local()) return p;
    memset(&none, 0, sizeof none);
    none.craftSlot = PLAYER_NO_CRAFT;
    none.target = -1;
    none.camera.camObject = PLAYER_NO_CRAFT;
    return &none;
}

// Works out a region and class from the slot number alone. Class 1 is a region's main block, 3 the
// rest of that region's slots, 2 the local transient range; region 255 with class 0 means the slot
// belongs nowhere. With 100 slots per region of which 80 are main, slot 279 gives region 2, class
// 1 (79 < 80), and slot 285 gives region 2, class 3.
void QorSnapshotFlight_SlotRegion(int32_t slot, uint8_t *out_region, uint8_t *out_class)
{
    *out_region = 255;
    *out_class = 0;
    // Transient slots are tested first because they are not divided among regions: they take the
    // local player's region. If that region is not below the mission's count, the "nowhere" values
    // stand.
    if (slot >= g_localTransientSlotStart && slot < g_localTransientSlotEnd) {
        int32_t region = local_player()->region;
        if (g_missionRegionCount > 0 && region < g_missionRegionCount) {
            *out_region = (uint8_t)region;
            *out_class = 2;
        }
        return;
    }
    // Besides rejecting slots outside the region blocks, this keeps the division below from
    // dividing by zero when no layout has been set up.
    if (slot < 0 || slot >= g_regionObjectSlotEnd || g_missionRegionCount <= 0 || g_objectSlotsPerRegion <= 0 ||
        g_mainObjectSlotsPerRegion > g_objectSlotsPerRegion)
        return;
    int32_t region = slot / g_objectSlotsPerRegion;
    // 255 is already the mark for no region, so a region that high could not be told from it in
    // the one-byte result.
    if (region >= 255 || region >= g_missionRegionCount) return;
    *out_region = (uint8_t)region;
    *out_class = slot % g_objectSlotsPerRegion < g_mainObjectSlotsPerRegion ? 1 : 3;
}

// Gives 0 when the slot holds no live object, which lets a reference to a vanished object be
// stored without a separate test.
static uint16_t live_signature(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    return o ? o->signature : 0;
}

// Follows object, mobile part and craft, and gives null as soon as one of them is absent, so the
// caller tests once.
static const CraftRecord *slot_craft(const ObjectSlot *o)
{
    return o && o->mobileObject ? o->mobileObject->craft : nullptr;
}

// Row 0 holds component states, row 1 mesh rotations and row 2 component hit points, by mesh. The
// whole block is cleared first, so a source array shorter than 50 bytes leaves zeros at the end of
// its row; none may be longer, or it would run into the next row.
void QorSnapshotFlight_CraftMeshStates(const CraftRecord *craft, uint8_t out[3][50])
{
    uint8_t *bytes = &out[0][0];
    memset(bytes, 0, 3 * 50);
    memcpy(out[0], craft->componentState, sizeof craft->componentState);
    memcpy(out[1], craft->meshRotation, sizeof craft->meshRotation);
    memcpy(out[2], craft->componentHp, sizeof craft->componentHp);
}

// The order is a contract with callers: capture_object spreads entries 0 to 3 over craft_flags_a
// to craft_flags_d.
void QorSnapshotFlight_CraftRates(const CraftRecord *craft, uint8_t out[4])
{
    out[0] = craft->shieldRate;
    out[1] = craft->laserRate;
    out[2] = craft->beamRate;
    out[3] = craft->shieldMode;
}

static void ints_to_floats(float *out, const int32_t *in, int n)
{
    for (int i = 0; i < n; i++) out[i] = (float)in[i];
}

// ---------------------------------------------------------------- objects

static uint32_t knocked_out_engines(int32_t slot)
{
    uint32_t bits = 0;
    // Engines from 32 up have no bit in the result, and shifting by that much would be undefined.
    for (const EngineKnockoutMark *m = g_objRenderState[slot].knockouts; m; m = m->next)
        if (m->engine_index < 32) bits |= 1u << m->engine_index;
    return bits;
}

// Axes the game never built are all zero: the flight starts with every orientation marked
// fresh, so a wave's followers, placed by their leader's frame, keep none until they turn. They
// are no frame to draw by, and the record marks them stale so that the angles orient them.
static int axes_built(const MobileObject *m)
{
    for (const auto &axis : m->axes)
        if (axis[0] || axis[1] || axis[2]) return 1;
    return 0;
}

// Fills the record in three layers: what every object has, then the mobile part, then the craft.
// The function returns at the first missing layer, leaving the later fields zero, and has_mobile
// and has_craft tell a reader which layers were filled.
static void capture_object(QorSnapshot *s, int32_t slot, const ObjectSlot *o)
{
    if (s->flight_object_count >= QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS) {
        s->dropped++;
        return;
    }
    QorSnapshotFlightObject *r = &s->flight_objects[s->flight_object_count++];
    memset(r, 0, sizeof *r);
    // 0xFFFF means nothing is carried. The memset's 0 would name slot 0, so this has to be set
    // before any of the early returns.
    r->link_slot = 0xFFFF;
    r->signature = o->signature;
    r->slot = (uint16_t)slot;
    r->type = o->objectType;
    r->genus = o->genus;
    r->flight_group = o->flightGroup;
    r->region = o->region;
    // The slot's own region and class are kept beside the object's `region` field; the two come
    // from different sources and need not agree.
    QorSnapshotFlight_SlotRegion(slot, &r->render_region, &r->slot_class);
    r->slot_subtype = o->visualVariant;
    r->slot_value = o->strength;
    const int32_t position[3] = {o->worldX, o->worldY, o->worldZ};
    memcpy(r->position, position, sizeof r->position);
    // An object with no mobile part has no previous position, so the current one is stored for
    // both. For a mobile object this is overwritten further down.
    memcpy(r->motion_position, position, sizeof r->motion_position);
    r->yaw = o->yaw;
    r->pitch = o->pitch;
    r->roll = o->roll;
    r->fourth_word = o->spin;
    r->owning_player = o->ownerPlayer;

    const MobileObject *m = o->mobileObject;
    if (!m) return;
    r->has_mobile = 1;
    r->iff = m->iff;
    r->team = m->team;
    r->motion_state_a = m->motionClass;
    r->motion_state_b = m->moveDirDirty;
    r->mobile_flag = m->nodeSwitchIndex;
    // Stale axes are still copied below, so a reader has to look at this flag before orienting by
    // them and use yaw, pitch and roll when it is set.
    r->orientation_stale = m->orientDirty || !axes_built(m);
    r->parent_slot = m->ownerSlot;
    r->speed = m->speed;
    r->mobile_word = m->originType;
    r->mobile_counter = m->lifetime;
    for (int i = 0; i < 3; i++) r->spin_pivot[i] = (float)m->spinPivot[i];
    // The previous world position replaces the current one stored above, so the difference between
    // the two fields is the object's latest movement.
    memcpy(r->motion_position, m->prevWorldPos, sizeof r->motion_position);
    memcpy(r->axis_a, m->axes[OBJECT_AXIS_SIDE], sizeof r->axis_a);
    memcpy(r->axis_c, m->axes[OBJECT_AXIS_FORWARD], sizeof r->axis_c);
    memcpy(r->axis_b, m->axes[OBJECT_AXIS_UP], sizeof r->axis_b);
    r->spin_angle = (uint16_t)m->spinAngle;
    memcpy(r->spin_axis, m->spinAxis, sizeof r->spin_axis);

    const CraftRecord *c = m->craft;
    if (!c) return;
    r->has_craft = 1;
    r->craft_state = c->state;
    r->craft_target_slot = c->ai.target;
    // 0xFFFF is the craft's "no target" value and is not looked up. A target that is no longer
    // live also gets signature 0, while its slot number is kept.
    r->craft_target_signature = c->ai.target != 0xFFFF ? live_signature(c->ai.target) : 0;
    r->craft_systems = c->systemFlags;
    r->craft_status_word = c->componentFlags;
    QorSnapshotFlight_CraftMeshStates(c, r->mesh_states);
    uint8_t rates[4];
    QorSnapshotFlight_CraftRates(c, rates);
    r->craft_flags_a = rates[0];
    r->craft_secondary_systems_set = c->systemFlagsWorking != 0;
    r->craft_flags_b = rates[1];
    r->craft_flags_c = rates[2];
    r->craft_flags_d = rates[3];
    r->flame_frame = c->damageBillboard;
    r->throttle = c->throttle;
    r->engine_output = c->engineOutput;
    r->craft_word = (uint16_t)c->beamEnergy;
    // The link is filled only if the carried object is still live; otherwise link_slot keeps
    // 0xFFFF, even though the craft still names a slot.
    if (const ObjectSlot *carried = c->carriedObject != 0xFFFF ? Object_LiveSlot(c->carriedObject) : nullptr) {
        r->link_slot = c->carriedObject;
        r->link_signature = carried->signature;
    }
    // Render state may not exist, and this walk of the object table also reaches slots past the
    // region objects, so both are checked before the array is indexed.
    if (g_objRenderState && slot < g_regionObjectSlotEnd) r->knocked_out_engines = knocked_out_engines(slot);
    // The classic reticle marks the point a million units along the nose while the pilot looks
    // aside; stale axes would point it the old way, and the scene then keeps the view's centre.
    if (slot == local_player()->craftSlot && !r->orientation_stale) {
        r->cockpit_offset_valid = 1;
        memcpy(r->cockpit_offset, m->axes[OBJECT_AXIS_FORWARD], sizeof r->cockpit_offset);
    }
}

// ---------------------------------------------------------------- trails

static void capture_trails(QorSnapshot *s, int32_t slot, const ObjectSlot *o)
{
    for (const ObjectTrailEmitter *e = g_objRenderState[slot].trails; e; e = e->next) {
        if (s->trail_count >= QOR_SNAPSHOT_MAX_TRAILS) {
            s->dropped++;
            return;
        }
        QorSnapshotTrail *t = &s->trails[s->trail_count++];
        t->owner_slot = (uint16_t)slot;
        t->owner_signature = o->signature;
        t->kind = e->kind;
        t->texture = e->texture;
        t->texture_frame = 1;
        t->colour = e->colour;
        t->width = e->width;
        t->bias = e->taper;
        t->fade_start = e->fadeStart;
        t->fade_end = e->fadeRate;
        t->emitter_value = (uint32_t)e->spawnOffset;
        // Taken before any point is added, because the loop below advances trail_point_count. The
        // points of a trail must be stored without a gap, since only the start and the count are
        // recorded.
        t->first_point = s->trail_point_count;
        t->point_count = 0;
        for (const ObjectTrailPoint *p = e->points; p; p = p->next) {
            // A trail that is too long keeps the points at the head of its list and counts as one
            // drop, however many are cut. The loop then goes on with the next emitter, which may
            // end up with no points if the shared array is full.
            if (t->point_count >= TRAIL_POINTS_PER_TRAIL || s->trail_point_count >= QOR_SNAPSHOT_MAX_TRAIL_POINTS) {
                s->dropped++;
                break;
            }
            QorSnapshotTrailPoint *out = &s->trail_points[s->trail_point_count++];
            memcpy(out->position, p->exactPos, sizeof out->position);
            out->spawn_time = p->birthTime;
            out->age = p->ageFraction;
            out->texture_v = p->fade;
            t->point_count++;
        }
    }
}

// ---------------------------------------------------------------- particle effects

// Local effect coordinates to the owner's world frame: v' = v rows, plus the emitter.
struct OwnerTransform {
    // Side, negated forward and up axis, one per row, scaled from 16-bit integers so that 32767
    // becomes 1.0. If the owner's component spins, the spin is already multiplied in.
    float rows[9];
    int32_t position[3];
    float offset[3];  // the effect's local offset in world axes
};

// Returns 0 when the owner has no mobile part and so no axes to orient by; `out` is then not
// filled. Otherwise `rows` turns particle positions, while `offset` is the emitter's place,
// already rotated and relative to the owner's position.
static int owner_transform(const ObjectSlot *owner, const ParticleEffect *effect, OwnerTransform *out)
{
    const MobileObject *m = owner->mobileObject;
    if (!m) return 0;
    const float unit = 1.0f / 32767.0f;
    const int16_t *axes[3] = {m->axes[OBJECT_AXIS_SIDE], m->axes[OBJECT_AXIS_FORWARD], m->axes[OBJECT_AXIS_UP]};
    const float sign[3] = {1.0f, -1.0f, 1.0f};
    for (int row = 0; row < 3; row++)
        for (int k = 0; k < 3; k++) out->rows[row * 3 + k] = sign[row] * (float)axes[row][k] * unit;
    float offset[3] = {effect->offset[0], effect->offset[1], effect->offset[2]};
    float object_rows[9];
    // The unspun rows are kept because the offset and the particles take different paths: the
    // offset is spun about the pivot by hand and then needs only the owner's orientation. Using
    // the combined rows on it would apply the spin twice.
    memcpy(object_rows, out->rows, sizeof object_rows);
    if (m->spinAngle != 0) {
        // The effect sits on a spinning component: spin about the pivot first, then orient.
        float axis_angle[4] = {m->spinAxis[0], m->spinAxis[1], m->spinAxis[2],
                               -(float)(uint16_t)m->spinAngle * (6.28318530717958647692f / 65536.0f)};
        float spin[9];
        Math3D_BuildAxisAngleMatrix(spin, axis_angle);
        float local[3];
        // The rotation turns about the origin, so the pivot is moved there first and added back
        // afterwards.
        for (int k = 0; k < 3; k++) local[k] = offset[k] - (float)m->spinPivot[k];
        Math3D_RotateVec3(local, spin);
        for (int k = 0; k < 3; k++) offset[k] = local[k] + (float)m->spinPivot[k];
        // The product is left in `spin`, with the spin applied before the owner's orientation;
        // with row vectors the first rotation stands on the left.
        Math3D_MulMatrix3x3(spin, out->rows);
        memcpy(out->rows, spin, sizeof spin);
    }
    Math3D_RotateVec3(offset, object_rows);
    memcpy(out->offset, offset, sizeof offset);
    const int32_t position[3] = {owner->worldX, owner->worldY, owner->worldZ};
    memcpy(out->position, position, sizeof out->position);
    return 1;
}

// Frame numbers start at 1, and 1 is also the answer when there is no animation to follow. With
// age 48, an inverse lifetime of 1/64, 8 cycles and 4 frames, t is 6, the remainder is 2 and the
// frame is 3.
static uint16_t particle_frame(const ParticleEffect *effect, const ParticleRecord *p)
{
    int32_t frames = effect->frameCount;
    if (frames <= 0 || !effect->tmpl) return 1;
    double t = trunc((double)p->age * (double)effect->tmpl->invLifetime * (double)effect->animCycles);
    // An infinite or NaN product must not reach the integer conversion below, which is undefined
    // for such values.
    if (!isfinite(t)) return 1;
    double m = fmod(t, (double)frames);
    // fmod keeps the sign of its first argument, so a negative age would otherwise give a frame
    // below 1.
    if (m < 0) m += frames;
    return (uint16_t)((int32_t)m + 1);
}

// 0 when the effect table is full and the particle step has to stop.
static int capture_effect(QorSnapshot *s, const ParticleEffect *effect, const ObjectSlot *owner, int32_t slot,
                          int child)
{
    const int has_particles = effect->liveRecords && effect->liveCount > 0;
    // An attached effect is recorded even with no live particles; other effects without any are
    // skipped, which counts as success and not as a drop.
    const int attached = owner && !child && effect->type != 1;
    if (!attached && !has_particles) return 1;
    if (s->particle_effect_count >= QOR_SNAPSHOT_MAX_PARTICLE_EFFECTS) {
        s->dropped++;
        return 0;
    }
    const int mirrored = effect->worldSpace != 0;
    OwnerTransform transform;
    const int transformed = !mirrored && owner;
    // Done before a table entry is claimed, so that an owner without axes leaves no half-filled
    // record behind.
    if (transformed && !owner_transform(owner, effect, &transform)) return 1;
    if (!transformed) {
        static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        memcpy(transform.rows, identity, sizeof identity);
    }

    QorSnapshotParticleEffect *r = &s->particle_effects[s->particle_effect_count++];
    memset(r, 0, sizeof *r);
    const ParticleEffectTemplate *tmpl = effect->tmpl;
    r->id = (uint32_t)Particle_SnapshotEffectId(effect);
    r->owner_slot = owner ? (uint16_t)slot : 0xFFFF;
    r->owner_signature = owner ? owner->signature : 0;
    r->source = owner ? 1 : 0;
    if (owner) {
        uint8_t slot_class;
        QorSnapshotFlight_SlotRegion(slot, &r->render_region, &slot_class);
    } else {
        r->render_region = local_player()->region;
    }
    r->type = (uint8_t)effect->type;
    // Stretched particles get mode 1 in world space and 2 in the effect's local frame; 0 from the
    // memset means they are not stretched.
    if (effect->stretched) r->mode = mirrored ? 1 : 2;
    r->top_level_a = r->top_level_b = !child && !mirrored;
    r->light = (uint8_t)attached;
    r->texture = effect->frameCount && effect->textureId ? effect->textureId : (tmpl ? tmpl->textureId : 0);
    r->flags = tmpl ? (uint32_t)tmpl->renderFlags : 0;
    r->first_particle = s->particle_count;
    if (mirrored) {
        // When no split integer and fraction point is available, the whole origin goes into the
        // fraction and the integer part keeps the memset's zeros, so the sum of the two is still
        // the position.
        if (!Particle_SnapshotEffectPoint(effect, r->emitter_int, r->emitter_frac))
            memcpy(r->emitter_frac, effect->origin, sizeof r->emitter_frac);
    } else if (owner) {
        memcpy(r->emitter_int, transform.position, sizeof r->emitter_int);
        memcpy(r->emitter_frac, transform.offset, sizeof r->emitter_frac);
    } else {
        memcpy(r->emitter_frac, effect->origin, sizeof r->emitter_frac);
    }

    int32_t n = 0;
    for (const ParticleRecord *p = effect->liveRecords; p; p = p->next, n++) {
        // The list is not trusted to match liveCount: a longer one is cut there, counted as one
        // drop, and cannot run on without end.
        if (n >= effect->liveCount || s->particle_count >= QOR_SNAPSHOT_MAX_PARTICLES) {
            s->dropped++;
            break;
        }
        QorSnapshotParticle *q = &s->particles[s->particle_count++];
        q->id = (uint32_t)Particle_SnapshotRecordId(p);
        q->colour = p->colour;
        q->size = tmpl ? (float)tmpl->sizeScale * p->size : 0.0f;
        q->frame = particle_frame(effect, p);
        if (mirrored) {
            if (!Particle_SnapshotRecordPoint(p, q->position_int, q->position_frac)) {
                // Unlike the effect record, the particle record is not cleared beforehand, so the
                // integer part has to be zeroed here or it would hold values from an earlier
                // capture.
                memset(q->position_int, 0, sizeof q->position_int);
                memcpy(q->position_frac, p->pos, sizeof q->position_frac);
            }
            memcpy(q->tail_int, q->position_int, sizeof q->tail_int);
            // The tail lies behind the particle, against its velocity. It shares the head's
            // integer part, so only the fraction differs.
            for (int k = 0; k < 3; k++) q->tail_frac[k] = q->position_frac[k] - 0.5f * p->vel[k];
        } else {
            float pos[3] = {p->pos[0], p->pos[1], p->pos[2]};
            float tail[3];
            // The tail is formed in local coordinates, before the rotation, so that it turns with
            // the owner just as the head does.
            for (int k = 0; k < 3; k++) tail[k] = p->pos[k] - 0.1f * p->vel[k];
            Math3D_RotateVec3(pos, transform.rows);
            Math3D_RotateVec3(tail, transform.rows);
            for (int k = 0; k < 3; k++) {
                q->position_frac[k] = pos[k] + r->emitter_frac[k];
                q->tail_frac[k] = tail[k] + r->emitter_frac[k];
            }
            // The owner's world position stays in integers and the floats carry only the small
            // distance from it, which keeps their precision at large coordinates.
            memcpy(q->position_int, r->emitter_int, sizeof q->position_int);
            memcpy(q->tail_int, r->emitter_int, sizeof q->tail_int);
        }
        r->particle_count++;
    }
    return 1;
}

// Children hang off the effect's particle records and are captured before it.
static int capture_effect_list(QorSnapshot *s, const ParticleEffect *list, const ObjectSlot *owner, int32_t slot)
{
    int followed = 0;
    for (const ParticleEffect *e = list; e && followed < QOR_SNAPSHOT_MAX_PARTICLE_EFFECTS; e = e->next, followed++) {
        // Only effects with an emit callback are searched for children, and only the first child
        // of each particle is taken.
        if (e->onEmit) {
            int32_t n = 0;
            for (const ParticleRecord *p = e->liveRecords; p && n < e->liveCount; p = p->next, n++) {
                const ParticleEffect *c = p->children;
                if (c && c->liveRecords && c->liveCount > 0 && !capture_effect(s, c, owner, slot, 1)) return 0;
            }
        }
        if (!capture_effect(s, e, owner, slot, 0)) return 0;
    }
    return 1;
}

// The slots that are both region objects and inside the object table; the trail and particle walks
// use it as the bound for indexing both g_objectTable and g_objRenderState.
static int32_t region_object_end(void)
{
    return g_regionObjectSlotEnd < g_objectTableSlotCount ? g_regionObjectSlotEnd : g_objectTableSlotCount;
}

static void capture_particles(QorSnapshot *s)
{
    // Effects without an owner go first and so have first claim on the table. Once it is full, no
    // object's effects are looked at.
    if (!capture_effect_list(s, g_worldParticleEffects, nullptr, -1)) return;
    const int32_t end = region_object_end();
    for (int32_t slot = 0; slot < end; slot++) {
        const ObjectSlot *o = &g_objectTable[slot];
        if (o->objectType && !capture_effect_list(s, g_objRenderState[slot].effects, o, slot)) return;
    }
}

// ---------------------------------------------------------------- glow marks

static void capture_marks(QorSnapshot *s, const GlowMarkPatch *pool, const QorGlowMarkMeta *metas, int32_t count,
                          uint8_t pool_number)
{
    for (int32_t i = 0; i < count; i++) {
        const GlowMarkPatch *p = &pool[i];
        // A mark whose object is gone is skipped, which also makes the direct g_objectTable lookup
        // below valid.
        if (!p->active || !Object_LiveSlot(p->objectSlot)) continue;
        if (s->glow_mark_count >= QOR_SNAPSHOT_MAX_GLOW_MARKS) {
            s->dropped++;
            // Going on instead of stopping makes `dropped` rise once for each remaining mark that
            // should have been stored.
            continue;
        }
        const QorGlowMarkMeta *meta = &metas[i];
        QorSnapshotGlowMark *g = &s->glow_marks[s->glow_mark_count++];
        g->owner_slot = p->objectSlot;
        g->owner_signature = g_objectTable[p->objectSlot].signature;
        g->pool = pool_number;
        g->index = (uint8_t)i;
        g->projected = meta->projected;
        g->persistent = p->permanent != 0;
        g->generation = meta->generation;
        g->type = p->markType;
        // The field depends on the pool: a blast mark gives the type noted at its allocation, a
        // glow mark the low 16 bits of its age.
        g->frame = pool_number ? meta->type : (uint16_t)(p->age & 0xFFFF);
        g->age = p->age;
        memcpy(g->centre, p->origin, sizeof g->centre);
        memcpy(g->vector1, p->planeNormal, sizeof g->vector1);
        memcpy(g->vector2, p->uAxis, sizeof g->vector2);
        memcpy(g->vector3, p->vAxis, sizeof g->vector3);
        memcpy(g->inverse_scale, meta->inverse_scale, sizeof g->inverse_scale);
        g->layer = p->planeOffset;
        g->meshes = meta->meshes;
    }
}

// ---------------------------------------------------------------- camera, pulses, cockpit, backdrops

static const TarnholdLaserRegion *region_laser(int32_t region)
{
    // Null for a region outside the table. Callers have to test for that unless they have already
    // checked the region themselves.
    return region >= 0 && region < MISSION_MAX_REGIONS ? &g_tarnholdTunnelLaserRegions[region] : nullptr;
}

// The laser shows while its region has the station and the current shot's beam exists.
static int laser_active(const TarnholdLaserRegion *laser) { return laser && laser->enabled && laser->fired; }

static void capture_camera(QorSnapshot *s, const PlayerRecord *player)
{
    QorSnapshotCamera *c = &s->camera;
    const int32_t camera[3] = {player->camera.camX, player->camera.camY, player->camera.camZ};
    memcpy(c->position, camera, sizeof c->position);
    FVIEW_CopyRenderCameraRows(c->rows);
    c->yaw = player->camera.camHeading;
    c->pitch = player->camera.camPitch;
    c->roll = player->camera.camRoll;
    c->fourth_word = player->camera.camYawOffset;
    c->focus_slot = player->camera.camObject;
    c->craft_slot = player->craftSlot;
    c->floor = g_launchBaseZ;
    c->launch_reference = g_launchRefObjIdx;
    c->exterior_view = player->camera.camExternal != 0;
    c->cockpit_view = player->cockpitModelState[1];
    c->hyperspace_phase = player->hyperspaceState;
    c->region = player->region;
    c->map_mode = player->mapViewMode;
    c->film_overlay = g_filmPlaybackMode != 0 && g_filmOverlayActive;
    c->hangar = g_inHangarReady != 0;
    c->battle_station_mission = g_missionHeader.missionKind == MISSION_KIND_BATTLE_STATION;
    const TarnholdLaserRegion *laser = region_laser(player->region);
    c->battle_station_laser = (uint8_t)laser_active(laser);
    memset(c->laser_origin, 0, sizeof c->laser_origin);
    // The laser pointer may be null, but battle_station_laser is set only when laser_active found
    // it non-null. The origin stays zero otherwise.
    if (c->battle_station_laser) memcpy(c->laser_origin, laser->origin, sizeof c->laser_origin);
    c->projection_scale = g_projScaleInt;
    c->viewport_width = g_flightVpWidth;
    c->viewport_height = g_flightVpHeight;
    c->viewport_center_x = g_flightVpCenterX;
    c->viewport_center_y = g_flightVpCenterY;
    c->projection_y_offset = g_projOffsetY;
    c->screen_width = g_screenWidth;
    c->screen_height = g_screenHeight;
    c->brightness = g_flightBrightnessScaleQ8;
    c->valid = 1;
    c->laser_target = 0;
    c->laser_target_ratio = 0.0f;
    c->laser_target_valid = 0;
    const int32_t size = g_modelTypeTable[LASER_TARGET_TYPE].value;
    const ObjectSlot *target = laser ? Object_LiveSlot(laser->target) : nullptr;
    // A live object is not enough: the slot may hold something of another type, and the size check
    // prevents a division by zero.
    if (target && target->objectType == LASER_TARGET_TYPE && size > 0) {
        // The slot goes in the low half and the signature in the high half: slot 5 with signature
        // 2 gives 0x00020005.
        c->laser_target = ((uint32_t)laser->target & 0xFFFF) | (uint32_t)target->signature << 16;
        // The sign is flipped and the distance expressed as a share of the target type's size: a
        // beam distance of -50 with size 200 gives 0.25.
        c->laser_target_ratio = -laser->beamDistance / (float)size;
        c->laser_target_valid = 1;
    }
}

static void capture_light_pulses(QorSnapshot *s)
{
    // Pulses keep their index, so inactive ones are copied as well and marked by `active` instead
    // of being left out.
    for (int i = 0; i < QOR_SNAPSHOT_MAX_LIGHT_PULSES; i++) {
        const PlayerLightPulse *p = &g_localPlayerLightPulses[i];
        QorSnapshotLightPulse *out = &s->light_pulses[i];
        out->active = p->on != 0;
        out->start_time = p->startTime;
        out->period = p->period;
        out->rate = p->inversePeriod;
        out->ramp_width = p->ramp;
        out->intensity = p->intensity;
        out->range = p->range;
        out->colour[0] = p->red, out->colour[1] = p->green, out->colour[2] = p->blue;
    }
    s->light_pulses_active = g_localPlayerLightPulseActive;
}

// Cuts a name that is too long and still ends it with a zero byte. The size must be at least 1,
// because size - 1 would wrap round at 0.
static void copy_name(char *dest, size_t size, const char *name)
{
    size_t n = strnlen(name, size - 1);
    memcpy(dest, name, n);
    dest[n] = 0;
}

static void capture_cockpit(QorSnapshot *s, const PlayerRecord *player)
{
    QorSnapshotCockpit *c = &s->cockpit;
    memset(c, 0, sizeof *c);
    // With no craft the record stays all zero, so `valid` is 0 and both model names are empty.
    if (player->craftSlot < 0 || player->craftSlot == PLAYER_NO_CRAFT) return;
    c->seat = (uint8_t)player->seat;
    int32_t handle = 0;
    if (c->seat == 0) {
        handle = g_cockpitModel;
    } else if (c->seat <= 2) {
        const CraftRecord *craft = slot_craft(Object_LiveSlot(player->craftSlot));
        // Turns seat 1 into 0 and seat 2 into 1, the index of that seat's cockpit type in the
        // model definition.
        const int32_t pick = (c->seat - 1) & 1;
        if (craft && craft->modelDefIndex < MODEL_DEF_COUNT) {
            const ModelDef *d = &g_modelDefs[craft->modelDefIndex];
            uint16_t type = d->seat_cockpit_types[pick];
            // Both ends are tested before the lookup; type 0 or one beyond the table leaves the
            // handle at 0.
            handle = type && type < MODEL_TYPE_COUNT ? g_loadedModels[type] : 0;
            // Each seat has two gunner positions, each with the model's gunner value while the
            // model has that many (the values creation once copied into the craft record, whose
            // bytes now hold the engine emitters).
            for (int k = 0; k < 2; k++) c->seat_values[k] = 2 * pick + k < d->gunner_count ? d->gunner_value : 0;
        }
    }
    // The cockpit model shows in the cockpit view while the cockpit look is on and the seat has a
    // model loaded, as the classic view queues it: `look` for the pilot's seat, `toggle` for the
    // turret seats.
    c->look = player->lookEnabled && player->lookPilotAllowed;
    c->toggle = player->lookEnabled && player->lookGunnerAllowed;
    memcpy(c->head_position, &player->eyeOffsets[0], sizeof c->head_position);
    ints_to_floats(c->view_pan, player->camera.hitJolt, 3);
    memcpy(c->head_extra, &player->eyeOffsets[3], sizeof c->head_extra);
    const char *name = QorSnapshotExport_OptHandleName(handle);
    if (name) {
        copy_name(c->model_name, sizeof c->model_name, name);
        c->valid = 1;
    }
    // The exterior model has no flag of its own: an empty name tells the reader that there is
    // none.
    const char *exterior = g_exteriorModelLoaded ? QorSnapshotExport_OptHandleName(g_exteriorModel) : nullptr;
    if (exterior) copy_name(c->exterior_model_name, sizeof c->exterior_model_name, exterior);
}

static void capture_backdrops(QorSnapshot *s, const PlayerRecord *player)
{
    s->backdrop_count = 0;
    // In the hangar the region comes from the value saved for the mission, not from the player
    // record.
    const int32_t region = g_inHangarReady ? g_hangarSavedMissionRegionIdx : player->region;
    if (region < 0 || region >= MISSION_MAX_REGIONS || g_missionHeader.missionKind == MISSION_KIND_BATTLE_STATION)
        return;
    const BackdropRecord *records = g_backdropRecordsByRegion[region];
    int32_t n = g_backdropCountByRegion[region];
    if (n > QOR_SNAPSHOT_MAX_BACKDROPS) n = QOR_SNAPSHOT_MAX_BACKDROPS;
    if (n > MISSION_BACKDROPS_PER_REGION) n = MISSION_BACKDROPS_PER_REGION;
    const TarnholdLaserRegion *laser = region_laser(region);
    for (int32_t i = 0; i < n; i++) {
        const BackdropRecord *b = &records[i];
        QorSnapshotBackdrop *out = &s->backdrops[s->backdrop_count++];
        out->type = b->backdropType;
        out->frame = b->imageNumber;
        out->flags = b->backdropFlags;
        out->needs_backdrops_option = b->scaleSet;
        out->side = (uint8_t)b->face;
        // Hidden backdrops still get a record, so entry i of the snapshot matches record i of the
        // region. The option is tested first, so the laser rule applies only to backdrops the
        // option allows. The laser pointer cannot be null, as the region was checked above.
        if (b->scaleSet && !g_backdropsEnabled)
            out->hidden = 1;
        else  // the laser's glow shows only while a shot charges
            out->hidden = laser->enabled && laser->beamBackdrop == b && laser->firing == 0;
        const int32_t direction[3] = {b->dirX, b->dirY, b->dirZ};
        ints_to_floats(out->direction, direction, 3);
        out->scale = (uint16_t)b->scale256;
        out->colour[0] = b->colourR, out->colour[1] = b->colourG, out->colour[2] = b->colourB;
        out->intensity = b->intensity;
        out->hh = b->halfHeight;
        out->spf = (uint8_t)b->segmentsPerImage;
        int32_t segments = b->coords ? b->segmentCount : 0;
        if (segments < 0) segments = 0;
        if (segments > BACKDROP_MAX_SEGMENTS) {
            segments = BACKDROP_MAX_SEGMENTS;
            s->dropped++;
        }
        out->segments = (uint8_t)segments;
        // A strip of segments has one more point than it has segments, hence `<=`: 4 segments copy
        // points 0 to 4.
        for (int32_t k = 0; b->coords && k <= segments; k++) ints_to_floats(out->points[k], b->coords[k], 3);
    }
}

// ---------------------------------------------------------------- the capture

static void capture_hyperspace(QorSnapshot *s, const PlayerRecord *player)
{
    s->hyperspace_phase = player->hyperspaceState;
    s->hyperspace_ticks = (uint32_t)player->hyperspaceTimer;
    if (player->hyperspaceState == 2 || player->hyperspaceState == 3) {
        int32_t n = g_hyperspaceStarStreakCount < 0 ? 0 : g_hyperspaceStarStreakCount;
        if (n > HYPERSPACE_STREAK_CAPACITY) n = HYPERSPACE_STREAK_CAPACITY;
        // The noted count can only lower the number: 300 streaks with 120 noted as visible give
        // 120, provided both capacities are larger.
        if (g_hyperspace_visible_streak_valid && (uint32_t)n > g_hyperspace_visible_streak_count)
            n = (int32_t)g_hyperspace_visible_streak_count;
        if (n > QOR_SNAPSHOT_MAX_STREAKS) n = QOR_SNAPSHOT_MAX_STREAKS;
        for (int32_t i = 0; i < n; i++) {
            const HyperspaceStreak *h = &g_hyperspaceStarStreaks[i];
            QorSnapshotStreak *out = &s->streaks[i];
            // Depth goes into the middle component, between x and y, so the order differs from
            // that of the fields in the source.
            out->offset[0] = h->x, out->offset[1] = h->depth, out->offset[2] = h->y;
            out->half_length = h->halfLength;
            out->roll = (uint16_t)h->angle;
        }
        s->streak_count = (uint32_t)n;
    } else if (player->hyperspaceState == 0) {
        // Back in state 0 the noted count has served its time; left valid, it would limit the
        // streaks of the next jump.
        g_hyperspace_visible_streak_valid = 0;
    }
}

static void capture_map(QorSnapshot *s)
{
    QorSnapshotFlightMap_Begin(s);
    if (s->flight_map.active) {
        int32_t end =
            g_regionStaticObjectSlotEnd < g_objectTableSlotCount ? g_regionStaticObjectSlotEnd : g_objectTableSlotCount;
        // The object list is in slot order, so one cursor walks it beside the slots.
        uint32_t cursor = 0;
        // Every slot in the range is offered to the map, including those with no captured object,
        // which get index 0xFFFF. This relies on the object walk having run first.
        for (int32_t slot = g_regionMainObjectSlotStart < 0 ? 0 : g_regionMainObjectSlotStart; slot < end; slot++) {
            while (cursor < s->flight_object_count && s->flight_objects[cursor].slot < slot) cursor++;
            uint32_t index =
                cursor < s->flight_object_count && s->flight_objects[cursor].slot == slot ? cursor : 0xFFFF;
            QorSnapshotFlightMap_CaptureObject(s, slot, index);
        }
    }
    QorSnapshotFlightMap_End(s);
}

// Order matters in two places: the objects come before the map, which searches their list, and the
// object table is checked before anything that indexes it.
void QorSnapshot_CaptureFlight(void)
{
    QorSnapshot *s = QorSnapshot_WriteCopy();
    s->flight_object_count = 0;
    s->streak_count = 0;
    s->particle_effect_count = 0;
    s->particle_count = 0;
    // The counts above are cleared before this return, so that without an object table the
    // snapshot shows no objects, streaks or particles from an earlier capture.
    if (!g_objectTable) return;
    const PlayerRecord *player = local_player();

    capture_hyperspace(s, player);
    for (int32_t slot = 0; slot < g_objectTableSlotCount; slot++) {
        const ObjectSlot *o = &g_objectTable[slot];
        if (o->objectType) capture_object(s, slot, o);
    }
    capture_map(s);
    // Trails and effects hang off the render state, which may be absent while objects exist. The
    // objects themselves are captured either way.
    if (g_objRenderState) {
        const int32_t end = region_object_end();
        for (int32_t slot = 0; slot < end; slot++) {
            const ObjectSlot *o = &g_objectTable[slot];
            if (o->objectType) capture_trails(s, slot, o);
        }
        capture_particles(s);
    }
    capture_marks(s, g_glowMarkPatchPool, g_glow_mark_meta, GLOW_MARK_PATCHES, 0);
    capture_marks(s, g_blastMarkPatchPool, g_blast_mark_meta, BLAST_MARK_PATCHES, 1);
    capture_camera(s, player);
    capture_light_pulses(s);
    capture_cockpit(s, player);
    capture_backdrops(s, player);
    QorSnapshotHud_Capture(&s->hud);
}
