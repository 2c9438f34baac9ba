// Weapon fire: who fires what and when. Once a second the energy of every craft is managed;
// every step player craft gather warhead lock and drive their beams, computer pilots fire their
// bursts and starship batteries and launchers fire at their assigned targets. Randomness from
// the primary generator only, so films and re-simulation repeat.
#include "combat/laser.h"

#include <string.h>

#include "ai/pai.h"
#include "ai/paifight.h"
#include "audio/fsfx.h"
#include "audio/sound.h"
#include "combat/collision.h"
#include "combat/collision_internal.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_actions.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/object_type.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/math2.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "mission/targeting.h"
#include "options/force_feedback.h"

// Slot that the local player's beam holds this step, or -1. player_beam rewrites it on each pass
// for the local player, so it also falls back to -1 when the beam is off or a countermeasure
// shields the target.
int32_t g_localBeamTargetObjIdx = -1;
int32_t g_incomingMissileWarningFlashActive;

// The first value is an index into g_flightGlobalCountdownTimers. The SYS_ values are bits, tested
// against systemFlagsWorking and, for shields and beam, also against equipmentFlags.
enum { ENERGY_TIMER = 10, SYS_SHIELDS = 0x001, SYS_WARHEADS = 0x008, SYS_LASERS = 0x010, SYS_BEAM = 0x100 };

// Null for a missing record or a model index outside the table. Callers then take a shield rating
// of 0 or give up, so the result has to be tested before use.
static const ModelDef *def_of(const CraftRecord *c)
{
    return c && c->modelDefIndex < MODEL_DEF_COUNT ? &g_modelDefs[c->modelDefIndex] : nullptr;
}
// A player number of -1, which is what owner_of gives for a computer craft, is never local, so
// messages and sounds guarded by this stay silent for such craft.
static int is_local(int32_t player) { return player >= 0 && player == g_localPlayer; }
static void tell(int32_t player, int32_t message)
{
    if (is_local(player)) msg_emitInFlightMessage(message, player);
}
// The low three bits hold the player number, 0 to 7; -1 means the computer flies the craft.
static int32_t owner_of(const ObjectSlot *o) { return o->ownerPlayer != -1 ? (o->ownerPlayer & 7) : -1; }
static int countermeasure_active(const CraftRecord *c)
{
    return c->countermeasureType == 1 && c->countermeasureSeconds > 0;
}
// The loaded weapon count is capped at the array size, so loops over racks stay inside c->weapon
// whatever the record says.
static int32_t rack_count(const CraftRecord *c)
{
    return c->weaponCount < CRAFT_WEAPONS ? c->weaponCount : CRAFT_WEAPONS;
}

// ---- energy ----

static int32_t clamp_shield(int32_t v, int32_t rating)
{
    // One shield bank holds at most twice the rating; a rating of 0 therefore empties it.
    if (v < 0) return 0;
    return v > 2 * rating ? 2 * rating : v;
}

// One second's worth of energy for a craft. The rates are centred on 2: at 2 nothing changes,
// above it the system gains and below it the system drains. An amount of 20 at shieldRate 4 gives
// 40, at shieldRate 1 it takes 20. Call it once per energy second only, because it also counts
// down the countermeasure.
static void recharge(int32_t slot, ObjectSlot *o, CraftRecord *c, int32_t amount)
{
    const ModelDef *d = def_of(c);
    const int32_t rating = d ? d->shield_strength : 0;
    if (o->objectType == 2) amount *= 2;
    if (amount && (c->systemFlagsWorking & SYS_SHIELDS)) {
        const int32_t gain = amount * (c->shieldRate - 2);
        // The record is packed: the sides are read and written whole, never through pointers.
        const int32_t to_front = c->shieldMode == 0 ? gain : c->shieldMode == 2 ? 0 : gain / 2;
        // Mode 0 sends the whole gain to the front, mode 2 to the rear, and other modes halve it.
        // With a gain of 40 that is 40/0, 0/40 or 20/20.
        const int32_t to_rear = c->shieldMode == 2 ? gain : c->shieldMode == 0 ? 0 : gain / 2;
        // A side whose share is zero is not written, so a front bank that transfer has raised past
        // twice the rating is not cut back here while shieldRate is 2.
        if (to_front) c->shieldBank[0] = clamp_shield(c->shieldBank[0] + to_front, rating);
        if (to_rear) c->shieldBank[1] = clamp_shield(c->shieldBank[1] + to_rear, rating);
    }
    const int heavy = o->objectType == 5 || o->objectType == 7;
    if (c->systemFlagsWorking & SYS_LASERS) {
        // Rate 4 adds 4 a second, or 6 on object types 5 and 7. The speed boost lowers the same
        // formula by 8 or 12, so even at rate 4 the racks lose 4 or 6.
        int32_t change = heavy ? c->laserRate * 3 - 6 : c->laserRate * 2 - 4;
        if (c->speedBoost) change = heavy ? c->laserRate * 3 - 18 : c->laserRate * 2 - 12;
        for (int32_t r = 0; r < rack_count(c); ++r) {
            CraftWeapon *w = &c->weapon[r];
            if (w->kind < 1 || w->kind > 3) continue;
            // The charge byte is read as signed, hence the ceiling of 127. The floor of 0 applies
            // only to a drain: a negative charge under a positive change climbs step by step and
            // is not lifted straight to 0.
            int32_t charge = (int8_t)w->byte4 + change;
            if (change < 0 && charge < 0) charge = 0;
            if (change > 0 && charge > 127) charge = 127;
            w->byte4 = (uint8_t)charge;
        }
    }
    if (c->speedBoost) {
        // The boost lives on laser charge. It ends as soon as no rack has a positive charge left,
        // tested after this second's drain has been taken.
        int charged = 0;
        for (int32_t r = 0; r < rack_count(c); ++r) charged |= (int8_t)c->weapon[r].byte4 > 0;
        if (!charged) {
            c->speedBoost = 0;
            if (is_local(owner_of(o))) {
                tell(owner_of(o), 372);
                fsfx_PlaySound(130, slot, g_localPlayer);
            }
        }
    }
    if (c->systemFlagsWorking & SYS_BEAM) {
        // Again neutral at rate 2: rate 4 adds 250 a second and rate 0 takes 250. The sum is
        // worked out in 32 bits and held within 0 to 9,999 before it goes back into the 16-bit
        // field.
        int32_t e = c->beamRate * 125 + c->beamEnergy - 250;
        e = e < 0 ? 0 : e > 9999 ? 9999 : e;
        c->beamEnergy = (int16_t)e;
        // Running dry switches an active beam off and clears its charge. The message number
        // follows from the beam kind, so kind 1 gives 308.
        if (e <= 0 && c->beamActive) {
            c->beamActive = 0, c->beamCharge = 0;
            tell(owner_of(o), c->beamKind + 307);
        }
    }
    // The seconds fall by one per call. The expiry message goes out only on the step from 1 to 0,
    // and only for type 1 on a player's craft.
    if (c->countermeasureSeconds) {
        --c->countermeasureSeconds;
        if (!c->countermeasureSeconds && c->countermeasureType == 1 && owner_of(o) >= 0)
            msg_emitInFlightMessage(462, owner_of(o));
    }
}

// Moves up to `budget` units of laser charge into the front shield, one unit a rack in turn.
static void transfer(const ObjectSlot *o, CraftRecord *c, int32_t budget, int32_t limit)
{
    // Each unit of charge is worth 4 shield points, or 32 on object type 12.
    const int32_t per = o->objectType == 12 ? 32 : 4, n = rack_count(c);
    int32_t total = 0;
    for (int32_t r = 0; r < n; ++r) total += (int8_t)c->weapon[r].byte4 > 0 ? (int8_t)c->weapon[r].byte4 : 0;
    // The budget counts turns, not units moved: a rack that is already empty still uses up its
    // turn. The running total ends the loop once all racks are dry, so a budget of 10,000 costs no
    // more turns than the charge needs.
    for (int32_t unit = 0, r = 0; unit < budget && total > 0 && n > 0; ++unit, r = (r + 1) % n) {
        // The limit is tested before a unit is added, so the bank can end up to one unit's worth,
        // less one point, above it.
        if (c->shieldBank[0] >= limit) return;
        CraftWeapon *w = &c->weapon[r];
        if ((int8_t)w->byte4 < 1) continue;
        w->byte4 = (uint8_t)((int8_t)w->byte4 - 1);
        --total;
        c->shieldBank[0] += per;
    }
}

// Sets the laser rate from the average charge of the fitted racks: up to 31 gives 4, 32 to 95
// gives 3, and from 96 the rate is the neutral 2. Without a fitted rack the rate stays as it was.
static void laser_balance(CraftRecord *c)
{
    int32_t sum = 0, used = 0;
    for (int32_t r = 0; r < rack_count(c); ++r)
        if (c->weapon[r].kind) sum += (int8_t)c->weapon[r].byte4, ++used;
    if (!used) return;
    const int32_t average = sum / used;
    c->laserRate = average <= 31 ? 4 : average < 96 ? 3 : 2;
}

// Chooses the rates for a computer craft and then calls recharge. Each path through here reaches
// recharge exactly once; a second call would double the gain and run the countermeasure down twice
// as fast.
static void manage_computer_energy(int32_t slot, ObjectSlot *o, CraftRecord *c)
{
    const ModelDef *d = def_of(c);
    const int32_t rating = d ? d->shield_strength : 0;
    if (o->genus != OBJECT_GENUS_STARFIGHTER) {
        // Craft other than starfighters do no juggling. With both rates at 2, recharge changes
        // neither shields nor lasers, unless the starship case below raises the shield rate.
        c->shieldRate = c->laserRate = 2;
        int32_t amount = 0;
        if (o->genus == OBJECT_GENUS_STARSHIP && g_flightDifficulty > 0) {
            amount = 5;
            const uint16_t t = o->objectType;
            // On these types the regeneration depends on the meshes of type 8 that still have hit
            // points: two give 10 points a second, none gives no gain at all. Other starships get
            // a flat 5, and at the lowest difficulty nothing regenerates.
            if ((t >= 137 && t <= 140) || t == 149 || t == 150) {
                int32_t gens = 0;
                for (int32_t n = 0; n < ModelMesh_GetObjectTypeMeshCount(t) && n < CRAFT_COMPONENT_HP; ++n)
                    if (ModelMesh_GetObjectTypeMeshType(t, n) == 8 && c->componentHp[n]) ++gens;
                amount = gens * 5;
            }
            c->shieldRate = 3;
        }
        return recharge(slot, o, c, amount);
    }
    c->shieldRate = c->laserRate = 2;
    const int32_t level =
        o->flightGroup < MISSION_MAX_FLIGHT_GROUPS ? g_missionFlightGroups[o->flightGroup].aiSkill : 0;
    // Transferred laser charge may fill the front bank to four times the rating, twice what
    // clamp_shield allows when ordinary recharging writes that bank.
    const int32_t limit = 4 * rating;
    int do_transfer = 0;
    if (c->equipmentFlags & SYS_SHIELDS) {
        // In maneuver 32 the better pilots trade shields for lasers: level 5 loses 40 shield
        // points a second through recharge, levels 3 and 4 lose 20, and the rest hold steady.
        if (c->ai.maneuver == 32) {
            if (level == 5) c->shieldRate = 0;
            if (level == 3 || level == 4) c->shieldRate = 1;
            c->laserRate = 3;
            if (c->shieldBank[0] < limit)
                do_transfer = 1;
            else
                return recharge(slot, o, c, 20);
        } else if (c->shieldBank[0] >= limit) {
            laser_balance(c);
            return recharge(slot, o, c, 20);
        } else {
            // Below the limit the lasers recharge at full rate, because the transfer that follows
            // is about to spend their charge on the front shield.
            c->laserRate = 4;
            do_transfer = 1;
        }
    } else {
        laser_balance(c);
        return recharge(slot, o, c, 20);
    }
    if (do_transfer) {
        int32_t budget = 0;
        // An empty front shield is an emergency. The shield rate goes from neutral to 4, though a
        // rate already lowered by maneuver 32 is kept, and the budget grows with the pilot's
        // level.
        if (c->shieldBank[0] < 1) {
            if (c->shieldRate == 2) c->shieldRate = 4;
            budget = level <= 1 ? 250 : level == 2 ? 500 : 10000;
        } else {
            // With some front shield left, the level decides how often charge is moved. Mask 7 at
            // level 3 matches mission seconds 7, 15, 23 and so on, one in eight; level 5 acts
            // every other second; levels 0 and 1 do not transfer at all.
            static const int32_t k_mask[6] = {0, 0, 15, 7, 3, 1};
            const int32_t mask = k_mask[level < 6 ? level : 5];
            if (mask && (Mission_GetElapsedClockSeconds() & mask) == mask) budget = 100;
        }
        // The transfer comes before recharge, so the charge it takes out of the racks is already
        // missing when this second's laser gain is added.
        transfer(o, c, budget, limit);
    }
    recharge(slot, o, c, 20);
}

// ---- the player pass ----

// While the local player locks on to a large target, the wingmen warn once of every fighter
// that has him as its target and a laser system set to fire.
static void warn_of_attacking_fighters(int32_t own)
{
    // The scan does not stop at the first match, so several attackers are called out together. The
    // flag set at the end keeps lock_on from calling again, but if no attacker is found it stays
    // clear and the scan repeats on later steps.
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; ++s) {
        const ObjectSlot *f = Object_LiveSlot(s);
        const CraftRecord *fc = collide_CraftOf(s);
        if (!f || !fc || f->genus != OBJECT_GENUS_STARFIGHTER || fc->ai.target != own) continue;
        int armed = 0;
        for (int32_t k = 0; k < fc->laserGroups && k < 3; ++k) armed |= fc->fireLink[k] != 0;
        if (!armed) continue;
        fsfx_speakorderack(g_localPlayer, -1, 34, 3, s, 0xFFFF);
        g_fsfxEnemyFighterAttackCalloutPlayed = 1;
    }
}

// Ticks of lock needed for lockState 3. At 236 ticks a second this is 3 seconds, or one and a half
// for the model used by type 12.
int32_t laser_FullLockTicks(const CraftRecord *c)
{
    return c && c->modelDefIndex == g_modelTypeTable[12].model_def ? 354 : 708;
}

// Gathers or loses warhead lock for one step. The time sits in the craft's lockTimer, which
// laser_firemissile later turns into a homing level, and the player's lockState shows 0 for none,
// 2 for gathering and 3 for full.
static void lock_on(int32_t slot, CraftRecord *c, PlayerRecord *p)
{
    const ModelDef *d = def_of(c);
    const int32_t sys = p->weaponSelect < 2 ? p->weaponSelect : 0;
    const int32_t R = d ? d->launcher_first[sys] : 0;
    // A launcher system is a pair of neighbouring racks, R and R + 1; a warhead in either is
    // enough to lock on.
    const int ammo = R + 1 < CRAFT_WEAPONS && (c->weapon[R].ammunition || c->weapon[R + 1].ammunition);
    const ObjectSlot *t = p->target >= 0 ? Object_LiveSlot(p->target) : nullptr;
    // Without ammunition or a live target the lock is dropped at once, while a target that is
    // merely out of reach lets it decay further down.
    if (!d || !ammo || !t) {
        p->lockState = 0, c->lockTimer = 0;
        return;
    }
    const ObjectSlot *o = &g_objectTable[slot];
    const int big = t->genus == OBJECT_GENUS_STARSHIP || t->genus == OBJECT_GENUS_STATION;
    // A large target is measured to the mesh the player has picked, since its centre can be far
    // from the part being aimed at.
    const uint32_t dist =
        big && p->subTarget >= 0
            ? Object_DirectionAndDistanceToMeshCenter(slot, p->target, p->subTarget)
            : collide_roughdistance3d(t->worldX - o->worldX, t->worldY - o->worldY, t->worldZ - o->worldZ);
    const int in_craft_range =
        p->target >= g_activeRegionObjectSlotStart && p->target < g_activeRegionCraftObjectSlotEnd;
    // The lock range grows with the target: the base value serves fighters and what the two cases
    // below do not name, small craft get more, and large craft, ships, stations and containers get
    // the most.
    uint32_t range = 101805;
    if (in_craft_range && (t->genus == OBJECT_GENUS_LARGE_CRAFT || t->genus == OBJECT_GENUS_STARSHIP ||
                           t->genus == OBJECT_GENUS_STATION || t->genus == OBJECT_GENUS_CONTAINER))
        range = 244332;
    else if (t->genus == OBJECT_GENUS_SMALL_CRAFT)
        range = 162888;
    const int32_t elapsed = g_elapsedTicks;
    const int scored = Targeting_ScoreCandidate(p->target, 0, (int32_t)(p - g_players), big ? p->subTarget : -1) != 0;
    if (dist > range || !scored) {
        if (c->lockTimer > 0) {
            // Lock is lost half as fast again as it is gained: a step of 4 ticks takes away 6. The
            // timer stops at 0.
            const int32_t left = c->lockTimer - (elapsed + elapsed / 2);
            c->lockTimer = (int16_t)(left < 0 ? 0 : left);
        }
        p->lockState = 0;
        return;
    }
    const CraftRecord *tc = collide_CraftOf(p->target);
    // An active countermeasure on the target about halves the gain, rounding up: a step of 5 ticks
    // adds 3, and a step of 1 tick still adds 1.
    const int32_t gain = tc && countermeasure_active(tc) ? elapsed - elapsed / 2 : elapsed;
    const int32_t sum = c->lockTimer + gain;
    // The timer keeps running past the full lock, because longer locks raise the homing level. If
    // it would leave the 16-bit range it drops to 708, which is still a full lock for either
    // model.
    c->lockTimer = (int16_t)(sum > 32767 ? 708 : sum);
    const int32_t T = laser_FullLockTicks(c);
    p->lockState = c->lockTimer < T ? 2 : 3;
    const int large = t->genus == OBJECT_GENUS_LARGE_CRAFT || big || t->genus == OBJECT_GENUS_CONTAINER;
    // The callout waits until half the full lock time, 354 of 708 ticks, and is only for the local
    // player locking on to something large.
    if (is_local((int32_t)(p - g_players)) && large && !g_fsfxEnemyFighterAttackCalloutPlayed && c->lockTimer >= T / 2)
        warn_of_attacking_fighters(slot);
}

// Drives the player's beam for one step: takes its energy, finds out whether the target can be
// held and adds to the victim's beamLoad. That load is read in the same step by fire_control and
// laser_firewarheadlauncher, so this has to run before them.
static void player_beam(CraftRecord *c, PlayerRecord *p, int32_t player)
{
    const int on = (c->systemFlagsWorking & SYS_BEAM) && c->beamActive && c->beamKind && !p->craftLost;
    if (!on) {
        if (!is_local(player)) return;
        g_localBeamTargetObjIdx = -1;
        if (c->equipmentFlags & SYS_BEAM) fsfx_UpdateBeamSystemLoop(0, player);
        return;
    }
    // Energy is taken in lumps of 125 whenever the timer stands at 0, and the timer is then set to
    // 59, a quarter of 236.
    if (p->beamDrainTimer == 0) {
        p->beamDrainTimer = 59;
        const int32_t had = c->beamEnergy;
        c->beamEnergy = (int16_t)(had > 125 ? had - 125 : 0);
        // Exactly 125 left also ends the beam: the last lump is spent and the beam switches off.
        // The rest of this function still runs, so the beam acts for this final step.
        if (had <= 125) {
            c->beamActive = 0;
            tell(player, c->beamKind + 307);
        }
    }
    int32_t target = -1;
    const CraftRecord *tc = p->target >= 0 ? collide_CraftOf(p->target) : nullptr;
    const int in_craft_range =
        p->target >= g_activeRegionObjectSlotStart && p->target < g_activeRegionCraftObjectSlotEnd;
    // The order matters: g_targetRangeScore is read right after the scoring call for this same
    // target, and would belong to another candidate if the two were swapped.
    if (tc && in_craft_range && tc->state == 0 && Targeting_ScoreCandidate(p->target, 0, player, -1) &&
        g_targetRangeScore <= 131071)
        target = p->target;
    if (target >= 0 && (c->beamKind == 1 || c->beamKind == 2)) {
        CraftRecord *victim = collide_CraftOf(target);
        if (countermeasure_active(victim)) {
            target = -1;
            // Said again only once the system pane is free, not every step.
            if (Hud_GetSystemMessagePaneState() != 1) tell(player, 321);
        } else {
            // The load is added, not set, so several players holding one victim combine their
            // beams. Other beam kinds find a target but load nothing.
            victim->beamLoad[c->beamKind] += c->beamCharge;
        }
    }
    if (!is_local(player)) return;
    g_localBeamTargetObjIdx = target;
    fsfx_UpdateBeamSystemLoop(1, player);
}

static void player_pass(int32_t slot, CraftRecord *c, int32_t player)
{
    PlayerRecord *p = &g_players[player];
    if (p->warheadMode) lock_on(slot, c, p);
    player_beam(c, p, player);
    // Missions of kind 5 end here and get no disruption from hostile ships and stations.
    if (g_missionHeader.missionKind == 5) return;
    const int32_t team = Object_GetTeam(slot);
    // Each hostile starship or station is handed over separately, so a craft near two of them is
    // tested against both.
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; ++s) {
        const ObjectSlot *w = Object_LiveSlot(s);
        if (w && (w->genus == OBJECT_GENUS_STARSHIP || w->genus == OBJECT_GENUS_STATION) &&
            Object_IsHostileToTeam(s, team))
            collide_ApplyHostileProximityWeaponDisruption(slot, s);
    }
}

// ---- lasers ----

static int status_spares(const ObjectSlot *o)
{
    return laser_FlightGroupSparesAmmunition((int32_t)(o - g_objectTable));
}

// Fills the guidance record of a bolt, if it has one. A player of -1 becomes 255 in the byte, and
// a target of -1 becomes 0xFFFF.
static void guide(uint16_t shot, int32_t player, const CraftRecord *c, int32_t target)
{
    MobileObject *m = g_objectTable[shot].mobileObject;
    if (!m || !m->warheadGuidance) return;
    WarheadGuidance *g = m->warheadGuidance;
    g->byte0 = (uint8_t)player;
    g->targetSlot = (uint16_t)target;
    // Target numbers from 0x8000 up are not object slots, so they are never looked up and leave
    // the signature at 0.
    const ObjectSlot *t = target >= 0 && target < 0x8000 ? Object_LiveSlot(target) : nullptr;
    g->targetSignature = t ? t->signature : 0;
    (void)c;
}

// A computer craft marks having no target with 0xFFFF; this turns it into the -1 that callers test
// for.
static int32_t pilot_target(const CraftRecord *c, int32_t player)
{
    if (player >= 0) return g_players[player].target;
    return c->ai.target == 0xFFFF ? -1 : c->ai.target;
}

// A player's gun hanging below the hull (under -64 on the vertical axis) stays quiet while the
// craft carries an object or an autopilot other than 5 flies it.
static int low_gun_held(const CraftRecord *c, const ModelDef *d, int32_t rack, int32_t player)
{
    // Computer pilots are never held back; the rule depends on a player's record.
    if (player < 0 || d->rackHardpoints[rack].third >= -64) return 0;
    const uint8_t autopilot = g_players[player].autopilotMode;
    return c->carriedObject != OBJECT_SLOT_NONE || (autopilot != 0 && autopilot != 5);
}

// Fires one laser group, 0 to 2. The group's fireLink picks the racks, groupFirstHardpoint
// remembers where the next shot starts, and the player number, -1 for the computer, decides cost,
// target and which cooldown is used. Pass with_cooldown as 0 for a further group fired on the same
// trigger pull.
void laser_firelasersystem(int32_t craft, int32_t system, int32_t player, int32_t with_cooldown)
{
    ObjectSlot *o = Object_LiveSlot(craft);
    CraftRecord *c = collide_CraftOf(craft);
    const ModelDef *d = def_of(c);
    if (!o || !c || !d || system < 0 || system > 2) return;
    // No laser fires while wingState is set; a local player is told so, and neither charge nor
    // cooldown changes.
    if (c->wingState) {
        tell(player, 138);
        return;
    }
    const int32_t F = d->group_first[system], L = d->group_last[system];
    int32_t racks[CRAFT_WEAPONS], n = 0;
    const uint8_t mode = c->fireLink[system];
    uint8_t next = c->groupFirstHardpoint[system];
    // A remembered rack outside the group falls back to the first one.
    if (next < F || next > L) next = (uint8_t)F;
    // Mode 2 fires every other rack and then the other half. For a group of racks 0 to 3 it fires
    // 0 and 2, flips the start to 1, and next time fires 1 and 3.
    if (mode == 2) {
        for (int32_t k = 0, r = next; k < (L - F + 1) / 2 && r <= L && n < CRAFT_WEAPONS; ++k, r += 2) racks[n++] = r;
        next = (uint8_t)(next ^ 1);
        if (next < F || next > L) next = (uint8_t)F;
    } else if (mode == 3) {
        // Mode 3 fires the whole group and leaves the remembered rack alone.
        for (int32_t r = F; r <= L && n < CRAFT_WEAPONS; ++r) racks[n++] = r;
    } else if (mode <= 1) {
        // Modes 0 and 1 fire one rack in rotation. A held low gun adds no rack, but the rotation
        // still moves on. Mode 4 matches no branch and would fire nothing, which is why
        // laser_fireplayerweapon puts 3 in its place before calling.
        if (!(d->group_kind[system] == 4 && next < CRAFT_WEAPONS && low_gun_held(c, d, next, player)))
            racks[n++] = next;
        next = (uint8_t)(next + 1 > L ? F : next + 1);
    }
    c->groupFirstHardpoint[system] = next;
    // The twin-barrelled type 317 fires one barrel of the pair: the player's barrel bit picks it.
    if (o->objectType == 317 && player >= 0 && n > 0) {
        if (g_players[player].turretBarrel) memmove(racks, racks + 1, (size_t)(n - 1) * sizeof racks[0]);
        --n;
    }
    const int player_craft = player >= 0;
    const int spares = status_spares(o);
    int32_t shots = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t r = racks[i];
        if (r < 0 || r >= CRAFT_WEAPONS) continue;
        CraftWeapon *w = &c->weapon[r];
        // A rack without a weapon or charge is passed over; it costs nothing and does not count as
        // a shot for the cooldown.
        if (!w->kind || (int8_t)w->byte4 <= 0) continue;
        int32_t type = w->weaponType;
        // More than half a charge turns a bolt into the next type up: type 280 fired at charge 64
        // leaves as 281, at 63 it stays 280.
        if ((type == 280 || type == 282 || type == 284) && (int8_t)w->byte4 > 63) ++type;
        const uint16_t shot = laser_createprojectile(craft, r, type, player);
        // With no free projectile slot the rack keeps its charge and the next one is tried.
        if (shot == 0xFFFF) continue;
        if (is_local(player)) ForceFeedback_PlayLaserFireEffect();
        if (!spares) {
            // A computer shot costs 1 unit. A player's costs 4, or 3 for types 5 and 7 and for
            // weapons of kind below 4 on craft other than starfighters. A full 127 at 4 a shot
            // lasts 32 shots without recharging, the last one taking the 3 units left.
            int32_t cost = 1;
            if (player_craft)
                cost = (o->genus != OBJECT_GENUS_STARFIGHTER && w->kind < 4) || o->objectType == 5 || o->objectType == 7
                           ? 3
                           : 4;
            const int32_t left = (int8_t)w->byte4 - cost;
            w->byte4 = (uint8_t)(left < 0 ? 0 : left);
        }
        guide(shot, player, c, pilot_target(c, player));
        // Every other shot of a salvo sounds, and a lone last one.
        if (shots % 2 == 0 || (i == n - 1 && shots < 2)) fsfx_triggerweaponsfx(shot, g_localPlayer);
        if (type == 284 || type == 285) {
            ++c->ionShots;
            if (player_craft) ++g_players[player].ionShotsFired;
        } else {
            ++c->laserShots;
            if (player_craft) ++g_players[player].laserShotsFired;
        }
        ++shots;
    }
    if (!with_cooldown) return;
    // All of a player's groups share cooldown 0, the one laser_fireplayerweapon tests, while each
    // group of a computer craft has its own.
    const int32_t k = player_craft ? 0 : system;
    // The wait grows with the salvo: one shot gives 49 ticks, four give 190. A salvo in which
    // nothing fired counts as one shot, so an empty craft does not retry on each step.
    const int32_t cool = 47 * (shots > 1 ? shots : 1) + 2;
    c->laserCooldown[k] = (int16_t)(c->laserCooldown[k] + cool);
    c->laserFireClock[k] += cool;
}

// ---- warheads ----

uint16_t laser_firemissile(int32_t craft, int32_t rack, int32_t type, int32_t system)
{
    ObjectSlot *o = Object_LiveSlot(craft);
    CraftRecord *c = collide_CraftOf(craft);
    if (!o || !c || rack < 0 || rack >= CRAFT_WEAPONS) return 0xFFFF;
    CraftWeapon *w = &c->weapon[rack];
    if (w->kind != 3 || !w->ammunition) return 0xFFFF;
    const int32_t player = owner_of(o);
    const uint16_t shot = laser_createprojectile(craft, rack, type, player);
    if (shot == 0xFFFF) return shot;
    ++c->warheadShots;
    if (player >= 0) ++g_players[player].warheadsFired;
    fsfx_triggerweaponsfx(shot, g_localPlayer);
    if (!status_spares(o)) --w->ammunition;
    MobileObject *m = g_objectTable[shot].mobileObject;
    int32_t target = -1;
    if (m->warheadGuidance) {
        WarheadGuidance *g = m->warheadGuidance;
        if (system == 0 || system == 1) {
            // One homing level for each 236 ticks of lock, held within 0 to 6: the normal full
            // lock of 708 gives 3, and 1,416 or more gives 6.
            const int32_t lock = c->lockTimer / 236;
            g->homingLevel = (uint8_t)(lock < 6 ? (lock < 0 ? 0 : lock) : 6);
        }
        g->byte0 = (uint8_t)player;
        target = pilot_target(c, player);
        g->targetSlot = (uint16_t)target;
        g->targetMesh = (uint16_t)(player >= 0 ? g_players[player].subTarget : c->ai.targetComponent);
        const ObjectSlot *t = target >= 0 && target < 0x8000 ? Object_LiveSlot(target) : nullptr;
        g->targetSignature = t ? t->signature : 0;
    }
    // The target is still -1 here if the projectile has no guidance record, and the warning call
    // is made all the same.
    laser_WarnIncomingWarhead(target, shot);
    if (system == 0 || system == 1) {
        const ModelDef *d = def_of(c);
        const int32_t R = d ? d->launcher_first[system] : rack;
        if (R + 1 < CRAFT_WEAPONS) {
            // Bit 0x80 of weaponSet marks which rack of the pair fires next: the second if it
            // holds more, otherwise the first. Starting from 3 and 3, the first fires, leaving 2
            // and 3, then the second, leaving 2 and 2. The low seven bits hold the firing mode and
            // must be kept.
            if (c->weapon[R].ammunition < c->weapon[R + 1].ammunition)
                c->weaponSet[system] |= 0x80;
            else
                c->weaponSet[system] &= 0x7F;
        }
    }
    return shot;
}

// What one launcher's try left: 1 fired, 0 empty, -1 failed for want of a slot.
static int32_t try_launcher(int32_t craft, CraftRecord *c, int32_t rack, int32_t type, int32_t system)
{
    if (laser_firemissile(craft, rack, type, system) != 0xFFFF) return 1;
    // A rack that still holds a warhead after a failed launch was refused for lack of a slot,
    // since laser_firemissile takes ammunition only after it has one.
    const int loaded = rack >= 0 && rack < CRAFT_WEAPONS && c->weapon[rack].kind == 3 && c->weapon[rack].ammunition;
    return loaded ? -1 : 0;
}

// Fires a launcher pair: both racks in mode 3, otherwise the one marked by bit 0x80. Each try is
// kept apart as fired, empty or starved, so the message can tell these cases from each other.
void laser_firerocketsystem(int32_t craft, int32_t system)
{
    ObjectSlot *o = Object_LiveSlot(craft);
    CraftRecord *c = collide_CraftOf(craft);
    const ModelDef *d = def_of(c);
    if (!o || !c || !d || system < 0 || system > 1) return;
    const int32_t R = d->launcher_first[system], type = c->warheadTypes[system];
    int32_t tries[2], n = 0, fired = 0, starved = 0;
    if ((c->weaponSet[system] & 0x7F) == 3) {
        tries[n++] = try_launcher(craft, c, R, type, system);
        tries[n++] = try_launcher(craft, c, R + 1, type, system);
    } else {
        tries[n++] = try_launcher(craft, c, R + ((c->weaponSet[system] & 0x80) ? 1 : 0), type, system);
    }
    for (int32_t i = 0; i < n; ++i) fired += tries[i] == 1, starved |= tries[i] == -1;
    // The wait of 472 ticks, or 118 for type 20, is added even when nothing left the racks.
    c->warheadCooldown[system] = (uint16_t)(c->warheadCooldown[system] + (o->objectType == 20 ? 118 : 472));
    const int32_t player = owner_of(o);
    // A launcher that still holds warheads but found no slot says nothing of being empty.
    if (!is_local(player) || starved) return;
    const int32_t k = ObjectType_GetWarheadKindIndex(type);
    if (fired) ForceFeedback_PlayWarheadFireEffect();
    // The warhead's kind index is added to one of three message bases: 45 for none fired, 55 for
    // one, 65 for both.
    tell(player, k + (fired == 2 ? 65 : fired == 1 ? 55 : 45));
}

// ---- batteries ----

// Turns the aim by the two magnitudes, each in a random direction; the pitch stays 0..32,767.
static void aim_error(uint16_t *yaw, int32_t *pitch, int32_t dyaw, int32_t dpitch)
{
    *yaw = (uint16_t)((GameRand() & 1) ? *yaw + dyaw : *yaw - dyaw);
    *pitch = (GameRand() & 1) ? *pitch + dpitch : *pitch - dpitch;
    *pitch = *pitch < 0 ? 0 : *pitch > 32767 ? 32767 : *pitch;
}

// A computer shot of a battery or mine: a genus-7 projectile aimed along (yaw, pitch), leaving
// one launch offset beyond `from`, unguided but told its target. Null when no slot is free.
static MobileObject *launch_shot(int32_t owner, uint16_t origin_type, int32_t type, uint8_t iff, uint16_t yaw,
                                 uint16_t pitch, int32_t speed, const int32_t from[3], int32_t target,
                                 uint16_t target_signature, uint8_t guidance_owner)
{
    const uint16_t shot = Object_AllocSlotForGenus(7);
    if (shot == OBJECT_SLOT_NONE || !g_objectTable[shot].mobileObject) return nullptr;
    ObjectSlot *s = &g_objectTable[shot];
    MobileObject *m = s->mobileObject;
    // Clears only the fields in front of warheadGuidance, so the pointer to the slot's guidance
    // record survives and can be used below. New fields placed after it would not be reset here.
    memset(m, 0, offsetof(MobileObject, warheadGuidance));
    s->objectType = (uint16_t)type, s->genus = 7, s->region = (uint8_t)regionIdx;
    s->yaw = yaw, s->pitch = pitch, s->roll = 0;
    m->motionClass = 1, m->link = 1, m->ownerSlot = (uint16_t)owner, m->originType = origin_type;
    m->iff = iff;
    m->speed = (uint16_t)speed;
    m->strength = (uint32_t)Projectile_Damage(type);
    memcpy(m->prevWorldPos, from, sizeof m->prevWorldPos);
    m->orientDirty = m->moveDirDirty = 1;
    // The rotation has to come before the launch offset, because the offset is taken along
    // moveDir. That vector is in fifteen-bit fractions: a component of 16,384 with an offset of
    // 100 moves the start by 50.
    FVIEW_calcrotatemove(s->pitch, s->yaw, shot);
    const int32_t offset = Projectile_LaunchOffset(type);
    s->worldX = from[0] + ((m->moveDir[0] * offset) >> 15), s->worldY = from[1] + ((m->moveDir[1] * offset) >> 15);
    s->worldZ = from[2] + ((m->moveDir[2] * offset) >> 15);
    if (WarheadGuidance *g = m->warheadGuidance) {
        // A homing level of 0 and no target mesh leave the shot flying straight, while the slot
        // and signature still say whom it was meant for.
        g->byte0 = guidance_owner, g->homingLevel = 0, g->targetMesh = 0xFFFF;
        g->targetSlot = (uint16_t)target, g->targetSignature = target_signature, g->maxSpeed = (uint16_t)speed;
    }
    fsfx_triggerweaponsfx(shot, g_localPlayer);
    return m;
}

// Ticks to cover `dist` at `rate` world units a second: whole seconds, then the rest's fraction.
static uint32_t flight_ticks(uint32_t dist, uint32_t rate)
{
    // A rate of 0 gives 0 and avoids the division. For a distance of 50 at rate 20 the result is
    // two whole seconds, 472 ticks, plus about half of 236, some 590 in all.
    if (!rate) return 0;
    return dist / rate * 236 + MATH2_fraction(236, MATH2_divide(dist % rate, rate));
}

// The shooter's flight-group AI level, 0-5 (5 without a group).
static int32_t ai_level(const ObjectSlot *o)
{
    // A shooter without a flight group counts as level 5 here, whereas manage_computer_energy
    // takes such a craft as level 0.
    const int32_t level =
        o->flightGroup < MISSION_MAX_FLIGHT_GROUPS ? g_missionFlightGroups[o->flightGroup].aiSkill : 5;
    return level < 6 ? level : 5;
}

// Up to the racks' count of last launch points, those of every rack but `rack` (on `mesh`, or on
// any mesh when it is -1).
static int32_t others_last_points(const CraftRecord *c, int32_t rack, int32_t mesh, int32_t out[CRAFT_WEAPONS])
{
    // The result is an exclusion list that keeps two racks from launching at the same spot. Vertex
    // numbers count within a mesh, so that search filters by mesh; float hardpoints are numbered
    // across the whole model and use -1.
    int32_t n = 0;
    for (int32_t r = 0; r < rack_count(c); ++r)
        if (r != rack && (mesh < 0 || c->weapon[r].lastMesh == mesh)) out[n++] = c->weapon[r].lastVertex;
    return n;
}

// Finds a launch point on a large object close to the rack's target. It returns 1 with the rotated
// point left in g_rotatedX, g_rotatedY and g_rotatedZ, to be read before the next rotation. On
// failure it returns 0 and both bytes stay 255.
int32_t laser_GetLargeObjectLauncherPoint(int32_t slot, int32_t def_row, int32_t rack, uint8_t *out_mesh,
                                          uint8_t *out_vertex)
{
    *out_mesh = *out_vertex = 255;
    const ObjectSlot *o = Object_LiveSlot(slot);
    const CraftRecord *c = collide_CraftOf(slot);
    if (!o || !c || def_row < 0 || def_row >= MODEL_DEF_COUNT || rack < 0 || rack >= CRAFT_WEAPONS) return 0;
    // The target comes from the rack's turretTarget, not from an argument, so that field must be
    // set before the call.
    const int32_t target = c->weapon[rack].turretTarget;
    const ObjectSlot *t = target >= 0 && target < 0x8000 ? Object_LiveSlot(target) : nullptr;
    if (!t) return 0;
    // The target in the model's axes: x along the side, y toward the back, z up.
    FVIEW_RefreshObjectFrame(slot);
    const int16_t(*axes)[3] = o->mobileObject->axes;
    const int64_t d[3] = {(int64_t)t->worldX - o->worldX, (int64_t)t->worldY - o->worldY,
                          (int64_t)t->worldZ - o->worldZ};
    int32_t local[3];
    static const int k_row[3] = {OBJECT_AXIS_SIDE, OBJECT_AXIS_FORWARD, OBJECT_AXIS_UP};
    for (int k = 0; k < 3; ++k) {
        const int16_t *row = axes[k_row[k]];
        // The world offset is projected on each craft axis; the axes are fifteen-bit fractions,
        // and 64-bit sums keep far distances from overflowing. The second component changes sign
        // because the model's y runs backward.
        const int64_t v = (d[0] * row[0] + d[1] * row[1] + d[2] * row[2]) >> 15;
        local[k] = (int32_t)(k == 1 ? -v : v);
    }
    int32_t excluded[CRAFT_WEAPONS];
    float point[3];
    const FloatHardpoint *floats =
        g_modelDefs[def_row].floatHardpointCount ? FeDiskIo_GetMeshFloatHardpoint(o->objectType, 0) : nullptr;
    // Models with float hardpoints choose among those; the rest take the nearest live main hull
    // mesh and then a vertex on it.
    if (floats) {
        const int32_t n = others_last_points(c, rack, -1, excluded);
        const int32_t h = ModelMesh_FindNearestLiveFloatHardpoint(o->objectType, local[0], local[1], local[2], n,
                                                                  excluded, floats, c);
        // The index must fit a byte, and 255 is reserved for none.
        if (h < 0 || h > 254) return 0;
        FloatHardpoint fp;
        memcpy(&fp, &floats[h], sizeof fp);
        *out_mesh = fp.component, *out_vertex = (uint8_t)h;
        point[0] = (float)fp.first, point[1] = (float)fp.negSecond, point[2] = (float)fp.third;
    } else {
        const int32_t mesh = ModelMesh_FindNearestLiveMainHullByBounds(o->objectType, local[0], local[1], local[2], c);
        if (mesh < 0 || mesh > 254) return 0;
        const int32_t n = others_last_points(c, rack, mesh, excluded);
        const int32_t v =
            ModelMesh_FindNearestVertexForPoint(o->objectType, local[0], local[1], local[2], mesh, n, excluded,
                                                FeDiskIo_GetMeshVertexComponentMap(o->objectType, mesh), c);
        OptFloat *verts = nullptr;
        int32_t count = 0;
        // The vertex has to lie inside the mesh's vertex list as well as fit a byte, or reading
        // its three coordinates would run past the array.
        if (v < 0 || v > 254 || !ModelMesh_GetVerticesData(o->objectType, mesh, &verts, &count) || v >= count) return 0;
        *out_mesh = (uint8_t)mesh, *out_vertex = (uint8_t)v;
        for (int k = 0; k < 3; ++k) point[k] = verts[v * 3 + k];
    }
    // The model's back axis negated is the craft's forward one.
    pai_calcrotatedpoint(slot, (int16_t)point[0], (int16_t)point[2], (int16_t)-point[1]);
    return 1;
}

// A rack's hardpoint (side, forward, up) in the model: the entry's own point, or on odd ticks
// of the second its mesh's alternate hardpoint; a point on a turning gun turret turns with it.
static void rack_model_point(const ObjectSlot *o, const CraftRecord *c, const ModelRackHardpoint *h, int32_t out[3])
{
    const int32_t type = o->objectType;
    // Type 139 is handled at half size so that its points fit the 16-bit arguments of
    // pai_calcrotatedpoint. Alternate points are halved here, the mesh rotation is done at full
    // size, and battery_point doubles the final offset.
    const int half = type == 139;
    out[0] = h->first, out[1] = h->second, out[2] = h->third;
    if (h->alternate != 255 && ((g_missionElapsedClock.subSecond % 236) & 1)) {
        out[0] = ModelMesh_GetHardpointX(type, h->mesh, h->alternate);
        out[1] = ModelMesh_GetHardpointY(type, h->mesh, h->alternate);
        out[2] = ModelMesh_GetHardpointZ(type, h->mesh, h->alternate);
        if (half)
            for (int k = 0; k < 3; ++k) out[k] /= 2;
    }
    const uint8_t turn = h->mesh < CRAFT_COMPONENT_STATES ? c->meshRotation[h->mesh] : 0;
    // Only meshes of type 21 turn. The rotation byte times 256 is a 16-bit angle, so 64 becomes
    // 16,384, a quarter turn. This runs after the alternate point is chosen, so either point turns
    // with the mesh.
    if (!turn || ModelMesh_GetObjectTypeMeshType(type, h->mesh) != 21) return;
    const int32_t s = half ? 2 : 1;
    ModelMesh_ApplyAnimatedMeshRotationToPoint((uint16_t)(turn * 256), type, h->mesh, out[0] * s, out[1] * s,
                                               out[2] * s);
    out[0] = g_rotatedX / s, out[1] = g_rotatedY / s, out[2] = g_rotatedZ / s;
}

// The world launch point of a battery rack, with the launching mesh and vertex; 0 for none.
static int32_t battery_point(int32_t craft, const ObjectSlot *o, const CraftRecord *c, int32_t rack, int large,
                             int32_t out[3], uint8_t *mesh, uint8_t *vertex)
{
    const ModelDef *d = def_of(c);
    if (!d) return 0;
    int32_t scale = 1;
    if (large) {
        if (!laser_GetLargeObjectLauncherPoint(craft, c->modelDefIndex, rack, mesh, vertex)) return 0;
    } else {
        const ModelRackHardpoint *h = &d->rackHardpoints[rack];
        int32_t p[3];
        rack_model_point(o, c, h, p);
        *mesh = h->mesh, *vertex = 0;
        // The rotation takes its arguments as side, up, forward, so the third and second
        // coordinates change places.
        pai_calcrotatedpoint(craft, (int16_t)p[0], (int16_t)p[2], (int16_t)p[1]);
        scale = o->objectType == 139 ? 2 : 1;
    }
    out[0] = o->worldX + g_rotatedX * scale, out[1] = o->worldY + g_rotatedY * scale;
    out[2] = o->worldZ + g_rotatedZ * scale;
    return 1;
}

// 1 when the segment from the launch point to the target crosses the shooter's own model; a
// large object ignores hits near the start and on the launching mesh.
static int line_blocked(int32_t craft, const int32_t from[3], const ObjectSlot *t, int large, uint8_t mesh)
{
    const int32_t to[3] = {t->worldX, t->worldY, t->worldZ};
    // The two settings are globals shared with other collision sweeps. They are saved and put back
    // whatever the result, or later sweeps would also skip this mesh and ignore near hits.
    const int32_t near = g_collideSweepRejectNearStartHits, skip = g_collideSweepSkipSdsMeshOrdinal;
    if (large) g_collideSweepRejectNearStartHits = 1, g_collideSweepSkipSdsMeshOrdinal = mesh;
    const int blocked = collide_CheckSegmentAgainstStillModel(craft, craft, from, to) != 0;
    g_collideSweepRejectNearStartHits = near, g_collideSweepSkipSdsMeshOrdinal = skip;
    return blocked;
}

// One attempt by a battery rack: validity, jamming, reload, launch point, range, clear line, then
// lead, aiming error and launch. The reload is charged before the launch point is even known, so a
// rack that is out of range or blocked waits a full reload before it tests again.
void laser_firewarheadlauncher(int32_t craft, int32_t rack, int32_t target)
{
    ObjectSlot *o = Object_LiveSlot(craft);
    CraftRecord *c = collide_CraftOf(craft);
    const ModelDef *d = def_of(c);
    if (!o || !c || !d || rack < 0 || rack >= CRAFT_WEAPONS || !(c->systemFlagsWorking & 0x3FF)) return;
    CraftWeapon *w = &c->weapon[rack];
    const ObjectSlot *t = target >= 0 && target < 0x8000 ? Object_LiveSlot(target) : nullptr;
    if (!t) {
        // A vanished target is cleared from the rack, and fire_control then stops calling until a
        // new one is assigned.
        w->turretTarget = -1;
        return;
    }
    const int large = (g_modelTypeTable[o->objectType].type_flags & 0x08) != 0;
    const uint8_t mesh = d->rackHardpoints[rack].mesh;
    // A destroyed mesh silences its rack. Large objects skip this test, as they pick a launch
    // point on a live part for each shot.
    if (!large && mesh < CRAFT_COMPONENT_HP && !c->componentHp[mesh]) return;
    // The load left by beams of kind 2 this step. Above 163,839 the rack is dead for the step;
    // above 32,767 it is slowed and stands still for the first 118 ticks of each second.
    const int32_t jam = c->beamLoad[2];
    if (jam > 163839) return;
    const int32_t elapsed = g_elapsedTicks;
    if (jam > 32767) {
        if ((g_missionElapsedClock.subSecond % 236) <= 117) {
            w->rackReload = (int16_t)(w->rackReload + elapsed);
            return;
        }
        // Stepped faster than the old cadence, the jammed rack only acts on the cadence's steps.
        if (QorModernFlightTiming_IsHighRate() && !QorModernFlightTiming_IsLegacyCadenceDue()) return;
        w->rackReload = (int16_t)(w->rackReload + (jam > 98303 ? 1 : 2));
    }
    if (w->rackReload > 0) return;
    int32_t reload = d->rackGroupReload[w->group & 3];
    if (!reload) reload = w->kind == 4 ? 118 : 236;
    // Less skilled computer crews reload more slowly. The default of 118 ticks for kind 4 becomes
    // 472 at a skill up to 16,383 and 354 at 20,000, and stays 118 above 43,689.
    if (o->ownerPlayer == -1) {
        const uint16_t skill = pai_GetEffectiveSkillValue(c);
        reload *= skill <= 16383 ? 4 : skill <= 21844 ? 3 : skill <= 43689 ? 2 : 1;
    }
    w->rackReload = (int16_t)reload;
    if (o->ownerPlayer != -1 && (!(c->systemFlagsWorking & SYS_LASERS) || low_gun_held(c, d, rack, owner_of(o))))
        return;
    int32_t from[3];
    uint8_t launch_mesh = 255, launch_vertex = 255;
    if (!battery_point(craft, o, c, rack, large, from, &launch_mesh, &launch_vertex)) return;
    uint32_t range = d->rackGroupRange[w->group & 3];
    if (!range) range = w->kind == 5 ? 163840 : 81920;
    const uint32_t dist = collide_roughdistance3d(t->worldX - from[0], t->worldY - from[1], t->worldZ - from[2]);
    // Weapons of kind 5 also have a minimum range: a target closer than 16,384 is not fired at.
    if (dist > range || (w->kind == 5 && dist < 16384)) return;
    if (line_blocked(craft, from, t, large, launch_mesh)) return;
    const int32_t system_type = c->weaponTypes[w->group < 3 ? w->group : 0];
    // A rack with ammunition fires one of the two ion types, 284 or 285, by its group's weapon
    // type. Without ammunition the bolt follows the shooter's side.
    int32_t type = w->ammunition ? (system_type == 288 || system_type == 289 ? 285 : 284)
                                 : Projectile_TypeForSide(w->weaponType, o->mobileObject ? o->mobileObject->iff : 0);
    const int32_t P = Projectile_Speed(type);
    // A projectile that does not move (the empty row, the station's beam) is never fired.
    if (P <= 0) return;
    int32_t aim[3] = {t->worldX, t->worldY, t->worldZ};
    // World units a second, kept in 16 bits unsigned: a signed word would turn the 2,000-speed
    // bolts' 36,400 negative (no lead, a lifetime that wraps).
    const int32_t R = (uint16_t)(P / 5 + P * 18);
    if (t->mobileObject && t->mobileObject->speed) {
        // Simulation steps until impact. At 36,400 units a second and 20 steps a second a bolt
        // covers 1,820 a step, so a target 18,200 away is led by 10 steps. If the speed is below
        // the step scale, the inner quotient would be 0, hence the other formula.
        int32_t steps = R < g_simStepScale ? (int32_t)(dist / 19) : (int32_t)(dist / (uint32_t)(R / g_simStepScale));
        static const int16_t k_error[6] = {15, 10, 6, 5, 2, 0};
        // Weaker crews misjudge the flight time by more steps; at level 5 the bound is 0. The sign
        // is drawn in a statement of its own, which keeps the order of random draws fixed.
        const uint32_t e = GameRandRange((uint32_t)k_error[ai_level(o)]);
        steps = (GameRand() & 1) ? steps + (int32_t)e : steps - (int32_t)e;
        if (steps < 0) steps = 0;
        const int32_t *prev = t->mobileObject->prevWorldPos;
        // The target's movement over the last step stands for its velocity: ten steps of lead add
        // ten times that movement to its position.
        aim[0] += steps * (t->worldX - prev[0]), aim[1] += steps * (t->worldY - prev[1]);
        aim[2] += steps * (t->worldZ - prev[2]);
    }
    trig2_ctop(aim[0] - from[0], aim[1] - from[1], aim[2] - from[2]);
    uint16_t yaw = trig2_xyangle;
    int32_t pitch = targetPitch;
    // Batteries on a player's craft get extra scatter, up to 255 angle units in yaw and pitch and
    // up to 127 more in yaw against a moving target.
    if (o->ownerPlayer != -1) {
        int32_t dy = (int32_t)(GameRand() & 255);
        if (t->mobileObject && t->mobileObject->speed) dy += (int32_t)(GameRand() & 127);
        aim_error(&yaw, &pitch, dy, (int32_t)(GameRand() & 255));
    }
    if (Object_GenusIsProjectile(t->genus)) {
        static const uint16_t k_chance[6] = {49152, 40960, 36864, 32768, 24576, 16384};
        const int32_t level = ai_level(o);
        // Shooting at a projectile is harder: at level 0 three shots in four are thrown off by 32
        // to 95 units of yaw, at level 5 one in four.
        if ((GameRand() & 0xFFFF) < k_chance[level]) {
            const int32_t dy = 32 + (int32_t)(GameRand() & 63);
            aim_error(&yaw, &pitch, dy, (int32_t)(GameRand() & 0x5F));
        }
    }
    MobileObject *m = launch_shot(craft, o->objectType, type, o->mobileObject ? o->mobileObject->iff : 0, yaw,
                                  (uint16_t)pitch, P, from, target, t->signature, (uint8_t)owner_of(o));
    if (!m) return;
    // The shot lives for its flight time to the target plus 59 to 90 ticks, so it goes a little
    // past the target and then expires.
    m->lifetime = flight_ticks(dist, (uint32_t)R) + 59 + (GameRand() & 31);
    // Recorded only after a successful launch; the other racks read these to avoid launching from
    // the same point.
    w->lastMesh = launch_mesh, w->lastVertex = launch_vertex;
}

// ---- mines ----

// The muzzle's offset from the mine's centre toward where it aims; 0 when a large mine cannot
// fire that way (straight down).
static int mine_muzzle(int32_t type, uint16_t yaw, uint16_t pitch, int32_t out[3])
{
    // Pitch runs from 0 straight up to 32,767 straight down, with level at 16,384. Within 8,192 of
    // either end the muzzle is at the top or bottom; in between, yaw picks the nearest of four
    // sides, 0 being positive y and 16,384 positive x.
    const int32_t d = type < 221 ? 150 : 170;
    out[0] = out[1] = out[2] = 0;
    if (pitch < 8192)
        out[2] = d;
    else if (pitch > 24576) {
        if (type >= 221) return 0;
        out[2] = -d;
    } else if (yaw <= 8191 || yaw >= 57345)
        out[1] = d;
    else if (yaw <= 24575)
        out[0] = d;
    else if (yaw > 40959)
        out[0] = -d;
    else
        out[1] = -d;
    return 1;
}

// Looks for a target by the first order of the mine's flight group in its region: targets 3 and 4
// first, then 1 and 2 if those match nothing. The search reads its origin from globals, so these
// must be set before either call.
static int32_t mine_target(int32_t slot, const ObjectSlot *o)
{
    if (o->flightGroup >= MISSION_MAX_FLIGHT_GROUPS || o->region >= MISSION_ORDER_REGIONS) return -1;
    const FlightGroupOrder *r = &g_missionFlightGroups[o->flightGroup].orders[o->region][0];
    const uint8_t saved = g_paiContext.searchForDisable;
    g_paifightSearchOriginX = o->worldX, g_paifightSearchOriginY = o->worldY, g_paifightSearchOriginZ = o->worldZ;
    // An ion mine only looks for craft it can still knock out.
    g_paiContext.searchForDisable = o->objectType == 220;
    int32_t t = paifight_FindNearestMatchingTargetFromOrigin(r->target3Type, r->target3Value, r->targets34Or,
                                                             r->target4Type, r->target4Value, 0);
    if (t < 0 || t == OBJECT_SLOT_NONE)
        t = paifight_FindNearestMatchingTargetFromOrigin(r->target1Type, r->target1Value, r->targets12Or,
                                                         r->target2Type, r->target2Value, 0);
    // The flag belongs to the shared pilot context, so it is restored before returning; otherwise
    // later searches would inherit the mine's choice.
    g_paiContext.searchForDisable = saved;
    (void)slot;
    return t < 0 || t == OBJECT_SLOT_NONE ? -1 : t;
}

void laser_UpdateMineWeaponFire(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->strength) return;
    // The countdown loses half the step's ticks; reaching it re-arms the mine every 472 ticks.
    const int32_t half = g_elapsedTicks / 2;
    if (half < o->visualVariant2) {
        o->visualVariant2 = (uint8_t)(o->visualVariant2 - half);
        return;
    }
    // The countdown restarts before the search, so a mine that finds no target or cannot fire also
    // waits the full period.
    o->visualVariant2 = 236;
    const int32_t target = mine_target(slot, o);
    if (target < 0) return;
    // Targets that are not objects have no slot to look up. Their position still comes from the
    // resolver, but they get no lead and a signature of 0.
    const ObjectSlot *t = target < 0x8000 ? Object_LiveSlot(target) : nullptr;
    Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)target, o->flightGroup, o->region, 0);
    int32_t aim[3] = {worldlocx, worldlocy, worldlocz};
    const uint32_t dist = collide_roughdistance3d(aim[0] - o->worldX, aim[1] - o->worldY, aim[2] - o->worldZ);
    if (dist > 65535) return;
    const int ion = o->objectType == 220;
    const MobileObject *tm = t ? t->mobileObject : nullptr;
    if (tm) {
        // The lead in steps, blurred by -1 to +2. For a mine other than type 220, a distance of
        // 16,384 at 20 steps a second gives 19 to 22 steps. The product is taken in 64 bits.
        const int32_t steps =
            (int32_t)((int64_t)dist * g_simStepScale / (ion ? 32768 : 16384)) + (int32_t)(GameRand() & 3) - 1;
        aim[0] += steps * (t->worldX - tm->prevWorldPos[0]), aim[1] += steps * (t->worldY - tm->prevWorldPos[1]);
        aim[2] += steps * (t->worldZ - tm->prevWorldPos[2]);
    }
    trig2_ctop(aim[0] - o->worldX, aim[1] - o->worldY, aim[2] - o->worldZ);
    uint16_t yaw = trig2_xyangle;
    int32_t pitch = targetPitch;
    int32_t muzzle[3];
    if (!mine_muzzle(o->objectType, yaw, (uint16_t)pitch, muzzle)) return;
    // Fast targets are harder to hit. Masking to 16 bits joins the two cases smoothly: speed 188
    // still gives 65,535, and speed 300 gives 51,199.
    const uint32_t g = !tm || tm->speed < 188 ? 65535u : (uint32_t)((24063 - 128 * (int32_t)tm->speed) & 0xFFFF);
    // The chance of a true shot also falls with distance: for a slow target 16,384 away it is
    // about three in four. A miss turns the aim by up to 1,023 units on both angles.
    const uint32_t chance = dist >= 65536 ? 0 : MATH2_fraction(65535 - dist, g);
    if ((GameRand() & 0xFFFF) > chance) {
        const int32_t dy = (int32_t)((GameRand() + 768) % 1024), dp = (int32_t)((GameRand() + 768) % 1024);
        aim_error(&yaw, &pitch, dy, dp);
    }
    const FlightGroup *fg = &g_missionFlightGroups[o->flightGroup];
    const int32_t type = ion ? 285 : (fg->iff == 1 || fg->iff == 4) ? 283 : 281;
    const int32_t speed = ion ? 800 : type == 283 ? 900 : 1000;
    const int32_t from[3] = {o->worldX + muzzle[0], o->worldY + muzzle[1], o->worldZ + muzzle[2]};
    MobileObject *m = launch_shot(slot, o->objectType, type, fg->iff, yaw, (uint16_t)pitch, speed, from, target,
                                  t ? t->signature : 0, 255);
    // Four seconds of flight for the ion shot and three for the others, at 236 ticks a second.
    if (m) m->lifetime = ion ? 944 : 708;
}

// ---- the step ----

static void fire_control(int32_t slot, ObjectSlot *o, CraftRecord *c)
{
    // In these states, or while pulse-disabled, the craft skips its batteries too, and its laser
    // and warhead cooldowns stand still.
    if (c->state == 3 || c->state == 4 || c->pulseDisabledTicks) return;
    const int32_t elapsed = g_elapsedTicks;
    const int computer = o->ownerPlayer == -1;
    // Any load from a kind 2 beam stops the laser groups and freezes their cooldowns. Batteries
    // are still called, because laser_firewarheadlauncher weighs the load itself.
    if (c->beamLoad[2] == 0)
        for (int32_t k = 0; k < c->laserGroups && k < 3; ++k) {
            if (c->laserCooldown[k]) {
                const int32_t left = c->laserCooldown[k] - elapsed;
                c->laserCooldown[k] = (int16_t)(left < 0 ? 0 : left);
            }
            // Players' cooldowns are only counted down here, since their shots come from
            // laser_fireplayerweapon. A computer group fires once its wait is shorter than one
            // step and its fireLink is set.
            if (!computer || c->laserCooldown[k] >= elapsed || !c->fireLink[k]) continue;
            if ((c->systemFlagsWorking & SYS_LASERS) && c->state == 0) laser_firelasersystem(slot, k, -1, 1);
            // The extra wait and the burst count below are charged even if the lasers are out of
            // order, so a burst runs out instead of staying pending until repair.
            c->laserCooldown[k] = (int16_t)(c->laserCooldown[k] + 2 * elapsed);
            c->laserFireClock[k] += 2 * elapsed;
            // The old value is compared, so the burst's last shot, counted from 1 to 0, clears
            // fireLink and stops the group.
            if (c->burstShots[k]-- == 1) c->fireLink[k] = 0;
        }
    for (int32_t r = 0; r < rack_count(c); ++r)
        if (c->weapon[r].kind > 3 && c->weapon[r].turretTarget != -1)
            laser_firewarheadlauncher(slot, r, c->weapon[r].turretTarget);
    for (int k = 0; k < 2; ++k) {
        const int32_t left = c->warheadCooldown[k] - elapsed;
        c->warheadCooldown[k] = (uint16_t)(left < 0 ? 0 : left);
    }
}

// The step for one region, in passes that must stay separate: beam loads are cleared on all craft,
// then player beams add to them, then fire control reads them. In a single loop, a victim in a
// lower slot would have fired before a player in a higher slot could jam it.
void laser_weaponsfire(void)
{
    FlightTrace_Note("laser_weaponsfire");
    if (!g_objectTable) return;
    const int energy = g_flightGlobalCountdownTimers[ENERGY_TIMER] == 0;
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; ++s) {
        CraftRecord *c = collide_CraftOf(s);
        if (c && g_objectTable[s].mobileObject->motionClass == 0) memset(c->beamLoad, 0, sizeof c->beamLoad);
    }
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; ++s) {
        ObjectSlot *o = Object_LiveSlot(s);
        CraftRecord *c = collide_CraftOf(s);
        if (!o || !c || o->mobileObject->motionClass != 0) continue;
        if (o->ownerPlayer == -1) {
            if (energy) manage_computer_energy(s, o, c);
        } else {
            player_pass(s, c, o->ownerPlayer & 7);
            // A player sets the rates himself, so his craft goes straight to recharge with the
            // same amount of 20 that computer fighters get.
            if (energy) recharge(s, o, c, 20);
        }
    }
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; ++s) {
        ObjectSlot *o = Object_LiveSlot(s);
        CraftRecord *c = collide_CraftOf(s);
        if (o && c) fire_control(s, o, c);
    }
    for (int32_t s = g_objScanStart; s < g_regionStaticObjectSlotEnd; ++s)
        if (g_objectTable[s].objectType && g_objectTable[s].genus == OBJECT_GENUS_MINE) laser_UpdateMineWeaponFire(s);
    // The timer is restarted only in the last active region. Restarting it earlier would leave the
    // regions after it without energy for that second.
    if (energy && regionIdx >= g_activeMissionRegionCount - 1) g_flightGlobalCountdownTimers[ENERGY_TIMER] = 236;
}

// Handles a player's trigger for one step: warheads in warhead mode, otherwise lasers from the
// pilot's seat or a gunner's, with the turret groups joining in when they are not linked.
void laser_fireplayerweapon(int32_t player)
{
    FlightTrace_Note("laser_fireplayerweapon");
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return;
    PlayerRecord *p = &g_players[player];
    const int32_t slot = p->craftSlot & 0xFFFF;
    ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = collide_CraftOf(slot);
    if (!o || !c) return;
    // A craft held by a kind 2 beam cannot fire at all unless its countermeasure is running.
    if (c->beamLoad[2] && !countermeasure_active(c)) return tell(player, 455);
    const int32_t elapsed = g_elapsedTicks;
    const int32_t sys = p->weaponSelect < 2 ? p->weaponSelect : 0;
    if (p->warheadMode) {
        // Firing is allowed once the remaining wait is under one and a half steps, so the launcher
        // does not lose a step to rounding.
        if (c->warheadCooldown[sys] >= elapsed + elapsed / 2) return;
        if (!(c->systemFlagsWorking & SYS_WARHEADS)) return FlightAction_MissingSystem(player, 101, 94);
        laser_firerocketsystem(slot, sys);
        const ModelDef *d = def_of(c);
        const int32_t R = d ? d->launcher_first[sys] : 0;
        // When both racks of the pair are empty the player is switched back to the first laser
        // group. The wait of 118 ticks, half a second, keeps a trigger that is still held from
        // firing the lasers at once.
        if (R + 1 < CRAFT_WEAPONS && !c->weapon[R].ammunition && !c->weapon[R + 1].ammunition) {
            p->weaponSelect = 0, p->warheadMode = 0;
            c->laserCooldown[0] = 118;
            c->laserFireClock[0] = p->inputClock + 118;
        }
        return;
    }
    // Two conditions make up the wait: cooldown left on the craft and a fire clock not yet passed
    // by the player's input clock. When either ends, the clock is brought up to the present, so
    // the next wait is added from now.
    const int cooling = c->laserCooldown[0] && c->laserFireClock[0] >= p->inputClock;
    if (!cooling) c->laserFireClock[0] = p->inputClock;
    if (p->seat == 2) {
        // These are only messages. The shots themselves are held back in low_gun_held, rack by
        // rack.
        if (c->carriedObject != OBJECT_SLOT_NONE) tell(player, 530);
        if (p->autopilotMode != 0 && p->autopilotMode != 5) tell(player, 531);
    }
    if (cooling || elapsed == 0) return;
    if (!(c->systemFlagsWorking & SYS_LASERS)) return FlightAction_MissingSystem(player, 99 + p->weaponSelect, 94);
    const ModelDef *d = def_of(c);
    if (!d) return;
    if (p->seat) {
        for (int32_t k = 0; k < 3; ++k)
            if (d->group_kind[k] == 4) laser_firelasersystem(slot, k, player, 1);
    } else if (c->laserGroups) {
        const int32_t k = p->weaponSelect < 3 ? p->weaponSelect : 0;
        if (c->fireLink[k] == 4) {
            // Link mode 4 fires groups 0 and 1 together as full salvos. Mode 3 is lent to both for
            // the two calls and then put back, and only the first call adds a wait, so the pair
            // costs one cooldown.
            const uint8_t saved[2] = {c->fireLink[0], c->fireLink[1]};
            c->fireLink[0] = c->fireLink[1] = 3;
            laser_firelasersystem(slot, 0, player, 1);
            laser_firelasersystem(slot, 1, player, 0);
            c->fireLink[0] = saved[0], c->fireLink[1] = saved[1];
        } else {
            laser_firelasersystem(slot, k, player, 1);
        }
    }
    // Unlinked turret groups fire along with the first laser group or a joint salvo. They are
    // called without a cooldown, so they do not lengthen the wait before the next shot.
    if (!p->turretLink && (p->weaponSelect == 0 || c->fireLink[p->weaponSelect < 3 ? p->weaponSelect : 0] == 4))
        for (int32_t k = 0; k < 3; ++k)
            if (d->group_kind[k] == 4) laser_firelasersystem(slot, k, player, 0);
}
