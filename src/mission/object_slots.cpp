// Object slot services: the allocators of the genus, static and local transient ranges, copying
// and clearing slots, the objects spawned from others (escape pods and pilots, detached
// components, effect fragments, explosion sprite clouds), the team tests, the random spin axis,
// the clamped move and the direction to a component's centre.
#include <math.h>
#include <string.h>

#include "ai/pai.h"
#include "audio/sound.h"
#include "combat/collision.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "host/runtime/debug.h"
#include "host/runtime/math2.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// Some of these type numbers are bases to which the code adds: a pod becomes 47 or 48, a pilot 203
// to 205, an effect fragment 273 or 274. WORLD_LIMIT bounds each world axis on both sides, from
// -16777216 to 16777216.
enum {
    TYPE_DETACHED_COMPONENT = 222,
    TYPE_EFFECT_FRAGMENT = 273,
    TYPE_EXPLOSION_SPRITE = 270,
    TYPE_LOCAL_EFFECT_FRAGMENT = 300,
    TYPE_POD = 47,
    TYPE_PILOT = 203,
    SOUND_EXPLOSION_CLOUD = 24,
    WORLD_LIMIT = 0x1000000,
};

// Does not test objectType, so it also answers for a slot that was just allocated and still counts
// as free. The pod spawner relies on that to check for craft storage before it fills anything in.
CraftRecord *Object_SlotCraft(int32_t slot)
{
    if (!g_objectTable || slot < 0 || slot >= g_objectTableSlotCount) return nullptr;
    const MobileObject *m = g_objectTable[slot].mobileObject;
    return m ? m->craft : nullptr;
}

// When the counter wraps to 0 it restarts at 2, so a wrap cannot hand out 0, or 1, which is the
// mark take_marked writes.
uint16_t Object_TakeNextSignature(void)
{
    const uint16_t signature = g_nextObjectSignature++;
    if (!g_nextObjectSignature) g_nextObjectSignature = 2;
    return signature;
}

static int sync_marked(void) { return g_flightPlayerCount >= 2 || g_filmRecording || g_filmPlaybackMode; }

// The first free slot of [first, end) inside the table, -1 when none.
static int32_t first_free(uint32_t first, uint32_t end)
{
    // A slot is free while its objectType is 0. Finding one reserves nothing: until the caller
    // stores a type, the next search returns the same slot. The end is cut to the table size, so a
    // range reaching past the table is harmless.
    if (!g_objectTable) return -1;
    const uint32_t stop = end < (uint32_t)g_objectTableSlotCount ? end : (uint32_t)g_objectTableSlotCount;
    for (uint32_t s = first; s < stop; s++)
        if (!g_objectTable[s].objectType) return (int32_t)s;
    return -1;
}

// With two or more players, or while a film is recorded or played, the found slot gets signature 1
// until the spawner stores another. The slot remains free, since objectType is not touched.
static int32_t take_marked(uint32_t first, uint32_t end)
{
    const int32_t slot = first_free(first, end);
    if (slot >= 0 && sync_marked()) g_objectTable[slot].signature = 1;
    return slot;
}

static void prepare_mobile(int32_t slot)
{
    // A craft slot taken while the AI steps (a pod, a piece) is another than the thinking craft's.
    if (slot >= g_activeRegionObjectSlotStart && slot < g_activeRegionCraftObjectSlotEnd) g_objectPlaceOrAimWrites++;
    // Resets owner and size left by the slot's previous object. The storage the mobile object
    // points to is left as it was, so callers must initialise or copy it themselves.
    MobileObject *m = g_objectTable[slot].mobileObject;
    if (m) m->ownerSlot = OBJECT_SLOT_NONE, m->modelSize = 0;
    collide_ResetObjectProximityForSlot(slot);
}

// Unlike the genus allocator this one does not run prepare_mobile, so the mobile object's old
// owner and size and the slot's collision proximity state are still in place on return.
uint16_t Object_FindFreeMissionSlot(void)
{
    const int32_t slot = take_marked((uint32_t)g_objScanStart, (uint32_t)g_regionStaticObjectSlotEnd);
    return slot < 0 ? (uint16_t)OBJECT_SLOT_NONE : (uint16_t)slot;
}

uint16_t Object_AllocSlotForGenus(int32_t genus)
{
    // The genus indexes the range table directly, so it is checked before the lookup.
    if (genus < 0 || genus >= OBJECT_GENUS_COUNT) return OBJECT_SLOT_NONE;
    const ObjectSlotRange r = g_objectSlotRangeByGenus[genus];
    const int32_t slot = take_marked(r.first, r.end);
    if (slot < 0) return OBJECT_SLOT_NONE;
    prepare_mobile(slot);
    return (uint16_t)slot;
}

// Gives a slot only while the local player is in the region regionIdx. It searches with
// first_free, not take_marked, so slots of this range never get signature 1 here.
uint16_t Object_AllocLocalTransientSlot(void)
{
    if (g_localPlayer < 0 || g_localPlayer >= MISSION_MAX_PLAYERS || g_players[g_localPlayer].region != regionIdx)
        return OBJECT_SLOT_NONE;
    const int32_t slot = first_free((uint32_t)g_localEffectSlotStart, (uint32_t)g_localTransientSlotEnd);
    if (slot < 0) return OBJECT_SLOT_NONE;
    prepare_mobile(slot);
    return (uint16_t)slot;
}

static int in_table(int32_t slot) { return g_objectTable && slot >= 0 && slot < g_objectTableSlotCount; }

// Copies contents but keeps the destination's own storage: a plain struct copy would leave both
// slots pointing at one mobile object, craft, guidance and character block. Type and signature are
// copied as well, so the destination stops being free and a spawner that needs its own identity
// must set it afterwards.
void Object_CopyStatePreservingStorage(int32_t dst, int32_t src)
{
    if (!in_table(dst) || !in_table(src)) return;
    g_objectLinkOrOwnerWrites++;  // the copy takes the source's owner and link
    g_objectPlaceOrAimWrites++;
    ObjectSlot *d = &g_objectTable[dst];
    const ObjectSlot *s = &g_objectTable[src];
    MobileObject *dm = d->mobileObject;
    const MobileObject *sm = s->mobileObject;
    // If either side lacks a mobile object this block is skipped, and the destination's mobile
    // object, if it has one, keeps its old contents. Likewise each nested block is copied only
    // when both sides have it.
    if (d != s && dm && sm) {
        if (dm->craft && sm->craft) memcpy(dm->craft, sm->craft, sizeof *dm->craft);
        if (dm->warheadGuidance && sm->warheadGuidance) *dm->warheadGuidance = *sm->warheadGuidance;
        if (dm->charData && sm->charData) *dm->charData = *sm->charData;
        // The three pointers are saved before the struct assignment overwrites them with the
        // source's, then put back.
        WarheadGuidance *guidance = dm->warheadGuidance;
        CraftRecord *craft = dm->craft;
        MobileObjectCharData *chars = dm->charData;
        *dm = *sm;
        dm->warheadGuidance = guidance, dm->craft = craft, dm->charData = chars;
    }
    if (d != s) {
        *d = *s;
        d->mobileObject = dm;
    }
    collide_ResetObjectProximityForSlot(dst);
}

// Depends on the field order of both structs: everything before ownerPlayer in the slot, and
// before moveDirDirty in the mobile object, is zeroed. The storage pointers must lie behind those
// fields, or the clear would wipe them and lose the storage.
void Object_ClearSlotState(int32_t slot)
{
    if (!in_table(slot)) return;
    g_objectPlaceOrAimWrites++;
    ObjectSlot *o = &g_objectTable[slot];
    memset(o, 0, offsetof(ObjectSlot, ownerPlayer));
    o->ownerPlayer = -1;
    MobileObject *m = o->mobileObject;
    if (!m) return;
    memset(m, 0, offsetof(MobileObject, moveDirDirty));
    // Must follow the clear of the mobile object, which could otherwise wipe the 255. Slots
    // without a craft record do not get that iff value.
    if (m->craft) {
        memset(m->craft, 0, CRAFT_RECORD_CLEARED_BYTES);
        m->iff = 255;
    }
    if (m->warheadGuidance) memset(m->warheadGuidance, 0, sizeof *m->warheadGuidance);
    if (m->charData) memset(m->charData, 0, sizeof *m->charData);
}

// ---- Escape pods and pilots ----

static FlightGroup *pod_group(const ObjectSlot *craft, uint16_t type)
{
    // All pods and pilots share one flight group, built at the first ejection and reused later.
    // Its index is the mission's group count plus 2, so 10 groups give index 12. Its iff, team and
    // craft type come from that first ejection and are not updated by later ones.
    if (g_escapePodPilotFlightGroupIdx == -1) {
        const int32_t at = g_missionHeader.flightGroupCount + 2;
        FlightGroup *g = &g_missionFlightGroups[at];
        const FlightGroup *own =
            craft->flightGroup < MISSION_MAX_FLIGHT_GROUPS ? &g_missionFlightGroups[craft->flightGroup] : nullptr;
        // Read before the memset, so the values survive even if the craft's own group is the entry
        // being cleared.
        const uint8_t iff = own ? own->iff : 0, team = own ? own->team : 0;
        memset(g, 0, sizeof *g);
        g->matchTag1 = g->matchTag2 = 255;
        g->boundPlayer = -1;
        g->iff = iff, g->team = team;
        g->craftType = (uint8_t)Craft_FindCraftTypeForObjectType(type);
        g->departsViaMother = 0;
        g->startPoints[3].enabled = 1;
        g_escapePodPilotFlightGroupIdx = at;
    }
    // Also catches a stored index that is negative but not -1, as well as one past the table.
    if (g_escapePodPilotFlightGroupIdx < 0 || g_escapePodPilotFlightGroupIdx >= MISSION_MAX_FLIGHT_GROUPS)
        return nullptr;
    return &g_missionFlightGroups[g_escapePodPilotFlightGroupIdx];
}

static uint16_t signed_offset(uint32_t value, uint32_t mask, uint32_t sign)
{
    // The size is the masked value plus 256, so the offset is never zero. Only the lowest bit of
    // sign counts. Value 0x1234 with mask 0x7FF gives 0x234 + 0x100 = 0x334; with an odd sign the
    // result is 0xFCCC, which is -0x334 in 16 bits.
    return (uint16_t)(sign & 1 ? -(int32_t)((value & mask) + 256) : (value & mask) + 256);
}

// Heading h = yaw + offset; the slot faces away (h - 0x8000) unless the pitch offset crosses the pole.
static void turn_away(ObjectSlot *o, uint16_t heading_offset, uint16_t pitch_offset)
{
    // Angles are 16-bit and wrap, with 0x8000 as half a turn. Yaw 0, pitch 0x4000 and offsets
    // 0x100 and 0x200 give yaw 0x8100 and pitch 0x4200.
    const uint16_t h = (uint16_t)(o->yaw + heading_offset), pitch = o->pitch;
    o->yaw = (uint16_t)(h - 0x8000);
    const int16_t turned = (int16_t)(uint16_t)(pitch_offset - pitch - 0x8000);
    // A negative result has passed the pole: the pitch is negated and the half turn of the yaw
    // dropped, which is the same direction with pitch kept within 0 to 0x8000. Pitch 0x1000 with
    // offset 0x2000 gives 0x9000, so 0x7000 is stored.
    if (turned < 0)
        o->yaw = h, o->pitch = (uint16_t)(pitch - pitch_offset + 0x8000);
    else
        o->pitch = (uint16_t)turned;
}

// Expects a group from pod_group and a slot that owns a craft record. The record is cleared first
// because it may hold a previous craft, and the setup calls then build on the zeroed fields.
static void make_pod_craft(ObjectSlot *o, CraftRecord *c, const FlightGroup *g, uint16_t type)
{
    memset(c, 0, CRAFT_RECORD_CLEARED_BYTES);
    memset(c->weapon, 0, sizeof c->weapon);
    const int32_t def = GetModelIndexFromType(type);
    // An index outside the table leaves d null; performance is then not set, and the craft counts
    // as having neither shields nor hyperdrive.
    const ModelDef *d = def >= 0 && def < MODEL_DEF_COUNT ? &g_modelDefs[def] : nullptr;
    c->modelDefIndex = (uint16_t)def;
    c->leaderSlot = -1;
    Craft_InitAiController(c, 708);
    Craft_InitCreationBlock(c);
    // craftNumber is compared only after the record was cleared and both setup calls have run, so
    // it is not the number of the slot's previous craft.
    memcpy(c->cargoText, c->craftNumber == g->specialCraft ? g->text60 : g->text40, sizeof c->cargoText);
    const int shields = d && d->shield_flag, hyperdrive = d && d->hyperdrive;
    if (d) Craft_SetModelPerformance(c, d);
    // The whole shield charge, twice the model's strength, goes into the first bank and the second
    // starts empty.
    c->shieldBank[0] = shields ? 2 * d->shield_strength : 0;
    c->shieldBank[1] = 0;
    c->shieldMode = 0;
    // Hyperdrive adds bit 0x80 and missing shields remove bit 0x01: both present give 0x2FD,
    // neither gives 0x27C. The component mask below differs by bit 0x800 for shields.
    c->systemFlags = (uint16_t)((hyperdrive ? 0x2FD : 0x27D) & (shields ? 0xFFFF : ~0x01));
    c->systemFlagsWorking = c->equipmentFlags = c->systemFlags;
    c->componentFlags = c->componentFlagsWorking = shields ? 0xFEF : 0x7EF;
    Craft_InitComponentHitPoints(c, type, ModelMesh_IsObjectTypeMeshDamageable);
    c->ignoredTarget = -1;
    Craft_SetFullSteeringScales(c);
    Craft_InitEngineEmitters(c, d);
    (void)o;
}

// Works only with a single player and for craft no player owns. The tests come before the shared
// group is counted up and before the slot gets a type, so a refused ejection leaves the slot free.
uint16_t FlightObject_SpawnEscapePodOrPilot(int32_t craft_slot)
{
    if (g_flightSimSideEffectsSuppressed || g_flightPlayerCount > 1) return OBJECT_SLOT_NONE;
    ObjectSlot *craft = Object_LiveSlot(craft_slot);
    if (!craft || !craft->mobileObject || !craft->mobileObject->craft || craft->ownerPlayer != -1)
        return OBJECT_SLOT_NONE;
    const MobileObject *cm = craft->mobileObject;
    uint16_t type;
    uint8_t genus;
    if (craft->genus != OBJECT_GENUS_STARFIGHTER) {
        type = (uint16_t)(TYPE_POD + (GameRand() & 1));
        genus = 2;
        DebugPrintf("Ejecting escape pod..\n");
    } else {
        if (g_flightConfNoPilot) return OBJECT_SLOT_NONE;
        // Iff 0 and 1 have their own pilot types, 203 and 204; every higher value uses 205.
        type = (uint16_t)(TYPE_PILOT + (cm->iff < 2 ? cm->iff : 2));
        genus = 18;
    }
    // Keeps the index pod_group derives from this count between 2 and 191.
    if (g_missionHeader.flightGroupCount > 189 || g_missionHeader.flightGroupCount < 0) return OBJECT_SLOT_NONE;
    const ModelTypeEntry *entry = &g_modelTypeTable[type];
    // The slot range follows the model table's type_class, while the genus stored in the slot is
    // the one chosen above.
    const uint16_t slot = Object_AllocSlotForGenus(entry->type_class);
    if (slot == OBJECT_SLOT_NONE || !Object_SlotCraft(slot)) return OBJECT_SLOT_NONE;
    FlightGroup *g = pod_group(craft, type);
    if (!g) return OBJECT_SLOT_NONE;
    g->craftCount++;

    ObjectSlot *o = &g_objectTable[slot];
    MobileObject *m = o->mobileObject;
    o->flightGroup = (uint8_t)g_escapePodPilotFlightGroupIdx;
    o->ownerPlayer = -1;
    o->region = craft->region;
    o->objectType = type;
    o->genus = genus;
    // Replaces the mark of 1 that the allocation may have left.
    o->signature = Object_TakeNextSignature();
    m->motionClass = entry->reserved;
    m->modelSize = entry->value;
    o->worldX = craft->worldX, o->worldY = craft->worldY, o->worldZ = craft->worldZ;
    // The previous position equals the current one, so the new object does not appear to have
    // jumped from where the slot's last occupant was.
    m->prevWorldPos[0] = o->worldX, m->prevWorldPos[1] = o->worldY, m->prevWorldPos[2] = o->worldZ;
    m->strength = (uint32_t)entry->value;
    m->lifetime = 0, m->link = 0;
    m->ownerSlot = OBJECT_SLOT_NONE;
    m->originType = type;
    m->flightClass = 0;
    m->iff = cm->iff, m->team = cm->team, m->nodeSwitchIndex = cm->nodeSwitchIndex;
    m->moveDirDirty = m->orientDirty = 1;
    m->rollRate = (int16_t)(GameRand() & 0x1FF);
    m->spinRate = 0, m->spinRateRemainder = 0, m->spinAngle = 0;
    m->driftActive = 0;
    m->speed = (uint16_t)(cm->speed + 80);
    // Must precede turn_away, which scatters the yaw and pitch already stored in the slot.
    o->yaw = craft->yaw, o->pitch = craft->pitch, o->roll = craft->roll, o->spin = craft->spin;

    // Drawn in separate initialisers because C++ does not fix the evaluation order of function
    // arguments; inside the calls, the same random sequence could yield different headings.
    const uint32_t a = GameRand(), b = GameRand(), c = GameRand(), d = GameRand();
    turn_away(o, signed_offset(a, 0x2FFF, c), signed_offset(b, 0x2FFF, d));
    // Together with the 80 added above, a pod leaves 144 to 175 faster than its craft: at craft
    // speed 100 it gets 244 to 275. For pilots the branch below replaces this.
    m->speed = (uint16_t)(m->speed + (GameRand() & 0x1F) + 64);

    CraftRecord *record = m->craft;
    make_pod_craft(o, record, g, type);
    // Types above 48 are pilots. They drop the scattered heading and take the craft's pitch less a
    // quarter turn. If that goes negative the yaw is reversed and the pitch mirrored: craft pitch
    // 0x1000 gives 0xD000, stored as 0x3000 with the yaw half a turn round.
    if (type > TYPE_POD + 1) {
        const uint16_t pitch = (uint16_t)(craft->pitch - 0x4000);
        o->yaw = craft->yaw, o->pitch = pitch;
        if (pitch & 0x8000) o->yaw = (uint16_t)(craft->yaw - 0x8000), o->pitch = (uint16_t)(0x4000 - craft->pitch);
        record->maxSpeed = 64;
        m->speed = 80;
        m->strength = 50;
    } else {
        // The plan ids are stored before the context is set up and the plan applied. The aim point
        // is written last, so it ends up as the spawn position whatever those calls put there.
        record->ai.planId = record->ai.orderPlanId = g_builtinPlanIdByNameIndex[PAI_PLAN_FLY_HOME];
        pai_setupcraftcontext(slot);
        pai_ApplyPendingPlanTargetAndManeuver(slot);
        record->ai.aimX = o->worldX;
        record->ai.aimY = o->worldY;
        record->ai.aimZ = o->worldZ;
    }
    return slot;
}

// ---- Fragments ----

static int32_t model_size_of(uint16_t type) { return type < MODEL_TYPE_COUNT ? g_modelTypeTable[type].value : 0; }

// Runs after the parent's state was copied into the slot and overrides what must differ. Resetting
// ownerPlayer matters most: without it a fragment of a player's craft would still count as that
// player's.
static void become_fragment(ObjectSlot *o, const ObjectSlot *parent_was, uint8_t motion, uint8_t genus, uint16_t type)
{
    MobileObject *m = o->mobileObject;
    m->motionClass = motion;
    o->genus = genus;
    o->objectType = type;
    m->modelSize = model_size_of(type);
    m->originType = parent_was->objectType;
    o->ownerPlayer = -1;
}

// The slot that becomes a copy of the parent, or -1 (the parent needs a mobile object, and so
// does the slot).
static int32_t copy_of_parent(int32_t parent, int32_t slot)
{
    // Accepts a failed allocation as a negative slot, so callers can pass the result straight in.
    // Everything is checked before the copy, and a refused slot keeps its zero type and stays
    // free.
    const ObjectSlot *p = Object_LiveSlot(parent);
    if (slot < 0 || !p || !p->mobileObject || !g_objectTable[slot].mobileObject) return -1;
    Object_CopyStatePreservingStorage(slot, parent);
    return slot;
}

uint16_t Object_SpawnDetachedComponent(int32_t parent, int32_t component)
{
    const ObjectSlotRange r = g_objectSlotRangeByGenus[OBJECT_GENUS_DEBRIS];
    const int32_t slot = copy_of_parent(parent, take_marked(r.first, r.end));
    if (slot < 0) return OBJECT_SLOT_NONE;
    ObjectSlot *o = &g_objectTable[slot];
    const ObjectSlot *p = &g_objectTable[parent];
    MobileObject *m = o->mobileObject;
    become_fragment(o, p, 3, OBJECT_GENUS_DEBRIS, TYPE_DETACHED_COMPONENT);
    // Replaces the size become_fragment just set: the piece keeps the size of its parent's type
    // rather than that of type 222.
    m->modelSize = model_size_of(p->objectType);
    m->link = 0;
    // One of eight lifetimes, from 944 to 2596 in steps of 236.
    m->lifetime = (GameRand() & 7) * 236 + 944;
    // The copy brought the parent's signature along, so the piece needs its own to be told apart
    // from it.
    o->signature = Object_TakeNextSignature();
    // Component 5 gives variant 10. The result is cut to 8 bits, so component 128 would give 0
    // again.
    o->visualVariant = (uint8_t)(component * 2);
    o->visualVariant2 = 0;
    return (uint16_t)slot;
}

static void face_along_drift(ObjectSlot *o, const MobileObject *m)
{
    // trig2_ctop leaves its angles in the globals trig2_xyangle and targetPitch, which must be
    // read before another call replaces them.
    trig2_ctop(m->driftDir[0], m->driftDir[1], m->driftDir[2]);
    o->yaw = trig2_xyangle, o->pitch = targetPitch;
}

// Starts from the parent's heading, or from its drift direction when it drifts, and scatters both
// angles by 256 to 2303 either way. Failure is -1 here, not OBJECT_SLOT_NONE as in the other two
// fragment spawners.
int32_t Object_SpawnEffectFragment(int32_t parent)
{
    const ObjectSlotRange r = g_objectSlotRangeByGenus[OBJECT_GENUS_EXPLOSION];
    const int32_t slot = copy_of_parent(parent, take_marked(r.first, r.end));
    if (slot < 0) return -1;
    ObjectSlot *o = &g_objectTable[slot];
    const ObjectSlot *p = &g_objectTable[parent];
    MobileObject *m = o->mobileObject;
    become_fragment(o, p, 5, OBJECT_GENUS_EXPLOSION, (uint16_t)(TYPE_EFFECT_FRAGMENT + (GameRand() & 1)));
    if (p->mobileObject->driftActive) face_along_drift(o, p->mobileObject);
    const uint32_t d = GameRand(), e = GameRand(), f = GameRand(), g = GameRand();
    o->yaw = (uint16_t)(o->yaw + signed_offset(d, 0x7FF, f));
    o->pitch = (uint16_t)(o->pitch + signed_offset(e, 0x7FF, g));
    // Folds a pitch that went below zero: 0x0080 less 0x100 is 0xFF80, stored as 0x0080 with the
    // yaw turned by half a circle.
    if (o->pitch & 0x8000) o->pitch = (uint16_t)-o->pitch, o->yaw = (uint16_t)(o->yaw - 0x8000);
    m->moveDirDirty = m->orientDirty = 1;
    m->speed = (uint16_t)(p->mobileObject->speed + (GameRand() & 0xFF) + 50);
    m->link = 0;
    // One, two, three or four times 236.
    m->lifetime = (GameRand() & 3) * 236 + 236;
    o->visualVariant = 1;
    return slot;
}

// Takes 64 bits so that a sum beyond the 32-bit range is still compared correctly before it is
// narrowed.
static int32_t clamp_axis(int64_t v)
{
    return v > WORLD_LIMIT ? WORLD_LIMIT : v < -WORLD_LIMIT ? -WORLD_LIMIT : (int32_t)v;
}

// Draws solely from GameRand2. The slot exists only where the local player is in the region, so
// using GameRand would advance that sequence on some machines and not on others.
uint16_t Object_SpawnLocalEffectFragment(int32_t parent)
{
    const uint16_t taken = Object_AllocLocalTransientSlot();
    // OBJECT_SLOT_NONE has to become -1, because copy_of_parent recognises a failed allocation by
    // its sign.
    const int32_t slot = copy_of_parent(parent, taken == OBJECT_SLOT_NONE ? -1 : taken);
    if (slot < 0) return OBJECT_SLOT_NONE;
    ObjectSlot *o = &g_objectTable[slot];
    MobileObject *m = o->mobileObject;
    become_fragment(o, &g_objectTable[parent], 5, OBJECT_GENUS_EXPLOSION, TYPE_LOCAL_EFFECT_FRAGMENT);
    const uint32_t c = GameRand2(), d = GameRand2(), e = GameRand2(), f = GameRand2();
    turn_away(o, signed_offset(c, 0x1FFF, e), signed_offset(d, 0x1FFF, f));
    m->moveDirDirty = m->orientDirty = 1;
    m->speed = (uint16_t)((GameRand2() & 0xF) + 35);
    m->link = 0;
    m->lifetime = (GameRand2() & 3) + 39;
    o->visualVariant = 1;
    m->prevWorldPos[0] = o->worldX, m->prevWorldPos[1] = o->worldY, m->prevWorldPos[2] = o->worldZ;
    // Moves the fragment one step ahead at its speed plus 75, while prevWorldPos keeps the
    // starting point stored just before.
    const int64_t v = MATH2_mphconvert((int16_t)(m->speed + 75), g_simStepScale);
    if (v) {
        // The direction copied from the parent no longer fits the turned angles, so it is
        // recalculated before use. moveDir is a fraction of 32768: with v 100 and a component of
        // 16384 the axis moves 50 << 2 = 200 units.
        if (m->moveDirDirty) FVIEW_calcrotatemove(o->pitch, o->yaw, slot);
        int32_t *axis[3] = {&o->worldX, &o->worldY, &o->worldZ};
        for (int i = 0; i < 3; i++) *axis[i] = clamp_axis(*axis[i] + (((v * m->moveDir[i]) >> 15) << 2));
    }
    return (uint16_t)slot;
}

// The effects slot a sprite takes: the first free one, else the first that is not a sprite,
// else the first of the range; -1 for an empty range.
static int32_t sprite_slot(void)
{
    const ObjectSlotRange r = g_objectSlotRangeByGenus[OBJECT_GENUS_EXPLOSION];
    const int32_t free_slot = take_marked(r.first, r.end);
    if (free_slot >= 0) return free_slot;
    // Reached when no slot is free. The slot returned from here on may hold a live object, which
    // the caller overwrites.
    const uint32_t stop = r.end < (uint32_t)g_objectTableSlotCount ? r.end : (uint32_t)g_objectTableSlotCount;
    if (!g_objectTable || r.first >= stop) return -1;
    for (uint32_t s = r.first; s < stop; s++)
        if (g_objectTable[s].objectType != TYPE_EXPLOSION_SPRITE) return (int32_t)s;
    return (int32_t)r.first;
}

// A starship with a loaded model gets its sprites spread along its forward axis; other objects get
// a single one at their position.
void Object_SpawnExplosionSpriteCloud(ObjectSlot *object)
{
    if (!object || object->objectType >= MODEL_TYPE_COUNT) return;
    const uint16_t type = object->objectType;
    const MobileObject *om = object->mobileObject;
    int32_t count = 1, step[3] = {0, 0, 0}, start[3] = {object->worldX, object->worldY, object->worldZ};
    if (object->genus == OBJECT_GENUS_STARSHIP && om && g_loadedModels[type]) {
        const int32_t extent = ModelBounds_GetMinY(type);
        count = type == 140 ? 6 : (int32_t)(GameRand() & 3) + 1;
        // Spaces the sprites evenly between the two ends, -f and +f, leaving both ends empty. With
        // three sprites and f 400 the factor is 0.5 and the step 200, so they sit at -200, 0 and
        // 200 from the centre.
        const float factor = type == 140 ? 2.0f / 7.0f : 2.0f / (float)(count + 1);
        for (int i = 0; i < 3; i++) {
            const int32_t f = (int32_t)(((int64_t)om->axes[OBJECT_AXIS_FORWARD][i] * extent) >> 15);
            start[i] -= f;
            step[i] = (int32_t)((float)f * factor);
        }
    }
    int32_t last = -1;
    for (int32_t k = 1; k <= count; k++) {
        const int32_t slot = sprite_slot();
        if (slot < 0) break;
        ObjectSlot *o = &g_objectTable[slot];
        MobileObject *m = o->mobileObject;
        // Storing the type claims the slot, so the next pass finds another. If the whole range
        // already holds sprites, each pass reuses its first slot.
        o->objectType = TYPE_EXPLOSION_SPRITE;
        o->worldX = start[0] + (count > 1 ? k * step[0] : 0);
        o->worldY = start[1] + (count > 1 ? k * step[1] : 0);
        o->worldZ = start[2] + (count > 1 ? k * step[2] : 0);
        o->genus = OBJECT_GENUS_EXPLOSION;
        o->visualVariant = type == 140 ? 1 : (uint8_t)((GameRand() & 3) * 2 + 1);
        o->strength = (uint16_t)(ModelBounds_GetMaxExtent(type) / 2);
        o->yaw = object->yaw, o->pitch = object->pitch;
        o->roll = (uint16_t)GameRand();
        o->spin = 0;
        if (m) {
            m->motionClass = 5;
            m->link = 0, m->lifetime = 0;
            // Except for type 140, the object's size is shared out among the sprites, so a larger
            // count gives smaller ones.
            m->modelSize = type == 140 ? 0xFFFFF : g_modelTypeTable[type].value / count;
            m->ownerSlot = OBJECT_SLOT_NONE;
            m->originType = type;
            m->moveDirDirty = m->orientDirty = 1;
            m->spinRate = 0, m->spinAngle = 0;
            m->speed = 0;
            // Overrides the heading and zero speed set above, so the sprites of a drifting object
            // travel with it.
            if (om && om->driftActive) face_along_drift(o, om), m->speed = om->driftSpeed;
        }
        last = slot;
    }
    // One sound for the whole cloud, placed at the last sprite; none if no sprite got a slot.
    if (last >= 0) fsfx_PlaySound(SOUND_EXPLOSION_CLOUD, last, g_localPlayer);
}

// Scales the values to unit length: (3, 4, 0) becomes (0.6, 0.8, 0). Three zeros have no direction
// and would divide by zero, so they yield the third axis.
void Object_UnitSpinAxis(const int16_t values[3], float axis[3])
{
    float v[3];
    for (int i = 0; i < 3; i++) v[i] = (float)values[i] * (1.0f / 32768.0f);
    const float length = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0f) {
        axis[0] = axis[1] = 0.0f, axis[2] = 1.0f;
        return;
    }
    for (int i = 0; i < 3; i++) axis[i] = v[i] / length;
}

void MobileObject_SetRandomSpinAxis(int32_t slot)
{
    if (!in_table(slot) || !g_objectTable[slot].mobileObject) return;
    int16_t v[3];
    // Keeps the low 16 bits of each draw, so components may be negative. Nothing is drawn for a
    // slot without a mobile object.
    for (int16_t &x : v) x = (int16_t)GameRand();
    Object_UnitSpinAxis(v, g_objectTable[slot].mobileObject->spinAxis);
}

// The move comes from the trig2 distance globals, so the caller must have them calculated for this
// object immediately before.
void Object_AddTrigMoveDeltaAndClampWorldPosition(ObjectSlot *object)
{
    if (!object) return;
    object->worldX = clamp_axis((int64_t)object->worldX + trig2_xmovedist);
    object->worldY = clamp_axis((int64_t)object->worldY + trig2_ymovedist);
    object->worldZ = clamp_axis((int64_t)object->worldZ + trig2_zmovedist);
}

// Returns the approximate distance and leaves the direction in the trig2 angle globals. If either
// slot is not live it returns 0 and leaves those angles unchanged, so 0 does not prove that the
// points coincide.
uint32_t Object_DirectionAndDistanceToMeshCenter(int32_t from_slot, int32_t to_slot, int32_t mesh)
{
    const ObjectSlot *from = Object_LiveSlot(from_slot), *to = Object_LiveSlot(to_slot);
    if (!from || !to) return 0;
    // Leaves the target's position in worldlocx, worldlocy and worldlocz, which are added to the
    // rotated mesh offset below.
    Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)to_slot, to->flightGroup, to->region, 0);
    const int32_t type = to->objectType;
    g_rotatedX = g_rotatedY = g_rotatedZ = 0;
    // The centre is passed in the order X, Z, minus Y; a change to that order would point at the
    // wrong place on the model.
    pai_RotateLocalVectorToWorldScratch(to_slot, ModelMesh_GetCenterX(type, mesh), ModelMesh_GetCenterZ(type, mesh),
                                        -ModelMesh_GetCenterY(type, mesh));
    // Computed unsigned because signed overflow is undefined; the difference simply wraps.
    const int32_t dx = (int32_t)((uint32_t)worldlocx + (uint32_t)g_rotatedX - (uint32_t)from->worldX);
    const int32_t dy = (int32_t)((uint32_t)worldlocy + (uint32_t)g_rotatedY - (uint32_t)from->worldY);
    const int32_t dz = (int32_t)((uint32_t)worldlocz + (uint32_t)g_rotatedZ - (uint32_t)from->worldZ);
    trig2_ctop(dx, dy, dz);
    return collide_roughdistance3d(dx, dy, dz);
}

// ---- Team tests ----

// The team's relation toward the object's team; -1 without one (either team outside 0-9).
static int32_t relation_toward(int32_t slot, int32_t team, int32_t *same)
{
    *same = 0;
    // A slot that is not live gives -1 with same at 0, which makes it neither hostile nor friendly
    // to the callers.
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return -1;
    return Mission_TeamRelationTowardObject(o, team, same);
}

int32_t Object_IsHostileToTeam(int32_t slot, int32_t team)
{
    int32_t same;
    const int32_t relation = relation_toward(slot, team, &same);
    // Being on the same team overrides the relation. Only relation 0 is hostile and only 1
    // friendly, so an object can be neither, and one test is not the negation of the other.
    return !same && relation == 0 ? 1 : 0;
}

int32_t Object_IsFriendlyToTeam(int32_t slot, int32_t team)
{
    int32_t same;
    const int32_t relation = relation_toward(slot, team, &same);
    return same || relation == 1 ? 1 : 0;
}

int32_t Object_GetTeam(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    return o ? Mission_ObjectTeam(o) : -1;
}

int32_t Object_HasActiveDecoyBeam(int32_t slot)
{
    // The upper bound is the end of the active region's craft slots, not of the table.
    if (slot < 0 || slot >= g_activeRegionCraftObjectSlotEnd) return 0;
    const ObjectSlot *o = Object_LiveSlot(slot);
    const CraftRecord *c = o ? Object_LiveCraft(slot) : nullptr;
    // Craft no player owns never count. Reading o here needs no test of its own, since c is
    // non-null only when o is.
    if (!c || o->ownerPlayer == -1) return 0;
    // All four must hold: system bit 0x100 working, the beam switched on, its kind a decoy and
    // some charge left.
    return (c->systemFlagsWorking & 0x100) && c->beamActive && c->beamKind == CRAFT_BEAM_DECOY && c->beamCharge ? 1 : 0;
}
