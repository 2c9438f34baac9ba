// Component damage and explosions: components of a craft's model (turrets, shield generators,
// bridges, launchers) take hits of their own, break off as tumbling parts, and explosion objects
// burst at meshes and on a dying hull. Also the walk over damaged systems for the damage page
// (the flames drawn over a wreck are combat/fx/craft_billboards.cpp's).
#include <string.h>

#include "audio/fsfx.h"
#include "audio/sound.h"
#include "classic_render/glow_mark.h"
#include "combat/collision.h"
#include "combat/collision_internal.h"
#include "combat/damage.h"
#include "combat/effects.h"
#include "flight/flight.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/opt_model.h"
#include "host/runtime/random.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "mission/targeting.h"
#include "options/force_feedback.h"

// Takes hits through Craft_DamageComponent, which spends a mesh's hit points and returns what its
// caller should still apply to the hull; at zero points destroy_component drops shields, marks the
// mesh gone, moves players' sub-targets and sets off the explosion and scorch. Two craft record
// arrays, indexed by mesh, carry the state: componentHp holds the points and componentState is 0
// while the mesh is intact. Detaching parts and bursting explosions have entry points of their
// own. Model positions come back in the globals g_rotatedX, g_rotatedY and g_rotatedZ, so each
// result must be used before the next rotation.
enum {
    MESH_MAIN_HULL = 1,
    MESH_BRIDGE = 7,
    MESH_SHIELD_GEN = 8,
    MESH_ENERGY_GEN = 9,
    MESH_HATCH = 26,
    // Unlike the mesh types above, this is a value written to componentState.
    MESH_STATE_GONE = 4,
};

// Capped at CRAFT_COMPONENT_HP so that a loop over a model with more meshes stays inside the craft
// record's per-mesh arrays. Meshes past the cap take no component damage and cannot be detached.
static int32_t mesh_count(int32_t type)
{
    const int32_t n = ModelMesh_GetObjectTypeMeshCount(type);
    return n < CRAFT_COMPONENT_HP ? n : CRAFT_COMPONENT_HP;
}
static int32_t mesh_type(int32_t type, int32_t n) { return ModelMesh_GetObjectTypeMeshType(type, n); }

// Counts by hit points, not by componentState, so a mesh whose points were just set to zero is
// already left out.
static int32_t live_meshes_of_type(const ObjectSlot *o, const CraftRecord *c, int32_t kind)
{
    int32_t live = 0;
    for (int32_t n = 0; n < mesh_count(o->objectType); ++n)
        if (mesh_type(o->objectType, n) == kind && c->componentHp[n]) ++live;
    return live;
}

// The next intact selectable mesh after `from` (wrapping), of the same type first; -1 none.
static int32_t next_sub_target(const ObjectSlot *o, const CraftRecord *c, int32_t from)
{
    const int32_t count = mesh_count(o->objectType), kind = mesh_type(o->objectType, from);
    // Pass 0 accepts meshes of the same type as `from`, pass 1 any type. With 5 meshes and `from`
    // 3 the order is 4, 0, 1, 2, 3, so `from` itself comes last and is rejected only if its
    // componentState is already nonzero.
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t k = 1; k <= count; ++k) {
            const int32_t n = (from + k) % count;
            if (c->componentState[n] || !Craft_IsSelectableDamageComponentMesh(o->objectType, n)) continue;
            if (pass == 0 && mesh_type(o->objectType, n) != kind) continue;
            return n;
        }
    return -1;
}

// Call this after componentState of the lost mesh has been set, or next_sub_target could offer the
// same mesh again. A player's sub-target stays as it was when no other mesh qualifies.
static void move_sub_targets(int32_t slot, const ObjectSlot *o, const CraftRecord *c, int32_t mesh)
{
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; ++p) {
        PlayerRecord *pl = &g_players[p];
        if (!pl->participation || pl->target != slot || pl->subTarget != mesh) continue;
        const int32_t next = next_sub_target(o, c, mesh);
        if (next >= 0) pl->subTarget = (int16_t)next;
    }
}

// The rotation takes model coordinates in the order X, Z, minus Y, narrowed to 16 bits. The offset
// from the craft's position is left in the g_rotated globals.
static void rotate_mesh_centre(int32_t slot, int32_t type, int32_t n)
{
    pai_calcrotatedpoint(slot, (int16_t)ModelMesh_GetCenterX(type, n), (int16_t)ModelMesh_GetCenterZ(type, n),
                         (int16_t)-ModelMesh_GetCenterY(type, n));
}

static void component_explosion(int32_t slot, ObjectSlot *o, int32_t n)
{
    const uint16_t e = Object_AllocSlotForGenus(13);
    ObjectSlot *x = e != 0xFFFF ? Object_LiveSlot(e) : nullptr;
    // Gives 265 to 268. The number is drawn before the slot is tested, so a full object table does
    // not change how far the random sequence advances here.
    const int32_t kind = 265 + (int32_t)(GameRand() & 3);
    if (!x && e != 0xFFFF) x = &g_objectTable[e];
    if (!x || !x->mobileObject) return;
    rotate_mesh_centre(slot, o->objectType, n);
    x->objectType = (uint16_t)kind;
    x->genus = 13;
    x->region = o->region;
    x->worldX = o->worldX + g_rotatedX, x->worldY = o->worldY + g_rotatedY, x->worldZ = o->worldZ + g_rotatedZ;
    x->yaw = o->yaw, x->pitch = o->pitch, x->roll = 0;
    x->visualVariant = 1;
    MobileObject *m = x->mobileObject;
    m->motionClass = 5;
    m->modelSize = ModelMesh_GetComponentMaxExtent(o->objectType, n);
    // The burst starts with the craft's speed and heading, so it travels along with the craft
    // instead of staying behind.
    m->speed = o->mobileObject ? o->mobileObject->speed : 0;
    m->ownerSlot = (uint16_t)slot;
    m->orientDirty = m->moveDirDirty = 1;
    // The explosion object exists by now whether or not side effects are suppressed; just the
    // sound and the force feedback are skipped.
    if (g_flightSimSideEffectsSuppressed) return;
    fsfx_PlaySound(fsfx_PickRandomSmallExplosionSfx(), e, g_localPlayer);
    ForceFeedback_PlayProximityEffectForObject(1, e);
}

// The wingmen's "component down" line by mesh type: 2 guns and turrets, 3 shield generators,
// 1 launchers, 4 communication and beam systems; 0 for components they do not name.
static int32_t component_callout_variant(int32_t mesh_type)
{
    switch (mesh_type) {
        case 4:
        case 5:
        case 21:
            return 2;
        case MESH_SHIELD_GEN:
            return 3;
        case 10:
        case 22:
            return 1;
        case 11:
        case 12:
        case 23:
        case 24:
            return 4;
        default:
            return 0;
    }
}

enum { EFFECT_COMPONENT_FIRE = 11, EFFECT_COMPONENT_SPARKS = 8 };

// A burnt patch where the diagonal across the destroyed mesh's bounds meets the craft's own
// hull, with fire and sparks there when the craft was drawn; the collision staging is kept.
static void scorch_component(int32_t slot, int32_t type, int32_t n)
{
    const ObjectSlot *o = &g_objectTable[slot];
    int32_t ends[2][3];
    const int32_t lo[3] = {ModelMesh_GetBoundsMinX(type, n), ModelMesh_GetBoundsMinY(type, n),
                           ModelMesh_GetBoundsMinZ(type, n)};
    const int32_t hi[3] = {ModelMesh_GetBoundsMaxX(type, n), ModelMesh_GetBoundsMaxY(type, n),
                           ModelMesh_GetBoundsMaxZ(type, n)};
    // Turns the two opposite corners of the bounds into world points, each read from the g_rotated
    // globals before the next rotation overwrites them.
    for (int e = 0; e < 2; ++e) {
        const int32_t *v = e ? hi : lo;
        pai_calcrotatedpoint(slot, (int16_t)v[0], (int16_t)v[2], (int16_t)-v[1]);
        ends[e][0] = o->worldX + g_rotatedX, ends[e][1] = o->worldY + g_rotatedY, ends[e][2] = o->worldZ + g_rotatedZ;
    }
    // The segment test below reuses the shared collision staging, and the damage may come from a
    // collision still being worked on, so the staging is put back at the end on both the hit and
    // the miss path.
    CollisionStaging saved;
    collide_SaveStaging(&saved);
    collide_StageSegmentAgainstStillModel(slot, ends[0], ends[1]);
    g_collisionHitInWorld = 0;
    if (collide_CheckSweptModelCollision(slot, slot)) {
        if (Object_DrawnThisFrame(slot)) {
            // The hit plane holds the contact point in its first three floats and the surface
            // normal in the next three.
            const float *at = &g_collisionHitPlane[0], *normal = &g_collisionHitPlane[3];
            Particle_AttachEffectToObject(EFFECT_COMPONENT_FIRE, slot, at, normal);
            ParticleEffect *sparks = Particle_AttachEffectToObject(EFFECT_COMPONENT_SPARKS, slot, at, normal);
            if (sparks) sparks->pitchSpread = sparks->yawSpread = 0.52359873f;  // a sixth of a half turn
        }
        // The glow mark is square, three quarters of the longest side of the bounds: sides of 40,
        // 100 and 60 give a mark of 75 by 75. It is queued even when the craft was not drawn this
        // frame.
        int32_t size = ModelMesh_GetBoundsSizeX(type, n);
        if (ModelMesh_GetBoundsSizeY(type, n) > size) size = ModelMesh_GetBoundsSizeY(type, n);
        if (ModelMesh_GetBoundsSizeZ(type, n) > size) size = ModelMesh_GetBoundsSizeZ(type, n);
        GlowMark_QueueRequest(slot, 0, GLOW_MARK_BLAST, 0.75f * (float)size, 0.75f * (float)size);
    }
    collide_RestoreStaging(&saved);
}

// What happens when the component's hit points run out; the damage left for the hull.
static int32_t destroy_component(int32_t slot, ObjectSlot *o, CraftRecord *c, int32_t n, int32_t attacker)
{
    const int32_t kind = mesh_type(o->objectType, n);
    int32_t result = 0;
    // The caller has already zeroed this mesh's points, so a count of 0 means that the last shield
    // generator has just gone. Both banks then empty; while another generator lives they are left
    // alone.
    if (kind == MESH_SHIELD_GEN && live_meshes_of_type(o, c, MESH_SHIELD_GEN) == 0)
        c->shieldBank[0] = c->shieldBank[1] = 0;
    if (o->objectType == 178 && kind == MESH_ENERGY_GEN) {
        c->shieldBank[0] = 0;
        // Returns all the hull has left, so applying it finishes the craft: with strength 1000 and
        // damage 300 the result is 700. For other components the result stays 0, and damage beyond
        // their last points is dropped.
        result = c->hullStrength - c->hullDamage;
    }
    // A mesh that is not damageable keeps its componentState and its place as a sub-target, though
    // its hit points are zero and it still explodes.
    if (ModelMesh_IsObjectTypeMeshDamageable(o->objectType, n)) {
        c->componentState[n] = MESH_STATE_GONE;
        move_sub_targets(slot, o, c, n);
    }
    component_explosion(slot, o, n);
    if (g_useHardware3D) scorch_component(slot, o->objectType, n);
    const PlayerRecord *local = Player_Local();
    // The line is spoken just for the local player's own kills. 0xFFFF stands for no attacker and
    // is ruled out first, since a masked craft slot could hold the same value.
    if (local && attacker != 0xFFFF && attacker == (int32_t)(local->craftSlot & 0xFFFF)) {
        const int32_t variant = component_callout_variant(kind);
        if (variant) fsfx_speakorderack(g_localPlayer, -1, 40, variant, slot, 0xFFFF);
    }
    return result;
}

// The bridge of the type-140 station: only a ram destroys it; the damage it passes on.
static int32_t bridge_damage(const ObjectSlot *o, const CraftRecord *c, int32_t h, int32_t r, int32_t attacker,
                             int *rammed)
{
    *rammed = 0;
    const ObjectSlot *a = attacker != 0xFFFF ? Object_LiveSlot(attacker) : nullptr;
    // Any living shield generator, any shield left or an attacker that is no longer live makes
    // this an ordinary hit: `r` goes back unchanged with `rammed` 0, and the caller leaves the
    // bridge's points alone.
    if (live_meshes_of_type(o, c, MESH_SHIELD_GEN) || c->shieldBank[0] + c->shieldBank[1] > 0 || !a) return r;
    const CraftRecord *ac = collide_CraftOf(attacker);
    if (a->objectType == 126)
        r = c->hullStrength - (c->hullStrength / 100) * 5;
    else if (a->objectType == 3 && ac && ac->state == 3)
        r = c->hullStrength;
    else
        return r;
    *rammed = 1;
    // The h * 16 cancels the bridge's own points in the caller's subtraction, so they do not
    // affect the outcome. Strength 1000, hull damage 200 and `h` 255 give 950 + 4080 - 200 = 4830
    // for type 126; the caller gets 4080 - 4830, below zero, and the bridge falls.
    return r + h * 16 - c->hullDamage;
}

// Returning `damage` untouched means that the component was no obstacle: no such mesh, already
// destroyed, or not destructible. A component that survives its hit returns 0.
int32_t Craft_DamageComponent(int32_t slot, int32_t mesh_plus_one, int32_t damage, int32_t attacker)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = collide_CraftOf(slot);
    const int32_t n = mesh_plus_one - 1;
    if (!o || !c || n < 0 || n >= mesh_count(o->objectType)) return damage;
    const int32_t h = c->componentHp[n];
    const int bridge = o->objectType == 140 && mesh_type(o->objectType, n) == MESH_BRIDGE;
    // 255 points mark a component as indestructible, except for the bridge of type 140, which goes
    // on to its own rule below.
    if (h == 0 || (h == 255 && !bridge)) return damage;
    if (c->shieldBank[0] + c->shieldBank[1] > 0) {
        // A hatch is covered while either bank holds shield, so the whole hit goes to the hull,
        // before any easing for difficulty.
        if (mesh_type(o->objectType, n) == MESH_HATCH) return damage;
        // The easing applies to shielded craft alone: half damage at difficulty 0, a quarter at 1,
        // full above that.
        if (g_flightDifficulty == 0)
            damage /= 2;
        else if (g_flightDifficulty == 1)
            damage /= 4;
    }
    // Division can bring a small hit to 0, such as 3 / 4; it still counts as 1.
    int32_t r = damage < 1 ? 1 : damage;
    if (bridge && g_missionFormatVersion >= 14) {
        int rammed;
        r = bridge_damage(o, c, h, r, attacker, &rammed);
        if (!rammed) return r;
    }
    // One stored point is worth 16 damage, and the shift rounds down, so even the weakest hit
    // costs a point: 10 points hit for 1 give 159 >> 4 = 9, and hit for 17 give 143 >> 4 = 8.
    int32_t left = (h * 16 - r) >> 4;
    if (left < 0) left = 0;
    c->componentHp[n] = (uint8_t)left;
    if (left) return 0;
    return destroy_component(slot, o, c, n, attacker);
}

// ---- detached parts ----

static int detachable(const ObjectSlot *o, const CraftRecord *c, int32_t n)
{
    return c->componentState[n] == 0 && ModelMesh_IsObjectTypeMeshDamageable(o->objectType, n);
}

// Mode 0 gives a single part a moderate turn with random signs; any other mode lets the three
// values span the full 16-bit range. Mode 0 draws two more random numbers, so the mode also
// affects what later GameRand callers get.
static void tumble(int32_t part, int32_t mode)
{
    ObjectSlot *p = &g_objectTable[part];
    MobileObject *m = p->mobileObject;
    int32_t roll, dh, dp;
    const uint32_t a = GameRand(), b = GameRand(), cr = GameRand();
    if (mode == 0) {
        const uint32_t s = GameRand(), t = GameRand();
        roll = 16384 + (int32_t)(a % 16384);
        dh = 1024 + (int32_t)(b % 2048);
        dp = 1024 + (int32_t)(cr % 4096);
        // Spin and yaw change sign together, while pitch has a sign of its own.
        if (s & 1) roll = -roll, dh = -dh;
        if (t & 1) dp = -dp;
    } else {
        roll = (int16_t)a, dh = (int16_t)b, dp = (int16_t)cr;
    }
    if (!m) return;
    m->speed = (uint16_t)(m->speed + 18 + (int32_t)(GameRand() % 64));
    m->rollRate = 0;
    m->spinRate = (int16_t)roll;
    // The part's visualVariant shifted right by one serves as its mesh index here, so it spins
    // about the focus of that mesh.
    m->spinPivot[0] = (int16_t)ModelMesh_GetComponentFocusX(p->objectType, p->visualVariant >> 1);
    m->spinPivot[1] = (int16_t)ModelMesh_GetComponentFocusY(p->objectType, p->visualVariant >> 1);
    m->spinPivot[2] = (int16_t)ModelMesh_GetComponentFocusZ(p->objectType, p->visualVariant >> 1);
    MobileObject_SetRandomSpinAxis(part);
    p->yaw = (uint16_t)(p->yaw + dh);
    int32_t pitch = (int32_t)p->pitch + dp;
    // A pitch pushed past the half turn is mirrored and the yaw turned by half a circle. For
    // example 32000 + 2000 = 34000 becomes -34000, stored as 31536, with 32768 added to the yaw.
    if (pitch > 32767 && p->pitch <= 32767) {
        pitch = -pitch;
        p->yaw = (uint16_t)(p->yaw + 32768);
    }
    p->pitch = (uint16_t)pitch;
    m->orientDirty = m->moveDirDirty = 1;
    const uint32_t w = GameRand() & 0xFFFF;
    // One part in eight, those with the top three bits of `w` set, gets the long range of 20 to
    // 7099; the rest get 1 to 1416.
    m->lifetime = (w & 0xE000) == 0xE000 ? 20 + w % 7080 : 1 + w % 1416;
}

void Craft_DetachDamageableComponent(int32_t slot, int32_t mode, int32_t mesh)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = collide_CraftOf(slot);
    if (!o || !c) return;
    // Played before the checks below, so it is heard even if no part comes off.
    fsfx_PlaySound(33, slot, g_localPlayer);
    const int32_t count = mesh_count(o->objectType);
    // A model with a single mesh has nothing to shed.
    if (count < 2) return;
    const int all = mode != 0;
    if (mesh >= 0 && (mesh >= count || !detachable(o, c, mesh))) return;
    for (int32_t n = mesh >= 0 ? mesh : 0; n < count; ++n) {
        if (!detachable(o, c, n)) {
            if (mesh >= 0) return;
            continue;
        }
        const uint16_t part = Object_SpawnDetachedComponent(slot, n);
        if (part != 0xFFFF && part != (uint16_t)-1 && Object_LiveSlot(part)) {
            tumble(part, all ? 1 : 0);
            if (g_useHardware3D && !g_flightSimSideEffectsSuppressed) {
                OptFloat *v = nullptr;
                if (ModelMesh_PickRandomVertex(o->objectType, n, &v) && v) {
                    const float at[3] = {v[0], v[1], v[2]}, up[3] = {0, 1, 0};
                    Particle_AttachEffectToObject(3, slot, at, up);
                }
            }
        }
        // Set even when no object slot was free for the part, so the component is lost either way
        // and a later call moves on to another one.
        c->componentState[n] = MESH_STATE_GONE;
        if (!all || mesh >= 0) return;
    }
}

// ---- explosion objects ----

uint16_t Craft_SpawnExplosionObjectAtMesh(int32_t slot, int32_t mesh, int32_t size, int32_t at_vertex)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->mobileObject) return 0xFFFF;
    int32_t local[3];
    if (at_vertex) {
        // The explosion is world state: its vertex comes from the primary generator.
        OptFloat *v = nullptr;
        if (!ModelMesh_PickRandomVertexWith(o->objectType, mesh, GameRand, &v) || !v) return 0xFFFF;
        local[0] = (int32_t)v[0], local[1] = (int32_t)v[2], local[2] = (int32_t)-v[1];
    } else {
        local[0] = ModelMesh_GetCenterX(o->objectType, mesh);
        local[1] = ModelMesh_GetCenterZ(o->objectType, mesh);
        local[2] = -ModelMesh_GetCenterY(o->objectType, mesh);
    }
    // The offset is computed before a slot is taken, so a failed vertex pick leaves no half-filled
    // object behind.
    pai_calcrotatedpoint(slot, (int16_t)local[0], (int16_t)local[1], (int16_t)local[2]);
    const uint16_t e = Object_AllocSlotForGenus(13);
    if (e == 0xFFFF || !g_objectTable[e].mobileObject) return 0xFFFF;
    ObjectSlot *x = &g_objectTable[e];
    // Vertex bursts use types 264 to 267, centre bursts 266 to 269.
    x->objectType = (uint16_t)((at_vertex ? 264 : 266) + (int32_t)(GameRand() & 3));
    x->genus = 13;
    x->region = o->region;
    x->worldX = o->worldX + g_rotatedX, x->worldY = o->worldY + g_rotatedY, x->worldZ = o->worldZ + g_rotatedZ;
    x->yaw = x->pitch = x->roll = x->spin = 0;
    x->visualVariant = 1;
    MobileObject *m = x->mobileObject;
    m->motionClass = 5;
    m->link = 0;
    m->lifetime = 0;
    m->modelSize = size;
    m->speed = 0;
    m->ownerSlot = (uint16_t)slot;
    m->rollRate = m->spinRate = m->spinRateRemainder = 0;
    m->driftActive = 0;
    m->orientDirty = m->moveDirDirty = 1;
    if (g_useHardware3D && !g_flightSimSideEffectsSuppressed) {
        // Drawn from the second generator because this branch depends on the display and
        // suppression settings; using GameRand here would shift the sequence that world state
        // relies on.
        const uint32_t u = GameRand2() & 0xFFFF;
        const float at[3] = {(float)local[0], (float)local[2], (float)local[1]};
        const float up[3] = {0, 1, 0};
        // Of 65536 values, 4096 give effect 8, 20480 effect 5 and 16384 effect 0; the remaining
        // 24576, three in eight, add no particles.
        if (u <= 24575)
            Particle_AttachEffectToObject(u <= 4095 ? 8 : 5, slot, at, up);
        else if (u <= 40959)
            Particle_AttachEffectToObject(0, slot, at, up);
    }
    return e;
}

void Craft_SpawnMainHullExplosionEffects(int32_t slot, int32_t forced)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = collide_CraftOf(slot);
    if (!o || !o->mobileObject) return;
    // Lets about one unforced call in eight through, 8191 of 65536 values.
    if (!forced && (GameRand() & 0xFFFF) >= 8191) return;
    FVIEW_RefreshObjectFrame(slot);
    int32_t hulls[16], count = 0;
    for (int32_t n = 0; n < mesh_count(o->objectType) && count < 16; ++n)
        if (mesh_type(o->objectType, n) == MESH_MAIN_HULL) hulls[count++] = n;
    // A model without a main hull mesh uses mesh 0, which also keeps the modulo below from
    // dividing by zero.
    if (!count) hulls[count++] = 0;
    const int32_t size = ModelBounds_GetMaxExtent(o->objectType) / 16;
    if (forced) {
        const uint16_t e = Craft_SpawnExplosionObjectAtMesh(slot, hulls[0], size, 0);
        fsfx_PlaySound(24, slot, g_localPlayer);
        // The blast depends on an explosion object having been made, while the sound above does
        // not. Course objects explode without hurting their surroundings.
        if (e != 0xFFFF && o->genus != OBJECT_GENUS_COURSE_OBJECT)
            collide_ApplyDefaultProximityDamage(slot, o->objectType == 99 ? 1000 : (int32_t)o->mobileObject->strength,
                                                slot);
        return;
    }
    const int32_t n = hulls[GameRand() % (uint32_t)count];
    // A hull mesh with no hit points left gets no more bursts; the call ends here instead of
    // trying another mesh.
    if (c && n < CRAFT_COMPONENT_HP && !c->componentHp[n]) return;
    const uint16_t e = Craft_SpawnExplosionObjectAtMesh(slot, n, size, 1);
    if (e == 0xFFFF) return;
    // Applied before the suppression test because damage is part of the simulation, unlike the
    // sound and force feedback after it.
    if (o->genus != OBJECT_GENUS_COURSE_OBJECT) collide_ApplyDefaultProximityDamage(slot, 2000, slot);
    if (g_flightSimSideEffectsSuppressed) return;
    fsfx_PlaySound(fsfx_PickRandomSmallExplosionSfx(), slot, g_localPlayer);
    ForceFeedback_PlayProximityEffectForObject(1, (uint16_t)slot);
}

// ---- the damage page ----

int32_t Damage_FindAdjacentDamagedSystem(int32_t current, int32_t direction)
{
    const PlayerRecord *lp = Player_Local();
    const CraftRecord *c = lp ? collide_CraftOf(lp->craftSlot & 0xFFFF) : nullptr;
    if (!c) return 0;
    // The systems in repair order, then the damaged ones among them.
    int32_t order[CRAFT_DAMAGE_SYSTEMS], damaged[CRAFT_DAMAGE_SYSTEMS], count = 0;
    for (int32_t s = 0; s < CRAFT_DAMAGE_SYSTEMS; ++s) order[s] = s;
    // Insertion sort on the repair rank. The strict comparison keeps systems of equal rank in
    // index order, so repeated calls walk the same sequence.
    for (int32_t i = 1; i < CRAFT_DAMAGE_SYSTEMS; ++i)
        for (int32_t j = i; j > 0 && c->systemRepairOrder[order[j]] < c->systemRepairOrder[order[j - 1]]; --j) {
            const int32_t t = order[j];
            order[j] = order[j - 1], order[j - 1] = t;
        }
    for (int32_t i = 0; i < CRAFT_DAMAGE_SYSTEMS; ++i) {
        int16_t health;
        memcpy(&health, &c->systemHealth[order[i]], sizeof health);
        // Zero health is what counts as damaged; a system with any other value is passed over.
        if (health == 0) damaged[count++] = order[i];
    }
    int32_t at = -1;
    for (int32_t i = 0; i < count; ++i)
        if (damaged[i] == current) at = i;
    if (at < 0) return 0;
    // With damaged systems 4, 1, 6 in repair order, going back from 4 gives 6 and going forward
    // from 6 gives 4. A lone damaged system is its own neighbour.
    if (direction == -1) return damaged[at > 0 ? at - 1 : count - 1];
    return damaged[at + 1 < count ? at + 1 : 0];
}
