// The flight's timers and the decision when a flight is over.
#include <string.h>

#include "audio/music.h"
#include "audio/sound.h"
#include "flight/film.h"
#include "flight/flight.h"
#include "flight/flight_trace.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "hangar/yard.h"
#include "host/runtime/time.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "net/net_session.h"

// Tick counts, lowered by the elapsed ticks on each Flight_UpdateTimers call and resting at 0.
// count_down works on 16 bits with a sign test, so a value set here has to stay below 32768.
uint16_t g_flightGlobalCountdownTimers[FLIGHT_GLOBAL_COUNTDOWNS];
// Written as 1 or 2 when a flight ends. Some endings, such as a session with several players or
// mission kinds 2 and 4, leave the earlier value in place, so it means nothing until the end check
// has returned nonzero.
int32_t g_flightExitRequest;
uint8_t g_flightReturnToFrontendRequested;

// By damage system: its systemFlags bit and the message that names it.
static const uint16_t kSystemBits[CRAFT_DAMAGE_SYSTEMS] = {0x040, 0x020, 0x010, 0x001, 0x004,
                                                           0x008, 0x100, 0x200, 0x002, 0x080};
// Runs parallel to kSystemBits and to the systemHealth, systemRepairTime and systemRepairOrder
// arrays: one index names the same system in all of them, so entries have to move together.
static const int16_t kSystemNameMessages[CRAFT_DAMAGE_SYSTEMS] = {97, 98, 99, 105, 103, 107, 102, 108, 104, 106};

// The subtraction wraps in 16 bits and the sign bit then tells that the timer passed zero: 5 minus
// 8 gives 65533, which reads as -3 and becomes 0.
static uint16_t count_down(uint16_t timer, uint16_t ticks)
{
    if (!timer) return 0;
    const uint16_t left = (uint16_t)(timer - ticks);
    return (int16_t)left < 0 ? 0 : left;
}

static int valid_team(int32_t team) { return team >= 0 && team < MISSION_TEAMS; }

static int local_player_valid(void) { return g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS; }

// The -1 for a missing local player is refused by valid_team, so team_has_won and team_has_failed
// both answer 0 for it and no caller needs its own check.
static int32_t local_team(void) { return local_player_valid() ? g_players[g_localPlayer].team : -1; }

static int team_has_won(int32_t team)
{
    return valid_team(team) && g_missionFlightRuntimeState.goalCategoryState[team][0] == 1;
}

// A team fails in two ways: category 0 reaches state 2, or category 1 reaches state 1. time_is_up
// uses the second way, which leaves the state of category 0 as it was.
static int team_has_failed(int32_t team)
{
    return valid_team(team) && (g_missionFlightRuntimeState.goalCategoryState[team][0] == 2 ||
                                g_missionFlightRuntimeState.goalCategoryState[team][1] == 1);
}

static int32_t countdown_seconds(void)
{
    return g_missionCountdownClock.minutes * 60 + g_missionCountdownClock.seconds;
}

// The slot's craft record, or null when the slot holds no craft.
static CraftRecord *slot_craft(int32_t slot)
{
    // The range test lets callers pass a masked craftSlot as it is: a value beyond the table
    // simply gives null.
    if (!g_objectTable || slot < 0 || slot >= g_objectTableSlotCount) return nullptr;
    const ObjectSlot *o = &g_objectTable[slot];
    if (!o->objectType || !o->mobileObject) return nullptr;
    return o->mobileObject->craft;
}

// Each unit returns early unless it overflows, so 0:59:59 becomes 1:00:00 and 23:59:59 wraps to
// 0:00:00.
static void advance_clock(void)
{
    MissionClock *c = &g_missionElapsedClock;
    if (++c->seconds <= 59) return;
    c->seconds = 0;
    if (++c->minutes <= 59) return;
    c->minutes = 0;
    if (++c->hours > 23) c->hours = 0;
}

// Moves every participating player to state 2. Such players still count as active, but no longer
// keep the flight going in Flight_CheckMissionEndAndExitRequest, which looks for state 1.
static void time_is_up(void)
{
    if (g_flightSimSideEffectsSuppressed) return;
    for (PlayerRecord &p : g_players)
        if (p.participation) p.participation = 2;
    g_flightMissionEndPending = 1;
    const uint8_t kind = g_missionHeader.missionKind;
    const int32_t team = local_team();
    // Running out of time fails the local team only if it has not won already, and not in mission
    // kinds 2, 4 and 5. The countdown that follows a victory therefore ends without a failure.
    if (kind != 2 && kind != 4 && kind != 5 && valid_team(team) && !team_has_won(team))
        g_missionFlightRuntimeState.goalCategoryState[team][1] = 1;
}

static int local_flies_fighter(void)
{
    if (!local_player_valid() || !g_objectTable) return 0;
    const int32_t slot = g_players[g_localPlayer].craftSlot & 0xFFFF;
    if (slot >= g_objectTableSlotCount) return 0;
    const uint16_t type = g_objectTable[slot].objectType;
    return (type >= 1 && type <= 4) || type == 14;
}

// The tests are for exact times, which works because run_countdown calls this once per mission
// second, after the decrement. A countdown set to 2:00 is first seen here as 1:59, so it gives no
// two-minute warning.
static void countdown_warnings(void)
{
    const uint8_t m = g_missionCountdownClock.minutes, s = g_missionCountdownClock.seconds;
    if (m == 2 && s == 0) {
        fsfx_PlaySound(59, -1, g_localPlayer);
        msg_emitInFlightMessage(266, g_localPlayer);
    } else if (m == 1 && s == 0) {
        fsfx_PlaySound(128, -1, g_localPlayer);
        msg_emitInFlightMessage(267, g_localPlayer);
    } else if (m == 0 && s == 15) {
        if (local_flies_fighter()) {
            fsfx_PlaySound(122, -1, g_localPlayer);
        } else {
            fsfx_PlaySound(128, -1, g_localPlayer);
            fsfx_PlaySound(128, -1, g_localPlayer);
        }
    } else if (m == 0 && s == 2) {
        msg_emitInFlightMessage(268, g_localPlayer);
    }
}

static void run_countdown(void)
{
    MissionClock *c = &g_missionCountdownClock;
    // A clock already at 0:00 is idle. Leaving here keeps time_is_up from running again every
    // second after the countdown has ended.
    if (!c->minutes && !c->seconds) return;
    if (c->seconds) {
        c->seconds--;
    } else if (c->minutes) {
        c->minutes--;
        c->seconds = 59;
    }
    if (!c->minutes && !c->seconds) {
        // The clock runs down even while no limit is active; the flag only decides whether the
        // warnings and the end at zero take effect.
        if (g_missionTimeLimitActive) time_is_up();
        return;
    }
    if (g_missionTimeLimitActive) countdown_warnings();
}

// Shortens the rest of the mission once team 0 has won: 3:20 left is cut to 0:10, while 0:08, or a
// clock that stands at 0:00, ends the flight at once.
static void end_of_battle_delay(void)
{
    const uint8_t kind = g_missionHeader.missionKind;
    if (kind == 0 || kind == 2 || kind == 4 || g_teamVictoryTimeLimitStarted) return;
    if (!team_has_won(0) || !g_missionHeader.timerFlag) return;
    if (!g_missionCountdownClock.minutes && g_missionCountdownClock.seconds <= 10) {
        g_flightMissionEndPending = 1;
    } else {
        g_missionCountdownClock.minutes = 0;
        g_missionCountdownClock.seconds = 10;
    }
    // Without this flag run_countdown would let the ten seconds pass and never call time_is_up.
    if (!g_missionTimeLimitActive) g_missionTimeLimitActive = 1;
    // Latches the decision. Otherwise the clock would be put back to ten seconds again and again,
    // and end_of_battle_time_limit could replace it with its own minutes.
    g_teamVictoryTimeLimitStarted = 1;
}

// A craft that is neither dying nor destroyed.
static int craft_alive(int32_t slot)
{
    const CraftRecord *c = slot_craft(slot);
    return c && (c->state < 3 || c->state > 5);
}

// In a melee the player slots that the computer flies fight on for their teams: the teams of
// flight groups marked as player slots (FlightGroup::playerNumber) with live craft still count.
static void computer_flown_player_slots(uint8_t flying[MISSION_TEAMS])
{
    for (int32_t s = 0; g_objectTable && s < g_objectTableSlotCount; s++) {
        const uint8_t fg = g_objectTable[s].flightGroup;
        if (fg >= g_missionHeader.flightGroupCount || fg >= MISSION_MAX_FLIGHT_GROUPS) continue;
        const FlightGroup *g = &g_missionFlightGroups[fg];
        if (g->playerNumber && valid_team(g->team) && craft_alive(s)) flying[g->team] = 1;
    }
}

static void end_of_battle_time_limit(void)
{
    const uint8_t m = g_teamVictoryTimeLimitMinutes, kind = g_missionHeader.missionKind;
    if (!m || g_teamVictoryTimeLimitStarted || !(g_obstacleCourseModeActive || kind == 4)) return;
    // A countdown that already ends within the limit stays. With m at 3, a clock at 2:30 is left
    // alone, while 5:00 or an idle 0:00 can be replaced by 3:00.
    if (countdown_seconds() && countdown_seconds() <= m * 60) return;
    uint8_t flying[MISSION_TEAMS] = {};
    for (const PlayerRecord &p : g_players)
        if (p.participation == 1 && valid_team(p.team)) flying[p.team] = 1;
    if (kind == 2) computer_flown_player_slots(flying);
    int32_t left = 0, last = -1;
    for (int32_t t = 0; t < MISSION_TEAMS; t++)
        if (flying[t]) left++, last = t;
    // One team must be left. In kinds 2 and 4 that team must also have won or failed, so being the
    // last one flying is not enough there. With no team left the result is 0.
    int decided = left == 1 && !((kind == 2 || kind == 4) && !team_has_won(last) && !team_has_failed(last));
    if (!decided && !(g_obstacleCourseModeActive && Yard_AnyPlayerFinished())) return;
    g_missionCountdownClock.minutes = m;
    g_missionCountdownClock.seconds = 0;
    // Any nonzero value switches the limit on, so the minutes serve as the flag.
    g_missionTimeLimitActive = m;
    g_teamVictoryTimeLimitStarted = 1;
    g_msgArgTable[0] = m;
    msg_emitInFlightMessage(m == 1 ? 269 : 270, g_localPlayer);
    fsfx_PlaySound(128, -1, g_localPlayer);
}

// The damaged system first in the repair order (the lower number of equals); -1 when none.
static int32_t next_system_to_repair(const CraftRecord *c)
{
    int32_t best = -1;
    for (int32_t s = 0; s < CRAFT_DAMAGE_SYSTEMS; s++) {
        // Only health 0 puts a system in the repair queue; a system that is merely weakened is
        // passed over.
        if (c->systemHealth[s] != 0) continue;
        if (best < 0 || c->systemRepairOrder[s] < c->systemRepairOrder[best]) best = s;
    }
    return best;
}

// Runs once per mission second for each player. Only the head of the repair queue counts down, so
// systems come back one after another; setting the health to 100 takes the system out of the
// queue.
static void repair_and_count(int32_t player)
{
    PlayerRecord *p = &g_players[player];
    CraftRecord *c = slot_craft(p->craftSlot & 0xFFFF);
    if (!p->participation || !c) return;
    const int32_t s = c->systemFlags ? next_system_to_repair(c) : -1;
    if (s >= 0 && --c->systemRepairTime[s] <= 0) {
        c->systemRepairTime[s] = 0;
        c->systemHealth[s] = 100;
        // The bit brings the system back into use: flight_controls and pilot_speed_factor, for
        // instance, test 0x020 and 0x040 in systemFlags.
        c->systemFlags |= kSystemBits[s];
        g_msgArgTable[0] = (uint16_t)kSystemNameMessages[s];
        g_msgArgTable[1] = 94;
        msg_emitInFlightMessage(93, player);
        fsfx_PlaySound(125, -1, player);
    }
    if (p->target != -1) p->targetTimer++;
    // Stops at 0: a wrapped byte would hold the buoy prompt back for minutes.
    if (p->hyperspaceCooldown) p->hyperspaceCooldown--;
    if (c->ai.secondTarget != OBJECT_SLOT_NONE) {
        if (c->ai.secondTargetSeconds) c->ai.secondTargetSeconds--;
        // Tested after the decrement, so a count of 1 drops the second target in this same second,
        // and a count already at 0 drops it at once.
        if (!c->ai.secondTargetSeconds) c->ai.secondTarget = OBJECT_SLOT_NONE;
    }
}

// The countdown runs before the two end-of-battle checks, so a time they set loses its first
// second only on the next call.
static void one_mission_second(void)
{
    advance_clock();
    run_countdown();
    end_of_battle_delay();
    end_of_battle_time_limit();
    for (int32_t i = 0; i < MISSION_MAX_PLAYERS; i++) repair_and_count(i);
    for (int32_t i = 0; g_objectTable && i < g_objectTableSlotCount; i++) {
        MobileObject *m = g_objectTable[i].mobileObject;
        if (g_objectTable[i].objectType && m) m->link++;
    }
    Hud_AdvanceFlightMessagePaneTimers();
}

// The tick timers move on every call, the mission second only when subSecond runs out.
void Flight_UpdateTimers(void)
{
    FlightTrace_Note("Flight_UpdateTimers");
    const uint16_t e = g_elapsedTicks;
    for (uint16_t &t : g_flightGlobalCountdownTimers) t = count_down(t, e);
    for (int32_t i = 0; i < MISSION_MAX_PLAYERS; i++) {
        PlayerRecord *p = &g_players[i];
        if (!g_flightSimSideEffectsSuppressed && p->participation)
            for (uint16_t &t : g_playerFlightTransientTimers[i]) t = count_down(t, e);
        // Compared before subtracting, because these unsigned timers would wrap to a large value
        // if a long step went past zero.
        p->radioRequestTimer = p->radioRequestTimer > e ? p->radioRequestTimer - e : 0;
        // An offered action lapses when this runs out (the message panes drop it).
        p->pendingActionTimeout = p->pendingActionTimeout > e ? p->pendingActionTimeout - e : 0;
        p->flightLoopTimer3010 = p->flightLoopTimer3010 > e ? p->flightLoopTimer3010 - e : 0;
    }
    int32_t sub = (int32_t)g_missionElapsedClock.subSecond - e;
    if (sub > 0) {
        g_missionElapsedClock.subSecond = (uint16_t)sub;
        return;
    }
    // The overshoot is carried into the next second so the clock does not drift: 10 ticks left and
    // a step of 14 give -4, and the new second starts at 232.
    sub += 236;
    // A step longer than two seconds still passes one; the next step passes the next.
    g_missionElapsedClock.subSecond = (uint16_t)(sub > 0 ? sub : 1);
    one_mission_second();
}

int32_t g_flightResumeMarkers[2];

int32_t Flight_ResetResumeMarkers(void)
{
    g_flightResumeMarkers[0] = g_flightResumeMarkers[1] = -1;
    return -1;
}

void Flight_UpdateActivePlayerCount(void)
{
    int32_t n = 0;
    for (const PlayerRecord &p : g_players)
        if (p.participation == 1 || p.participation == 2) n++;
    g_activeFlightPlayerCount = n;
}

static int pilot_ends_flight_directly(void)
{
    const int32_t campaign = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_MISSION);
    if (campaign >= 49 && campaign <= 51 && Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG)) return 1;
    const int32_t category4 = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_MISSION_CATEGORY4);
    return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE) == 1 && category4 >= 58 && category4 <= 65;
}

// Acts only in recording state 2. The second Time_GetFrameDelta call has its result dropped, so
// the time spent on the save offer is not added to g_inputTimestamp.
static void close_recorded_film(void)
{
    if (g_filmRecording != 2) return;
    const int whole = Film_EndRecording();
    g_inputTimestamp += Time_GetFrameDelta();
    Sound_StopAllInstances();
    Music_PauseIfInitialized();
    if (whole) FlightFilm_OfferSave();
    Music_ResumeIfInitialized();
    Time_GetFrameDelta();
}

// Called only with the end already pending. The order of the cases matters: the hangar case can
// still cancel the end, and only a flight that passes all the earlier cases closes its film and
// goes on to the hangar.
static int32_t single_player_mission_end(void)
{
    const uint8_t kind = g_missionHeader.missionKind;
    if (g_hangarBackdropObjectType == 179) {
        g_flightExitRequest = team_has_won(local_team()) ? 1 : 2;
        return g_flightMissionEndPending;
    }
    if (g_inHangarReady) {
        g_flightMissionEndPending = 0;
        return 0;
    }
    if (kind == 2 || kind == 4) return g_flightMissionEndPending;
    if (kind == 5 && !team_has_won(local_team())) {
        g_flightExitRequest = 2;
        return g_flightMissionEndPending;
    }
    if (pilot_ends_flight_directly()) {
        g_flightExitRequest = 1;
        return g_flightMissionEndPending;
    }
    close_recorded_film();
    if (!g_filmPlaybackMode) {
        Hangar_BeginEnterCraft(0xFFFF);
        return g_flightMissionEndPending;
    }
    g_flightExitRequest = 2;
    g_flightMissionEndPending = 1;
    return 1;
}

// Recounts the active players, then decides. State 2 counts as active, but only state 1 keeps the
// flight alive. A nonzero result means the flight is over.
int32_t Flight_CheckMissionEndAndExitRequest(void)
{
    g_activeFlightPlayerCount = 0;
    if (g_filmPlaybackMode == 4 || g_filmPlaybackMode == 3) {
        g_flightExitRequest = g_filmPlaybackMode == 4 ? 1 : 2;
        g_flightMissionEndPending = 1;
        return 1;
    }
    int flying = 0;
    for (const PlayerRecord &p : g_players) {
        if (p.participation == 1 || p.participation == 2) g_activeFlightPlayerCount++;
        if (p.participation == 1) flying = 1;
    }
    if (!flying) g_flightMissionEndPending = 1;
    if (!local_player_valid() || g_players[g_localPlayer].participation == 0) {
        g_flightMissionEndPending = 1;
        if (g_flightReturnToFrontendRequested) return 1;
    } else if (g_flightReturnToFrontendRequested) {
        // A requested return to the front end skips single_player_mission_end, so
        // g_flightExitRequest keeps its value and no hangar entry begins.
        return g_flightMissionEndPending;
    }
    if (!g_flightMissionEndPending) return 0;
    if (NetSession_GetPlayerCount() > 1) return g_flightMissionEndPending;
    return single_player_mission_end();
}

static void (*pump_observer)(void *user);
static void *pump_observer_user;

void Flight_SetWindowMessagePumpObserver(void (*observer)(void *user), void *user)
{
    pump_observer = observer;
    // Removing the observer drops its user pointer too, so no stale pointer stays behind.
    pump_observer_user = observer ? user : nullptr;
}

int32_t Flight_PumpWindowMessages(void)
{
    if (pump_observer) pump_observer(pump_observer_user);
    return 0;
}
