/*
 * Steps the animated state of flight objects: mesh rotation bytes and wing state on craft records,
 * frame counters on object slots, and the timed cycle of the station laser.
 * FlightObject_UpdateSpecialBehavior serves the active region, with one countdown timer gating the
 * moving parts and another the per-object behaviour, while the laser is updated outside both
 * timers. FlightObject_UpdateDebrisAndTransientAnimations serves the local player's specks and the
 * transient slots. Both share FlightObject_AdvanceFrameAnimation, which retires a finished object
 * by zeroing its type. The region update reads regionIdx and the active-region slot bounds, so
 * these must describe the same region when it is called.
 */
#include "flight/flight_object.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "ai/pai.h"
#include "classic_render/render_state.h"
#include "combat/collision.h"
#include "combat/damage.h"
#include "combat/effects.h"
#include "flight/flight.h"
#include "flight/flight_light.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/opt_model.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// Answers null for a missing craft or a mesh outside 0 to MODEL_MESH_MAX - 1. Callers here
// dereference the result unchecked, so they bound the mesh index and test the craft first.
uint8_t *FlightObject_MeshAnimationByte(CraftRecord *c, int32_t mesh)
{
    if (!c || mesh < 0 || mesh >= MODEL_MESH_MAX) return nullptr;
    return &c->meshRotation[mesh];
}

// Null for an empty slot, for an object without a mobile part and for a mobile object without a
// craft, so callers need only one test.
static CraftRecord *craft_of(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->mobileObject ? o->mobileObject->craft : nullptr;
}

// A type given a position in open_position must also be listed here, or moving_parts_craft turns
// it away. Type 16 is listed but has no moving mesh, so its toggle completes on the first step.
static int has_moving_parts(int32_t type)
{
    return type == 1 || type == 4 || type == 12 || type == 16 || type == 17 || type == 50;
}

// The open position of a moving mesh of the type, or -1 for a mesh that does not move.
static int32_t open_position(int32_t type, int32_t mesh_type, int32_t slot_type, int32_t mesh)
{
    // Mesh types 7 and 10 move on one object type each, so they are tested before the line that
    // rejects whatever is not mesh type 20.
    if (type == 4 && mesh_type == 7) return 64;
    if (type == 12 && mesh_type == 10) return 32;
    if (mesh_type != 20) return -1;
    // The two halves of type 1 open by different amounts: meshes centred below the model's origin
    // go to 12, the others to 8.
    if (type == 1) return ModelMesh_GetCenterZ(slot_type, mesh) < 0 ? 12 : 8;
    if (type == 4 || type == 17) return 64;
    if (type == 12) return 66;
    if (type == 50) return 96;
    return -1;
}

// The craft of a live slot whose type has moving meshes (its type through *type); a craft
// without them has its wing state cleared and answers null, as does an empty slot.
static CraftRecord *moving_parts_craft(int32_t slot, int32_t *type)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = craft_of(slot);
    if (!o || !c) return nullptr;
    *type = o->objectType;
    if (has_moving_parts(*type)) return c;
    // Clearing the state drops a leftover WING_MOVING, so a craft that has no moving parts cannot
    // stay marked as moving.
    c->wingState = 0;
    return nullptr;
}

// Puts the meshes straight into the open position without stepping and leaves WING_MOVING clear,
// so no movement runs and no message is sent until the first toggle.
void FlightObject_InitMeshAnimationDefaults(int32_t slot)
{
    int32_t type = 0;
    CraftRecord *c = moving_parts_craft(slot, &type);
    if (!c) return;
    const int32_t meshes = ModelMesh_GetObjectTypeMeshCount(type);
    for (int32_t n = 0; n < meshes && n < MODEL_MESH_MAX; ++n) {
        // A result of -1 marks a mesh that does not move; its byte is left alone because other
        // animations, such as turrets and crew, use the same array.
        const int32_t rest = open_position(type, ModelMesh_GetObjectTypeMeshType(type, n), type, n);
        if (rest >= 0) *FlightObject_MeshAnimationByte(c, n) = (uint8_t)rest;
    }
    c->wingState = WING_OPEN;
}

// Flips the target and marks the craft as moving; FlightObject_StepMovingParts does the rest. A
// second toggle in mid-movement reverses from the current position, since the bytes are not
// touched here.
void FlightObject_ToggleWings(CraftRecord *craft)
{
    if (craft) craft->wingState = (uint8_t)((craft->wingState ^ WING_OPEN) | WING_MOVING);
}

// One step of one mesh; 1 when it counts as movement.
static int step_mesh(int32_t type, int32_t mesh_type, int32_t slot_type, int32_t mesh, uint8_t *b, int opening)
{
    if (type == 16) return 0;
    const int32_t open = open_position(type, mesh_type, slot_type, mesh);
    if (open < 0) return 0;
    // Steps to open fully: type 12 needs 32 for mesh type 10 (32 at rate 1) and 33 for mesh type
    // 20 (66 at rate 2); type 50 needs 48 (96 at rate 2).
    const int32_t rate = (type == 12 && mesh_type == 10) || type == 1 ? 1 : 2;
    if (type == 4 && mesh_type == 7) {
        // The type-7 meshes of type 4 move without holding the others back.
        if (opening) {
            if (*b <= 63) *b = (uint8_t)(*b + 2);
        } else if (*b) {
            // The difference is taken in a signed int so that 1 - 2 gives -1 and is clamped to 0;
            // stored straight into the byte it would wrap to 255.
            const int32_t v = *b - 2;
            *b = (uint8_t)(v < 0 || v > 128 ? 0 : v);
        }
        return 0;
    }
    if (opening) {
        // Already at or past the open position counts as no movement, which is how the caller
        // learns that the mesh has arrived.
        if (*b >= open) return 0;
        *b = (uint8_t)(*b + rate);
        return 1;
    }
    if (!*b) return 0;
    *b = (uint8_t)(*b > rate ? *b - rate : 0);
    return 1;
}

// Moves each mesh one step in the direction given by WING_OPEN. The end is noticed on the step
// after the last movement, when no mesh reports a change: 32 moving steps are followed by a 33rd
// that clears WING_MOVING.
void FlightObject_StepMovingParts(int32_t slot)
{
    int32_t type = 0;
    CraftRecord *c = moving_parts_craft(slot, &type);
    if (!c) return;
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!(c->wingState & WING_MOVING)) return;
    const int opening = (c->wingState & WING_OPEN) != 0;
    int moved = 0;
    const int32_t meshes = ModelMesh_GetObjectTypeMeshCount(type);
    for (int32_t n = 0; n < meshes && n < MODEL_MESH_MAX; ++n)
        moved |= step_mesh(type, ModelMesh_GetObjectTypeMeshType(type, n), type, n,
                           FlightObject_MeshAnimationByte(c, n), opening);
    // The flag and the message wait for the slowest mesh that reports movement, so a craft whose
    // meshes need different numbers of steps finishes as one.
    if (moved) return;
    c->wingState &= WING_OPEN;
    // Reached once per toggle, because WING_MOVING has just been cleared and the next call returns
    // early. Craft without an owning player finish silently.
    if (o->ownerPlayer >= 0) msg_emitInFlightMessage(opening ? 137 : 136, o->ownerPlayer);
}

// ---- crew sway ----

struct CrewMeshes {
    // One row per object type: the mesh that swings (-1 for none) and up to five that look about.
    // The indices are used unchecked, so they must be valid meshes below MODEL_MESH_MAX.
    uint16_t type;
    int8_t swing;
    int8_t look[5];  // -1 ends the list
};

static const CrewMeshes k_crew[] = {
    {1, 6, {9, -1, -1, -1, -1}},    {2, 8, {13, -1, -1, -1, -1}},   {3, -1, {4, -1, -1, -1, -1}},
    {58, 19, {17, -1, -1, -1, -1}}, {59, 21, {19, -1, -1, -1, -1}}, {65, 13, {9, -1, -1, -1, -1}},
    {203, -1, {1, 2, 3, 4, 5}},     {204, -1, {1, 2, 3, 4, 5}},
};

// Bit 0 of a sway byte holds its direction, so flipping it turns the movement round. The chance is
// (limit + 1) in 65,536; a limit of 767 turns about one call in 85.
static void random_flip(uint8_t *b, uint32_t limit)
{
    if ((GameRand() & 0xFFFF) <= limit) *b ^= 1;
}

// The byte is a signed angle in disguise: odd values climb by 2, even ones fall by 2. From 0 it
// falls 254, 252 down to 224 (-32), becomes 225 and climbs through 255 and 1 to 33, then becomes
// 32 and falls again. Steps of 2 keep the parity, so the equality tests on the ends cannot be
// stepped over.
static void swing_step(uint8_t *b)
{
    const uint8_t v = (uint8_t)(*b & 1 ? *b + 2 : *b - 2);
    *b = v;
    if (v == 224 || v == 33)
        *b ^= 1;
    else
        random_flip(b, 767);
}

// Directions are the reverse of swing_step: even values climb and odd ones fall, between 225 (-31)
// and 32.
static void look_step(uint8_t *b)
{
    const uint8_t old = *b;
    uint8_t v = (uint8_t)(old & 1 ? old - 2 : old + 2);
    // It rests near +14 and -13 and only now and then swings out.
    if ((old == 14 && v == 16) || (old == 243 && v == 241)) {
        // Holding the old value keeps the head at rest; 769 draws in 65,536 let it go on outwards.
        // While held, random_flip can still turn it: 14 becomes 15, then falls 13, 11 and on
        // through 1 and 255 to rest at 243 (-13).
        if ((GameRand() & 0xFFFF) > 768) v = old;
    }
    *b = v;
    if (v == 32 || v == 225)
        *b ^= 1;
    else
        random_flip(b, 767);
}

// Works in single-player flights only. With reset set, the listed meshes return to 0; otherwise
// each takes one random step. Types missing from the table are left untouched.
void FlightObject_AnimateCrewMeshRotations(int32_t slot, int32_t reset)
{
    if (g_flightPlayerCount > 1 || slot == 0xFFFF) return;
    ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = craft_of(slot);
    if (!o || !c) return;
    for (const CrewMeshes &k : k_crew) {
        if (k.type != o->objectType) continue;
        if (k.swing >= 0) {
            uint8_t *b = FlightObject_MeshAnimationByte(c, k.swing);
            if (reset)
                *b = 0;
            else
                swing_step(b);
        }
        for (int i = 0; i < 5 && k.look[i] >= 0; ++i) {
            uint8_t *b = FlightObject_MeshAnimationByte(c, k.look[i]);
            if (reset)
                *b = 0;
            else
                look_step(b);
        }
        return;
    }
}

// ---- frame animations ----

// What a destroyed object becomes, its blast, and the frames of the longest explosion.
enum { BLAST_FRAMES = 42 };

// Only a craft of the active craft range gives up its controlling object when its animation ends;
// objects past that range keep theirs.
static void clear_ai_link_in_craft_range(int32_t slot, ObjectSlot *o)
{
    CraftRecord *c = o->mobileObject ? o->mobileObject->craft : nullptr;
    if (c && slot >= g_activeRegionObjectSlotStart && slot < g_activeRegionCraftObjectSlotEnd)
        Craft_ClearEffectiveAiObjectLink(c);
}

// Answers 1 when the animation advanced, looped or ended, and 0 when there was nothing to play. A
// visualVariant of 0 means idle, and frames count from 1 to the type's line value: with a line of
// 5, frame 5 is followed by frame 1 if flag 0x02 is set, otherwise the object is retired.
int32_t FlightObject_AdvanceFrameAnimation(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->visualVariant) return 0;
    const ModelTypeEntry *e = &g_modelTypeTable[o->objectType];
    if (!e->frames) {
        // A blast whose type has no frames (game data without its sprites) still plays out, as
        // long as the longest explosion; kept, it would hold a lost player's craft slot, and the
        // flight could never end.
        if (o->genus != OBJECT_GENUS_EXPLOSION || !o->mobileObject) return 0;
        if (o->visualVariant < BLAST_FRAMES) {
            o->visualVariant++;
            return 1;
        }
    } else if (o->visualVariant < e->line) {
        o->visualVariant++;
        return 1;
    } else if (e->type_flags & 0x02) {
        o->visualVariant = 1;
        return 1;
    }
    // Reached by an unlooped animation past its last frame and by a frameless blast that has used
    // up BLAST_FRAMES. Type 0 is what the transient loop later skips as an unused slot.
    o->objectType = 0;
    o->visualVariant = 0;
    clear_ai_link_in_craft_range(slot, o);
    return 1;
}

// ---- special behaviour ----

enum {
    TIMER_MOVING_PARTS = 22,
    TIMER_BEHAVIOUR = 4,
    MOVING_PARTS_REARM = 14,
    BEHAVIOUR_REARM = 15,
    TYPE_SHOWN_EXTENT = 222,
    TYPE_ENGINE_FIRE = 279,
    MESH_TYPE_ENGINE_FIRE = 3,
    MESH_TYPE_TURRET = 21,
    CRAFT_STATE_DYING = 3,
    COMPONENT_KNOCKED_OUT = 4,
    DEBRIS_RECYCLE_DISTANCE = 3072,
    DEBRIS_COUNTDOWN = 59,
    DEBRIS_TIMER = 9,
    TYPE_SPECK = 233,
    EFFECT_BURNING = 10,
};

// True for limit + 1 of the 65,536 possible draws: 2,047 gives one in 32, and 511 one in 128.
static int random_at_most(uint32_t limit) { return (GameRand() & 0xFFFF) <= limit; }

// A byte that sways by 4 a call, odd up, even down, and now and then turns.
static void sway_byte(uint8_t *b, uint32_t flip_limit)
{
    *b = (uint8_t)(*b & 1 ? *b + 4 : *b - 4);
    if (random_at_most(flip_limit)) *b ^= 1;
}

// The flames over a burning wreck's fuselage (the frame the damage billboards draw) play
// through type 279's frames.
static void engine_fire_frame(int32_t slot, ObjectSlot *o, CraftRecord *c)
{
    const ModelTypeEntry *e = &g_modelTypeTable[TYPE_ENGINE_FIRE];
    // A damageBillboard of 0 means no fire, so the animation has to be started elsewhere before
    // this advances it.
    if (!c->damageBillboard || !e->frames) return;
    if (c->damageBillboard < e->line)
        c->damageBillboard++;
    else if (e->type_flags & 0x02)
        c->damageBillboard = 1;
    else {
        c->damageBillboard = 0;
        clear_ai_link_in_craft_range(slot, o);
    }
}

static int craft_is_dying(const ObjectSlot *o, const CraftRecord *c)
{
    return c->state == CRAFT_STATE_DYING && o->objectType != TYPE_SHOWN_EXTENT;
}

// A craft flown by the computer on an order of its own, not standing still.
static int active_ai_craft(const ObjectSlot *o, CraftRecord *c)
{
    if (o->ownerPlayer >= 0) return 0;
    const AiController *ai = pai_GetEffectiveAIController(c);
    if (!ai) return 0;
    // Four order slots per region in one flat array: region 2 with order slot 1 reads entry 9. A
    // non-zero state there makes the craft count as inactive.
    const int32_t order = (regionIdx & 3) * 4 + (ai->orderSlot & 3);
    if (ai->orderSlotState[order] != 0) return 0;
    return !pai_PlanIs(ai->planId, "nullpln") && !pai_PlanIs(ai->planId, "stationaryldrpln") &&
           !pai_PlanIs(ai->planId, "stationaryflwpln");
}

// Lets out at most one pod per call, at a chance of one in 32, so a large hulk or an abandoned
// ship empties slowly. The caller has checked that flightClass, the remaining count, is above 0;
// without that the decrement would wrap.
static void pod_check(int32_t slot, ObjectSlot *o, CraftRecord *c)
{
    MobileObject *m = o->mobileObject;
    const int dying_hulk =
        craft_is_dying(o, c) && !ModelMesh_HasFuselage(o->objectType) && o->genus != OBJECT_GENUS_STARFIGHTER;
    if (!dying_hulk && !c->abandonShipFlag) return;
    if (!random_at_most(2047)) return;
    FlightObject_SpawnEscapePodOrPilot(slot);
    m->flightClass = (uint16_t)(m->flightClass - 1);
}

// Q15 of a unit float.
static int32_t q15(float v) { return (int32_t)(v * 32767.0f); }

// Sets the rotation byte of each working turret mesh: a turret with a target is turned to face it,
// one without sways idly. The target is carried from world space into model axes, then onto the
// plane of the mesh's rotation.
void FlightObject_TrackTurrets(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = craft_of(slot);
    if (!o || !c) return;
    MobileObject *m = o->mobileObject;
    const int32_t type = o->objectType;
    const ModelTypeEntry *e = &g_modelTypeTable[type];
    if (e->model_def == 0xFFFF || e->model_def >= MODEL_DEF_COUNT) return;
    const ModelDef *def = &g_modelDefs[e->model_def];
    const int32_t racks = c->weaponCount < CRAFT_WEAPONS ? c->weaponCount : CRAFT_WEAPONS;
    for (int32_t j = 0; j < racks && j < MODEL_DEF_RACKS; ++j) {
        if (c->weapon[j].kind <= 3) continue;
        const int32_t mesh = def->rackHardpoints[j].mesh;
        // Knocked-out turrets keep their last angle.
        if (mesh >= MODEL_MESH_MAX || c->componentState[mesh] == COMPONENT_KNOCKED_OUT) continue;
        if (ModelMesh_GetObjectTypeMeshType(type, mesh) != MESH_TYPE_TURRET) continue;
        uint8_t *b = FlightObject_MeshAnimationByte(c, mesh);
        const int16_t target = c->weapon[j].turretTarget;
        if (target == -1) {
            sway_byte(b, 1535);
            continue;
        }
        const OptRotationScale *found = ModelMesh_GetRotScaleData(type, mesh);
        if (!found) continue;
        // The record sits unaligned in the model's buffer: read a copy.
        OptRotationScale r;
        memcpy(&r, found, sizeof r);
        const OptRotationScale *rot = &r;
        // The position comes back in the globals worldlocx, worldlocy and worldlocz, so it has to
        // be read before anything else resolves a location.
        Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)target, o->flightGroup, regionIdx, 0);
        // The axes read below are stale while orientDirty is set; without the refresh the turret
        // would aim by an old attitude.
        if (m->orientDirty) FVIEW_RefreshObjectFrame(slot);
        const int32_t d[3] = {worldlocx - o->worldX, worldlocy - o->worldY, worldlocz - o->worldZ};
        int32_t local[3];
        // Into model axes, where the rotation data lives: x the side, y the back, z up.
        const int axis_of[3] = {OBJECT_AXIS_SIDE, OBJECT_AXIS_FORWARD, OBJECT_AXIS_UP};
        const int64_t sign[3] = {1, -1, 1};
        for (int a = 0; a < 3; ++a) {
            const int16_t *row = m->axes[axis_of[a]];
            // The axes are Q15, so the sum is shifted by 15: a row of (32767, 0, 0) with a
            // distance of 1,000 gives 999. The products need 64 bits, since one axis at full scale
            // overflows 32 bits beyond about 65,538 units.
            local[a] =
                (int32_t)(sign[a] * (((int64_t)row[0] * d[0] + (int64_t)row[1] * d[1] + (int64_t)row[2] * d[2]) >> 15));
            // Measures from the mesh's own hinge instead of the model's origin, which matters most
            // for near targets and turrets far from the centre.
            local[a] -= (int32_t)rot->pivot[a];
        }
        int32_t proj[2];
        const float *axes[2] = {rot->direction_axis, rot->up_axis};
        for (int a = 0; a < 2; ++a)
            proj[a] = (int32_t)(((int64_t)local[0] * q15(axes[a][0]) + (int64_t)local[1] * q15(axes[a][1]) +
                                 (int64_t)local[2] * q15(axes[a][2])) >>
                                15);
        // The angle is measured from the second argument's axis: a target along the direction
        // axis, where the mesh aims at rest, gives 0.
        *b = (uint8_t)(trig2_arctan(proj[1], proj[0]) >> 8);
    }
}

// A burning craft smokes: local fragments in software, else effect 10 from below its hull for
// all but one stretch of 4,096 ticks in every 4,096.
static void emission(int32_t slot, const ObjectSlot *o, const CraftRecord *c)
{
    // Only a craft in state 0, with emissionMode 1 and a counter that has not run out, gives off
    // smoke.
    if (c->state != 0 || c->emissionMode != 1 || !c->emissionCounter) return;
    if (!g_useHardware3D || !g_objRenderState) {
        for (int i = 0; i < 3; ++i) Object_SpawnLocalEffectFragment(slot);
        return;
    }
    // Only a tick that is an exact multiple of 4,096, such as 4,096 or 8,192, is skipped here;
    // with the low 12 bits non-zero the effect is attached.
    if (!(g_gameTime & 4095)) return;
    const int32_t type = o->objectType;
    const float r1 = (float)Particle_RandSignedUnitFloat();
    const float r2 = (float)Particle_RandSignedUnitFloat();
    const float offset[3] = {(float)ModelBounds_GetSizeX(type) * r1, (float)-ModelBounds_GetMinY(type) * 1.25f,
                             (float)ModelBounds_GetSizeZ(type) * r2};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    Particle_AttachEffectToObject(EFFECT_BURNING, slot, offset, up);
}

// One behaviour step of a craft. The pod check comes before the mesh loop, and both draw on the
// same flightClass count, so each tests that it is above 0 before taking from it.
static void craft_behaviour(int32_t slot, ObjectSlot *o)
{
    MobileObject *m = o->mobileObject;
    CraftRecord *c = m->craft;
    if (!c) return;
    const int active = active_ai_craft(o, c);
    if ((int16_t)m->flightClass > 0) pod_check(slot, o, c);
    if (active) FlightObject_TrackTurrets(slot);

    const int32_t type = o->objectType;
    const int dying = craft_is_dying(o, c);
    const int whole_hull = ModelMesh_HasFuselage(type) || o->genus == OBJECT_GENUS_STARFIGHTER;
    const int32_t meshes = ModelMesh_GetObjectTypeMeshCount(type);
    for (int32_t n = 0; n < meshes && n < MODEL_MESH_MAX; ++n) {
        const int32_t mesh_type = ModelMesh_GetObjectTypeMeshType(type, n);
        // The billboard counter belongs to the craft, not the mesh, so it advances once for each
        // mesh of this type in the loop.
        if (mesh_type == MESH_TYPE_ENGINE_FIRE) engine_fire_frame(slot, o, c);
        if (dying) {
            if (whole_hull) {
                // The draw is made per mesh, at 3 in 32, so a craft with more meshes sheds more
                // fragments.
                if ((GameRand() & 0xFFFF) < 6144) Object_SpawnEffectFragment(slot);
                // The count is world state: it drops for every player alike, also where no pod
                // appears (side effects suppressed, several players).
                if ((int16_t)m->flightClass > 0) {
                    // One pod per mesh without a random draw: with a count of 2 and ten meshes,
                    // both leave on the first two meshes of the same pass.
                    FlightObject_SpawnEscapePodOrPilot(slot);
                    m->flightClass = (uint16_t)(m->flightClass - 1);
                }
            } else if (n % 3 == 0 && c->componentState[n] != COMPONENT_KNOCKED_OUT) {
                Craft_SpawnMainHullExplosionEffects(slot, 0);
            }
        }
        if (active && ((mesh_type >= 11 && mesh_type <= 13) || (mesh_type >= 23 && mesh_type <= 25)))
            sway_byte(FlightObject_MeshAnimationByte(c, n), 511);
    }

    emission(slot, o, c);

    if (g_flightPlayerCount != 1) return;
    const int twice = type == 203 || type == 204;
    if (o->ownerPlayer >= 0) {
        // A player's crew can be left still while the view is from inside. In the outside view
        // types 203 and 204 take two steps a pass; flown by the computer they take one, and other
        // computer craft none.
        if (!g_players[g_localPlayer & 7].camera.camExternal) return;
        FlightObject_AnimateCrewMeshRotations(slot, 0);
        if (twice) FlightObject_AnimateCrewMeshRotations(slot, 0);
    } else if (twice) {
        FlightObject_AnimateCrewMeshRotations(slot, 0);
    }
}

// Gives each group of neighbouring slots its own spin. The caller's slots lie below
// g_regionStaticObjectSlotEnd, so d wraps and the sums rely on unsigned arithmetic cut to 16 bits.
// The last slot has d = 0xFFFFFFFF: roll changes by -1, yaw by +4 and pitch by -1. Roll and yaw
// rates change every 16 slots, pitch every 8.
static void tumble(int32_t slot, ObjectSlot *o)
{
    const uint32_t d = (uint32_t)slot - (uint32_t)g_regionStaticObjectSlotEnd;
    const uint32_t k = 15u * (d >> 4);
    o->roll = (uint16_t)(o->roll + (k >> 4));
    o->yaw = (uint16_t)(o->yaw + ((60u - k) >> 4));
    o->pitch = (uint16_t)(o->pitch + ((15u * (d >> 3)) >> 5));
}

// ---- the battle station's main laser ----

enum { TYPE_STATION_BEAM_GLOW = 488 };

// The dish's glow while the laser charges: it brightens over the first half, then flickers
// between its last two frames.
static void flicker(TarnholdLaserRegion *laser)
{
    BackdropRecord *glow = laser->beamBackdrop;
    if (!glow) return;
    const int32_t n = g_modelTypeTable[TYPE_STATION_BEAM_GLOW].line;
    glow->imageNumber = (uint8_t)(glow->imageNumber == n - 1 ? n : n - 1);
}

static void charge_frame(TarnholdLaserRegion *laser, int32_t u)
{
    BackdropRecord *glow = laser->beamBackdrop;
    if (!glow || laser->chargeTicks <= 0) return;
    // With a last frame n of 10, the start shows frame 1, a quarter of the charge frame 5 and just
    // under half frame 8; from there flicker alternates between 9 and 10.
    const double f = (double)u / laser->chargeTicks;
    const int32_t n = g_modelTypeTable[TYPE_STATION_BEAM_GLOW].line;
    if (f < 0.5)
        glow->imageNumber = (uint8_t)((int32_t)((n - 2) * 2.0 * f) + 1);
    else
        flicker(laser);
}

// A hit of the beam on a craft: its damage is the beam's strength.
static void beam_hit(int32_t victim, int32_t mesh, int32_t beam) { collide_damagecraft(victim, mesh, beam, 0, 0); }

// The segment from the beam's front to the target against every other craft of the region.
static void sweep_beam(int32_t beam, const ObjectSlot *b, int32_t target, const ObjectSlot *t)
{
    const int32_t from[3] = {b->worldX, b->worldY, b->worldZ}, to[3] = {t->worldX, t->worldY, t->worldZ};
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; ++s) {
        // The target is left out because it takes its damage once, when the beam arrives; the beam
        // must not hit itself.
        if (s == target || s == beam || !Object_LiveSlot(s)) continue;
        const int32_t mesh = collide_CheckSegmentAgainstStillModel(beam, s, from, to);
        // A result of 0 means a miss. The sweep is repeated on each update while the beam exists,
        // so a craft that stays in the line can be damaged again and again.
        if (mesh) beam_hit(s, mesh, beam);
    }
}

// The beam's front moves from the dish to the target over the travel time.
static void travel(TarnholdLaserRegion *laser, ObjectSlot *b, const ObjectSlot *t, int32_t u)
{
    // With 200 charge, 100 hold and 50 travel ticks, u = 325 gives w = 0.5. The caller enters only
    // after the hold and up to the end of the travel, which keeps w within 0 to 1; a travel time
    // of 0 jumps to the target.
    const double w =
        laser->travelTicks > 0 ? (double)(u - laser->chargeTicks - laser->holdTicks) / laser->travelTicks : 1.0;
    const double d[3] = {(double)t->worldX - laser->beamOrigin[0], (double)t->worldY - laser->beamOrigin[1],
                         (double)t->worldZ - laser->beamOrigin[2]};
    const double h = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Recomputed from the dish to the target's present position on each update, so the beam ends
    // on a target that has moved meanwhile.
    b->worldX = laser->beamOrigin[0] + (int32_t)(d[0] * w);
    b->worldY = laser->beamOrigin[1] + (int32_t)(d[1] * w);
    b->worldZ = laser->beamOrigin[2] + (int32_t)(d[2] * w);
    laser->beamDistance = (float)((1.0 - w) * h);
    if (laser->beamBackdrop) laser->beamBackdrop->imageNumber = 0;
}

static void begin_shot(TarnholdLaserRegion *laser, int32_t first)
{
    Tarnhold_SelectLaserTarget(OBJECT_SLOT_NONE);
    // The whole cycle is timed from here. The time is not renewed after the hit, so repeatDelay
    // runs from the start of one shot to the start of the next and includes its charge, hold and
    // travel.
    laser->stateTime = g_gameTime;
    laser->firing = 1;
    // Once armed, the laser waits by repeatDelay instead of firstDelay.
    if (first) laser->armed = 1;
    laser->fired = 0;
}

// Idle, charge, fire, hold, travel and hit of the region's laser; the beam moves, sweeps,
// damages and is freed only while it exists.
static void update_station_laser(void)
{
    if (regionIdx < 0 || regionIdx >= MISSION_MAX_REGIONS) return;
    TarnholdLaserRegion *laser = &g_tarnholdTunnelLaserRegions[regionIdx];
    if (!laser->enabled) return;
    const int32_t u = g_gameTime - laser->stateTime;
    if (!laser->firing) {
        if (!laser->armed) {
            if (u > laser->firstDelay) begin_shot(laser, 1);
        } else if (u > laser->repeatDelay) {
            begin_shot(laser, 0);
        }
        return;
    }
    if (u < laser->chargeTicks) {
        charge_frame(laser, u);
        return;
    }
    if (!laser->fired) Tarnhold_FireLaserAtTarget();
    // Looked up only after the firing call, so a beam made by it is found on the same update.
    ObjectSlot *b = Tarnhold_LaserBeam(laser);
    const ObjectSlot *t = Tarnhold_LaserTarget(laser);
    if (u > laser->chargeTicks + laser->travelTicks + laser->holdTicks) {
        if (b) {
            // The damage is taken from the beam object, so the hit has to come before its slot is
            // cleared. If the target is gone the beam is still removed.
            if (t) beam_hit(laser->target, 0xFFFF, laser->beam);
            Object_ClearSlotState(laser->beam);
        }
        laser->firing = 0;
        laser->fired = 0;
        return;
    }
    if (u - laser->chargeTicks < laser->holdTicks)
        flicker(laser);
    else if (b && t)
        travel(laser, b, t, u);
    if (b && t) sweep_beam(laser->beam, b, laser->target, t);
}

// Runs for one region per call. The timers are rearmed only by the last active region; rearming
// earlier would leave the later regions without their pass.
void FlightObject_UpdateSpecialBehavior(void)
{
    FlightTrace_Note("FlightObject_UpdateSpecialBehavior");
    if (!g_objectTable) return;
    const int last_region = regionIdx >= g_activeMissionRegionCount - 1;
    if (g_flightGlobalCountdownTimers[TIMER_MOVING_PARTS] == 0) {
        for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; ++s) {
            ObjectSlot *o = Object_LiveSlot(s);
            if (o && o->mobileObject) FlightObject_StepMovingParts(s);
        }
        if (last_region) g_flightGlobalCountdownTimers[TIMER_MOVING_PARTS] = MOVING_PARTS_REARM;
    }
    if (g_flightGlobalCountdownTimers[TIMER_BEHAVIOUR] == 0) {
        for (int32_t s = g_activeRegionObjectSlotStart; s < g_regionStaticObjectSlotEnd; ++s) {
            ObjectSlot *o = Object_LiveSlot(s);
            if (!o) continue;
            const int32_t type = o->objectType;
            // Types 376 to 405 get no behaviour step here, not even a frame advance.
            if (type >= 376 && type <= 405) continue;
            const int tumbling = type >= 223 && type <= 228;
            if (tumbling) tumble(s, o);
            // Static objects have no craft to run, so a frame animation is all they can need.
            if (!o->mobileObject) {
                FlightObject_AdvanceFrameAnimation(s);
                continue;
            }
            const uint8_t genus = o->genus;
            if (genus <= OBJECT_GENUS_STATION || (genus >= OBJECT_GENUS_CONTAINER && genus <= OBJECT_GENUS_PLATFORM)) {
                craft_behaviour(s, o);
            } else if (genus == OBJECT_GENUS_DEBRIS || genus == OBJECT_GENUS_EXPLOSION) {
                if (type == TYPE_SHOWN_EXTENT && !tumbling) {
                    // Type 222 is held on a fixed frame and sheds fragments at one in 32; as its
                    // frame counter is not advanced, it is not retired here.
                    o->visualVariant2 = 1;
                    if (random_at_most(2047)) Object_SpawnEffectFragment(s);
                } else {
                    FlightObject_AdvanceFrameAnimation(s);
                }
            }
        }
        if (last_region) g_flightGlobalCountdownTimers[TIMER_BEHAVIOUR] = BEHAVIOUR_REARM;
    }
    update_station_laser();
}

// ---- debris specks and frame animations ----

static void new_speck(int32_t player)
{
    PlayerRecord *p = &g_players[player];
    ObjectSlot *craft = Object_LiveSlot(p->craftSlot);
    if (!craft || !craft->mobileObject) return;
    // The cursor walks the debris slots in a ring, one slot per call. A cursor outside the range,
    // as on first use or after the bounds change, starts again at the front; the test after the
    // increment then fails only for an empty range.
    if (g_localDebrisRecycleSlotCursor < g_localTransientSlotStart ||
        g_localDebrisRecycleSlotCursor >= g_localDebrisSlotEnd)
        g_localDebrisRecycleSlotCursor = g_localTransientSlotStart;
    const int32_t s = g_localDebrisRecycleSlotCursor++;
    if (s >= g_localDebrisSlotEnd) return;
    ObjectSlot *o = &g_objectTable[s];
    int32_t ref[3] = {craft->worldX, craft->worldY, craft->worldZ};
    // From the cockpit the specks are placed around the pilot's eye, otherwise around the craft's
    // centre.
    if (!p->camera.camExternal && !g_filmOverlayActive)
        for (int a = 0; a < 3; ++a) ref[a] += (int32_t)p->eyeOffsets[a];
    const uint32_t dist = collide_roughdistance3du((uint32_t)abs(o->worldX - ref[0]), (uint32_t)abs(o->worldY - ref[1]),
                                                   (uint32_t)abs(o->worldZ - ref[2]));
    // Specks still near enough are kept; the cursor has moved on, so the next call looks at the
    // next slot.
    if (dist <= DEBRIS_RECYCLE_DISTANCE) return;
    MobileObject *cm = craft->mobileObject;
    if (cm->orientDirty) FVIEW_RefreshObjectFrame(p->craftSlot);
    o->objectType = (uint16_t)(TYPE_SPECK + (GameRand2() & 3));
    // The size must follow the newly drawn type, or the speck would keep that of its former one.
    if (o->mobileObject) o->mobileObject->modelSize = ModelBounds_GetMaxExtent(o->objectType);
    const int32_t a = (int32_t)(GameRand2() & 1023) - 512;
    const int32_t b = (int32_t)(GameRand2() & 1023) - 512;
    const int16_t *fwd = cm->axes[OBJECT_AXIS_FORWARD], *side = cm->axes[OBJECT_AXIS_SIDE],
                  *up = cm->axes[OBJECT_AXIS_UP];
    int32_t *pos[3] = {&o->worldX, &o->worldY, &o->worldZ};
    // Full-scale Q15 divided by 16 puts the speck about 2,047 units ahead, with up to 512 to the
    // side and up or down. That is about 2,170 at most in a straight line, inside the recycle
    // distance of 3,072.
    for (int k = 0; k < 3; ++k) *pos[k] = ref[k] + fwd[k] / 16 + ((side[k] * a) >> 15) + ((up[k] * b) >> 15);
    o->visualVariant = 1;
}

void FlightObject_UpdateDebrisAndTransientAnimations(void)
{
    FlightTrace_Note("FlightObject_UpdateDebrisAndTransientAnimations");
    if (!g_objectTable) return;
    const int32_t player = g_localPlayer & 7;
    if (g_debrisEnabled && !g_obstacleCourseModeActive) {
        uint16_t *countdown = &g_playerFlightTransientTimers[player][DEBRIS_TIMER];
        // The countdown restarts even when new_speck changed nothing, so one slot at most is
        // examined per period.
        if (*countdown == 0) {
            new_speck(player);
            *countdown = DEBRIS_COUNTDOWN;
        }
    }
    // Specks are handled before this gate, so their timer does not depend on whether the
    // animations are due to advance.
    if (!QorModernFlightTiming_AdvanceTransientAnimation(g_elapsedTicks)) return;
    for (int32_t s = g_localTransientSlotStart; s < g_localTransientSlotEnd && s < g_objectTableSlotCount; ++s) {
        ObjectSlot *o = &g_objectTable[s];
        // A retired animation has type 0 and stays skipped until its slot is given a type again.
        if (!o->mobileObject || !o->objectType) continue;
        FlightObject_AdvanceFrameAnimation(s);
    }
}
