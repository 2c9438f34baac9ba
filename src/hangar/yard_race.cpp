// The obstacle course's race: the start countdown, each racer's stage and checkpoints, penalties,
// laps, the ranking score, the goals of the modes and the race end with its best times.
#include <stdlib.h>
#include <string.h>

#include "audio/fsfx.h"
#include "audio/sound.h"
#include "combat/collision.h"
#include "flight/flight.h"
#include "gamedata/string_table.h"
#include "hangar/hangar.h"
#include "hangar/hangar_internal.h"
#include "hangar/yard.h"
#include "hangar/yard_scores.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/random.h"
#include "hud/hud.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "mission/targeting.h"
#include "net/net_session.h"

// Distances here are in world units and compare against the rough distance. The score constants
// must keep their order: a finish scores FINISHED_SCORE minus its seconds, so a quicker finish
// ranks higher, and one LAP_SCORE must outweigh the stage and ring points of a single lap, which
// reach about 10,800.
enum {
    NONE = 0xFFFF,
    RING_BOOST = 120,
    SHOT_RING_BONUS = 60,
    SKIP_PENALTY_SECONDS = 5,
    LEAVE_PENALTY_SECONDS = 4,
    PENALTY_SPEED = 20,
    FINISHED_SCORE = 2360000,
    LAP_SCORE = 100000,
    RING_LEAVE = 0x18000,
    RING_WARN = 49153,
    MOUTH_LEAVE = 0x1F000,
    MOUTH_WARN = 102401,  // a warning only above 102,400
    DELIVERY_REACH = 8192,
    RACE_END_DELAY_SECONDS = 3,
    COURSE_MESSAGE = 272,
};

// Penalties, finish times and the race end all use this whole-second clock, so they have to be
// compared with each other and not with g_gameTime, which counts in finer ticks.
static int32_t mission_seconds(void)
{
    return Mission_GameTimeToSeconds(g_missionElapsedClock.hours, g_missionElapsedClock.minutes,
                                     g_missionElapsedClock.seconds);
}

// Guards what must not happen while the flight simulation suppresses side effects: sounds,
// messages, timers, goals and the race end.
static int side_effects(void) { return !g_flightSimSideEffectsSuppressed; }
static int cadence_step(void) { return Yard_IsCadenceStep(); }

// A course string with its voice through the course's message template.
static void course_message(int32_t player, int32_t string, int32_t voice)
{
    // An index outside 0 to 18, or an entry without text, yields an empty string, so the template
    // still receives a valid argument.
    const char *text = string >= 0 && string < 19 && g_strYardStrings[string] ? g_strYardStrings[string] : "";
    msg_addMessagePtr(0, text);
    // The voice id is a global meant for the next message. It is set just before the emit and
    // cleared right after, or a later unrelated message would speak this voice too.
    g_pendingHudMessageVoiceSfxId = voice;
    msg_emitInFlightMessage(COURSE_MESSAGE, player);
    g_pendingHudMessageVoiceSfxId = 0;
}

static ObjectSlot *craft_of(int32_t player) { return Yard_ActivePlayerCraft(player); }

// The octagonal distance between an object and the object in slot b, saturated; NO_DISTANCE when
// either is missing.
static const uint32_t NO_DISTANCE = 0xFFFFFFFFu;
static uint32_t object_gap(const ObjectSlot *a, int32_t b)
{
    const ObjectSlot *o = Object_LiveSlot(b);
    if (!a || !o) return NO_DISTANCE;
    const int32_t at[3] = {o->worldX, o->worldY, o->worldZ};
    return Yard_DistanceToPoint(a, at);
}

// Null means that there is no racer to handle: the index is out of range, participation is neither
// 1 nor 2, or the craft slot holds no live object. The per-player loops in this file skip such
// players.
ObjectSlot *Yard_ActivePlayerCraft(int32_t player)
{
    if (player < 0 || player >= YARD_PLAYERS) return nullptr;
    const PlayerRecord *p = &g_players[player];
    if (p->participation != 1 && p->participation != 2) return nullptr;
    return Object_LiveSlot(p->craftSlot);
}

// At the normal rate every step counts; at the high rate only the steps on which the legacy
// cadence is due. Random draws are gated by this so that a higher step rate does not make hints
// and chatter more frequent.
int Yard_IsCadenceStep(void)
{
    return !QorModernFlightTiming_IsHighRate() || QorModernFlightTiming_IsLegacyCadenceDue();
}

uint32_t Yard_DistanceToPoint(const ObjectSlot *o, const int32_t point[3])
{
    if (!o) return NO_DISTANCE;
    // The subtraction is done in 64 bits because two far apart 32-bit coordinates could overflow.
    // Each axis is then capped at 0x3FFFFFFF, so that even the plain sum of all three still fits
    // in 32 unsigned bits.
    const int64_t d[3] = {(int64_t)o->worldX - point[0], (int64_t)o->worldY - point[1], (int64_t)o->worldZ - point[2]};
    uint32_t u[3];
    for (int k = 0; k < 3; ++k) u[k] = (uint32_t)(llabs(d[k]) > 0x3FFFFFFF ? 0x3FFFFFFF : llabs(d[k]));
    return collide_roughdistance3du(u[0], u[1], u[2]);
}

static int32_t player_craft_slot_of(int32_t player)
{
    return player >= 0 && player < YARD_PLAYERS ? g_players[player].craftSlot : (int32_t)NONE;
}

static int is_ring(int32_t type)
{
    return type == YARD_ACCEL_RING || type == YARD_ACCEL_RING2 || type == YARD_ACCEL_RING3;
}
// This is a range test, so the tube types must keep consecutive numbers from YARD_TUBE_STRAIGHT to
// YARD_TUBE_RIGHT, with no other type between them.
static int is_tube(int32_t type) { return type >= YARD_TUBE_STRAIGHT && type <= YARD_TUBE_RIGHT; }

// Sides are numbered 1 and 2 while the array starts at 0. The index is clamped, so -1 yields ring
// 0 and 35 yields ring 29; a different side number yields null.
static YardCheckpoint *checkpoint(int32_t index, int32_t side)
{
    if (side != 1 && side != 2) return nullptr;
    const int32_t n = index < 0 ? 0 : index > 29 ? 29 : index;
    return &g_yardContext.checkpoints[side - 1][n];
}

static int32_t checkpoint_object(int32_t index, int32_t side)
{
    // Unlike checkpoint(), a negative index means no ring here and gives NONE. Without this test a
    // racer who has passed nothing yet (index -1) would appear to have passed ring 0.
    const YardCheckpoint *k = index >= 0 ? checkpoint(index, side) : nullptr;
    return k ? k->objectSlot : (int32_t)NONE;
}

// Turned back at the container, or carrying Botrix home.
static int backward(const YardPlayerProgress *r) { return r->turned || r->carrying; }

static void set_target(int32_t slot, int32_t player)
{
    if (Object_LiveSlot(slot)) Player_SetTarget(slot, player);
}

static void set_texture_frame(int32_t slot, uint8_t frame)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (o && o->mobileObject) o->mobileObject->nodeSwitchIndex = frame;
}

static void add_penalty(YardPlayerProgress *r, int32_t seconds)
{
    // Penalties add up. With the clock at 100 and a penalty running until 103, 5 more seconds
    // extend it to 108; if the old one ended at 90, the new one runs until 105.
    const int32_t now = mission_seconds();
    r->penaltyUntilSeconds = (r->penaltyUntilSeconds > now ? r->penaltyUntilSeconds : now) + seconds;
}

// ---------------------------------------------------------------- countdown

static void run_countdown(void)
{
    YardContext *y = &g_yardContext;
    // A count of 0 means that the race is running, so this does nothing for the rest of the
    // flight.
    if (y->startCountdown <= 0 || !side_effects()) return;
    MissionClock *c = &g_missionElapsedClock;
    // Each time the clock shows whole seconds they are taken off the count and the clock goes back
    // to 0. A count of 8 with 1 second elapsed becomes 7. Because of the reset, the mission clock
    // starts counting the race itself only once the count is used up.
    if (c->minutes == 0 && c->seconds != 0) {
        y->startCountdown = y->startCountdown > c->seconds ? y->startCountdown - c->seconds : 0;
        c->seconds = 0;
        const int32_t n = y->startCountdown;
        // Above 5 a general message is shown. Counts 5 down to 1 select messages 513 to 517
        // through 518 - n, and 0 shows 518 and switches the MFD side for each player.
        if (n > 5) {
            msg_emitInFlightMessage(512, g_localPlayer);
        } else if (n >= 1) {
            fsfx_PlaySound(67, OBJECT_SLOT_NONE, g_localPlayer);
            msg_emitInFlightMessage(518 - n, g_localPlayer);
        } else {
            fsfx_PlaySound(85, OBJECT_SLOT_NONE, g_localPlayer);
            for (int32_t p = 0; p < g_flightPlayerCount && p < YARD_PLAYERS; p++) Hud_ToggleMfdSide(p, 2);
            msg_emitInFlightMessage(518, g_localPlayer);
        }
    }
}

// ---------------------------------------------------------------- stage

static int is_side1_checkpoint(int32_t slot)
{
    // Needed because YARD_ACCEL_RING2 stands on both sides of the course, so its type alone does
    // not tell which side the craft is on.
    for (const YardCheckpoint &k : g_yardContext.checkpoints[0])
        if (k.objectSlot == slot) return 1;
    return 0;
}

static void set_last_next(YardPlayerProgress *r, int32_t li, int32_t ls, int32_t ni, int32_t ns)
{
    r->lastCheckpointIndex = li, r->lastCheckpointSide = ls;
    r->nextCheckpointIndex = ni, r->nextCheckpointSide = ns;
}

// Derives the stage from the object that contains the craft: 0 before the chute, 1 chute, 2
// compactor, 3 rings of side 1, 4 smelting room, 5 tubes, 6 centrifuge, 7 rings of side 2, 8
// container, 9 crossing from side 1 to side 2, 10 crossing back. Types not handled here leave the
// stage as it was.
static void stage_from_container(int32_t player, YardPlayerProgress *r, const ObjectSlot *c, int32_t inside)
{
    const ObjectSlot *o = Object_LiveSlot(inside);
    const int32_t t = o ? o->objectType : 0;
    if (!o || t == YARD_ASTEROID02) {
        // In open space a room gives way to the ring stage next to it: 2 and 4 become 3, 6 and 8
        // become 7, and the chute falls back to 0. Stages 5, 9 and 10 hold until another place
        // changes them.
        static const int8_t fall_back[11] = {0, 0, 3, 3, 3, 5, 7, 7, 7, 9, 10};
        if (r->stage >= 0 && r->stage <= 10) r->stage = fall_back[r->stage];
        return;
    }
    switch (t) {
        case YARD_CHUTE_MOUTH:
        case YARD_CHUTE_TUNNEL:
        case YARD_SALVAGE_ROOM:
            r->stage = 1;
            return;
        case YARD_COMPACTOR:
            r->stage = 2;
            // The compactor comes before the rings, so being in it restarts the ring sequence:
            // nothing passed yet, ring 0 of side 1 next.
            set_last_next(r, -1, 1, 0, 1);
            return;
        case YARD_ACCEL_RING2:
            r->stage = is_side1_checkpoint(inside) ? 3 : 7;
            return;
        case YARD_SMELTING_ROOM:
        case YARD_CENTRIFUGE:
            // These rooms lie between the two sides, so the last and next ring are set to the two
            // ends facing them. Outbound that is ring 29 of side 1 behind and ring 0 of side 2
            // ahead; homeward the two swap.
            r->stage = t == YARD_SMELTING_ROOM ? 4 : 6;
            if (backward(r))
                set_last_next(r, 0, 2, 29, 1);
            else
                set_last_next(r, 29, 1, 0, 2);
            return;
        case YARD_ACCEL_RING3:
            // At stage 0 the ring does not move the racer onto side 2, so the course cannot be
            // entered from that end.
            if (r->stage != 0) r->stage = 7;
            return;
        case YARD_CONTAINER:
            r->stage = 8;
            // The container is where the course turns round, so ring 29 of side 2, the last one
            // outbound, becomes the first one home.
            r->nextCheckpointIndex = 29, r->nextCheckpointSide = 2;
            return;
        case YARD_ASTEROID03:
            // Inside this asteroid's volume a crossing starts only near the final object of the
            // side being left. The limit is 0x3E00 after side 1 and twice that after side 2. The
            // first ring of the other side becomes the next one and the target.
            if (r->stage == 3 && object_gap(c, g_yardCourseSide1FinalObjIdx) <= 0x3E00) {
                r->stage = 9;
                r->nextCheckpointIndex = 0, r->nextCheckpointSide = 2;
                set_target(checkpoint_object(0, 2), player);
            } else if (r->stage == 7 && object_gap(c, g_yardCourseSide2FinalObjIdx) <= 0x7C00) {
                r->stage = 10;
                r->nextCheckpointIndex = 0, r->nextCheckpointSide = 1;
                set_target(checkpoint_object(0, 1), player);
            }
            return;
        default:
            if (is_tube(t)) r->stage = 5;
            return;
    }
}

// ---------------------------------------------------------------- course keeping

enum { KEEP_SAFE, KEEP_WARN, KEEP_LEAVE };

static int stage_change_allowed(int32_t mode, int32_t prev, int32_t now)
{
    // Mode 2 accepts a fixed circle: 3, 9, 7, 10 and back to 3, with 0 leading to 3 as the way in.
    // From 3 straight to 7, for example, counts as leaving the course.
    if (mode == 2) {
        if (prev == now) return 1;
        if (prev == 0 || prev == 10) return now == 3;
        if (prev == 3) return now == 9;
        if (prev == 7) return now == 10;
        if (prev == 9) return now == 7;
        return 1;
    }
    // From mode 3 on the stages follow each other in number, so a racer may move one step either
    // way: 3 to 4 is fine, 3 to 5 is not. Modes 0 and 1 accept every change.
    if (mode >= 3) return abs(now - prev) <= 1;
    return 1;
}

// A ring or mouth that is not there measures nothing: the stage comparison decides alone.
static int judge(uint32_t d, uint32_t leave, uint32_t warn, int allowed)
{
    if (d == NO_DISTANCE) return allowed ? KEEP_SAFE : KEEP_LEAVE;
    // Distance is judged before the stage change. With the ring limits 98,304 still warns and
    // 98,305 leaves, while between 49,153 and 98,304 the verdict is a warning even if the stage
    // change was not allowed.
    if (d > leave) return KEEP_LEAVE;
    if (d >= warn) return KEEP_WARN;
    return allowed ? KEEP_SAFE : KEEP_LEAVE;
}

static int keep_on_course(const YardPlayerProgress *r, const ObjectSlot *c, int32_t prev)
{
    const int32_t mode = g_yardChallengeMode;
    const int allowed = stage_change_allowed(mode, prev, r->stage);
    if (r->stage == 3 || r->stage == 7) {
        const int32_t side = r->stage == 3 ? 1 : 2;
        // The distance is taken to the next ring if it is on the racer's side, otherwise to the
        // last one passed. At stage 3 with ring 0 of side 2 next, ring 29 of side 1 is measured,
        // since the next ring is beyond the rooms between the sides.
        int32_t index = r->nextCheckpointSide == side ? r->nextCheckpointIndex : r->lastCheckpointIndex;
        index = index < 0 ? 0 : index > 29 ? 29 : index;
        // In mode 2 the racer flies off from ring 29 into the crossing, so the growing distance to
        // it must not count as leaving.
        if (mode == 2 && index == 29) return allowed ? KEEP_SAFE : KEEP_LEAVE;
        return judge(object_gap(c, checkpoint_object(index, side)), RING_LEAVE, RING_WARN, allowed);
    }
    // Before the chute there is no ring to measure from, so the chute mouth serves as the
    // reference, with wider limits.
    if (r->stage == 0 && mode >= 3)
        return judge(object_gap(c, g_yardChuteMouthObjIdx), MOUTH_LEAVE, MOUTH_WARN, allowed);
    return allowed ? KEEP_SAFE : KEEP_LEAVE;
}

// Back to the last checkpoint passed, or to the course's start when none was.
static void put_back(YardPlayerProgress *r, ObjectSlot *c)
{
    // With no ring passed the craft goes to the world origin and also loses its turned mark, so
    // the way home has to be earned again.
    int32_t at[3] = {0, 0, 0};
    const ObjectSlot *k = r->lastCheckpointIndex >= 0
                              ? Object_LiveSlot(checkpoint_object(r->lastCheckpointIndex, r->lastCheckpointSide))
                              : nullptr;
    if (k)
        at[0] = k->worldX, at[1] = k->worldY, at[2] = k->worldZ;
    else
        r->turned = 0;
    c->worldX = at[0], c->worldY = at[1], c->worldZ = at[2];
    // The previous position moves along with the craft. Otherwise the two would be as far apart as
    // the jump and the craft would seem to have flown that path in one step.
    if (c->mobileObject) memcpy(c->mobileObject->prevWorldPos, at, sizeof at);
    add_penalty(r, LEAVE_PENALTY_SECONDS);
}

static void apply_keeping(int32_t player, YardPlayerProgress *r, ObjectSlot *c, int verdict)
{
    const int local = player == g_localPlayer;
    if (verdict == KEEP_SAFE) {
        // Records the last time the local craft was on course; the warning below uses it to tell a
        // new excursion from a continuing one.
        if (local) g_yardLastSafeCourseGameTime = (int32_t)g_gameTime;
        return;
    }
    if (verdict == KEEP_WARN) {
        if (local) {
            fsfx_PlaySound(127, OBJECT_SLOT_NONE, g_localPlayer);
            // The tone repeats on each warned step, but the spoken message comes once per
            // excursion. Safe at 1000 and warned at 1010, the warning time stays the newer one and
            // blocks the message until the craft has been safe again.
            if (g_yardLastSafeCourseGameTime >= g_yardLastCourseWarningGameTime) course_message(player, 3, 208);
            g_yardLastCourseWarningGameTime = (int32_t)g_gameTime;
        }
        return;
    }
    if (local) {
        if (!g_yardStopCheatingMessageShown) {
            fsfx_PlaySound(128, OBJECT_SLOT_NONE, g_localPlayer);
            if (GameRand2() & 1)
                course_message(player, 5, 210);
            else
                course_message(player, 4, 209);
            // Alone, the player hears this message once a flight. With two or more players the
            // flag stays clear and the message comes with each return to the course.
            if (g_flightPlayerCount < 2) g_yardStopCheatingMessageShown = 1;
        }
        g_yardLastCourseWarningGameTime = (int32_t)g_gameTime;
    }
    // Outside the local test on purpose: the craft of every racer is moved and penalised, while
    // sounds and messages concern the local player.
    put_back(r, c);
}

// ---------------------------------------------------------------- hints and place effects

static int chance(uint32_t one_in) { return GameRand2() % one_in == 1 % one_in; }

// A course hint, once a flight: mode 4 always shows a drawn hint, modes 5-7 half the time.
static void hint(int32_t player, int32_t *shown, int32_t string, int32_t voice)
{
    // The flag is tested first, so no random number is drawn once the hint is spent. The roll
    // succeeds about once in ten cadence steps, which delays the hint by a varying moment after
    // entry.
    if (*shown || !cadence_step() || !chance(10)) return;
    *shown = 1;
    if (g_yardChallengeMode == 4 || GameRand2() % 2 == 0) course_message(player, string, voice);
}

static void hints(int32_t player, int32_t type)
{
    if (player != g_localPlayer || !side_effects() || g_yardChallengeMode < 4 || g_yardChallengeMode > 7) return;
    const int32_t state = g_yardContext.compactorState;
    // The compactor hint is tied to states 1 and 3 of its cycle; in states 0 and 2 nothing is
    // drawn, and the hint stays available for later.
    if (type == YARD_COMPACTOR && (state == 1 || state == 3)) hint(player, &g_yardCompactorHintShown, 7, 212);
    if (type == YARD_SMELTING_ROOM) hint(player, &g_yardWatchLasersHintShown, 6, 211);
    if (type == YARD_CENTRIFUGE) hint(player, &g_yardDontStayLongHintShown, 9, 214);
}

// The chatter gate: at least 1,889 ticks since the last chatter; opening it resets it.
static int chatter_gate(void)
{
    if (g_yardChallengeEventTimer < 1889) return 0;
    g_yardChallengeEventTimer = 0;
    return 1;
}

static void almost_done(int32_t player, uint32_t one_in)
{
    // One flag serves all callers, so the message comes at most once, whichever place triggers it
    // first. A larger one_in makes a single call less likely to succeed and so spreads the moment
    // out.
    if (g_yardAlmostDoneHintShown || player != g_localPlayer || !side_effects() || !cadence_step() || !chance(one_in))
        return;
    g_yardAlmostDoneHintShown = 1;
    course_message(player, 11, 207);
}

static int in_crush_box(const ObjectSlot *c) { return Yard_IsInsideCompactorBox(c->worldX, c->worldY, c->worldZ); }

static void place_effects(int32_t player, YardPlayerProgress *r, ObjectSlot *c, int32_t type)
{
    const int32_t mode = g_yardChallengeMode;
    const int32_t craft = player_craft_slot_of(player);
    // Being in the compactor's volume is not enough: the craft must also be within the crush box
    // while the cycle is in state 0. The 150 damage is dealt on each step for which both hold.
    if (type == YARD_COMPACTOR && g_yardContext.compactorState == 0 && in_crush_box(c)) {
        fsfx_PlaySound(33, craft, g_localPlayer);
        collide_damagecraft(craft, 0xFFFF, DAMAGE_SOURCE_COLLISION, 150, 0);
    }
    if (is_tube(type) && mode >= 4 && mode <= 7) {
        // The tubes scorch at the pace of the collision code's own damage checks.
        PlayerRecord *p = &g_players[player];
        // The wait of 118 ticks is kept in the player record, so scorching does not depend on the
        // step rate: 10 damage at most once in that time, however many steps run.
        if (p->nextWashCheckTime < (int32_t)g_gameTime) {
            p->nextWashCheckTime = (int32_t)g_gameTime + 118;
            collide_damagecraft(craft, 0xFFFF, DAMAGE_SOURCE_COLLISION, 10, 0);
        }
    }
    // The damage above applies to every racer. From here on there are only sounds and messages,
    // which belong to the local player.
    if (player != g_localPlayer || !side_effects()) return;
    const int perch = (mode == 6 && type == YARD_SMELTING_ROOM) || (mode == 7 && type == YARD_CONTAINER);
    // The gate stands last because opening it resets the timer. Tested earlier, a failed roll
    // would use up the waiting time without a sound.
    if (perch && !r->carrying && cadence_step() && chance(80) && chatter_gate())
        fsfx_PlaySound(122, OBJECT_SLOT_NONE, g_localPlayer);
    // These are the places on the way home: the compactor with the cargo in mode 6, the smelting
    // room after the turn in mode 5, and the same room with both the turn and the cargo in mode 7.
    if ((mode == 6 && type == YARD_COMPACTOR && r->carrying) ||
        (mode == 5 && type == YARD_SMELTING_ROOM && r->turned) ||
        (mode == 7 && type == YARD_SMELTING_ROOM && r->turned && r->carrying))
        almost_done(player, 20);
}

// Botrix's chatter while carried, the compactor's hum and the tubes' loop.
static void chatter_and_loops(int32_t player, const YardPlayerProgress *r, int32_t prev)
{
    if (player != g_localPlayer || !side_effects()) return;
    if (r->carrying && cadence_step() && chance(120) && chatter_gate()) {
        // Indexed by stage, with 0 for silence. The gate has been opened by then, so a roll at a
        // silent stage still restarts the waiting time.
        static const int16_t by_stage[11] = {121, 0, 122, 121, 122, 122, 122, 125, 0, 0, 0};
        const int32_t sound = r->stage >= 0 && r->stage <= 10 ? by_stage[r->stage] : 0;
        if (sound) fsfx_PlaySound(sound, OBJECT_SLOT_NONE, g_localPlayer);
    }
    // The hum is started again whenever no instance is playing, which keeps it going for as long
    // as state 2 and stage 2 last without stacking copies.
    if (r->stage == 2 && g_yardContext.compactorState == 2 && !Sound_CountPlayingInstances(g_sfxIds[186]))
        fsfx_PlaySound(186, g_yardContext.compactorSlot, g_localPlayer);
    // The loop follows the change of stage, so prev must be the stage from before this step's
    // update. With the new stage in its place neither branch could be taken, and the loop would
    // not start or stop.
    if (prev == 5 && r->stage != 5) Sound_StopOldestInstance(g_sfxIds[193]);
    if (prev != 5 && r->stage == 5 && !Sound_CountPlayingInstances(g_sfxIds[193]))
        Sound_QueueEffect(g_sfxIds[193], 1, 1, 80, 100, 64, -1, player);
}

// ---------------------------------------------------------------- checkpoints

// The checkpoint one step on in the direction of travel over the joined loop of both sides.
static void step_checkpoint(int32_t *index, int32_t *side, int back)
{
    // Both sides form one ring of 60. Forward, 29 of side 1 leads to 0 of side 2, and 29 of side 2
    // to 0 of side 1; backward, 0 of side 2 leads to 29 of side 1.
    if (!back) {
        if (++*index > 29) *index = 0, *side = *side == 1 ? 2 : 1;
    } else {
        if (--*index < 0) *index = 29, *side = *side == 1 ? 2 : 1;
    }
}

// The shot-ring bonus. Read as a condition: the first launcher ring among the ring passed and up
// to four behind it pays when its launcher mesh is shot out (hit points 0) and this player has a
// damage share on it, which the collision code gives the players whose fire hit it.
static void pay_shot_ring_bonus(int32_t player, ObjectSlot *c, int32_t n, int32_t u, int back)
{
    int32_t i = n, s = u;
    for (int k = 0; k < 5; k++) {
        const int32_t slot = checkpoint_object(i, s);
        ObjectSlot *o = Object_LiveSlot(slot);
        if (o && (o->objectType == YARD_ACCEL_RING2 || o->objectType == YARD_ACCEL_RING3)) {
            const CraftRecord *cr = o->mobileObject ? o->mobileObject->craft : nullptr;
            if (cr && cr->componentHp[YARD_LAUNCHER_MESH] == 0 && player >= 0 && player < MISSION_MAX_PLAYERS &&
                cr->damageByPlayer[player] > 0 && c->mobileObject)
                c->mobileObject->speed = (uint16_t)(c->mobileObject->speed + SHOT_RING_BONUS);
            // The search ends at the first launcher ring, paid or not, so one pass earns at most
            // one bonus, and a shot ring behind an intact one does not count.
            return;
        }
        // Steps against the direction of travel, hence the negated flag: a homeward racer at ring
        // 10 looks at 11, 12 and so on.
        step_checkpoint(&i, &s, !back);
    }
}

static void pass_checkpoint(int32_t player, YardPlayerProgress *r, ObjectSlot *c, int32_t ring)
{
    const int32_t mode = g_yardChallengeMode;
    const int32_t last = checkpoint_object(r->lastCheckpointIndex, r->lastCheckpointSide);
    // A craft stays inside a ring for several steps, so a ring equal to the last one is ignored,
    // or it would boost again each step. The exception is the turn at the container: ring 29 was
    // the last one outbound and is also the first one home, so it must count a second time.
    if (r->lastCheckpointIndex >= 0 && ring == last &&
        !(mode >= 5 && r->lastCheckpointIndex == 29 && r->nextCheckpointIndex == 29))
        return;
    if (c->mobileObject) c->mobileObject->speed = (uint16_t)(c->mobileObject->speed + RING_BOOST);
    if (side_effects()) fsfx_PlaySound(190, player_craft_slot_of(player), g_localPlayer);
    int32_t n = -1, u = 0;
    for (int32_t s = 1; s <= 2 && n < 0; s++)
        for (int32_t i = 0; i < YARD_SIDE_CHECKPOINTS; i++)
            if (g_yardContext.checkpoints[s - 1][i].objectSlot == ring) {
                n = i, u = s;
                break;
            }
    // A ring that is not in the checkpoint tables has given its boost and sound by now but changes
    // no progress.
    if (n < 0) return;
    const int back = backward(r);
    pay_shot_ring_bonus(player, c, n, u, back);
    const int32_t next_slot = checkpoint_object(r->nextCheckpointIndex, r->nextCheckpointSide);
    // Frame 1 marks a ring as no longer next and frame 0 below marks the new one. The old ring has
    // to be reset before the indices move on, as its slot is looked up through them.
    set_texture_frame(next_slot, 1);
    const int32_t v = r->nextCheckpointIndex, vs = r->nextCheckpointSide;
    if (ring == next_slot) {
        if (r->checkpointsRemaining > 0) r->checkpointsRemaining--;
        // The message is kept for the last lap with at most 29 rings to go on side 2. Modes 0 and
        // 1 also wait until ring 16, so that it comes near the end.
        if (r->lapsRemaining == 1 && r->checkpointsRemaining <= 29 && u == 2) {
            if (mode <= 1 && n >= 16) almost_done(player, mode == 0 ? 2 : 3);
            if (mode == 3 || mode == 4) almost_done(player, 4);
        }
    } else {
        // Skips are counted within one side. Outbound with ring 5 expected and ring 8 flown, 3 are
        // skipped: the remaining count drops by 3 and 15 seconds are added. Homeward, expecting 20
        // and flying 17 costs the same. A ring behind the expected one costs nothing.
        int32_t skipped = 0;
        if (back) {
            if (!(n >= v || u != vs)) skipped = v - n;
        } else {
            const int32_t v2 = u == vs ? v : v + 30;
            if (u == vs && n > v2) skipped = n - v2;
        }
        if (skipped > 0) {
            r->checkpointsRemaining = r->checkpointsRemaining > skipped ? r->checkpointsRemaining - skipped : 0;
            add_penalty(r, SKIP_PENALTY_SECONDS * skipped);
        }
    }
    // Progress always continues from the ring actually flown, even after a skip or a ring out of
    // order, so the next one is its neighbour in the direction of travel.
    r->lastCheckpointIndex = n, r->lastCheckpointSide = u;
    int32_t ni = n, ns = u;
    step_checkpoint(&ni, &ns, back);
    r->nextCheckpointIndex = ni, r->nextCheckpointSide = ns;
    const int32_t new_next = checkpoint_object(ni, ns);
    set_texture_frame(new_next, 0);
    const PlayerRecord *p = &g_players[player];
    const ObjectSlot *target = p->target >= 0 ? Object_LiveSlot(p->target) : nullptr;
    // The target moves on only if the player was targeting a ring; a craft or other object chosen
    // by hand stays selected.
    if (target && is_ring(target->objectType)) set_target(new_next, player);
    // Modes 0 and 1 take the stage from the side of the next ring. In mode 2 a change of side
    // means that ring 29 was just passed, so the stage becomes crossing 9 after side 1 or 10 after
    // side 2. Later modes leave it to the containing object.
    if (mode <= 1)
        r->stage = ns == 1 ? 3 : 7;
    else if (mode == 2)
        r->stage = ns == u ? (ns == 1 ? 3 : 7) : (r->stage == 3 ? 9 : 10);
}

// ---------------------------------------------------------------- score

static int32_t score_of(const YardPlayerProgress *r, const ObjectSlot *c, int32_t inside)
{
    // A finish at 250 seconds scores 2,359,750, and one at 240 seconds ranks above it with
    // 2,359,760.
    if (r->finished) return FINISHED_SCORE - r->finishSeconds;
    // Counts completed laps: with 3 laps set and 2 remaining, one lap is done and the base is
    // 100,000.
    const int32_t base = (g_yardChallengeLapCount - r->lapsRemaining) * LAP_SCORE;
    const int back = backward(r);
    const int32_t last = r->lastCheckpointIndex;
    if (g_yardChallengeMode == 2) {
        const int32_t i = back ? 30 - last : last;
        // One lap in mode 2 climbs in four bands: 100 for side 1, 200 for the crossing, 300 for
        // side 2 and 400 for the way back. Ring 12 on side 1 gives 112.
        switch (r->stage) {
            case 3:
                return base + 100 + i;
            case 7:
                return base + 300 + i;
            case 9:
            case 10: {
                const int32_t gap = r->stage == 9 ? g_yardCourseSide1ToSide2GapDist : g_yardCourseSide2ToSide1GapDist;
                // The crossing is scored as the percentage covered. With a gap of 1,000 and 250
                // left, 100 - 25 gives 75, so stage 9 scores 275 above the base. The product is
                // taken in 64 bits since the distance times 100 can exceed 32.
                const uint32_t d = object_gap(c, checkpoint_object(0, r->stage == 9 ? 2 : 1));
                // A zero gap gives the crossing nothing to measure.
                const int32_t g = gap > 0 && d != NO_DISTANCE ? 100 - (int32_t)((uint64_t)d * 100 / (uint32_t)gap) : 0;
                return base + (r->stage == 9 ? 200 : 400) + g;
            }
            default:
                return base;
        }
    }
    int32_t f = 0;
    if (!back) {
        // Within the chute and the tubes, progress is the difference of object slots, which relies
        // on their pieces being created in consecutive slots in course order. The third tube
        // scores 500 + 2.
        if (r->stage == 1 && inside != NONE) f = inside - g_yardChuteMouthObjIdx;
        if (r->stage == 3 || r->stage == 7) f = last;
        if (r->stage == 5 && inside != NONE) f = inside - g_yardAdvancedCourseTubeFirstObjIdx;
        return base + 100 * r->stage + f;
    }
    // Homeward the stage numbers fall, so they are subtracted from 10,800 to keep the score
    // rising: side 2 with ring 20 last gives 10,110, side 1 with the same ring 10,510. Even the
    // start of the way home ranks above the whole way out.
    if (r->stage == 1 && inside != NONE) f = g_yardChuteTunnelEndObjIdx - inside;
    if (r->stage == 3 || r->stage == 7) f = 30 - last;
    if (r->stage == 5 && inside != NONE) f = g_yardAdvancedCourseTubeLastObjIdx - inside;
    return base + 10800 - 100 * r->stage + f;
}

// ---------------------------------------------------------------- goals

static void set_flag(int32_t *flag, int32_t sound, int local)
{
    // The sound belongs to the change from 0 to 1. Callers set the flag again on every step for
    // which the condition holds, and those repeats stay silent.
    if (!*flag && local && sound) fsfx_PlaySound(sound, OBJECT_SLOT_NONE, g_localPlayer);
    *flag = 1;
}

static void finish(int32_t player, YardPlayerProgress *r)
{
    r->finished = 1;
    // The time and the flight group's record are written on the first call only, so a repeated
    // finish cannot overwrite them.
    if (!r->finishSeconds) {
        r->finishSeconds = mission_seconds();
        Mission_RecordFlightGroupFinish(g_players[player].flightGroup, r->finishSeconds);
    }
    if (player == g_localPlayer) fsfx_speakorderack(player, -1, 38, -1, 0xFFFF, 0xFFFF);
}

static void goals(int32_t player, YardPlayerProgress *r, const ObjectSlot *c, int32_t inside)
{
    const int32_t mode = g_yardChallengeMode;
    const int local = player == g_localPlayer;
    if (mode <= 2) {
        const int32_t per_lap = Yard_CheckpointsPerLap(mode);
        // In the lap modes the turned flag stands for a completed lap. The line counts as crossed
        // inside the final object of side 2 or once one of the first five rings of side 1 is next.
        const int armed_place =
            inside == g_yardCourseSide2FinalObjIdx || (r->nextCheckpointSide == 1 && r->nextCheckpointIndex <= 4);
        // Also requires that under half of the current lap's rings remain. With 60 per lap and 2
        // laps left, 62 remaining rings leave 2 for this lap, which completes it; 118 leave 58, so
        // the first rings of a new lap do not end it at once.
        if (armed_place && r->checkpointsRemaining - (r->lapsRemaining - 1) * per_lap < per_lap / 2)
            set_flag(&r->turned, 69, local);
        if (r->turned) {
            // The old value is kept while the counter drops, so 1 means that the lap just
            // completed was the last.
            const int32_t laps = r->lapsRemaining--;
            if (laps <= 1) {
                finish(player, r);
                if (mode <= 1) r->turned = 0;
            } else {
                if (mode == 2 && laps == 2 && r->stage == 7) almost_done(player, 20);
                r->turned = 0;
                set_target(checkpoint_object(0, 1), player);
            }
        }
    } else {
        // In modes 3 and up the container is the turning point. Later goals and the homeward
        // direction depend on this flag.
        if (r->stage == 8) {
            set_flag(&r->turned, 69, local);
            if (mode == 5) set_target(g_yardCourseSide2FinalObjIdx, player);
            if (mode == 7) set_target(g_yardBotrixObjIdx, player);
        }
        // Requires the turn first, because every racer also flies through the mouth on the way in.
        if (inside == g_yardChuteMouthObjIdx && r->turned) set_flag(&r->backAtMouth, 69, local);
    }
    if ((mode == 6 || mode == 7) && Object_LiveSlot(g_yardBotrixObjIdx)) {
        const CraftRecord *cr = c->mobileObject ? c->mobileObject->craft : nullptr;
        // Carrying is read afresh from the craft on each step, so dropping the object clears it,
        // while delivered stays set once reached.
        if (cr && cr->carriedObject == g_yardBotrixObjIdx) {
            // Restarting the timer on pickup keeps the random chatter from talking over the pickup
            // sound.
            if (!r->carrying) g_yardChallengeEventTimer = 0;
            set_flag(&r->carrying, 121, local);
        } else {
            r->carrying = 0;
        }
        // A missing shuttle gives NO_DISTANCE, which exceeds the reach, so nothing counts as
        // delivered without it.
        if (r->carrying && object_gap(Object_LiveSlot(g_yardBotrixObjIdx), g_yardShuttleObjIdx) <= DELIVERY_REACH) {
            if (!r->delivered) g_yardChallengeEventTimer = 0;
            set_flag(&r->delivered, 194, local);
        }
    }
    const int done = ((mode == 3 || mode == 4) && r->turned) || (mode == 5 && r->backAtMouth) ||
                     ((mode == 6 || mode == 7) && r->delivered);
    if (done) finish(player, r);
}

// ---------------------------------------------------------------- race end

static int32_t closeness_code(const YardHighScoreSet *set, int32_t mode, int32_t type, int32_t seconds)
{
    const YardHighScoreTable *t = set ? Yard_FindCraftScoreTableByObjectType(type, set) : nullptr;
    if (!t || mode < 0 || mode >= YARD_SCORE_MODES) return 1001;
    // Code 1000 means close to the list: at most a ninth slower than its last entry. With 900
    // seconds there, times up to 1,000 qualify.
    return seconds <= t->times[mode][YARD_SCORE_ENTRIES - 1] * 10 / 9 ? 1000 : 1001;
}

static void record_results(void)
{
    YardHighScoreSet *set = Yard_LoadOrCreateHighScoreTable();
    const int32_t mode = g_yardChallengeMode;
    for (int32_t p = 0; p < g_flightPlayerCount && p < YARD_PLAYERS; p++) {
        const ObjectSlot *c = craft_of(p);
        if (!c) continue;
        const YardPlayerProgress *r = &g_yardContext.players[p];
        const int32_t seconds = r->finished ? r->finishSeconds : 0;
        int32_t code = 0;
        // Times enter the table only when a player flies alone. With more players they are just
        // compared with it.
        if (g_flightPlayerCount < 2) {
            const int32_t place =
                set ? Yard_InsertCraftHighScore(set, mode, c->objectType, NetSession_GetPlayerName(p), seconds) : 0;
            // A place from 1 to 10 is itself the result code; the codes 1000 and 1001 lie outside
            // that range, so the two kinds cannot be confused.
            code = place >= 1 && place <= 10 ? place : closeness_code(set, mode, c->objectType, seconds);
        } else {
            code = closeness_code(set, mode, c->objectType, seconds);
        }
        if (p == g_localPlayer) g_yardFinishPlacementMessagePending = 1, g_yardFinishPlacementResultCode = code;
        // The groups' finish record was written once, at each finish: a racer who never finished
        // leaves its group's entry 0.
        g_hangarMissionResolved = 1;
        // This flag also stops race_end from coming here again, so that the results are recorded
        // once.
        g_flightMissionEndPending = 1;
    }
    Yard_FreeHighScoreTable(set);
}

static void race_end(int all_finished_before, int32_t latest_finish)
{
    const int32_t mode = g_yardChallengeMode;
    int any = 0;
    for (int32_t p = 0; p < g_flightPlayerCount && p < YARD_PLAYERS; p++)
        if (craft_of(p) && g_yardContext.players[p].finished) any = 1;
    // In modes 6 and 7 the first finisher ends the race for all. In the others every active racer
    // has to finish.
    const int over = ((mode == 6 || mode == 7) && any) || all_finished_before;
    if (!over || !side_effects() || g_flightMissionEndPending) return;
    // The comparison is strict: with the last finish at 100 seconds, the results are recorded at
    // 104.
    if (mission_seconds() > latest_finish + RACE_END_DELAY_SECONDS) record_results();
}

// ---------------------------------------------------------------- the step

void Yard_UpdateChallengeProgressAndScoring(int32_t ticks)
{
    (void)ticks;
    YardContext *y = &g_yardContext;
    run_countdown();
    const int32_t mode = g_yardChallengeMode;
    int all_finished = 1, racers = 0;
    int32_t latest = 0;
    for (int32_t p = 0; p < g_flightPlayerCount && p < YARD_PLAYERS; p++) {
        ObjectSlot *c = craft_of(p);
        if (!c) continue;
        racers++;
        YardPlayerProgress *r = &y->players[p];
        // Sampled before this step's goals run, so the last finish counts towards the race end
        // from the following step on.
        if (!r->finished) all_finished = 0;
        if (r->finished && r->finishSeconds > latest) latest = r->finishSeconds;
        // Holds the craft in place during the countdown by clearing the speed on each step.
        if (y->startCountdown > 0 && c->mobileObject) c->mobileObject->speed = 0;
        // Must be read before the stage is updated, because the course keeping and the tube loop
        // compare old and new.
        const int32_t prev = r->stage;
        if (!g_yardStartMessageShown && side_effects()) {
            if (p == g_localPlayer) {
                const uint32_t k = GameRand2() % 3;
                if (k == 0) course_message(p, 15, 203);
                if (k == 1) course_message(p, 14, 204);
                if (k == 2) msg_emitInFlightMessage(COURSE_MESSAGE, p);
            }
            g_yardStartMessageShown = 1;
        }
        const int32_t inside = c->mobileObject ? c->mobileObject->containingObject : (int32_t)NONE;
        stage_from_container(p, r, c, inside);
        const ObjectSlot *o = Object_LiveSlot(inside);
        const int32_t type = o ? o->objectType : 0;
        hints(p, type);
        // Runs after the stage update, which it judges, and before the ring is counted, so a craft
        // that is put back returns to the ring passed earlier.
        if (side_effects()) apply_keeping(p, r, c, keep_on_course(r, c, prev));
        place_effects(p, r, c, type);
        if (is_ring(type)) pass_checkpoint(p, r, c, inside);
        // In modes 6 and 7 a racer without the cargo is not slowed. A penalty received meanwhile
        // still runs, and takes hold if the cargo is picked up before it ends.
        const int pick_up_free = (mode == 6 || mode == 7) && !r->carrying;
        if (mission_seconds() < r->penaltyUntilSeconds && !pick_up_free && c->mobileObject &&
            c->mobileObject->speed > PENALTY_SPEED)
            c->mobileObject->speed = PENALTY_SPEED;
        // Taken before the goals, so a finish shows in the score from the next step on.
        r->raceScore = score_of(r, c, inside);
        chatter_and_loops(p, r, prev);
        // Goals stop after the finish; otherwise the lap counter would go on falling.
        if (side_effects() && !r->finished) goals(p, r, c, inside);
        if (side_effects() && r->finished && p == g_localPlayer && !g_yardFinishMessageShown) {
            if (GameRand2() & 1)
                course_message(p, 17, 216);
            else
                course_message(p, 16, 215);
            g_yardFinishMessageShown = 1;
        }
    }
    // Looks again for finishes made during the loop, so that the delay before the race end is
    // counted from the newest one.
    for (int32_t p = 0; p < g_flightPlayerCount && p < YARD_PLAYERS; p++)
        if (craft_of(p) && y->players[p].finished && y->players[p].finishSeconds > latest)
            latest = y->players[p].finishSeconds;
    race_end(racers > 0 && all_finished, latest);
}

// ---------------------------------------------------------------- the driver

static int any_active_at(int32_t first, int32_t last)
{
    for (int32_t p = 0; p < g_flightPlayerCount && p < YARD_PLAYERS; p++)
        if (craft_of(p) && g_yardContext.players[p].stage >= first && g_yardContext.players[p].stage <= last) return 1;
    return 0;
}

static void animate_textures(void)
{
    // Both sets cycle through four frames, the room every 64 ticks and the tubes and centrifuge
    // every 36. At tick 200 the room shows frame 3 and the others 5 % 4 = 1.
    const uint8_t room = (uint8_t)((g_serverTickTime / 64) % 4), spin = (uint8_t)((g_serverTickTime / 36) % 4);
    set_texture_frame(g_yardContext.smeltingRoomSlot, room);
    set_texture_frame(g_yardCentrifugeObjIdx, spin);
    const int32_t first = g_yardAdvancedCourseTubeFirstObjIdx, last = g_yardAdvancedCourseTubeLastObjIdx;
    if (first == NONE || last == NONE) return;
    for (int32_t s = first; s <= last; s++) {
        const ObjectSlot *o = Object_LiveSlot(s);
        // The type is checked for each slot, so an object in the range that is not a tube keeps
        // its frame.
        if (o && is_tube(o->objectType)) set_texture_frame(s, spin);
    }
}

void Yard_UpdateChallengeTick(int32_t ticks)
{
    YardContext *y = &g_yardContext;
    // The timers must not advance while side effects are suppressed, or chatter would come too
    // early.
    if (side_effects()) {
        g_yardChallengeEventTimer += ticks;
        g_yardBotrixBumpSfxTimer += ticks;
    }
    const int32_t mode = g_yardChallengeMode;
    // Stages 4 to 6 are the rooms and tubes that carry these textures, so the work is skipped
    // while no racer is there.
    if (mode >= 3 && mode <= 7 && any_active_at(4, 6)) animate_textures();
    if (mode == 3) {
        // In mode 3 the compactor runs until it reaches state 2 and is then left there. The mode
        // returns early, without rubble, turrets or ring launchers.
        if (y->compactorState != 2) Yard_UpdateCompactorCycle(ticks);
        Yard_UpdateChallengeProgressAndScoring(ticks);
        return;
    }
    if (mode >= 4 && mode <= 7) {
        Yard_UpdateRubbleChunkMotion(ticks);
        Yard_UpdateCompactorCycle(ticks);
        if (y->junkBlocksInUse) Yard_UpdateSmeltingJunkStates(ticks);
        Yard_UpdatePeriodicRubbleSpawner(ticks);
        if (any_active_at(4, 4)) Yard_UpdateSmeltingRoomTurrets(ticks);
        // Mode 6 does without the centrifuge; its course ends with a pickup and the way home.
        if (mode != 6) {
            Yard_UpdateCentrifugeMechanisms(ticks);
            if (y->moltenBlocksInUse) Yard_UpdateCentrifugeContainerStates(ticks);
        }
    }
    Yard_UpdateSecondaryAccelRingLaunchers(ticks);
    Yard_UpdateAccelRingLaunchers(ticks);
    // Progress comes last, so crush damage, hints and sounds see the compactor state reached in
    // this same step.
    Yard_UpdateChallengeProgressAndScoring(ticks);
}

// ---------------------------------------------------------------- requests and figures

int32_t Yard_AnyPlayerFinished(void)
{
    for (const YardPlayerProgress &r : g_yardContext.players)
        if (r.finished) return 1;
    return 0;
}

void Yard_GetPlayerCourseResults(int32_t player, int32_t *result, float *seconds)
{
    // Both outputs are optional. An invalid player yields 0 for each, the same as a racer who has
    // not finished.
    const YardPlayerProgress *r = player >= 0 && player < YARD_PLAYERS ? &g_yardContext.players[player] : nullptr;
    if (result) *result = r ? r->finished : 0;
    if (seconds) *seconds = r ? (float)r->finishSeconds : 0.0f;
}

int32_t Yard_GetPlayerCourseObjectiveSlot(int32_t player)
{
    if (player < 0 || player >= YARD_PLAYERS) return NONE;
    const YardPlayerProgress *r = &g_yardContext.players[player];
    if (r->nextCheckpointIndex < 0) return NONE;
    return checkpoint_object(r->nextCheckpointIndex, r->nextCheckpointSide);
}

// Targets every object of the type in the player's region; 1 when one was found.
static int target_every(int32_t type, int32_t player)
{
    int found = 0;
    // The smaller of the two limits ends the loop, so it stays within the table even if the region
    // size is larger.
    for (int32_t s = 0; s < g_objectSlotsPerRegion && s < g_objectTableSlotCount; s++)
        if (g_objectTable[s].objectType == type) Player_SetTarget(s, player), found = 1;
    return found;
}

void Yard_TargetCurrentObjective(int32_t player)
{
    const ObjectSlot *c = craft_of(player);
    if (!c) return;
    const int32_t mode = g_yardChallengeMode;
    const int32_t target = g_players[player].target;
    const ObjectSlot *t = target >= 0 ? Object_LiveSlot(target) : nullptr;
    const int32_t target_type = t ? t->objectType : 0;
    if (mode == 6 || mode == 7) {
        const CraftRecord *cr = c->mobileObject ? c->mobileObject->craft : nullptr;
        const int carrying =
            cr && Object_LiveSlot(cr->carriedObject) && Object_LiveSlot(cr->carriedObject)->objectType == YARD_BOTRIX;
        // Botrix, or the shuttle once he is carried, comes first. If that is already the target or
        // none exists, control falls through to the next ring, so repeated requests alternate
        // between the cargo goal and the course.
        if (!carrying && target_type != YARD_BOTRIX && target_every(YARD_BOTRIX, player)) return;
        if (carrying && target_type != YARD_SHUTTLE && target_every(YARD_SHUTTLE, player)) return;
    }
    const int32_t next = Yard_GetPlayerCourseObjectiveSlot(player);
    if (next != NONE) set_target(next, player);
}

void Yard_PickUpBotrixObjective(int32_t player)
{
    if (player < 0 || player >= YARD_PLAYERS) return;
    // The target is set first because the pickup command that follows names no object of its own.
    set_target(g_yardBotrixObjIdx, player);
    Player_HandlePickupCommand(player);
}

YardPlayerCourseRecord Yard_GetPlayerCourseRecord(int32_t player)
{
    YardPlayerCourseRecord out = {};
    if (player < 0 || player >= YARD_PLAYERS) return out;
    const YardPlayerProgress *r = &g_yardContext.players[player];
    const int32_t total = g_yardChallengeLapCount * Yard_CheckpointsPerLap(g_yardChallengeMode);
    out.endFlag = r->carrying;
    out.runFinished = out.timed = r->finished;
    out.finalSeconds = r->finishSeconds;
    // While the countdown runs, the start lies ahead: the clock plus the seconds left. Afterwards
    // this is just the current time.
    out.startSeconds = mission_seconds() + (g_yardContext.startCountdown > 0 ? g_yardContext.startCountdown : 0);
    out.countToDo = (uint16_t)(total > 0 ? total : 0);
    // Both counts are held at 0 or above before the narrowing to 16 bits. With a total of 120 and
    // 45 remaining, 75 are done.
    out.countDone = (uint16_t)(total > r->checkpointsRemaining ? total - r->checkpointsRemaining : 0);
    out.ranking = out.score = r->raceScore;
    return out;
}
