// The fixed-step flight driver: the only place where the world moves. One step runs its
// neighbours in a fixed order; films and multiplayer re-simulation depend on that order and on
// every value here being game time, never the wall clock.
#include <string.h>

#include "ai/pai.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "classic_render/glow_mark.h"
#include "combat/collision.h"
#include "combat/laser.h"
#include "flight/film.h"
#include "flight/flight.h"
#include "flight/flight_input.h"
#include "flight/flight_object.h"
#include "flight/flight_view.h"
#include "gamedata/opt_model.h"
#include "hangar/hangar.h"
#include "hangar/yard.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/time.h"
#include "hud/hud_cues.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "mission/targeting.h"
#include "net/net_session.h"
#include "options/force_feedback.h"

// Ticks covered by the update in progress; g_simStepScale goes with it as 236 divided by that
// count. run_step sets the pair for the world step, while region_ai and the input pass swap in
// other spans for a while. Whoever swaps them must put both back, or the rest of the step moves
// the world by the wrong amount.
uint16_t g_elapsedTicks;
uint16_t g_simStepScale = 1;
// Upper limit on the length of a step, compared directly with tick counts in run_step. A value of
// 0 or less gives steps of one tick.
int32_t dtMs;
uint32_t g_inputTimestamp;
uint32_t g_serverTickTime;
// 0 is running, 1 is paused and 2 is a pause asked for. run_step turns 2 into 1 and still finishes
// its step, so the pause takes hold between steps.
uint8_t g_pauseState;
// While nonzero, this file neither reads nor writes film data, a pending mission end does not cut
// a step short, and multiplayer input is treated as prediction.
int32_t g_flightSimSideEffectsSuppressed;
// Switched per region by region_pass, so that it is 1 just for the local player's region, and set
// back to 1 once the regions are done.
int32_t g_flightSideEffectsEnabled = 1;
int32_t g_flightSfxSideEffectGate;
uint8_t g_flightStepRanThisFrame;
int32_t g_filmStepInputTimestamp;
int32_t g_filmPlaybackStepCatchupTicks;
int32_t g_filmPlaybackTimestampOverrideApplied;
// Latest frame time already played for the local player in multiplayer. apply_frame compares
// against it to tell a first run of a frame from a repeat.
int32_t g_lastLocalReplayInputTimestamp;
float g_fpsSampleHistory[5];
int32_t g_fpsSampleRingIndex;

void Flight_RecordFrameRateSample(uint16_t step_scale)
{
    // Masked first: whatever a caller left in the index, the write stays inside slots 1-4.
    const int32_t index = g_fpsSampleRingIndex & 3;
    // Slot 0 is left alone here. With index 3 the sample goes to slot 4 and the ring index returns
    // to 0.
    g_fpsSampleHistory[index + 1] = (float)step_scale;
    g_fpsSampleRingIndex = (index + 1) & 3;
}
CraftRecord *g_curCraft;
uint16_t g_curCraftModelIndex;
int32_t g_sw3dSkipOddScanlines;

// STEP_FLOOR_SCALE is TICKS_PER_SECOND / STEP_FLOOR_TICKS, 236 / 4 = 59, so the three must change
// together.
enum { TICKS_PER_SECOND = 236, FILM_LAG_TICKS = 471, STEP_FLOOR_TICKS = 4, STEP_FLOOR_SCALE = 59 };

// Empty: the game once set the FPU to single precision here; the build keeps floats repeatable.
static void Math_SetFpuSinglePrecisionMode(void) {}

// Whole-number division, so 5 ticks give 47 and not 47.2. Zero ticks would divide by zero and
// counts above 236 would round to 0; they give 236 and 1 instead, so the result is never 0.
static uint16_t scale_for(uint16_t ticks)
{
    if (ticks == 0) return TICKS_PER_SECOND;
    uint16_t scale = (uint16_t)(TICKS_PER_SECOND / ticks);
    return scale ? scale : 1;
}

static int film_active(void) { return g_filmRecording != 0 || g_filmPlaybackMode != 0; }
// Tests for exactly 1, and a suppressed simulation runs on past a pending end. Callers must stop
// at once when this is true, before g_gameTime moves.
static int end_cuts_step(void) { return !g_flightSimSideEffectsSuppressed && g_flightMissionEndPending == 1; }

// A playback step whose header is read but whose time has not come: it runs in a later call,
// so the host frame never blocks on the film's pace. The flight task moves the game time between
// the calls, so the step keeps the recorded one.
static struct {
    int32_t waiting;
    uint16_t length;
    int32_t target;
    uint32_t game_time;
    int32_t dt;
} film_due;

static void paused_tail(int32_t *target)
{
    Pause_ProcessInput();
    // The pause input just handled may have ended the pause. During playback the input clock then
    // goes back to the film's own timestamp and the pacing count to zero, so time spent paused is
    // not played as elapsed film time.
    if (g_filmPlaybackMode != 0 && g_pauseState == 0) {
        g_inputTimestamp = (uint32_t)g_filmStepInputTimestamp;
        *target = g_filmStepInputTimestamp;
        g_filmPlaybackStepCatchupTicks = 0;
        g_filmPlaybackTimestampOverrideApplied = 1;
    }
    Music_Update();
}

// A manoeuvre timer after the ticks: never below 0.
static int32_t lowered_timer(int32_t timer, uint16_t ticks) { return timer > ticks ? timer - ticks : 0; }

// Two clocks meet here: the AI timers drop by the ticks packed in ai_due, and just when its due
// bit is set, while the others drop by the length of this step.
static void count_down_craft(CraftRecord *c, uint16_t length, uint32_t ai_due)
{
    if (ai_due & QOR_FLIGHT_TIMING_AI_DUE) {
        // The low 16 bits carry the ticks the AI has to account for; the cast strips the due flag.
        uint16_t ticks = (uint16_t)ai_due;
        if (c->ai.thinkCountdown != 0) c->ai.thinkCountdown -= ticks;
        c->ai.maneuverTimer = lowered_timer(c->ai.maneuverTimer, ticks);
        c->ai.maneuverTicks = lowered_timer(c->ai.maneuverTicks, ticks);
    }
    if (c->pulseDisabledTicks != 0)
        c->pulseDisabledTicks = length > c->pulseDisabledTicks ? 0 : (uint16_t)(c->pulseDisabledTicks - length);
    if (c->countermeasureCooldown != 0) {
        // The subtraction may wrap, and the signed view catches it: 3 left minus a length of 5 is
        // 65534, which reads as -2 and becomes 0.
        uint16_t left = (uint16_t)(c->countermeasureCooldown - length);
        c->countermeasureCooldown = (int16_t)left < 0 ? 0 : left;
    }
    // weaponCount comes from the craft record, so it is capped to keep the loop inside the weapon
    // array.
    int32_t racks = c->weaponCount < CRAFT_WEAPONS ? c->weaponCount : CRAFT_WEAPONS;
    for (int32_t i = 0; i < racks; i++) {
        CraftWeapon *w = &c->weapon[i];
        // These two may finish below zero: 3 minus 5 leaves -2, where the test for a positive
        // value stops further counting. Readers must take any value of 0 or less as finished.
        if (w->rackReload > 0) w->rackReload = (int16_t)(w->rackReload - length);
        if (w->rackTargetTime > 0) w->rackTargetTime = (int16_t)(w->rackTargetTime - length);
    }
}

static void craft_countdowns(uint16_t length, uint32_t ai_due)
{
    for (int32_t slot = g_activeRegionObjectSlotStart; slot < g_activeRegionCraftObjectSlotEnd; slot++) {
        CraftRecord *c = Object_LiveCraft(slot);
        if (!c) continue;
        // Stays set after the loop, so it ends on the last live craft of the region.
        g_curCraft = c;
        count_down_craft(c, length, ai_due);
    }
}

static void region_ai(uint32_t ai_due)
{
    // At the ordinary rate the AI runs with the step's own ticks, whatever ai_due says.
    if (!QorModernFlightTiming_IsHighRate()) {
        pai_UpdateAllCraftAI();
        return;
    }
    // At a high rate the AI skips steps until it is due, then runs once with the ticks it has to
    // cover in place of this step's. Steering and collisions that follow need the step's own
    // values, hence the restore below.
    if (!(ai_due & QOR_FLIGHT_TIMING_AI_DUE)) return;
    uint16_t saved_ticks = g_elapsedTicks, saved_scale = g_simStepScale;
    g_elapsedTicks = (uint16_t)ai_due;
    g_simStepScale = scale_for(g_elapsedTicks);
    pai_UpdateAllCraftAI();
    g_elapsedTicks = saved_ticks;
    g_simStepScale = saved_scale;
}

// 1 when a pending mission end left the pass.
static int region_pass(uint16_t length, uint32_t ai_due)
{
    int32_t local_region = g_players[g_localPlayer & 7].region;
    for (int32_t r = 0; r < g_activeMissionRegionCount; r++) {
        g_flightSideEffectsEnabled = r == local_region;
        // Must come before the region's work: craft_countdowns, for one, walks the slot range this
        // sets.
        Mission_SetActiveRegionObjectRanges(r);
        region_ai(ai_due);
        if (g_flightSideEffectsEnabled) Flight_UpdateFighterWarnings(0);
        fsfx_UpdateNearbyWeaponLoop();
        craft_countdowns(length, ai_due);
        Flight_UpdateCraftSteeringAndSpeed();
        collide_collisions();
        // Checked after collisions and again after weapons and special objects, so an end raised
        // in one region stops the later regions from moving. run_step makes its own check further
        // on, after debris and target upkeep.
        if (end_cuts_step()) return 1;
        Object_UpdateLifetimeAndMovement();
        laser_weaponsfire();
        FlightObject_UpdateSpecialBehavior();
        if (end_cuts_step()) return 1;
    }
    return 0;
}

static void after_regions(uint16_t length)
{
    Mission_UpdateLogic();
    if (!g_obstacleCourseModeActive) Mfd_UpdateCommandMenuTargets();
    // The region loop leaves the last region active; the panes, music and sounds below belong to
    // the local player's region.
    Mission_SetActiveRegionObjectRanges(g_players[g_localPlayer & 7].region);
    Hud_UpdateFlightMessagePanes();
    Flight_UpdateDynamicMusicState();
    ForceFeedback_UpdateActiveEffects(length);
    fsfx_UpdateVoiceQueue();
    fsfx_UpdatePlayerEngineLoop();
    fsfx_UpdateFlightSfx();
    fsfx_UpdateMissileThreatWarning();
    if (g_obstacleCourseModeActive) Yard_UpdateChallengeTick(length);
}

enum StepEnd { STEP_RAN, STEP_RETURN };

// Film header and pacing of a step; STEP_RETURN when the call must end here.
static int film_step_header(int32_t *target, uint16_t *length)
{
    // A suppressed run leaves the film untouched, so simulating again cannot shift its position in
    // the file.
    if (g_flightSimSideEffectsSuppressed) return STEP_RAN;
    if (g_filmRecording == 2) {
        Film_WriteStepHeader((int32_t)g_gameTime, *length, *target, dtMs);
    } else if (g_filmPlaybackMode == 2) {
        int32_t game_time = (int32_t)g_gameTime, recorded_target = *target, dt = dtMs;
        uint16_t recorded = *length;
        // When no header is read, the step goes on with the live values; the locals keep a failed
        // read from leaving half a header in the game state.
        if (!Film_ReadStepHeader(&game_time, &recorded, &recorded_target, &dt)) return STEP_RAN;
        g_gameTime = (uint32_t)game_time;
        dtMs = dt;
        *target = recorded_target;
        g_filmStepInputTimestamp = recorded_target;
        // A recorded length of 0 ends the film: playback goes to mode 4 and the mission end is
        // raised, with no step run.
        if (recorded == 0) {
            *length = 1;
            g_filmPlaybackMode = 4;
            g_flightMissionEndPending = 1;
            return STEP_RETURN;
        }
        // A damaged header may give dtMs of 0 or less; a step never lasts 0 ticks.
        *length = dt > 0 && dt < recorded ? (uint16_t)dt : recorded;
    }
    // The first recorded step has no header written here, but its input time is kept for the
    // film's start.
    if (g_filmRecording == 1) g_filmStepInputTimestamp = *target;
    return STEP_RAN;
}

// 1 when the playback step may run now.
static int film_step_due(uint16_t length, int began_unpaused, int first_film_step)
{
    // Pacing applies to ordinary playback steps. Live steps, the first film step and a step that
    // began with a pause request run at once.
    if (g_filmPlaybackMode != 2 || !began_unpaused || first_film_step) {
        g_filmPlaybackStepCatchupTicks = 0;
        return 1;
    }
    g_filmPlaybackStepCatchupTicks += (int32_t)Time_GetSimStepDelta();
    int32_t sum = g_filmPlaybackStepCatchupTicks;
    // Waits until enough host time has gathered. For a length of 8 and deltas of 3, the sums 3 and
    // 6 wait and 9 runs, the spare tick being dropped. A gap above 471 is not waited for: length
    // 500 with a sum of 8 lacks 492 and runs now.
    if (sum < length && length - sum <= FILM_LAG_TICKS) return 0;
    g_filmPlaybackStepCatchupTicks = 0;
    return 1;
}

static void after_film_input(int32_t *target, int pause_requested, int first_film_step)
{
    if (g_filmPlaybackMode == 0) return;
    if (g_filmPlaybackMode == 2) Pause_ProcessInput();
    // The pause asked for at the start of the step was already lifted by the input just handled,
    // so time resumes from the film's timestamp.
    if (pause_requested && g_pauseState == 0) {
        g_inputTimestamp = (uint32_t)g_filmStepInputTimestamp;
        *target = g_filmStepInputTimestamp;
        g_filmPlaybackTimestampOverrideApplied = 1;
        g_filmPlaybackStepCatchupTicks = 0;
    }
    if (g_filmPlaybackMode == 3) g_flightMissionEndPending = 1;
    // The start of the film sets the input time, so the target the caller gave is replaced and the
    // step loop compares against film time.
    if (first_film_step) {
        *target = g_filmStepInputTimestamp;
        g_inputTimestamp = (uint32_t)g_filmStepInputTimestamp;
    }
}

// Runs one step towards *target, which film data may rewrite. STEP_RETURN ends the whole call;
// STEP_RAN means g_gameTime has moved and the caller may go on.
static int run_step(int32_t *target)
{
    const uint8_t ran_before = g_flightStepRanThisFrame;
    g_flightStepRanThisFrame = 1;
    int pause_requested = g_pauseState == 2;
    if (pause_requested) g_pauseState = 1;
    g_flightSideEffectsEnabled = 1;
    // Taken before any film read, because reading the start may change the mode while the rest of
    // this step still has to know it was the first.
    int first_film_step = g_filmPlaybackMode == 1;

    uint16_t length;
    // A step held back earlier is taken up with its saved values; its header must not be read
    // again, since that would consume the next one.
    if (film_due.waiting) {
        length = film_due.length;
        *target = film_due.target;
        g_gameTime = film_due.game_time;
        dtMs = film_due.dt;
        film_due.waiting = 0;
    } else if (first_film_step && !g_flightSimSideEffectsSuppressed) {
        // Read before the step's length is fixed, so that the first played step runs with its
        // recorded game time, length and dtMs through every timing gate, as it was recorded.
        length = Film_ReadStartBlock(target) ? g_elapsedTicks : 1;
    } else {
        // Unsigned subtraction keeps the distance right when the clock wraps.
        length = (uint16_t)((uint32_t)*target - g_gameTime);
        if (length == 0) {
            // No time has passed: input is still handled at the current time, but the world does
            // not move. With a film active the step gets one tick instead, since a recorded length
            // of 0 marks the film's end.
            if (!film_active()) {
                QorModernFlightTiming_BeginAdvance(0);
                Flight_AdvanceOneStep((int32_t)g_gameTime);
                return STEP_RETURN;
            }
            length = 1;
        }
        // A long gap is split by the loop in Flight_StepSimToTime: a target 20 ticks ahead with
        // dtMs at 8 gives steps of 8, 8 and 4.
        if (dtMs < (int32_t)length) length = dtMs > 0 ? (uint16_t)dtMs : 1;
        if (film_step_header(target, &length) == STEP_RETURN) return STEP_RETURN;
    }
    g_elapsedTicks = length;
    g_simStepScale = scale_for(length);
    if (!film_step_due(length, !pause_requested, first_film_step)) {
        // A played step that waits for its time has not run: the frame's once-a-frame work (the
        // station's tunnel) must not run for it, and its timing gates open when it runs, once.
        g_flightStepRanThisFrame = ran_before;
        film_due.waiting = 1;
        film_due.length = length;
        film_due.target = *target;
        film_due.game_time = g_gameTime;
        film_due.dt = dtMs;
        return STEP_RETURN;
    }
    QorModernFlightTiming_BeginAdvance(length);

    // Input goes first, up to the end time of this step, so the world pass below sees the controls
    // for the whole step.
    Flight_AdvanceOneStep((int32_t)(g_gameTime + length));
    after_film_input(target, pause_requested, first_film_step);
    if (end_cuts_step()) return STEP_RETURN;

    Mission_UpdateFlightGroupArrivals();
    Flight_UpdateTimers();
    // Asked once per step, ahead of the regions, so that the regions share one answer and their AI
    // timers stay level.
    uint32_t ai_due = QorModernFlightTiming_BeginAiAdvance(length);
    Flight_RecordFrameRateSample(g_simStepScale);

    region_pass(length, ai_due);
    // region_pass leaves this at the value of the last region it worked on.
    g_flightSideEffectsEnabled = 1;
    FlightObject_UpdateDebrisAndTransientAnimations();
    if (g_useHardware3D && QorModernFlightTiming_AdvanceGlowMarkAnimation(length)) GlowMark_UpdateActivePatches();
    Player_ValidateAllCurrentTargets();
    Player_UpdateParticipationState();
    if (end_cuts_step()) return STEP_RETURN;
    after_regions(length);
    // Moved last, so the whole step sees its starting time. The early returns above leave the
    // clock where it was.
    g_gameTime += length;
    return STEP_RAN;
}

void Flight_ResetLoopState(void)
{
    g_flightTraceHook = nullptr;
    g_elapsedTicks = 0;
    g_simStepScale = 1;
    dtMs = 0;
    g_inputTimestamp = 0;
    g_pauseState = 0;
    g_filmOverlayActive = 0;
    g_flightSimSideEffectsSuppressed = 0;
    g_flightSideEffectsEnabled = 1;
    g_flightStepRanThisFrame = 0;
    g_lastLocalReplayInputTimestamp = 0;
    g_sw3dSkipOddScanlines = 0;
    g_filmRecording = 0;
    g_filmPlaybackMode = 0;
    g_replayViewMode = 0;
    g_obstacleCourseModeActive = 0;
    // -1 means no single craft is picked out; advance_craft_alone puts the same value back when it
    // is done.
    g_singleObjectUpdateOverrideIdx = -1;
    g_flightMissionEndPending = 0;
    g_backdropsEnabled = 1;
    g_flightLocatePlayersEnabled = 0;
    g_padlockMouseLookEnabled = 0;
    g_padlockMouseLookIgnoreNextDelta = 0;
    g_missionTimeLimitActive = 0;
    memset(g_flightGlobalCountdownTimers, 0, sizeof g_flightGlobalCountdownTimers);
    g_flightExitRequest = 0;
    g_flightReturnToFrontendRequested = 0;
    g_flightBlockingPauseActive = 0;
    g_flightOptionsModalPending = 0;
    memset(g_modernMapCameraStepRemainders, 0, sizeof g_modernMapCameraStepRemainders);
    g_camShadowValid = 0;
    g_gimbalLockFixEnabled = 1;
    memset(g_hardpointOriginOffset, 0, sizeof g_hardpointOriginOffset);
    g_hyperspaceFxPhaseLatch = 0;
}

void Flight_StepSimToTime(uint32_t target_time)
{
    int32_t target = (int32_t)target_time;
    // Cleared on entry, so afterwards the flag tells whether this call moved input time to the
    // film's.
    g_filmPlaybackTimestampOverrideApplied = 0;
    Math_SetFpuSinglePrecisionMode();
    if (Flight_HoldBlockingPause()) return;
    if (g_pauseState == 1) {
        paused_tail(&target);
        return;
    }
    for (;;) {
        if (run_step(&target) == STEP_RETURN) return;
        // run_step may have changed target, so the comparison uses the new one. Time_IsLater
        // rather than a plain comparison is used for game times throughout.
        if (!Time_IsLater(target, (int32_t)g_gameTime)) return;
        if (g_pauseState == 1) {
            paused_tail(&target);
            return;
        }
    }
}

// ---- The input pass ----

static int32_t cursor[MISSION_MAX_PLAYERS];

static int player_active(int32_t p) { return g_players[p].participation != 0; }

static ObjectSlot *player_craft_slot(const PlayerRecord *p)
{
    // The low 16 bits hold the slot, and 0xFFFF there means no craft.
    if ((p->craftSlot & 0xFFFF) == 0xFFFF) return nullptr;
    return Object_LiveSlot(p->craftSlot & 0xFFFF);
}

// The craft's pose and clock, which a gunner's frame must leave as they were.
struct CraftPose {
    ObjectSlot *slot;
    uint16_t signature;
    int32_t pos[3];
    uint16_t angles[4];
    int motion;  // the clock and rates below were saved (the craft had its motion record)
    int32_t clock;
    uint16_t speed, speedFraction;
    int16_t rollRate, spinRate;
};

static void save_pose(CraftPose *pose, ObjectSlot *o)
{
    pose->slot = o;
    pose->signature = o->signature;
    pose->pos[0] = o->worldX, pose->pos[1] = o->worldY, pose->pos[2] = o->worldZ;
    pose->angles[0] = o->yaw, pose->angles[1] = o->pitch, pose->angles[2] = o->roll, pose->angles[3] = o->spin;
    MobileObject *m = o->mobileObject;
    pose->motion = m != nullptr;
    if (m) {
        pose->clock = m->lastUpdateTime;
        pose->speed = m->speed, pose->speedFraction = m->speedFraction;
        pose->rollRate = m->rollRate, pose->spinRate = m->spinRate;
    }
}

static void put_back_pose(const CraftPose *pose)
{
    ObjectSlot *o = pose->slot;
    o->signature = pose->signature;
    o->worldX = pose->pos[0], o->worldY = pose->pos[1], o->worldZ = pose->pos[2];
    o->yaw = pose->angles[0], o->pitch = pose->angles[1], o->roll = pose->angles[2], o->spin = pose->angles[3];
    MobileObject *m = o->mobileObject;
    // Both sides are checked, because the motion record may be gone by now or may have been absent
    // when the pose was saved.
    if (m && pose->motion) {
        m->lastUpdateTime = pose->clock;
        m->speed = pose->speed, m->speedFraction = pose->speedFraction;
        m->rollRate = pose->rollRate, m->spinRate = pose->spinRate;
    }
}

static void take_snapshot(PlayerRecord *p, const ObjectSlot *o)
{
    PlayerCraftSnapshot *s = &p->craftSnapshot;
    s->pos[0] = o->worldX, s->pos[1] = o->worldY, s->pos[2] = o->worldZ;
    s->angles[0] = o->yaw, s->angles[1] = o->pitch, s->angles[2] = o->roll, s->angles[3] = o->spin;
    const MobileObject *m = o->mobileObject;
    s->speed = m->speed, s->speedFraction = m->speedFraction;
    s->rollRate = m->rollRate, s->spinRate = m->spinRate;
    // The signature and loss count kept here let bring_craft_to_frame tell whether the snapshot
    // still fits the craft. The caller must have checked that the motion record exists.
    s->syncWord = o->signature;
    s->craftLost = p->craftLost;
}

static void rewind_to_snapshot(PlayerRecord *p, ObjectSlot *o)
{
    const PlayerCraftSnapshot *s = &p->craftSnapshot;
    MobileObject *m = o->mobileObject;
    // The snapshot belongs to the player's last input time, so the craft's clock goes back there
    // along with the pose.
    m->lastUpdateTime = p->inputClock;
    o->worldX = s->pos[0], o->worldY = s->pos[1], o->worldZ = s->pos[2];
    o->yaw = s->angles[0], o->pitch = s->angles[1], o->roll = s->angles[2], o->spin = s->angles[3];
    m->speed = s->speed, m->speedFraction = s->speedFraction;
    m->rollRate = s->rollRate, m->spinRate = s->spinRate;
    // The angles were replaced directly, so data derived from them is marked stale.
    m->orientDirty = 1;
    m->moveDirDirty = 1;
}

// Moves the player's craft alone from the game time to t.
static void advance_craft_alone(PlayerRecord *p, ObjectSlot *o, int32_t t)
{
    int32_t slot = (int32_t)(o - g_objectTable);
    // Narrows the two shared movement calls below to this craft. It must return to -1, or the next
    // region pass would be narrowed too.
    g_singleObjectUpdateOverrideIdx = slot;
    if (o->mobileObject) {
        // The span starts at g_gameTime, so a caller going back in time must lower that first.
        // apply_frame restores the tick values changed here.
        g_elapsedTicks = (uint16_t)((uint32_t)t - g_gameTime);
        g_simStepScale = scale_for(g_elapsedTicks);
        Flight_UpdateCraftSteeringAndSpeed();
        Object_UpdateLifetimeAndMovement();
        o->mobileObject->lastUpdateTime = t;
        take_snapshot(p, o);
    }
    g_singleObjectUpdateOverrideIdx = -1;
}

// Brings the craft to the frame's time; 0 when the frame is to be skipped.
static int bring_craft_to_frame(PlayerRecord *p, InputFrame *frame, int live, int predicting)
{
    ObjectSlot *o = player_craft_slot(p);
    // With no craft, or in the hangar region, there is nothing to move, but the frame's input
    // still counts.
    if (!o || p->region == g_hangarSceneRegionIdx) return 1;
    int32_t t = frame->time;
    if (Time_IsLater(t, (int32_t)g_gameTime)) {
        advance_craft_alone(p, o, t);
        return 1;
    }
    MobileObject *m = o->mobileObject;
    if (!m || !m->craft) return 0;
    // A late frame is replayed from the snapshot. With game time 1000, input clock 985, craft
    // clock 1000 and a frame at 990, the craft goes back to 985, game time is lowered to 985 and
    // the craft flies 5 ticks.
    if (o->signature == p->craftSnapshot.syncWord && p->craftLost == p->craftSnapshot.craftLost) {
        if (Time_IsLater(m->lastUpdateTime, p->inputClock)) rewind_to_snapshot(p, o);
        if (Time_IsLater((int32_t)g_gameTime, m->lastUpdateTime)) g_gameTime = (uint32_t)m->lastUpdateTime;
        advance_craft_alone(p, o, t);
        return 1;
    }
    (void)live;
    // The snapshot does not fit this craft. A prediction drops the frame; otherwise it is moved
    // just past the present: at game time 1000 it becomes 1004 with the input clock at 1000, an
    // update of 4 ticks.
    if (predicting) return 0;
    frame->time = (int32_t)(g_gameTime + 4);
    p->inputClock = (int32_t)g_gameTime;
    advance_craft_alone(p, o, frame->time);
    return 1;
}

static void player_update_length(int32_t t, int32_t last)
{
    g_elapsedTicks = (uint16_t)((uint32_t)t - (uint32_t)last);
    // One-tick stepping keeps short spans as they are, so 2 ticks give a scale of 118. Other rates
    // raise them to 4 ticks and 59.
    if (QorModernFlightTiming_StepTicks() == 1) {
        g_simStepScale = scale_for(g_elapsedTicks);
    } else if (g_elapsedTicks < STEP_FLOOR_TICKS) {
        g_elapsedTicks = STEP_FLOOR_TICKS;
        g_simStepScale = STEP_FLOOR_SCALE;
    } else {
        g_simStepScale = scale_for(g_elapsedTicks);
    }
}

static void apply_frame(int32_t f, InputFrame *frame, int live, int predicting)
{
    PlayerRecord *p = &g_players[f];
    // Bringing the craft to the frame may rewind the game time and change the tick values, so all
    // three are put back below, even when the frame is skipped.
    uint32_t saved_time = g_gameTime;
    uint16_t saved_ticks = g_elapsedTicks, saved_scale = g_simStepScale;
    CraftPose pose = {};
    // A player who shares a craft must not fly it, so its pose is saved here and returned after
    // the update.
    ObjectSlot *shared = p->sharesCraft ? player_craft_slot(p) : nullptr;
    if (shared) save_pose(&pose, shared);

    if (bring_craft_to_frame(p, frame, live, predicting)) {
        int32_t t = frame->time;
        // Needs the old input clock, so it comes before the clock is set to this frame.
        player_update_length(t, p->inputClock);
        p->inputClock = t;
        // Copies 8 bytes starting at reserved, so the members of InputFrame from there on must
        // keep the order of the replay input bytes.
        memcpy(g_replayInputs[f], &frame->reserved, 8);
        // An old frame replays its axes, never its keys.
        if (!live && !Time_IsLater(t, (int32_t)saved_time)) {
            g_replayInputs[f][2] = g_replayInputs[f][3] = 0;
            g_replayInputs[f][7] = 0;
        }
        if (g_flightPlayerCount > 1 && f == g_localPlayer) {
            // 2 marks a repeat of a frame already played and 1 its first run, so sound code can
            // tell them apart when the local craft is simulated again.
            g_flightSfxSideEffectGate = 2;
            if (Time_IsLater(t, g_lastLocalReplayInputTimestamp)) {
                g_flightSfxSideEffectGate = 1;
                g_lastLocalReplayInputTimestamp = t;
            }
        }
        if (p->region != g_hangarSceneRegionIdx) {
            Flight_UpdateEntity(f);
            ComputeHardpointWorldPos(f);
        }
        g_flightSfxSideEffectGate = 0;
    }
    g_gameTime = saved_time;
    g_elapsedTicks = saved_ticks;
    g_simStepScale = saved_scale;
    if (shared) put_back_pose(&pose);
}

static void remove_frame(int32_t p, int32_t at)
{
    int32_t count = g_inputFrameCount[p];
    // Needs at to be below the count; for the last frame the size is 0 and just the count drops.
    memmove(&g_inputHistory[p][at], &g_inputHistory[p][at + 1], (size_t)(count - at - 1) * sizeof(InputFrame));
    g_inputFrameCount[p] = count - 1;
}

// The active player whose next frame is earliest (lower index on equal times), or -1.
static int32_t next_player(void)
{
    int32_t best = -1;
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++) {
        if (!player_active(p) || cursor[p] >= g_inputFrameCount[p]) continue;
        if (best < 0 || Time_IsLater(g_inputHistory[best][cursor[best]].time, g_inputHistory[p][cursor[p]].time))
            best = p;
    }
    return best;
}

static int film_frames(void)
{
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++) {
        cursor[p] = 0;
        if (g_flightSimSideEffectsSuppressed || !player_active(p)) continue;
        if (g_filmRecording == 2) {
            Film_WritePlayerFrames(p);
        } else if (g_filmPlaybackMode == 2) {
            int32_t count = Film_ReadPlayerFrames(p);
            // Too many frames for one step end playback as a zero length does. The remaining
            // players' cursors stay unset, which is fine because the caller leaves the pass at
            // once.
            if (count > FILM_MAX_STEP_FRAMES) {
                g_filmPlaybackMode = 4;
                g_flightMissionEndPending = 1;
                return 0;
            }
        }
    }
    return 1;
}

// Merges the players' input histories in time order and applies the frames up to target. Applied
// frames stay in the history; a later pass finds them no newer than the input clock and drops them
// there.
void Flight_AdvanceOneStep(int32_t target)
{
    if (!g_flightSimSideEffectsSuppressed) {
        if (g_filmPlaybackMode == 1)
            Film_ReadStartBlock(&target);
        else if (g_filmRecording == 1)
            Film_WriteHeaderAndStartBlock();
    }
    if (!film_frames()) return;
    int multiplayer = g_flightPlayerCount > 1;
    // Both need more than one player; the suppress flag decides between the real run and a
    // prediction.
    int live = multiplayer && !g_flightSimSideEffectsSuppressed;
    int predicting = multiplayer && g_flightSimSideEffectsSuppressed;
    for (;;) {
        int32_t f = next_player();
        if (f < 0) return;
        int32_t at = cursor[f]++;
        PlayerRecord *p = &g_players[f];
        Mission_SetActiveRegionObjectRanges(p->region);
        InputFrame *frame = &g_inputHistory[f][at];
        if (!Time_IsLater(frame->time, p->inputClock)) {
            // An already used frame is dropped unless it is pending or this is a prediction, which
            // leaves the history whole. The cursor steps back to at, since the following frame has
            // slid into that place.
            if (!predicting && frame->pending == 0) {
                remove_frame(f, at);
                cursor[f] = at;
            }
            continue;
        }
        // A frame exactly at target is applied now; later ones stay in the history for a coming
        // step.
        if (Time_IsLater(frame->time, target)) continue;
        if (live && frame->kind != 0) continue;
        apply_frame(f, frame, live, predicting);
    }
}
