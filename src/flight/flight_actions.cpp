// The action dispatcher and the keys of normal flight: throttle, power, shields and energy,
// weapons, beam, countermeasures, the cockpit look, wings, a few craft commands, and the
// default branch (Space, Tab, Return). Every change goes into the player's own records.
#include <string.h>

#include "audio/fsfx.h"
#include "combat/collision.h"
#include "combat/laser.h"
#include "flight/flight.h"
#include "flight/flight_actions.h"
#include "flight/flight_input.h"
#include "flight/flight_object.h"
#include "flight/flight_trace.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "hangar/hangar.h"
#include "host/runtime/math2.h"
#include "hud/hud.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "mission/targeting.h"
#include "options/game_config.h"

// Turns one player's current action code into changes of that player's PlayerRecord and
// CraftRecord. The handlers form a chain: the map or flight keys, then the keys common to both,
// then the default branch. A handler that returns 1 ends the chain, and a command that was refused
// still counts as taken. Record changes apply to whichever player is passed in, while sounds and
// messages pass a gate for the local player. Whether a system is fitted and whether it works are
// separate bit masks, and shields and lasers trade energy in whole units of rack charge.
enum {
    SYS_SHIELDS = 0x001,
    SYS_COUNTERMEASURES = 0x002,
    SYS_WARHEADS = 0x008,
    SYS_LASERS = 0x010,
    SYS_BEAM = 0x100,
    SYS_RADIO = 0x200,
    NAME_LASERS = 99,
    NAME_WARHEADS = 101,
    NAME_BEAM = 102,
    NAME_COUNTERMEASURES = 104,
    NAME_SHIELDS = 105,
    NAME_RADIO = 108,
    STATE_BROKEN = 94,
    STATE_EMPTY = 96,
    SOUND_CLICK = 67,
    SOUND_BEEP = 68,
    SOUND_ALERT = 61,
    SOUND_RATE = 70,
    THROTTLE_STEP = 2048,
    RACK_CHARGE_FULL = 127,
    TRANSFER_VISITS = 100,
};

char g_playerTauntText[MISSION_MAX_PLAYERS][FLIGHT_TAUNTS * FLIGHT_TAUNT_BYTES];
int32_t g_filmFeatureEnabled;
int32_t g_flightCraftJumpingEnabled;

// The gate for sound and text only. Record changes must not depend on it, or the same code would
// have different results for a local and a remote player.
int32_t FlightAction_Shown(int32_t player) { return player == g_localPlayer && !g_flightSimSideEffectsSuppressed; }

void FlightAction_Sound(int32_t player, int32_t sound)
{
    if (FlightAction_Shown(player)) fsfx_PlaySound(sound, 0xFFFF, player);
}

void FlightAction_Message(int32_t player, int32_t message)
{
    if (FlightAction_Shown(player)) msg_emitInFlightMessage(message, player);
}

void FlightAction_MissingSystem(int32_t player, int32_t system, int32_t state)
{
    // Tested before the arguments are written, because g_msgArgTable is shared: a call for another
    // player must not overwrite it.
    if (!FlightAction_Shown(player)) return;
    g_msgArgTable[0] = (uint16_t)system;
    g_msgArgTable[1] = (uint16_t)state;
    msg_emitInFlightMessage(93, player);
}

// The mask turns a stored -1 into 0xFFFF, the value callers compare with for no craft.
int32_t FlightAction_CraftSlot(const PlayerRecord *p) { return p->craftSlot & 0xFFFF; }

uint16_t FlightAction_Target(const PlayerRecord *p) { return p->target < 0 ? 0xFFFF : (uint16_t)p->target; }

int32_t FlightAction_HasRadio(const CraftRecord *craft) { return craft && (craft->systemFlagsWorking & SYS_RADIO); }

static const ModelDef *def_of(const CraftRecord *c)
{
    // Null for a missing craft or an index past the table, so each caller needs its own fallback:
    // shield_balance gives up, while convergence takes kind 0.
    return c && c->modelDefIndex < MODEL_DEF_COUNT ? &g_modelDefs[c->modelDefIndex] : nullptr;
}

// The racks 0 .. weaponCount - 1 that are lasers (kind 3 or less).
static int32_t laser_racks(const CraftRecord *c, int32_t *racks)
{
    int32_t n = 0;
    // Clamped because the count comes from the record, while both the weapon array and the
    // caller's racks array hold CRAFT_WEAPONS entries.
    const int32_t count = c->weaponCount < CRAFT_WEAPONS ? c->weaponCount : CRAFT_WEAPONS;
    for (int32_t i = 0; i < count; i++)
        if (c->weapon[i].kind <= 3) racks[n++] = i;
    return n;
}

// Energy moves in steps of 4 shield points a unit of charge; 32 for the model of object type 12.
static int32_t energy_step(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return 4;
    const int32_t model = GetModelIndexFromType(o->objectType);
    // Models are compared, not types, so another object type that shares the model of type 12 also
    // gets 32. A model index of 0 or less never matches.
    return model > 0 && model == GetModelIndexFromType(12) ? 32 : 4;
}

// Flags a HUD element only when the software renderer is in use; the power keys pass element 9.
static void software_redraw(int32_t index)
{
    if (!g_useHardware3D) g_hudElementEnabled[index] = 1;
}

// ---------------------------------------------------------------- throttle

static int32_t throttle_key(int32_t player, CraftRecord *c, uint16_t key)
{
    // The throttle runs from 0 to 65535, so 21845 and 43690 are one and two thirds. A step down
    // from below 2048 stops at 0, and a step up from 0xF800 (63488) or more stops at 0xFFFF, since
    // 63488 + 2048 would wrap to 0. The codes 0xDB to 0xE7 set sixteenths: 1 to 4, 6 to 10 and 12
    // to 15 times 4096.
    uint16_t t = c->throttle;
    int32_t message = 0, sound = SOUND_BEEP;
    if (key == 0x08)
        t = 0xFFFF, message = 130;
    else if (key == 0x5C)
        t = 0, message = 127;
    else if (key == 0x5B)
        t = 21845, message = 128;
    else if (key == 0x5D)
        t = 43690, message = 129;
    else if (key == 0x2D || key == 0xBF)
        t = t < THROTTLE_STEP ? 0 : (uint16_t)(t - THROTTLE_STEP);
    else if (key == 0x3D || key == 0x2B || key == 0xC0)
        t = t >= 0xF800 ? 0xFFFF : (uint16_t)(t + THROTTLE_STEP);
    else if (key >= 0xDB && key <= 0xDE)
        t = (uint16_t)((key - 0xDA) * 4096), sound = 0;
    else if (key >= 0xDF && key <= 0xE3)
        t = (uint16_t)((key - 0xD9) * 4096), sound = 0;
    else if (key >= 0xE4 && key <= 0xE7)
        t = (uint16_t)((key - 0xD8) * 4096), sound = 0;
    else
        return 0;
    c->throttle = t;
    // Sound 0 means silence, which the direct sixteenth settings use; they show no message either.
    if (sound) FlightAction_Sound(player, sound);
    if (message) FlightAction_Message(player, message);
    return 1;
}

// Return: the throttle that matches the target's speed, by the own top speed as power corrects it.
static void match_target_speed(int32_t player, PlayerRecord *p, CraftRecord *c)
{
    const ObjectSlot *t = Object_LiveSlot(FlightAction_Target(p));
    if (!t) return;
    const MobileObject *m = t->mobileObject;
    if (!m || !m->craft) {
        // Nothing to match without a craft: full throttle towards something that can move, a stop
        // for something that has no mobile object.
        c->throttle = m ? 0xFFFF : 0;
        FlightAction_Sound(player, SOUND_BEEP);
        return;
    }
    const uint16_t base = c->maxSpeed;
    // Power given to lasers, shields and beam costs speed. Rates of 2, 2 and 2 give d = 0 and the
    // plain top speed; 0, 0 and 0 give d = 6, a bonus by the fraction 49152; 4, 4 and 4 give d =
    // -6, the same amount taken off. The negative case is negated first because the fraction is
    // passed as unsigned.
    const int32_t d = 6 - c->laserRate - c->shieldRate - c->beamRate;
    const uint16_t top = d >= 0 ? (uint16_t)(base + MATH2_fraction((uint32_t)(d * 8192), base))
                                : (uint16_t)(base - MATH2_fraction((uint32_t)(-d * 8192), base));
    // A target at or above the own top speed gets full throttle and its own message, so the
    // division below sees only a speed smaller than top.
    if (m->speed >= top) {
        c->throttle = 0xFFFF;
        FlightAction_Message(player, 367);
    } else {
        c->throttle = (uint16_t)MATH2_divide(m->speed, top);
        FlightAction_Message(player, 366);
    }
    FlightAction_Sound(player, SOUND_BEEP);
}

// ---------------------------------------------------------------- power and presets

static void next_rate(int32_t player, uint8_t *rate, int32_t first_message, int32_t redraw)
{
    *rate = (uint8_t)((*rate + 1) % 5);
    // The message and the sound are numbered by the new rate, 0 to 4. For shields with a first
    // message of 83, going from 4 back to 0 shows 83 and plays 70.
    FlightAction_Message(player, first_message + *rate);
    FlightAction_Sound(player, SOUND_RATE + *rate);
    software_redraw(redraw);
}

// A power key of a system that must be fitted and working: its refusal, else 0.
static int32_t refuse_system(int32_t player, const CraftRecord *c, uint16_t bit, int32_t missing, int32_t name)
{
    // Fitted is tested before working, so a craft that never had the system is told so instead of
    // being told that it is broken.
    if (!(c->equipmentFlags & bit)) {
        FlightAction_Message(player, missing);
        FlightAction_Sound(player, SOUND_BEEP);
        return 1;
    }
    if (!(c->systemFlagsWorking & bit)) {
        FlightAction_MissingSystem(player, name, STATE_BROKEN);
        FlightAction_Sound(player, SOUND_BEEP);
        return 1;
    }
    return 0;
}

// Unlike the shield and beam keys, this one refuses nothing: with broken lasers the rate still
// moves on, and only the message changes.
static void laser_rate(int32_t player, CraftRecord *c)
{
    c->laserRate = (uint8_t)((c->laserRate + 1) % 5);
    if (c->systemFlagsWorking & SYS_LASERS)
        FlightAction_Message(player, 78 + c->laserRate);
    else
        FlightAction_MissingSystem(player, NAME_LASERS, STATE_BROKEN);
    FlightAction_Sound(player, SOUND_RATE + c->laserRate);
    software_redraw(9);
}

static void recall_preset(int32_t player, PlayerRecord *p, CraftRecord *c, int32_t i)
{
    c->throttle = p->presetThrottle[i];
    c->laserRate = p->presetLaser[i];
    // A rate is recalled only for a fitted system. A preset may have been stored on a craft with a
    // beam, and its rate would otherwise count against the speed in match_target_speed on a craft
    // without one.
    if (c->equipmentFlags & SYS_SHIELDS) c->shieldRate = p->presetShield[i];
    if (c->equipmentFlags & SYS_BEAM) c->beamRate = p->presetBeam[i];
    FlightAction_Sound(player, SOUND_BEEP);
}

// Stores all four values whatever is fitted; recall_preset does the filtering.
static void store_preset(int32_t player, PlayerRecord *p, const CraftRecord *c, int32_t i)
{
    p->presetThrottle[i] = c->throttle;
    p->presetLaser[i] = c->laserRate;
    p->presetShield[i] = c->shieldRate;
    p->presetBeam[i] = c->beamRate;
    // Only the local player's presets belong in this machine's configuration; a remote player's
    // stay in the player record.
    if (player == g_localPlayer) {
        // The configuration holds whole percent, rounded down: 65535 becomes 100 and 43690 becomes
        // 66. The player record keeps the exact throttle.
        g_gameConfig.preset_throttle[i] = (uint8_t)((uint32_t)c->throttle * 100 / 65535);
        g_gameConfig.preset_laser[i] = c->laserRate;
        g_gameConfig.preset_shield[i] = c->shieldRate;
        g_gameConfig.preset_beam[i] = c->beamRate;
    }
    FlightAction_Message(player, 131);
    FlightAction_Sound(player, SOUND_BEEP);
}

// ---------------------------------------------------------------- shields and energy

static void shield_balance(int32_t player, int32_t slot, CraftRecord *c)
{
    if (refuse_system(player, c, SYS_SHIELDS, 291, NAME_SHIELDS)) return;
    const ModelDef *d = def_of(c);
    if (!d) return;
    g_hudShieldPercentLabelsInitialized = 0;
    // The modes run 0, 1, 2 and back to 0. The transfer keys read them as front first, both sides
    // and rear first.
    c->shieldMode = (uint8_t)(c->shieldMode >= 2 ? 0 : c->shieldMode + 1);
    if (c->shieldMode == 1) {
        const int16_t total = (int16_t)(c->shieldBank[0] + c->shieldBank[1]);
        if (total > 0) {
            const uint32_t max = (uint32_t)Craft_GetObjectMaxShield(slot);
            // The front's share is the model's shield strength measured against the craft's
            // maximum. A maximum of 0 gives a share of 0, which avoids the division.
            const uint32_t share = max ? MATH2_percentage((uint32_t)d->shield_strength, max) : 0;
            c->shieldBank[0] = (int32_t)MATH2_fraction((uint32_t)total, share);
            // The rear takes the remainder, so rounding in the front's share cannot change the
            // total.
            c->shieldBank[1] = total - c->shieldBank[0];
        }
    } else if (c->shieldMode == 2) {
        // Modes 2 and 0 make the same transfer with the two bank numbers swapped.
        Player_TransferShieldBankEnergy(1, 0, player);
    } else {
        Player_TransferShieldBankEnergy(0, 1, player);
    }
    FlightAction_Message(player, 75 + c->shieldMode);
    FlightAction_Sound(player, SOUND_CLICK);
}

// The shields refused for a transfer key: not fitted 291, broken 93.
static int32_t shields_refused(int32_t player, const CraftRecord *c)
{
    // These refusals do not beep, unlike those of refuse_system.
    if (!(c->equipmentFlags & SYS_SHIELDS)) {
        FlightAction_Message(player, 291);
        return 1;
    }
    if (!(c->systemFlagsWorking & SYS_SHIELDS)) {
        FlightAction_MissingSystem(player, NAME_SHIELDS, STATE_BROKEN);
        return 1;
    }
    return 0;
}

// Shift+': laser charge into the shields until both sides are full.
static void lasers_to_shields_full(int32_t player, int32_t slot, CraftRecord *c)
{
    if (shields_refused(player, c)) return;
    const int32_t step = energy_step(slot), max = Craft_GetObjectMaxShield(slot);
    // The record is packed: the banks are worked on by value and written back.
    int32_t bank[2] = {c->shieldBank[0], c->shieldBank[1]};
    int32_t *front = &bank[0], *rear = &bank[1];
    // max applies to one side, so the pair is full at twice that value and no charge is spent.
    if (*front + *rear >= 2 * max) return FlightAction_Sound(player, SOUND_BEEP);
    int32_t racks[CRAFT_WEAPONS], charge = 0;
    const int32_t n = laser_racks(c, racks);
    // The sum decides when the loop must stop. While it is above 0 some laser rack still holds
    // charge, so skipping empty racks cannot go on forever, and n cannot be 0 in the modulo.
    for (int32_t i = 0; i < n; i++) charge += c->weapon[racks[i]].byte4;
    if (charge > 0) {
        for (int32_t k = 0; charge > 0 && (*front < max || *rear < max); k = (k + 1) % n) {
            CraftWeapon *w = &c->weapon[racks[k]];
            if (!w->byte4) continue;
            // One unit leaves the racks in turn, which drains them evenly. While both sides lack
            // energy the unit is split, but if its half fills the front, the rear gets a full
            // step: with max 100 and step 4, front 99 and rear 50 become 101 and 54.
            w->byte4--, charge--;
            if (*front < max && *rear < max) {
                *front += step / 2;
                *rear += *front >= max ? step : step / 2;
            } else if (*front >= max) {
                *rear += step;
            } else {
                *front += step;
            }
        }
        FlightAction_Sound(player, SOUND_CLICK);
        FlightAction_Message(player, 454);
    } else {
        FlightAction_Sound(player, SOUND_BEEP);
    }
    // One step more by the balance, beyond any limit.
    if (c->shieldMode == 0)
        *front += step;
    else if (c->shieldMode == 2)
        *rear += step;
    else
        *front += step / 2, *rear += step / 2;
    c->shieldBank[0] = bank[0], c->shieldBank[1] = bank[1];
}

// ' and Shift+F10: laser charge into the shields for what they lack.
static void lasers_to_shields_missing(int32_t player, int32_t slot, CraftRecord *c)
{
    if (!(c->equipmentFlags & SYS_SHIELDS)) return FlightAction_Message(player, 291);
    // Broken shields end the key without sound or message.
    if (!(c->systemFlagsWorking & SYS_SHIELDS)) return;
    const ModelDef *d = def_of(c);
    if (!d) return FlightAction_MissingSystem(player, NAME_SHIELDS, STATE_BROKEN);
    // Each side is capped at twice the model's shield strength, which is why the total below
    // starts from four times that value.
    const int32_t step = energy_step(slot), cap = 2 * d->shield_strength;
    int32_t bank[2] = {c->shieldBank[0], c->shieldBank[1]};
    int32_t *front = &bank[0], *rear = &bank[1];
    int32_t missing = 4 * d->shield_strength - *front - *rear;
    // Bounds one key press: 800 points are 200 units at step 4 or 25 at step 32. The visit limit
    // below cuts this further, to 100 units at most.
    missing = missing < 0 ? 0 : missing > 800 ? 800 : missing;
    int32_t units = missing / step;
    // Less than one whole step missing counts as full, so no charge is taken.
    if (!units) return FlightAction_Sound(player, SOUND_BEEP);
    int32_t racks[CRAFT_WEAPONS];
    const int32_t n = laser_racks(c, racks);
    // Empty racks use up a visit too, so the loop ends even if all charge runs out. Testing n
    // first keeps the modulo from dividing by 0 on a craft without lasers.
    for (int32_t visit = 0; n && visit < TRANSFER_VISITS && units > 0; visit++) {
        CraftWeapon *w = &c->weapon[racks[visit % n]];
        if (!w->byte4) continue;
        w->byte4--, units--;
        if (c->shieldMode == 1) {
            *front += step / 2, *rear += step / 2;
            continue;
        }
        // The preferred side fills first and the other takes the rest. With cap 100, step 4, mode
        // 0, front 90 and rear 60, 50 points are missing, which makes 12 units: three raise the
        // front to 102, nine raise the rear to 96, and the clamp below sets the front to 100.
        int32_t *first = c->shieldMode == 2 ? rear : front, *second = c->shieldMode == 2 ? front : rear;
        if (*first < cap)
            *first += step;
        else if (*second < cap)
            *second += step;
    }
    // The last unit can pass the cap by part of a step; the excess is dropped here.
    if (*front > cap) *front = cap;
    if (*rear > cap) *rear = cap;
    c->shieldBank[0] = bank[0], c->shieldBank[1] = bank[1];
    FlightAction_Sound(player, SOUND_CLICK);
    FlightAction_Message(player, 140);
}

// Takes up to amount from one side and returns what was really taken. A side at or below zero
// gives nothing and is left as it is.
static int32_t take_shield(int32_t *side, int32_t amount)
{
    const int32_t have = *side > 0 ? *side : 0, taken = amount < have ? amount : have;
    *side -= taken;
    return taken;
}

// ; and Shift+F9: shield energy into the laser racks.
static void shields_to_lasers(int32_t player, int32_t slot, CraftRecord *c)
{
    // Only fitting is tested here, so a broken shield system can still give up what its banks
    // hold.
    if (!(c->equipmentFlags & SYS_SHIELDS)) {
        FlightAction_Sound(player, SOUND_BEEP);
        return FlightAction_Message(player, 291);
    }
    const int32_t step = energy_step(slot);
    int32_t racks[CRAFT_WEAPONS], lack = 0;
    const int32_t n = laser_racks(c, racks);
    // Counts the units the laser racks can still hold. Charges of 100 and 120 lack 27 and 7, so 34
    // units, or 136 shield points at step 4.
    for (int32_t i = 0; i < n; i++) lack += RACK_CHARGE_FULL - c->weapon[racks[i]].byte4;
    const int32_t amount = step * (lack < TRANSFER_VISITS ? lack : TRANSFER_VISITS);
    int32_t taken = 0, bank[2] = {c->shieldBank[0], c->shieldBank[1]};
    // The bank favoured by the balance pays alone, and in mode 1 each side pays half. What one
    // bank cannot give is not taken from the other.
    if (c->shieldMode == 0)
        taken = take_shield(&bank[0], amount);
    else if (c->shieldMode == 2)
        taken = take_shield(&bank[1], amount);
    else
        taken = take_shield(&bank[0], amount / 2) + take_shield(&bank[1], amount / 2);
    c->shieldBank[0] = bank[0], c->shieldBank[1] = bank[1];
    int32_t units = taken / step;
    if (!units) return FlightAction_Sound(player, SOUND_BEEP);
    const int32_t count = c->weaponCount < CRAFT_WEAPONS ? c->weaponCount : CRAFT_WEAPONS;
    // The turn goes over all racks, not just the lasers, and every visit spends a unit, including
    // a visit to a warhead rack or a full laser.
    for (int32_t visit = 0; count && visit < TRANSFER_VISITS && units > 0; visit++, units--) {
        CraftWeapon *w = &c->weapon[visit % count];
        if (w->kind <= 3 && w->byte4 < RACK_CHARGE_FULL) w->byte4++;
    }
    FlightAction_Sound(player, SOUND_CLICK);
    FlightAction_Message(player, 139);
}

// ---------------------------------------------------------------- weapons

static int32_t warhead_ammo(const CraftRecord *c, const ModelDef *d, int32_t system)
{
    // A launcher group is a pair of neighbouring racks, and its ammunition is the sum of both. A
    // pair that would reach past the weapon array counts as empty.
    const int32_t r = d ? d->launcher_first[system] : 0;
    if (r + 1 >= CRAFT_WEAPONS) return 0;
    return c->weapon[r].ammunition + c->weapon[r + 1].ammunition;
}

static int32_t warhead_index(const CraftRecord *c, int32_t system)
{
    const int32_t type = c->warheadTypes[system < 2 ? system : 0];
    // Warhead types 286 to 296 become 0 to 10, used as an offset into the blocks of name messages;
    // any other type falls back to 0.
    return type >= 286 && type <= 296 ? type - 286 : 0;
}

// Steps through the laser groups, then the launcher groups, then back. With two laser groups and
// one loaded launcher group the order is laser 0, laser 1, warhead 0, laser 0; with no ammunition
// the warhead stop is left out.
static void select_weapon(int32_t player, PlayerRecord *p, CraftRecord *c)
{
    const ModelDef *d = def_of(c);
    p->weaponSelect++;
    if (p->warheadMode) {
        if (p->weaponSelect >= c->launcherGroups) {
            p->weaponSelect = 0;
            // A craft without laser groups stays in warhead mode and starts again at its first
            // launcher.
            if (c->laserGroups) p->warheadMode = 0;
        }
    } else if (p->weaponSelect >= c->laserGroups) {
        p->weaponSelect = 0;
        // Ammunition is checked only on the way in from the lasers, and one loaded launcher group
        // is enough. Selection then starts at group 0.
        const int32_t armed =
            c->launcherGroups && (warhead_ammo(c, d, 0) || (c->launcherGroups == 2 && warhead_ammo(c, d, 1)));
        if (armed) {
            p->warheadMode = 1;
            // Both the player's lock state and the craft's lock timer are cleared, so locking
            // starts from zero with the newly chosen warheads.
            p->lockState = 0;
            c->lockTimer = 0;
            const int32_t r = d ? d->launcher_first[0] : 0;
            // Bit 0x80 picks the second rack of the pair, so the fuller one is chosen: 2 and 5 set
            // the bit, 5 and 2 clear it, equal counts leave it alone. Mode 3 in the low seven bits
            // is not touched.
            if ((c->weaponSet[0] & 0x7F) != 3 && r + 1 < CRAFT_WEAPONS) {
                if (c->weapon[r + 1].ammunition > c->weapon[r].ammunition) c->weaponSet[0] |= 0x80;
                if (c->weapon[r].ammunition > c->weapon[r + 1].ammunition) c->weaponSet[0] &= 0x7F;
            }
        }
    }
    if (p->warheadMode) {
        // The selection has already changed at this point. A broken system alters only the message
        // and the sound.
        if (c->systemFlagsWorking & SYS_WARHEADS) {
            FlightAction_Message(player, 15 + warhead_index(c, p->weaponSelect));
            FlightAction_Sound(player, 73);
        } else {
            FlightAction_MissingSystem(player, NAME_WARHEADS, STATE_BROKEN);
            FlightAction_Sound(player, 70);
        }
    } else if (c->systemFlagsWorking & SYS_LASERS) {
        FlightAction_Message(player, 3 + p->weaponSelect);
        FlightAction_Sound(player, p->weaponSelect ? 72 : 71);
    } else {
        FlightAction_MissingSystem(player, NAME_LASERS + p->weaponSelect, STATE_BROKEN);
        FlightAction_Sound(player, 70);
    }
}

// Warheads, starfighter lasers and the turrets of larger craft each have their own kind of mode;
// sound 133 plays in all cases, even when nothing could change.
static void next_fire_mode(int32_t player, PlayerRecord *p, CraftRecord *c, int32_t slot)
{
    const int32_t sel = p->weaponSelect < 2 ? p->weaponSelect : 0;
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (p->warheadMode) {
        // Flips bit 1 alone, which leaves the rack choice in bit 0x80 as it was.
        c->weaponSet[sel] ^= 2;
        FlightAction_Message(player, ((c->weaponSet[sel] & 2) ? 35 : 25) + warhead_index(c, sel));
    } else if (!o || o->genus == OBJECT_GENUS_STARFIGHTER) {
        const ModelDef *d = def_of(c);
        const int32_t sys = p->weaponSelect < 3 ? p->weaponSelect : 0;
        const int32_t racks = d ? d->group_count[sys] : 1;
        // A group with a single rack has nothing to link, so its mode stays.
        if (racks != 1) {
            const int32_t two = c->laserGroups == 2;
            const uint8_t mode = c->fireLink[sys];
            // Mode 4 spans both laser groups and must be set and left in both together. Four racks
            // and two groups go 1, 2, 3, 4, 1; two racks in a single group go 1, 3, 1.
            if (mode == 3 && two) {
                c->fireLink[0] = c->fireLink[1] = 4;
            } else if (mode == 3) {
                c->fireLink[sys] = 1;
            } else {
                int32_t next = mode + 1;
                // Mode 2 exists only for groups of four racks; others skip from 1 to 3.
                if (next == 2 && racks != 4) next = 3;
                if (next > (two ? 4 : 3)) {
                    next = 1;
                    if (two) c->fireLink[sys ^ 1] = 1;
                }
                c->fireLink[sys] = (uint8_t)next;
            }
            // The group starts again at the model's first hardpoint, so a position from the old
            // mode is not carried into the new one.
            if (d) c->groupFirstHardpoint[sys] = d->group_first[sys];
            FlightAction_Message(player, 4 + c->fireLink[sys]);
        }
    } else if (p->turretLink) {
        // Unlinking also clears the target of every rack of kind 4 or more, so no turret keeps the
        // one it had while linked.
        p->turretLink = 0;
        FlightAction_Message(player, 525);
        for (int32_t i = 0; i < CRAFT_WEAPONS; i++)
            if (c->weapon[i].kind >= 4) c->weapon[i].turretTarget = -1;
    } else {
        p->turretLink = 1;
        FlightAction_Message(player, 523);
    }
    FlightAction_Sound(player, 133);
}

static void convergence(int32_t player, CraftRecord *c)
{
    const ModelDef *d = def_of(c);
    const uint8_t kind = d ? d->convergence : 0;
    if (kind != 1 && kind != 2) {
        FlightAction_Message(player, 9);
        return FlightAction_Sound(player, SOUND_CLICK);
    }
    // Kind 1 cycles through 0 to 3 and kind 2 switches between 0 and 4, so the messages are 10 to
    // 13 or 10 and 14.
    c->convergenceMode = (uint8_t)(kind == 1 ? (c->convergenceMode + 1) % 4 : c->convergenceMode ^ 4);
    FlightAction_Message(player, 10 + c->convergenceMode);
    FlightAction_Sound(player, SOUND_BEEP);
}

// One key for on and off. Switching on needs energy, while switching off comes before that test
// and works with none left.
static void beam(int32_t player, const PlayerRecord *p, CraftRecord *c)
{
    if (!(c->equipmentFlags & SYS_BEAM)) return FlightAction_Message(player, 292);
    if (!(c->systemFlagsWorking & SYS_BEAM)) {
        FlightAction_Sound(player, SOUND_BEEP);
        return FlightAction_MissingSystem(player, NAME_BEAM, STATE_BROKEN);
    }
    if (c->beamActive) {
        c->beamActive = 0, c->beamCharge = 0;
        FlightAction_Sound(player, SOUND_BEEP);
        return FlightAction_Message(player, 307 + c->beamKind);
    }
    if (!c->beamEnergy) {
        FlightAction_Sound(player, SOUND_BEEP);
        return FlightAction_Message(player, 320);
    }
    static const int32_t k_beamSounds[5] = {0, 79, 82, 85, 87};
    // The charge starts at -1, as 0xFFFF is read in a signed 16-bit field.
    c->beamActive = 1, c->beamCharge = (int16_t)0xFFFF;
    // The beam comes on without a target too, with a different message. The decoy needs no target
    // and so counts as aimed.
    const int32_t aimed = FlightAction_Target(p) != 0xFFFF || c->beamKind == CRAFT_BEAM_DECOY;
    FlightAction_Message(player, c->beamKind + (aimed ? 301 : 313));
    if (c->beamKind >= 1 && c->beamKind <= 4) FlightAction_Sound(player, k_beamSounds[c->beamKind]);
}

static void countermeasure(int32_t player, int32_t slot, CraftRecord *c)
{
    if (!(c->systemFlagsWorking & SYS_COUNTERMEASURES)) {
        FlightAction_Sound(player, SOUND_BEEP);
        return FlightAction_MissingSystem(player, NAME_COUNTERMEASURES, STATE_EMPTY);
    }
    // A press during the cooldown is dropped silently. The cooldown is only read here.
    if (c->countermeasureCooldown) return;
    if (!c->countermeasureType || !c->countermeasureCount) {
        // An empty supply names its type and no type at all gives the base: type 1 with count 0
        // shows 457, and type 0 shows 456.
        FlightAction_Message(player, 456 + (c->countermeasureCount ? 0 : c->countermeasureType));
        return FlightAction_Sound(player, SOUND_BEEP);
    }
    if (c->countermeasureType == 1) {
        // The time adds up, so a second press while the first still runs extends it by another 10.
        c->countermeasureSeconds += 10;
        FlightAction_Message(player, 461);
        const ObjectSlot *o = Object_LiveSlot(slot);
        const FlightGroup *g =
            o && o->flightGroup < MISSION_MAX_FLIGHT_GROUPS ? &g_missionFlightGroups[o->flightGroup] : nullptr;
        // A flight group with value 21 in either status field uses up no supply. A craft without a
        // valid flight group pays as usual.
        if (!g || (g->status != 21 && g->status2 != 21)) c->countermeasureCount--;
        return FlightAction_Sound(player, 21);
    }
    // Nothing is announced when no projectile could be made. The count is not lowered at this
    // place, unlike for type 1.
    if (laser_createcountermeasureprojectile(slot, 298) != OBJECT_SLOT_NONE) {
        FlightAction_Message(player, 464);
        FlightAction_Sound(player, 23);
    }
}

// ---------------------------------------------------------------- looks, wings and commands

static void cockpit_look(PlayerRecord *p)
{
    if (!p->camera.camExternal && (p->lookPilotAllowed || p->lookGunnerAllowed)) {
        p->lookTrackTarget = 0;
        p->lookEnabled ^= 1;
    }
    // Centring happens even when the look mode could not be switched, so the key always brings the
    // view back to straight ahead.
    p->camera.camLookPitch = p->camera.camLookYaw = 0;
    p->headYaw = p->headPitch = 0;
}

static void look_at_target(PlayerRecord *p)
{
    // Not available from outside cameras, nor in a game of several players while g_asyncFlag is
    // set.
    if (p->camera.camExternal || (g_flightPlayerCount > 1 && g_asyncFlag)) return;
    if (p->seat != 0 || FlightAction_Target(p) == 0xFFFF || !p->lookPilotAllowed) return;
    p->lookEnabled = 1;
    p->lookTrackTarget ^= 1;
    // Ending the tracking centres the head, but lookEnabled stays on, so free looking continues.
    if (!p->lookTrackTarget) p->headYaw = p->headPitch = 0;
}

static void look_back(int32_t player, PlayerRecord *p)
{
    // Inside the cockpit, view states of 16 and above cannot look back. An outside camera may,
    // whatever the state.
    if (p->camera.hudViewState >= 16 && !p->camera.camExternal) return;
    p->camera.lookFlags ^= 8;
    // The pitch follows the flag just flipped: with bit 8 alone set it is 8192, and with no flags
    // set it is 0.
    p->camera.camLookPitch = (int16_t)(p->camera.lookFlags * 1024);
    // The HUD view turns along only when the camera sits on the player's own craft.
    if (p->camera.hudViewState < 16 && !p->camera.camExternal && p->camera.camObject == FlightAction_CraftSlot(p))
        Hud_SetHudViewState(p->camera.hudViewState ^ 8, player);
}

static void wings(int32_t player, int32_t slot, CraftRecord *c)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || (o->objectType != 1 && o->objectType != 4)) return FlightAction_Message(player, 293);
    // While bit 0 is set the key is ignored, so a second press does not reach the toggle.
    if (c->wingState & 1) return;
    FlightObject_ToggleWings(c);
    FlightAction_Sound(player, 120);
    // Read after the toggle, because the message tells the new state held in bit 1.
    FlightAction_Message(player, (c->wingState & 2) ? 135 : 134);
}

static void change_craft(int32_t player, int32_t slot)
{
    const uint8_t kind = g_missionHeader.missionKind;
    if (kind != 2 && kind != 4) return;
    if (!g_flightCraftJumpingEnabled) return FlightAction_Message(player, 386);
    // The old craft must be released before a new one is bound, and a refusal leaves the player
    // where he was. The slot passed on was read before the release, so it still names the craft
    // being left.
    if (!Player_UnbindFromCurrentCraft(player, 1, 1)) return FlightAction_Message(player, 385);
    Player_BindToAvailableCraft(player, slot, 0, 0);
    if (FlightAction_Shown(player)) msg_emitLocalPlayerCraftMessage(381);
}

// The keys that work on the craft but not on the camera: every one with [P].
static int32_t craft_key(int32_t player, PlayerRecord *p, CraftRecord *c, int32_t slot, uint16_t key)
{
    // Each case returns 1 even if its command was refused or the seat was wrong, which keeps the
    // code from the common keys.
    switch (key) {
        case 0xCB:
            laser_rate(player, c);
            return 1;
        case 0xCC:
            if (!refuse_system(player, c, SYS_SHIELDS, 291, NAME_SHIELDS)) next_rate(player, &c->shieldRate, 83, 9);
            return 1;
        case 0xCA:
            if (!refuse_system(player, c, SYS_BEAM, 292, NAME_BEAM)) next_rate(player, &c->beamRate, 88, 9);
            return 1;
        case 0xCD:
        case 0xCE:
            // Codes 0xCD and 0xCE recall presets 0 and 1; 0xD9 and 0xDA store them below.
            recall_preset(player, p, c, key - 0xCD);
            return 1;
        case 0xD9:
        case 0xDA:
            store_preset(player, p, c, key - 0xD9);
            return 1;
        case 0x73:
            shield_balance(player, slot, c);
            return 1;
        case 0x22:
            lasers_to_shields_full(player, slot, c);
            return 1;
        case 0x27:
        case 0xD8:
            lasers_to_shields_missing(player, slot, c);
            return 1;
        case 0x3B:
        case 0xD7:
            shields_to_lasers(player, slot, c);
            return 1;
        case 0x77:
            if (p->seat == 0) select_weapon(player, p, c);
            return 1;
        case 0x78:
            if (p->seat == 0) next_fire_mode(player, p, c, slot);
            return 1;
        case 0x7A:
            convergence(player, c);
            return 1;
        case 0x62:
            beam(player, p, c);
            return 1;
        case 0x63:
            countermeasure(player, slot, c);
            return 1;
        default:
            return 0;
    }
}

// The flight-only keys of tables one and two; 0 lets the code go on to the common keys.
static int32_t flight_key(int32_t player, PlayerRecord *p, CraftRecord *c, uint16_t key)
{
    const int32_t slot = FlightAction_CraftSlot(p);
    const int32_t rider = p->sharesCraft != 0, suppressed = g_flightSimSideEffectsSuppressed != 0;
    if (key == 0x0D) {
        // Returns 0 on purpose: Return matches the speed and then travels on to the default
        // branch, where it may also open the chat line.
        if (!rider && c) match_target_speed(player, p, c);
        return 0;
    }
    // A player who shares a craft must not steer its throttle or systems. Such a player's codes
    // skip both handlers and may still be taken by the switch or the common keys.
    if (c && !rider && throttle_key(player, c, key)) return 1;
    if (c && !rider && craft_key(player, p, c, slot, key)) return 1;
    switch (key) {
        case 0x9C:
            if (!p->camera.camDetached) laser_fireplayerweapon(player);
            return 1;
        case 0x9B:
            if (!p->camera.camDetached) Player_SetTarget(Player_PickTargetInSight(player), player);
            return 1;
        case 0x76:
            if (c) wings(player, slot, c);
            return 1;
        case 0x2E:
            // View changes are skipped while side effects are suppressed. They are toggles, so
            // running one a second time would undo it.
            if (!suppressed) cockpit_look(p);
            return 1;
        case 0x6C:
            if (!suppressed && !p->aiControl) look_at_target(p);
            return 1;
        case 0xB2:
            if (!suppressed) look_back(player, p);
            return 1;
        case 0x66:
            if (!rider && !p->aiControl && !g_obstacleCourseModeActive) Player_AutoGunnerToggle(player);
            return 1;
        case 0x84:
            if (!suppressed && !rider) {
                Player_ReleaseCarriedObject(player);
                Player_HandleCraftDestruction(player);
            }
            return 1;
        case 0x68:
            // Only for the local player flying alone. The flight does not end here: the key makes
            // an offer that Space carries out, and the timeout is set to limit how long it stands.
            if (!suppressed && player == g_localPlayer && g_flightPlayerCount == 1) {
                FlightAction_Message(player, 528);
                FlightAction_Sound(player, SOUND_ALERT);
                p->pendingAction = PENDING_END_FLIGHT;
                p->pendingActionFrom = (int16_t)player;
                p->pendingActionTimeout = PENDING_ORDER_TICKS;
            }
            return 1;
        case 0x6A:
            if (!suppressed) change_craft(player, slot);
            return 1;
        case 0x42:
            if (!p->aiControl) Player_HandleResupplyCommand(player, 0xFFFF);
            return 1;
        case 0x43:
            Player_HandleCoverMeCommand(player, 0xFFFF);
            return 1;
        case 0x44:
            if (!p->aiControl) Player_HandleDockBoardCommand(player);
            return 1;
        case 0x50:
            if (!p->aiControl) Player_HandlePickupCommand(player);
            return 1;
        case 0x52:
            if (!p->aiControl) Player_ReleaseCarriedObject(player);
            return 1;
        case 0x12D:
            if (!p->camera.camExternal) Hud_ToggleMfdOverlay(player);
            return 1;
        default:
            break;
    }
    return 0;
}

// ---------------------------------------------------------------- the default branch

static void open_chat_line(int32_t player, PlayerRecord *p, const CraftRecord *c)
{
    // The map view needs no radio. In flight a player without a craft is refused as well, since
    // HasRadio gives 0 for null.
    if (!p->mapViewMode && !FlightAction_HasRadio(c))
        return FlightAction_MissingSystem(player, NAME_RADIO, STATE_BROKEN);
    // With one active player there is nobody to write to, and a line already open must not lose
    // its text.
    if (g_activeFlightPlayerCount == 1 || p->chatMode) return;
    p->chatLength = 0;
    p->chatMode = 1;
    // The underscore is only shown: chatLength stays 0, so it does not count as typed text.
    strcpy(p->chatText, "_");
    if (FlightAction_Shown(player)) msg_addMessagePtr(0, p->chatText);
    FlightAction_Message(player, 469);
}

void Flight_ProcessPlayerActions(int32_t player)
{
    FlightTrace_Note("Flight_ProcessPlayerActions");
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return;
    PlayerRecord *p = &g_players[player];
    // During a hyperspace transition the step belongs to the transition and the action code is not
    // looked at.
    if (p->hyperspaceState) return FlightObject_UpdatePlayerHyperspaceTransition(player);
    // The craft may be null from here on, and every handler has to cope with that.
    CraftRecord *c = FlightAction_CraftSlot(p) == 0xFFFF ? nullptr : Object_LiveCraft(FlightAction_CraftSlot(p));
    const uint16_t key = g_currentActionKey;
    // Exactly one of the two key sets runs, so a code can mean one thing on the map and another in
    // flight.
    if (p->mapViewMode ? FlightAction_MapKey(player, c, key) : flight_key(player, p, c, key)) return;
    // Comes before Space, Tab and Return, so those three act only if no earlier handler took the
    // code.
    if (FlightAction_CommonKey(player, c, key)) return;
    if (key == 0x20)
        FlightAction_ConfirmPendingAction(player, c);
    else if (key == 0x09)
        FlightAction_ToggleCommandMenu(player);
    else if (key == 0x0D)
        open_chat_line(player, p, c);
}
