// Two readers of the local player's situation in the active region: the radio's fighter
// warnings, and the state of the interactive music that fits the fight.
#include <stdint.h>

#include "ai/pai.h"
#include "audio/fsfx.h"
#include "audio/music.h"
#include "combat/collision.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "hangar/hangar.h"
#include "hangar/yard.h"
#include "host/runtime/debug.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/math2.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"

// The code walks the active region's object slots and judges what it finds by genus, hostility to
// the local team and distance from the player's own craft. The warning half tallies one pass in a
// WarningScan, compares it with the counts the previous scan left in globals, and speaks when the
// comparison and the cooldowns allow it. The music half runs on its own countdown and takes the
// first matching test in a chain as a MusicChoice. That choice is remapped for mission kind 7, may
// be overridden by g_setMusicState, and is applied when it differs from g_currentMusicState.
// g_musicCombatSeen carries over between passes and shifts later choices.
static PlayerRecord *local_player(void) { return &g_players[g_localPlayer & 7]; }

// The local player's craft slot when it holds a live object with a mobile object; -1 otherwise.
static int32_t own_craft(void)
{
    // Only the low 16 bits hold the slot number, and 0xFFFF there means no craft, so the mask has
    // to come before the comparison.
    const int32_t slot = local_player()->craftSlot & 0xFFFF;
    const ObjectSlot *o = slot == 0xFFFF ? nullptr : Object_LiveSlot(slot);
    return o && o->mobileObject ? slot : -1;
}

static int32_t local_team(void) { return local_player()->team; }

// An object without a valid flight group gets -1, so two such objects compare as the same side in
// the scan.
static int32_t group_iff(const ObjectSlot *o)
{
    return o->flightGroup < MISSION_MAX_FLIGHT_GROUPS ? g_missionFlightGroups[o->flightGroup].iff : -1;
}

static uint8_t group_status(const ObjectSlot *o)
{
    return o->flightGroup < MISSION_MAX_FLIGHT_GROUPS ? g_missionFlightGroups[o->flightGroup].status : 0;
}

// The live craft record of a slot whose mobile object is in normal flight; null otherwise.
static CraftRecord *flying_craft(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->mobileObject || o->mobileObject->motionClass != 0) return nullptr;
    return o->mobileObject->craft;
}

// ---- Fighter warnings ----

int32_t g_fighterWarningPrevTailAttackerCount, g_fighterWarningPrevForwardThreatCount,
    g_fighterWarningPrevNearbyHostileCount, g_fighterWarningForwardCooldownUntil, g_fighterWarningTailCooldownUntil,
    g_fighterWarningLastScanTime;

enum {
    // At the 236 ticks per second the steering code uses, this is about half a second; the
    // cooldowns below come to 60 seconds for the forward call and 30 for the tail call.
    SCAN_TICKS = 117,  // a scan runs once more than this has passed
    FIRST_SECOND = 236,
    NEARBY_RANGE = 98303,
    TAIL_RANGE = 65535,
    // Fighters closer than this still count as nearby but are not tested for direction.
    AIM_RANGE_MIN = 513,
    CONE_COSINE = 27852,  // about 32 degrees off the nose, Q15
    FORWARD_COOLDOWN = 14160,
    TAIL_COOLDOWN = 7080,
    CALL_TAIL = 1,
    CALL_FORWARD = 2,
    CALLOUT_FIGHTERS = 25,
    CALLOUT_HOSTILES_HERE = 30,
    CALLOUT_FRIEND_UNDER_FIRE = 4,
    FIGHTER_WARNING_CHANNEL = 0x4000,
};

static int first_warning_genus(uint8_t genus)
{
    return genus == 0 || genus == 1 || genus == 3 || genus == 4 || genus == 5 || genus == 17;
}

static int hostile_present(int32_t team)
{
    // The range reaches past the craft slots to the region's static objects, so it is also held to
    // the table's size. Distance plays no part: one hostile anywhere in the region is enough.
    const int32_t end =
        g_regionStaticObjectSlotEnd < g_objectTableSlotCount ? g_regionStaticObjectSlotEnd : g_objectTableSlotCount;
    for (int32_t slot = g_activeRegionObjectSlotStart; slot < end; slot++) {
        const ObjectSlot *o = &g_objectTable[slot];
        if (o->objectType && first_warning_genus(o->genus) && Object_IsHostileToTeam(slot, team)) return 1;
    }
    return 0;
}

// A battery or launcher rack's mesh still standing: the rack's hardpoint mesh in the craft's
// model definition has strength left.
static int rack_mesh_standing(const CraftRecord *c, int32_t rack)
{
    // Whatever cannot be looked up counts as standing: a craft without a model definition, or a
    // mesh number beyond the tracked component strengths. Both tests also keep the array indexes
    // in range.
    if (c->modelDefIndex >= MODEL_DEF_COUNT) return 1;
    const uint8_t mesh = g_modelDefs[c->modelDefIndex].rackHardpoints[rack].mesh;
    return mesh >= CRAFT_COMPONENT_HP || c->componentHp[mesh] != 0;
}

// The region's starships firing their batteries at the friend make the radio call for help.
static void friend_under_fire(int32_t friend_slot)
{
    for (int32_t slot = g_activeRegionObjectSlotStart; slot < g_activeRegionCraftObjectSlotEnd; slot++) {
        const ObjectSlot *o = &g_objectTable[slot];
        const CraftRecord *c = o->genus == OBJECT_GENUS_STARSHIP ? flying_craft(slot) : nullptr;
        // A ship counts only with some system flag set, in state 0 and with a group status other
        // than 5. A ship without a valid group has status 0 and so passes the last test.
        if (!c || !c->systemFlags || c->state != 0 || group_status(o) == 5) continue;
        const int32_t racks = c->weaponCount < CRAFT_WEAPONS ? c->weaponCount : CRAFT_WEAPONS;
        for (int32_t r = 0; r < racks; r++)
            if (c->weapon[r].kind > 3 && c->weapon[r].turretTarget == friend_slot && rack_mesh_standing(c, r))
                fsfx_speakorderack(g_localPlayer, friend_slot, CALLOUT_FRIEND_UNDER_FIRE, -1, 0xFFFF, 52428);
    }
}

// With a Q15 axis as the first argument, the result is the distance along that axis times 32768,
// the same scale as the cone limit it is compared with.
static int64_t dot(const int16_t a[3], const int32_t b[3])
{
    return (int64_t)a[0] * b[0] + (int64_t)a[1] * b[1] + (int64_t)a[2] * b[2];
}

struct WarningScan {
    int32_t nearby, forward, tail, call;
};

// Sorts one hostile fighter into the tally: nearby by range alone, then either ahead of the player
// or on the tail, never both. Both vectors passed to dot must be in the same reduced units as the
// polar distance.
static void examine_fighter(WarningScan *s, int32_t own, int32_t slot, const CraftRecord *c)
{
    const ObjectSlot *me = &g_objectTable[own], *o = &g_objectTable[slot];
    if (!c->systemFlags || c->state != 0) return;
    const int32_t dx = o->worldX - me->worldX, dy = o->worldY - me->worldY, dz = o->worldZ - me->worldZ;
    const uint32_t d = collide_roughdistance3d(dx, dy, dz);
    if (d > NEARBY_RANGE) return;
    s->nearby++;
    if (d < AIM_RANGE_MIN) return;
    int32_t to[3] = {dx >> 8, dy >> 8, dz >> 8};
    // The call leaves the vector's length in trig2_polardistance, which must be read before
    // another trig2 call can replace it. Multiplying that length by the cosine avoids a division:
    // at length 256 the limit is 256 * 27852 = 7130112, and a fighter dead ahead gives about 256 *
    // 32767 = 8388352, which is inside the cone.
    trig2_ctop(to[0], to[1], to[2]);
    const int64_t cone = (int64_t)trig2_polardistance * CONE_COSINE;
    FVIEW_RefreshObjectFrame(own);
    const int64_t ahead = dot(me->mobileObject->axes[OBJECT_AXIS_FORWARD], to);
    const uint32_t now = g_gameTime;
    if (ahead > cone) {
        s->forward++;
        // The signed difference keeps the comparison right when the clock wraps. A tail call
        // already chosen in this scan is kept, while a tail call found later replaces a forward
        // one. The cooldown starts when the call is chosen, before it is known whether it will be
        // spoken.
        if ((int32_t)(now - (uint32_t)g_fighterWarningForwardCooldownUntil) >= 0 && s->call != CALL_TAIL) {
            s->call = CALL_FORWARD;
            g_fighterWarningForwardCooldownUntil = (int32_t)(now + FORWARD_COOLDOWN);
        }
        return;
    }
    // Behind means inside the mirrored cone, hence the negative limit. The fighter must also be
    // within the shorter tail range and have the player's slot as its AI target.
    if (ahead >= -cone || d > TAIL_RANGE || (c->ai.target & 0xFFFF) != (uint32_t)own) return;
    // It faces the player: its nose points back along the same line within the cone.
    FVIEW_RefreshObjectFrame(slot);
    int32_t back[3] = {-to[0], -to[1], -to[2]};
    // Reversing the vector leaves its length unchanged, so the same cone limit serves for the
    // fighter's own nose.
    if (dot(o->mobileObject->axes[OBJECT_AXIS_FORWARD], back) <= cone) return;
    s->tail++;
    if ((int32_t)(now - (uint32_t)g_fighterWarningTailCooldownUntil) >= 0) {
        s->call = CALL_TAIL;
        g_fighterWarningTailCooldownUntil = (int32_t)(now + TAIL_COOLDOWN);
    }
}

// Returns the number of hostile fighters nearby, but also 0 after a reset, between scans and
// without an own craft, so 0 does not prove the area empty. A nonzero reset clears the counts,
// cooldowns and scan time and does nothing else.
int32_t Flight_UpdateFighterWarnings(int32_t reset)
{
    FlightTrace_Note("Flight_UpdateFighterWarnings");
    if (reset) {
        g_fighterWarningPrevTailAttackerCount = g_fighterWarningPrevForwardThreatCount = 0;
        g_fighterWarningPrevNearbyHostileCount = 0;
        g_fighterWarningForwardCooldownUntil = g_fighterWarningTailCooldownUntil = 0;
        g_fighterWarningLastScanTime = 0;
        return 0;
    }
    if (!g_flightSideEffectsEnabled || !g_objectTable) return 0;
    const uint32_t now = g_gameTime, last = (uint32_t)g_fighterWarningLastScanTime;
    // With a last scan at 1000, a call at 1117 returns and one at 1118 scans. A clock that has
    // gone back below the last scan time scans at once instead of waiting to catch up.
    if (now >= last && now - last <= SCAN_TICKS) return 0;
    const int32_t own = own_craft();
    if (own < 0) return 0;
    const int32_t team = local_team();
    // True only for the scan that crosses the first second, because the scan time stored next is
    // already past it. Without an own craft the function returns before storing the time, so the
    // announcement waits for the craft.
    if (last <= FIRST_SECOND - 1 && now > FIRST_SECOND && hostile_present(team))
        fsfx_speakorderack(g_localPlayer, -1, CALLOUT_HOSTILES_HERE, -1, 0xFFFF, 0x8000);
    g_fighterWarningLastScanTime = (int32_t)now;
    WarningScan s = {};
    const int32_t own_iff = group_iff(&g_objectTable[own]);
    for (int32_t slot = g_activeRegionObjectSlotStart; slot < g_activeRegionCraftObjectSlotEnd; slot++) {
        const ObjectSlot *o = &g_objectTable[slot];
        if (slot == own || o->ownerPlayer == g_localPlayer) continue;
        if (!Object_LiveSlot(slot) || !o->mobileObject || o->mobileObject->motionClass != 0) continue;
        const CraftRecord *c = o->mobileObject->craft;
        // Friends are matched by IFF and enemies by hostility to the team; a craft that is neither
        // is passed over.
        if (group_iff(o) == own_iff) {
            friend_under_fire(slot);
        } else if (o->genus == OBJECT_GENUS_STARFIGHTER && c && Object_IsHostileToTeam(slot, team)) {
            examine_fighter(&s, own, slot, c);
        }
    }
    // Speaking needs news: the first fighters nearby after a scan with none, or a tail call with
    // more attackers than last time. The old counts must be compared here, before they are
    // overwritten. Even then nothing is said unless a call was chosen.
    const int speak = (s.nearby > 0 && g_fighterWarningPrevNearbyHostileCount == 0) ||
                      (s.call == CALL_TAIL && s.tail > g_fighterWarningPrevTailAttackerCount);
    g_fighterWarningPrevNearbyHostileCount = s.nearby;
    g_fighterWarningPrevForwardThreatCount = s.forward;
    g_fighterWarningPrevTailAttackerCount = s.tail;
    if (speak && s.call) {
        DebugPrintfChannel(FIGHTER_WARNING_CHANNEL, "Triggering fighter warning %d.\n", s.call);
        fsfx_speakorderack(g_localPlayer, -1, CALLOUT_FIGHTERS, s.call, own, -1);
    }
    return s.nearby;
}

// ---- Dynamic music state ----

enum {
    // A quarter of a 236-tick second.
    MUSIC_CHOICE_TICKS = 59,
    STATE_INTRO = 1100,
    STATE_WAITING = 1106,
    STATE_CONFLICT = 1110,
    STATE_PANIC = 1125,
    STATE_CHALLENGED = 1130,
    STATE_CONFIDENT = 1135,
    STATE_CLIMAX = 1145,
    STATE_LOST = 1155,
    STATE_WON = 1165,
    NEAR_SCORE = 98305,
    STARSHIP_CLOSE_SCORE = 0x7FFF,
    // Once combat has been seen the limit doubles, so the music does not fall back to the intro as
    // soon as the enemy draws off a little.
    INTRO_SCORE = 0x80000,
    INTRO_SCORE_AFTER_COMBAT = 0x100000,
    ALMOST_DEAD_SHIELDS = 1000,
    SEQUENCE_RAMP = 2200,
    SEQUENCE_RAMP_KIND_7 = 2205,
    COURSE_CLIMAX_SECONDS = 30,
};

struct MusicChoice {
    int32_t state;
    // The format must take exactly one integer; it is filled with the state after the mission kind
    // 7 remap.
    const char *why;  // the debug message, with the state's number
};

static MusicChoice choice(int32_t state, const char *why) { return {state, why}; }

// The tests run in order of priority: a finished course beats the countdown, and the countdown
// beats the stage.
static MusicChoice course_choice(void)
{
    const int32_t player = g_localPlayer & 7;
    const YardPlayerProgress *y = &g_yardContext.players[player < YARD_PLAYERS ? player : 0];
    const int32_t left = Yard_MusicSecondsLeft(player);
    if (g_inHangarReady) return choice(STATE_WAITING, "Music state set to %d, Waiting, no enemies.\n");
    if (y->finished) return choice(STATE_WON, "Music state set to %d, Mission Success.\n");
    // From 1 to 29 seconds left counts as the climax; zero or less does not, and falls through to
    // the stage tests.
    if (left > 0 && left < COURSE_CLIMAX_SECONDS) return choice(STATE_CLIMAX, "Music state set to %d, Climax.\n");
    if (y->stage == 0) return choice(STATE_WAITING, "Music state set to %d, Waiting, no enemies.\n");
    if (y->stage == 2 || y->stage == 5) return choice(STATE_PANIC, "Music state set to %d, way outnumbered.  Aaaaa!\n");
    if (Yard_MusicAlertFlags(player))
        return choice(STATE_CONFIDENT, "Music state set to %d, outnumbering, confident.\n");
    return choice(STATE_CHALLENGED, "Music state set to %d, outnumbered, challenged.\n");
}

// Weights for comparing the two sides: one craft of genus 4 or 5 balances four of the lightest.
static int32_t strength_of(uint8_t genus)
{
    if (genus == 4 || genus == 5) return 4;
    if (genus == 1 || genus == 3 || genus == 17) return 2;
    return 1;
}

static int starship_genus(uint8_t genus) { return genus == 3 || genus == 4 || genus == 5 || genus == 17; }

static int missile_on(int32_t own)
{
    for (int32_t slot = g_projectileObjectSlotStart; slot < g_projectileObjectSlotEnd; slot++) {
        const ObjectSlot *o = Object_LiveSlot(slot);
        // Only a projectile with a nonzero homing level aimed at this slot counts; unguided fire
        // does not.
        const WarheadGuidance *g = o && o->mobileObject ? o->mobileObject->warheadGuidance : nullptr;
        if (g && g->homingLevel && g->targetSlot == (uint32_t)own) return 1;
    }
    return 0;
}

// The local team's open flight-group goals: those that concern it and still wait.
static int32_t open_goals(int32_t team)
{
    // An invalid team has no open goals, so it can never meet the climax test, which wants exactly
    // one.
    if (team < 0 || team >= MISSION_TEAMS) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++)
        for (int32_t k = 0; k < MISSION_GROUP_GOALS; k++)
            n += g_missionFlightGroups[i].goals[k].enabledForTeam[team] && g_missionFgStats[i].goalState[team][k] == 4;
    return n;
}

static uint8_t goal_state(int32_t team, int32_t category)
{
    return team >= 0 && team < MISSION_TEAMS ? g_missionFlightRuntimeState.goalCategoryState[team][category] : 0;
}

static MusicChoice close_choice(int32_t own, uint32_t ship_score, int32_t team, uint32_t friendly, uint32_t hostile)
{
    // The order sets the priority: the player's own danger comes first, then a close starship,
    // then the last open goal, and the balance of strength only when none of these applies.
    const CraftRecord *c = own >= 0 ? g_objectTable[own].mobileObject->craft : nullptr;
    if (c && c->shieldBank[0] + c->shieldBank[1] < ALMOST_DEAD_SHIELDS &&
        (uint32_t)c->hullDamage >= MATH2_longfraction((uint32_t)c->hullStrength, 0x8000))
        return choice(STATE_PANIC, "Music state set to %d, Almost dead: panic!\n");
    if (ship_score <= STARSHIP_CLOSE_SCORE) return choice(STATE_PANIC, "Music state set to %d, Starship: panic!\n");
    if (open_goals(team) == 1 && goal_state(team, 0) != 2 && goal_state(team, 1) != 1)
        return choice(STATE_CLIMAX, "Music state set to %d, Climax.\n");
    if (friendly >= hostile) return choice(STATE_CONFIDENT, "Music state set to %d, outnumbering, confident.\n");
    // The earlier return leaves hostile greater than friendly, so the divisor is not zero and the
    // ratio is below one, a 16-bit fraction. For example, 7 against 8 gives 0xE000, still
    // confident; 1 against 2 gives 0x8000, challenged; 1 against 3 gives 0x5555, panic.
    const uint32_t r = MATH2_divide(friendly, hostile);
    if (r >= 0xE000) return choice(STATE_CONFIDENT, "Music state set to %d, not good, but confident.\n");
    if (r >= 0x8000) return choice(STATE_CHALLENGED, "Music state set to %d, outnumbered, challenged.\n");
    return choice(STATE_PANIC, "Music state set to %d, way outnumbered.  Aaaaa!\n");
}

static MusicChoice fight_choice(void)
{
    const int32_t player = g_localPlayer & 7, team = local_team();
    if (g_playerFlightTransientTimers[player][PLAYER_TIMER_MISSION_LOST])
        return choice(STATE_LOST, "Music state set to %d, Mission Loss.\n");
    if (g_playerFlightTransientTimers[player][PLAYER_TIMER_MISSION_WON])
        return choice(STATE_WON, "Music state set to %d, Mission Success.\n");
    const int32_t own = g_objectTable ? own_craft() : -1;
    // The range scores start at the maximum to mean none found. Without an own craft they stay
    // there, so hostiles in the region then lead to the intro.
    uint32_t friendly = 0, hostile = 0, near_score = UINT32_MAX, ship_score = UINT32_MAX;
    int any_hostile = 0;
    for (int32_t slot = g_activeRegionObjectSlotStart; g_objectTable && slot < g_activeRegionCraftObjectSlotEnd;
         slot++) {
        const CraftRecord *c = Object_LiveCraft(slot);
        if (!c || c->state != 0) continue;
        const uint8_t genus = g_objectTable[slot].genus;
        if (!Object_IsHostileToTeam(slot, team)) {
            friendly += strength_of(genus);
            continue;
        }
        hostile += strength_of(genus);
        // A hostile with no system flags set adds to the enemy's strength but is no threat: if all
        // are like that, the region counts as having no enemies.
        if (!c->systemFlags) continue;
        any_hostile = 1;
        if (own < 0) continue;
        pai_ObjectRefUpdateApproxRangeScore(slot, own);
        // The range call leaves its result in a global, so it is copied before the next slot
        // overwrites it.
        const uint32_t score = (uint32_t)g_targetRangeScore;
        if (score < near_score) near_score = score;
        if (starship_genus(genus)) ship_score = score;
    }
    if (!any_hostile) {
        if (goal_state(team, 0) == 1)
            return choice(STATE_WAITING, "Music state set to %d, Mission Completed, no enemies.\n");
        if (g_musicCombatSeen) return choice(STATE_WAITING, "Music state set to %d, Waiting, no enemies.\n");
        return choice(STATE_INTRO, "Music state set to %d, Intro, no enemies.\n");
    }
    const uint32_t nearest = near_score < ship_score ? near_score : ship_score;
    // A nearest score of 0x90000 still plays the intro before any combat, but counts as a fight
    // afterwards.
    if (nearest > (uint32_t)(g_musicCombatSeen ? INTRO_SCORE_AFTER_COMBAT : INTRO_SCORE))
        return choice(STATE_INTRO, "Music state set to %d, Intro.\n");
    // Nothing in this function clears the flag. It widens the intro limit above and turns the
    // intro without enemies into waiting.
    g_musicCombatSeen = 1;
    if (own >= 0 && missile_on(own)) return choice(STATE_PANIC, "Music state set to %d, Targeted by missile.\n");
    if (near_score < NEAR_SCORE || ship_score < NEAR_SCORE)
        return close_choice(own, ship_score, team, friendly, hostile);
    return choice(STATE_CONFLICT, "Music state set to %d, Conflict.\n");
}

// Mission kind 7 plays each state's second piece; conflict has one.
static int32_t kind_7_state(int32_t state)
{
    // The steps differ (1100 to 1102, but 1135 to 1140), so a table is needed rather than an
    // offset. The cases repeat the STATE_ values and must change with them. A state that is
    // already a second piece passes through unchanged.
    switch (state) {
        case 1100:
            return 1102;
        case 1106:
            return 1108;
        case 1125:
            return 1127;
        case 1130:
            return 1132;
        case 1135:
            return 1140;
        case 1145:
            return 1150;
        case 1155:
            return 1160;
        case 1165:
            return 1170;
        default:
            return state;
    }
}

static int intro_state(int32_t state) { return state == 1100 || state == 1102; }
// The choices above yield only 1110 of these three; the other two can come in through
// g_setMusicState.
static int engage_state(int32_t state) { return state == 1110 || state == 1115 || state == 1120; }

void Flight_UpdateDynamicMusicState(void)
{
    FlightTrace_Note("Flight_UpdateDynamicMusicState");
    if (!g_musicInitialized || !g_gameConfig.music) return;
    const int32_t player = g_localPlayer & 7;
    uint16_t *countdown = &g_playerFlightTransientTimers[player][PLAYER_TIMER_MUSIC];
    // While the countdown runs, nothing below happens, including Music_Update.
    if (*countdown) return;
    *countdown = MUSIC_CHOICE_TICKS;
    MusicChoice c = g_obstacleCourseModeActive ? course_choice() : fight_choice();
    const int kind_7 = g_missionHeader.missionKind == 7;
    if (kind_7) c.state = kind_7_state(c.state);
    if (c.state != g_currentMusicState) DebugPrintfChannel(MUSIC_DEBUG_LEVEL, c.why, c.state);
    // A nonzero g_setMusicState overrides the choice; the debug line above still reports the state
    // that was chosen.
    const int32_t state = g_setMusicState ? g_setMusicState : c.state;
    g_selectedMusicState = state;
    if (state != g_currentMusicState) {
        Music_SetState(state);
        // g_currentMusicState must still hold the old state here, so it is updated last. The ramp
        // plays only from intro to engagement: 1100 to 1110 triggers it, while 1100 to 1125
        // changes state without it.
        if (intro_state(g_currentMusicState) && engage_state(state))
            Music_TriggerSequence(kind_7 ? SEQUENCE_RAMP_KIND_7 : SEQUENCE_RAMP, g_players[player].region,
                                  MUSIC_FLAG_IGNORE_COOLDOWN);
        g_currentMusicState = state;
    }
    Music_Update();
}
