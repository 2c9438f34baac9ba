// Binding a player to a craft of its flight group and handing the craft back, the saved cockpit
// settings that follow the player from craft to craft, and the shield bank transfer.
#include <string.h>

#include "ai/pai.h"
#include "audio/sound.h"
#include "combat/collision.h"
#include "flight/flight.h"
#include "flight/flight_trace.h"
#include "gamedata/model/model_def.h"
#include "host/runtime/debug.h"
#include "host/runtime/math2.h"
#include "hud/hud_cues.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/player_internal.h"
#include "mission/targeting.h"
#include "options/force_feedback.h"

// Offsets of the craft record's weapon-group words that binding clears.
enum {
    // Byte offsets into the packed craft record; the 16-bit words lie at odd addresses such as
    // 447, so they are written through record_put_i16 and record_put_i32, which copy bytes. Three
    // longs from 453 end at 464, the last byte of the 27-byte block that starts at 438.
    CRAFT_GROUP_BYTES_AT = 441,
    CRAFT_GROUP_WORDS_AT = 447,
    CRAFT_GROUP_LONGS_AT = 453,
    CRAFT_WORD_472 = 472,
    CRAFT_FIRE_LINK_AT = 438,
    CRAFT_FIRE_BLOCK_BYTES = 27,  // offsets 438 to 464
};

// With a region count of 4 the cycle is 0, 1, 2 and back to 0, so a sweep from region 1 visits 1,
// 2, 0. Region 3 is entered just when the player is already in it.
static int32_t next_sweep_region(int32_t region) { return region >= g_missionRegionCount - 2 ? 0 : region + 1; }

int32_t player_sweep_regions(int32_t player, int32_t start_slot, PlayerSweepTest take, int32_t arg)
{
    const PlayerRecord *p = player_record(player);
    if (!p || !g_objectTable) return 0xFFFF;
    // The slot ranges read below are globals that belong to the active region, so the loop has to
    // switch regions and the old one must be put back on the way out.
    const int32_t previous = regionIdx;
    int32_t found = 0xFFFF;
    int32_t region = p->region;
    for (int32_t k = 0; k < g_missionRegionCount - 1 && found == 0xFFFF; k++, region = next_sweep_region(region)) {
        Mission_SetActiveRegionObjectRanges(region);
        const int32_t first = g_activeRegionObjectSlotStart, end = g_activeRegionCraftObjectSlotEnd;
        // The start slot counts just in the player's own region and when it lies inside that
        // region's craft range; elsewhere the scan runs plainly from first to end.
        const int from_start = region == p->region && start_slot >= first && start_slot < end;
        const int32_t count = end - first;
        // With first 10, end 14 and start slot 12, the order is 13, 10, 11, 12.
        for (int32_t i = 0; i < count; i++) {
            // With a start slot the candidates begin after it and wrap, so it comes last.
            const int32_t slot = from_start ? first + (start_slot - first + 1 + i) % count : first + i;
            if (take(slot, player, arg)) {
                found = slot;
                break;
            }
        }
    }
    Mission_SetActiveRegionObjectRanges(previous);
    return found;
}

// Ownership follows the flight group's boundPlayer, not the object's ownerPlayer, so a craft of
// the group now flown by the AI counts as well. The group index is checked before it reaches the
// table.
static int32_t owned_craft(int32_t slot, int32_t player)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || o->flightGroup >= Mission_FlightGroupCount()) return 0;
    return g_missionFlightGroups[o->flightGroup].boundPlayer == player && Object_LiveCraft(slot) != nullptr;
}

// States 3 to 5; death_spin puts a destroyed craft into state 3, which takes it out of the binding
// searches at once.
static int32_t dying_or_destroyed(const CraftRecord *c) { return c->state >= 3 && c->state <= 5; }

int32_t player_owns_available_craft(int32_t slot, int32_t player, int32_t arg)
{
    (void)arg;
    return owned_craft(slot, player) && !dying_or_destroyed(Object_LiveCraft(slot));
}

// A slot can be reused by another object, so the signature tells whether it is still the same
// craft. The comparison is in 16 bits, the width the object keeps.
static int32_t owned_with_signature(int32_t slot, int32_t player, int32_t signature)
{
    return player_owns_available_craft(slot, player, 0) && g_objectTable[slot].signature == (uint16_t)signature;
}

// Stricter than the test used for binding: a craft in state 7 does not count as available here,
// though Player_BindToAvailableCraft may still take it.
static int32_t owned_usable(int32_t slot, int32_t player, int32_t arg)
{
    (void)arg;
    return player_owns_available_craft(slot, player, 0) && Object_LiveCraft(slot)->state != 7;
}

// Counts instead of taking: the sweep never stops.
static int32_t owned_counter;
// The total gathers in a static because a sweep test can return just yes or no; the caller must
// zero owned_counter before the sweep.
static int32_t count_owned_available(int32_t slot, int32_t player, int32_t arg)
{
    owned_counter += player_owns_available_craft(slot, player, arg);
    return 0;
}

int32_t Player_HasAvailableOwnedCraft(int32_t player)
{
    return player_sweep_regions(player, 0xFFFF, owned_usable, 0) != 0xFFFF;
}

// Matches by flight group rather than by craft slot, so the rider is still found after the pilot's
// craft has gone. Returns the lowest matching player index, or -1.
int32_t Player_FindLinkedGunnerForFlightGroup(int32_t player)
{
    const PlayerRecord *p = player_record(player);
    if (!p) return -1;
    for (int32_t v = 0; v < MISSION_MAX_PLAYERS; v++) {
        const PlayerRecord *q = &g_players[v];
        if (v != player && q->participation && q->sharesCraft && q->flightGroup == p->flightGroup) return v;
    }
    return -1;
}

// A null result is allowed for: take_craft then leaves the first hardpoints at 0.
static const ModelDef *craft_def(const CraftRecord *c)
{
    return c->modelDefIndex < MODEL_DEF_COUNT ? &g_modelDefs[c->modelDefIndex] : nullptr;
}

// The slot must hold an object with a mobile part, since the pointer is used unchecked; callers
// have found a live craft there first.
static void mark_moved(int32_t slot)
{
    MobileObject *m = g_objectTable[slot].mobileObject;
    m->moveDirDirty = 1;
    m->orientDirty = 1;
}

// The craft takes its new pilot: lasers for the types that need them, fresh weapon groups.
static void take_craft(int32_t player, int32_t slot, CraftRecord *c)
{
    ObjectSlot *o = &g_objectTable[slot];
    o->ownerPlayer = player;
    g_objectLinkOrOwnerWrites++;
    mark_moved(slot);
    collide_ResetObjectProximityForSlot(slot);
    // A craft that already has the bit keeps systemFlagsWorking as it stands; one without it gets
    // the bit in both words together.
    if ((o->objectType == 58 || o->objectType == 59) && !(c->systemFlags & 0x10)) {
        c->systemFlags |= 0x10;
        c->systemFlagsWorking |= 0x10;
    }
    const ModelDef *d = craft_def(c);
    // All three weapon groups start linked singly and with cooldowns and fire clocks at zero, so
    // nothing is carried over from whoever flew the craft before. restore_settings then overwrites
    // the first two links, and the third stays 1.
    for (int32_t i = 0; i < 3; i++) {
        c->fireLink[i] = 1;
        c->burstShots[i] = 0;
        c->groupFirstHardpoint[i] = 0;
        record_put_i16(c, CRAFT_GROUP_WORDS_AT + 2 * i, 0);
        record_put_i32(c, CRAFT_GROUP_LONGS_AT + 4 * i, 0);
        record_put_i16(c, (int32_t)offsetof(CraftRecord, laserCooldown) + 2 * i, 0);
        record_put_i32(c, (int32_t)offsetof(CraftRecord, laserFireClock) + 4 * i, 0);
        // A first hardpoint is taken from the model just for a group that has a weapon and is of
        // kind 1 or 2; otherwise the 0 set above stands.
        if (c->weaponTypes[i] && d && (d->group_kind[i] == 1 || d->group_kind[i] == 2))
            c->groupFirstHardpoint[i] = d->group_first[i];
    }
}

// The front bank's energy split by the shield mode; m is the craft's maximum per bank.
static void split_shields(CraftRecord *c, int32_t m)
{
    // Works from bank 0 alone, which holds the whole charge after return_to_ai has merged the
    // banks. With m 100 and 150 in bank 0, mode 1 gives 75 and 75, mode 0 gives 100 and 50, and
    // mode 2 gives 50 and 100. In mode 0 a charge of 80 changes nothing, and bank 1 keeps its
    // value.
    int32_t front = c->shieldBank[0];
    if (c->shieldMode == 1) {
        c->shieldBank[0] = c->shieldBank[1] = front / 2;
    } else if (c->shieldMode == 0) {
        if (front > m) c->shieldBank[0] = m, c->shieldBank[1] = front - m;
    } else if (c->shieldMode == 2) {
        if (front <= m)
            c->shieldBank[1] = front, c->shieldBank[0] = 0;
        else
            c->shieldBank[1] = m, c->shieldBank[0] = front - m;
    }
}

// Counterpart of Player_SaveCraftSettings, run after take_craft because that resets the fire
// links. The throttle is left to take_targets, which restores it under conditions.
static void restore_settings(const PlayerRecord *p, int32_t slot, CraftRecord *c)
{
    c->fireLink[0] = p->savedFireLink[0];
    c->fireLink[1] = p->savedFireLink[1];
    record_put_i32(c, CRAFT_WORD_472, 0);
    // The top bit belongs to the craft and stays; the low seven come from the player. A craft
    // value of 0x81 with a saved 2 becomes 0x82.
    for (int32_t j = 0; j < 2; j++)
        c->weaponSet[j] = (uint8_t)((c->weaponSet[j] & 0x80) | (p->savedWeaponSet[j] & 0x7F));
    c->lockTimer = 0;
    // Must be set before split_shields, which reads the mode from the craft.
    c->shieldMode = p->savedShieldMode;
    split_shields(c, Craft_GetObjectMaxShield(slot));
    c->shieldRate = p->savedShieldRate;
    c->laserRate = p->savedLaserRate;
    c->beamRate = p->savedBeamRate;
}

static void pulses_off(int32_t player)
{
    if (player != g_localPlayer) return;
    FlightLight_SetLocalPlayerPulseEnabled(4, 0, 0);
    FlightLight_SetLocalPlayerPulseEnabled(5, 0, 0);
    FlightLight_SetLocalPlayerPulseEnabled(3, 0, 0);
}

// How a player comes into the craft: which pass found it, whether it pilots.
struct BindPass {
    // 0xFFFF until a sweep has found a craft.
    int32_t slot;
    // The slot to search onward from, 0xFFFF for none; it also decides whether throttle and target
    // carry over.
    int32_t start_slot;
    // Set when the craft with the requested signature was found, and 0 when the search fell back
    // to another craft of the group.
    int by_signature;
    int reset_target;
    int pilot;  // 0 for the co-occupant riding along
};

// Slot and signature are stored together, because craft_gone later compares the two to tell
// whether the craft still exists.
static void take_seat(int32_t player, const BindPass &b)
{
    PlayerRecord *p = &g_players[player];
    const ObjectSlot *o = &g_objectTable[b.slot];
    p->craftSlot = b.slot;
    p->craftSignature = o->signature;
    p->region = o->region;
    // The player's own HUD choice (kept while a death camera turned the HUD off) comes back.
    if (b.pilot && p->hud.savedHudOn) Hud_SetHudEnabled(player, 1);
    p->craftLost = 0;
    p->hyperspaceState = 0;
    if (p->sharesCraft) p->seat = 1;
    if (player == g_localPlayer) {
        pulses_off(player);
        ForceFeedback_EnableEffects();
    }
    // The previous position starts at the new craft's own place, so the jump from the old craft
    // does not look like movement.
    g_objPrevX[player] = o->worldX;
    g_objPrevY[player] = o->worldY;
    g_objPrevZ[player] = o->worldZ;
}

static void take_targets(int32_t player, const BindPass &b, int32_t old_region, CraftRecord *c)
{
    PlayerRecord *p = &g_players[player];
    // On a plain bind the craft keeps the throttle it already had, and a rider's pass leaves it
    // alone.
    if (b.pilot && (b.by_signature || b.start_slot != 0xFFFF)) c->throttle = (uint16_t)p->savedThrottle;
    if (!b.by_signature) p->warheadLock = 0;
    p->lostTarget = -1;
    p->subTarget = 0;
    p->lostSubTarget = -1;
    if (b.reset_target) {
        p->targetingEnabled = 1;
        p->target = -1;
        p->targetTimer = 0;
        Player_ForgetTargetMemory(p, -1);
    }
    // When the player steps on from a live mobile object, it takes over the target the new craft's
    // AI had. This has to run before reset_view, which clears ai.target on the pilot's pass.
    const ObjectSlot *start = b.start_slot != 0xFFFF ? Object_LiveSlot(b.start_slot) : nullptr;
    if (start && start->mobileObject) {
        const uint16_t t = c->ai.target;
        // Slots below 0x8000 pass through, so 300 stays 300, while 0xFFFF becomes -1 for no
        // target.
        p->target = t < 0x8000 ? (int16_t)t : (int16_t)-1;
        p->subTarget = 0;
    }
    if (p->target == b.slot) p->target = -1;
    Player_ValidateCurrentTargets(player);
    p->lockState = 0;
    // take_seat has already written the new region, hence the comparison with the one saved before
    // it. A target does not follow the player into another region.
    if (p->region != old_region) p->target = -1;
}

static void reset_view(int32_t player, const BindPass &b, CraftRecord *c)
{
    PlayerRecord *p = &g_players[player];
    // The pilot's pass parks the AI on the null plan without a target, as the player now steers;
    // the rider's pass must not touch the craft's AI.
    if (b.pilot) {
        c->ai.planId = pai_findplanbyname("nullpln");
        c->ai.target = OBJECT_SLOT_NONE;
    }
    memset(p->flightLoopBytes87, 0, sizeof p->flightLoopBytes87);
    p->radioRequestTimer = 0;
    p->linkedObject = OBJECT_SLOT_NONE;
    p->flightLoopTimer3010 = 0;
    memset(g_playerFlightTransientTimers[player], 0, sizeof g_playerFlightTransientTimers[player]);
    p->soundWord57 = -1;
    p->camera.camObject = b.slot;
    p->camera.camLookPitch = p->camera.camLookYaw = 0;
    memset(p->camera.hitJolt, 0, sizeof p->camera.hitJolt);
    p->camera.camPitchOffset = p->camera.camHeadingOffset = p->camera.camRollOffset = p->camera.camFourthOffset = 0;
    p->camera.byte2942 = 0;
    p->camera.camDetached = 0;
    p->camera.camExternal = 0;
    p->camera.flybyTicks = p->camera.flybySeconds = 0;
    p->camera.camDistance = 1024;
    // A rider keeps the head direction it had.
    if (b.pilot) p->headYaw = p->headPitch = 0;
    Hud_SetHudViewState(19, player);
    if (player == g_localPlayer) fsfx_PlaySound(17, 0xFFFF, player);
}

static void seat_player(int32_t player, const BindPass &b, CraftRecord *c)
{
    // Read first, because take_seat overwrites the region that take_targets compares against.
    // Targets come before the view reset for the sake of the AI target.
    const int32_t old_region = g_players[player].region;
    take_seat(player, b);
    take_targets(player, b, old_region, c);
    reset_view(player, b, c);
}

// Returns 0 when the player has a craft and 1 when it has none; on 1 the player's record is
// unchanged. A nonzero signature asks for that very craft first, and if it is not available any
// craft of the group will do.
int32_t Player_BindToAvailableCraft(int32_t player, int32_t start_slot, int32_t signature, int32_t reset_target)
{
    FlightTrace_Note("Player_BindToAvailableCraft");
    if (!player_record(player) || !g_objectTable) return 1;
    memset(g_forceFeedbackLocalSpeedSnapshot, 0, sizeof g_forceFeedbackLocalSpeedSnapshot);
    // The mask turns a start slot of -1 into 0xFFFF, the value for none.
    BindPass b = {0xFFFF, start_slot & 0xFFFF, 0, reset_target, 1};
    if (signature) {
        if (g_missionRegionCount == 1) return 1;
        // The start slot is left out here, since the signature already names one craft.
        b.slot = player_sweep_regions(player, 0xFFFF, owned_with_signature, signature);
        b.by_signature = b.slot != 0xFFFF;
    }
    if (b.slot == 0xFFFF) b.slot = player_sweep_regions(player, b.start_slot, player_owns_available_craft, 0);
    if (b.slot == 0xFFFF) return 1;
    const int32_t rider = Player_FindLinkedGunnerForFlightGroup(player);
    CraftRecord *c = Object_LiveCraft(b.slot);
    take_craft(player, b.slot, c);
    restore_settings(&g_players[player], b.slot, c);
    seat_player(player, b, c);
    // The rider follows into the same craft with a copy of the pass that has pilot cleared, so
    // throttle, AI plan and head direction are not set a second time.
    if (rider >= 0) {
        BindPass r = b;
        r.pilot = 0;
        seat_player(rider, r, c);
    }
    return 0;
}

void Player_SaveCraftSettings(int32_t player)
{
    PlayerRecord *p = player_record(player);
    if (!p) return;
    // In the map view this is the craft the player left, not its current slot, so the settings
    // come from the craft it last commanded.
    const CraftRecord *c = Object_SlotCraft(player_acting_slot(p));
    if (!c) {
        DebugPrintf("NULL craft data pointer in Save_Player_Craft_Settings()!\n");
        return;
    }
    // Stored signed and cast back to unsigned on restoring, so 0x8000 is kept as -32768 and
    // returns as 0x8000.
    p->savedThrottle = (int16_t)c->throttle;
    p->savedLaserRate = c->laserRate;
    p->savedShieldRate = c->shieldRate;
    p->savedBeamRate = c->beamRate;
    p->savedShieldMode = c->shieldMode;
    p->savedFireLink[0] = c->fireLink[0];
    p->savedFireLink[1] = c->fireLink[1];
    // Keeps the low two bits, so 0x82 is saved as 2; the top bit stays behind with the craft.
    p->savedWeaponSet[0] = c->weaponSet[0] & 3;
    p->savedWeaponSet[1] = c->weaponSet[1] & 3;
}

// The highest other taking-part player in the same craft, -1 none.
static int32_t other_occupant(int32_t player, int32_t slot)
{
    for (int32_t j = MISSION_MAX_PLAYERS - 1; j >= 0; j--)
        if (j != player && g_players[j].participation && player_craft_slot(&g_players[j]) == slot) return j;
    return -1;
}

// The group's order 0 of the craft's region, and the throttle the plan flies at.
static void give_back_plan(int32_t player, int32_t slot, CraftRecord *c)
{
    // Indexes out of range fall back to group 0, region 0 and order code 0, so the tables are
    // never read past their ends by these values.
    const ObjectSlot *o = &g_objectTable[slot];
    const FlightGroup *g = &g_missionFlightGroups[o->flightGroup < MISSION_MAX_FLIGHT_GROUPS ? o->flightGroup : 0];
    const int32_t region = o->region < MISSION_MAX_REGIONS ? o->region : 0;
    const FlightGroupOrder *order = &g->orders[region][0];
    const uint8_t code = order->code < PAI_ORDER_CODES ? order->code : 0;
    const uint8_t name =
        c->leaderSlot == -1 ? g_orderLeaderBuiltinPlanNameIndex[code] : g_orderFollowerBuiltinPlanNameIndex[code];
    c->ai.planId = c->ai.orderPlanId = g_builtinPlanIdByNameIndex[name];
    // An order throttle past the table uses its last entry; the plan checks below can still
    // replace the result.
    uint16_t throttle =
        g_orderThrottleToCraftThrottleSpeed[order->throttle < PAI_ORDER_THROTTLES ? order->throttle
                                                                                  : PAI_ORDER_THROTTLES - 1];
    if (name == PAI_PLAN_NULL || name == PAI_PLAN_STATIONARY_LDR || name == PAI_PLAN_STATIONARY_FLW ||
        name == PAI_PLAN_DISABLED)
        throttle = 0;
    else if (name == PAI_PLAN_ESCORT_LDR1)
        throttle = 0x8000;
    c->throttle = throttle;
    MobileObject *m = o->mobileObject;
    // Speed is set directly from the throttle, so the craft flies at the plan's pace from the
    // moment of the handover.
    m->speed = (uint16_t)MATH2_fraction(c->maxSpeed, throttle);
    m->speedFraction = 0;
    // Sets up the shared AI context for this slot; the order matching at the end works on that
    // context and depends on it.
    pai_setupcraftcontext(slot);
    pai_ApplyPendingPlanTargetAndManeuver(slot);
    // The player's target is handed on if it lies in the craft range or the static range of the
    // active region; both ranges exclude their end slot.
    const int32_t target = g_players[player].target;
    const int in_range = (target >= g_activeRegionObjectSlotStart && target < g_activeRegionCraftObjectSlotEnd) ||
                         (target >= g_regionMainObjectSlotEnd && target < g_regionStaticObjectSlotEnd);
    if (!in_range) return;
    // The first of the three order slots whose targets include the object settles it. With no
    // match, playerTarget keeps its value.
    for (uint8_t k = 0; k < 3; k++) {
        g_paiContext.orderSlot = k;
        if (pai_CurrentOrderTargetsMatchObject(target)) {
            c->ai.playerTarget = (int16_t)target;
            return;
        }
    }
}

// Used when the caller does not want the group's orders back: the craft idles on the null plan
// with its first timing bytes cleared.
static void wait_on_null_plan(int32_t slot, CraftRecord *c)
{
    c->ai.planId = c->ai.orderPlanId = pai_findplanbyname("nullpln");
    pai_setupcraftcontext(slot);
    pai_ApplyPendingPlanTargetAndManeuver(slot);
    c->bytes206[0] = c->bytes214[0] = c->departureStamp[0] = 0;
    c->bytes200[0] = c->bytes200[1] = 0;
}

// The craft returns to AI control with its weapons and shields as the AI keeps them.
static void return_to_ai(int32_t player, int32_t slot, CraftRecord *c, int32_t restore_plan)
{
    g_objectTable[slot].ownerPlayer = -1;
    mark_moved(slot);
    collide_ResetObjectProximityForSlot(slot);
    collide_ResetNeighborProximityLists(slot);
    // Clears offsets 438 to 464 in one go, so the fire links become 0 here, where take_craft sets
    // them to 1.
    memset((uint8_t *)c + CRAFT_FIRE_LINK_AT, 0, CRAFT_FIRE_BLOCK_BYTES);
    c->weaponSet[0] = (uint8_t)((c->weaponSet[0] & 0x80) | 0x01);
    c->weaponSet[1] = (uint8_t)((c->weaponSet[1] & 0x80) | 0x01);
    record_put_i32(c, CRAFT_WORD_472, 0);
    c->lockTimer = 0;
    c->shieldMode = 0;
    // Both banks are merged into the first with no energy lost: 60 and 40 become 100 and 0. The
    // next split_shields starts from this sum.
    c->shieldBank[0] += c->shieldBank[1];
    c->shieldBank[1] = 0;
    if (restore_plan)
        give_back_plan(player, slot, c);
    else
        wait_on_null_plan(slot, c);
}

// Returns 1 when the player has left its craft and 0 when nothing was changed.
int32_t Player_UnbindFromCurrentCraft(int32_t player, int32_t require_another, int32_t restore_plan)
{
    PlayerRecord *p = player_record(player);
    if (!p || !g_objectTable) return 0;
    if (require_another) {
        if (g_missionRegionCount == 1) return 0;
        owned_counter = 0;
        player_sweep_regions(player, 0xFFFF, count_owned_available, 0);
        // The count includes the craft the player is in, so 2 means there is at least one other to
        // move to.
        if (owned_counter < 2) return 0;
    }
    const int32_t slot = player_craft_slot(p);
    CraftRecord *c = slot != 0xFFFF ? Object_LiveCraft(slot) : nullptr;
    if (!c) return 0;
    const int32_t other = other_occupant(player, slot);
    // Must come before craftSlot is cleared, because the settings are read through that slot.
    Player_SaveCraftSettings(player);
    p->craftSlot = PLAYER_NO_CRAFT;
    p->craftLost = 0;
    p->hyperspaceState = 0;
    pulses_off(player);
    p->lockState = 0;
    memset(p->flightLoopBytes87, 0, sizeof p->flightLoopBytes87);
    p->soundWord57 = -1;
    // A sharing player just steps out; the craft, its owner and its AI stay as they are.
    if (p->sharesCraft) {
        p->sharesCraft = 0;
        return 1;
    }
    // When the pilot leaves an occupied craft, the other player becomes its owner and stops
    // sharing, and the AI does not take over.
    if (other >= 0) {
        g_objectTable[slot].ownerPlayer = other;
        g_objectLinkOrOwnerWrites++;
        mark_moved(slot);
        g_players[other].sharesCraft = 0;
        return 1;
    }
    return_to_ai(player, slot, c, restore_plan);
    return 1;
}

void Player_TransferShieldBankEnergy(int32_t target, int32_t source, int32_t player)
{
    const PlayerRecord *p = player_record(player);
    // Any bank number other than 0 or 1 has a bit outside the mask and is refused.
    if (!p || (target & ~1) || (source & ~1)) return;
    const int32_t slot = player_craft_slot(p);
    CraftRecord *c = Object_LiveCraft(slot);
    if (!c) return;
    // The transfer is the smaller of the free room and the source's charge, so the sum of the
    // banks stays the same. With a maximum of 100, a target bank at 70 and a source at 50, 30
    // moves and leaves 100 and 20.
    const int32_t room = Craft_GetObjectMaxShield(slot) - c->shieldBank[target];
    if (c->shieldBank[source] < 1 || room <= 0) return;
    const int32_t moved = room < c->shieldBank[source] ? room : c->shieldBank[source];
    c->shieldBank[target] += moved;
    c->shieldBank[source] -= moved;
}
