// The manoeuvre tables and the flight primitives the manoeuvres share. A manoeuvre never moves
// its craft: it writes goal angles into the controller and modes, rates and the throttle into
// the craft record, which the flight loop's steering step carries out at every step. All of it
// works on the craft of the AI context (g_paiContext, g_curCraft) and allocates nothing.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "ai/pai_plan.h"

typedef void (*AiManeuverInit)(void);
typedef int32_t (*AiManeuverStep)(void);

// Indexed by manoeuvre code 0-40: the start run once when a manoeuvre begins, and the step run
// by the update-course order (non-zero: finished); tests may put their own in.
extern AiManeuverInit g_maneuverInitTable[PAI_MANEUVER_NAMES];
extern AiManeuverStep g_aiCourseOrderManeuverTable[PAI_MANEUVER_NAMES];
// The start and the step called last, for inspection.
extern AiManeuverInit g_aiCurrentManeuverInitProc;
extern AiManeuverStep g_aiCourseOrderManeuverMode;

void paiman_initnullmaneuver(void);
// Starts the context controller's manoeuvre: clears the warhead counters and the slide, rolls to
// "reached", takes the order's speed, phase 0, then the start function. A code past the table
// (a restored world) starts nothing. Goals, timers and the pitch and turn modes stay.
void paiman_initmaneuver(void);
// One step of the current manoeuvre; 0 for a code past the table.
int32_t paiman_stepmaneuver(void);

// The current craft's throttle (0xFFFF full); returns it.
uint16_t paiman_setpower(int32_t ignored, uint16_t value);
// The current craft's throttle for flying the speed, with the top speed of the slot's craft
// adjusted by its power settings (an eighth per pip away from 6).
void paiman_setspeed(int32_t slot, uint16_t speed);
// Turns the current craft toward goalHeading at the rate scale: a heading error up to 768 (24 for
// genus 4 and players' craft) snaps at once and counts as reached.
void paiman_setturn(uint16_t rate_scale);
// Heads for the aim point (plus the heading offset), and pitches toward it when asked.
void paiman_setflighttotarget(uint16_t heading_offset, int32_t pitch);
void paiman_setflighttotargetWithPitch(uint16_t heading_offset);
// The aim point for shooting at the object: its position (or its component's centre) led by its
// motion over the shot's flight time, reduced by the skill.
void paiman_calcplanelead(int32_t target_slot);
// One step of the object's orientation toward the angles: roll, heading, pitch; returns 0.
int32_t paiman_SlewCraftOrientation(int32_t slot, uint16_t heading, uint16_t pitch, uint16_t roll);
// The angular distance between two 16-bit angles.
uint16_t paiman_AngleDistance(uint16_t a, uint16_t b);

// The combat and evasive manoeuvres. The steps return non-zero once the manoeuvre is finished.
extern const uint8_t g_aiUnderAttackFrontManeuverChoices[4];
extern const uint8_t g_aiUnderAttackSideRearManeuverChoices[8];
extern const uint8_t g_aiTurnAwayStateDelayBySkill[3];  // seconds by skill class
extern const uint8_t g_aiAvoidAttackerDelaySecondsByGroupAI[6];
extern const uint16_t g_aiAvoidAttackerDelayFracQ16ByGroupAI[6];
// Steers the current craft at its target (its led aim point, or the order target's point) with
// the offsets; the pitch goal never passes straight down (0x8000).
void paiman_attacktarget(uint16_t heading_offset, uint16_t pitch_offset);
// A flare when the craft carries flares and its flare timer has run out.
void paiman_LaunchFlare(void);
void paiman_UpdateTurnInsideHeading(int32_t slot);
void paiman_initattackmaneuver(void);
int32_t paiman_attackmaneuver(void);
void paiman_initsetupattackmaneuver(void);
int32_t paiman_setupattackmaneuver(void);
void paiman_initkamikazemaneuver(void);
int32_t paiman_kamikazemaneuver(void);
int32_t paiman_dodgemaneuver(void);
void paiman_initheadonattackmaneuver(void);
int32_t paiman_headonattackmaneuver(void);
void paiman_initrunawaymaneuver(void);
int32_t paiman_runawaymaneuver(void);
void paiman_initturninsidemaneuver(void);
int32_t paiman_turninsidemaneuver(void);
void paiman_initturnawaymaneuver(void);
int32_t paiman_turnawaymaneuver(void);
void paiman_initscissorsmaneuver(void);
int32_t paiman_scissorsmaneuver(void);
void paiman_initavoidattackermaneuver(void);
int32_t paiman_avoidattackermaneuver(void);
void paiman_initspeedawaymaneuver(void);
int32_t paiman_speedawaymaneuver(void);
void paiman_initsplitsmaneuver(void);
void paiman_initsplitsdivemaneuver(void);
int32_t paiman_splitsmaneuver(void);
void paiman_initimmelmannmaneuver(void);
int32_t paiman_immelmannmaneuver(void);
void paiman_initzoommaneuver(void);
void paiman_initdivemaneuver(void);
int32_t paiman_zoommaneuver(void);
void paiman_initavoidstarshipmaneuver(void);
// Also the step of the wait manoeuvre: only the plan's orders end either.
int32_t paiman_avoidstarshipmaneuver(void);
// Backs up from where it started; past v × 4,071 (v the order's second variable, 0 never) its
// ticks run out.
void paiman_initbackupmaneuver(void);
int32_t paiman_backupmaneuver(void);

struct CraftRecord;

// ---- Formation, navigation, close work, boarding, hyperspace and the player's autopilots

// What the manoeuvres keep per craft beside its record, by object slot; an entry whose
// signature is not the slot's object's starts clean.
enum { PAIMAN_TRACKED_SLOTS = 4096 };
struct PaimanCraftState {
    uint16_t signature;
    uint8_t boardedCounted;  // counted once as boarded by another craft
    uint8_t dockedCounted;   // counted once as having docked to board
    uint8_t followPlace;     // the formation place under a follow override
    uint8_t followSavedPlanId;
    int32_t hyperspaceArrivalPoint[3];  // before the move back along the path
};
static_assert(sizeof(PaimanCraftState) == 20 && offsetof(PaimanCraftState, hyperspaceArrivalPoint) == 8,
              "per-craft manoeuvre state");
// Null outside the object table.
PaimanCraftState *paiman_CraftState(int32_t slot);
void paiman_ResetCraftStates(void);
// The entry follows an object that moved to another slot.
void paiman_MoveCraftState(int32_t to, int32_t from);

// Indices of the flight-group statistics (outcome counters) the manoeuvres count.
enum {
    FG_STAT_ATTACKED = 4,
    FG_STAT_CAPTURED = 6,
    FG_STAT_INSPECTED = 8,
    FG_STAT_BOARDED = 10,
    FG_STAT_BOARDED_ANOTHER = 12,
    FG_STAT_DISABLED = 14,
    FG_STAT_DEPARTED = 16,
    FG_STAT_ESCAPED = 23,
    FG_STAT_REACHED_BY_BOARDER = 25,
    FG_STAT_REACHED_TO_BOARD = 26,
    FG_STAT_DEPARTED_REVISITED = 27,
    FG_STAT_DELIVERED = 28,
    FG_STAT_WORKED_ON = 31,
};
// Counts the object's group statistic (with the special-craft flag); nothing for a slot
// without a live craft.
void pai_CountFlightGroupStat(int32_t slot, int32_t index, int32_t by);

// The slide that keeps the craft on its place in the formation of its reference (the followed
// player's craft while a command stands, else its leader); the rotated offset stays in
// g_rotatedX/Y/Z.
void paiman_calcformation(void);
void paiman_initcruisemaneuver(void);
int32_t paiman_cruisemaneuver(void);
void paiman_initorbitmaneuver(void);
int32_t paiman_orbitmaneuver(void);
void paiman_initrendezvousmaneuver(void);
int32_t paiman_rendezvousmaneuver(void);
void paiman_initheadtowardmaneuver(void);
int32_t paiman_headtowardmaneuver(void);
void paiman_initheadtowardfullmaneuver(void);
int32_t paiman_headtowardfullmaneuver(void);
int32_t paiman_followleadermaneuver(void);
int32_t paiman_escortmaneuver(void);
void paiman_initwaitmaneuver(void);
void paiman_initfollowtargetmaneuver(void);
int32_t paiman_followtargetmaneuver(void);
// Station keeping below the target for the craft in the slot (the follow-target step).
void paiman_FollowTargetStep(int32_t slot, CraftRecord *c, uint16_t target);

// Close work. The wait start stops the craft; the await-board step never finishes.
void paiman_initawaitboardmaneuver(void);
int32_t paiman_awaitboardmaneuver(void);
void paiman_initparkmaneuver(void);
int32_t paiman_parkmaneuver(void);
void paiman_initreleasemaneuver(void);
int32_t paiman_releasemaneuver(void);
void paiman_initworkonmaneuver(void);
int32_t paiman_workonmaneuver(void);
int32_t paiman_dropoffmaneuver(void);
// The carrier model's carry height for a carried object of the genus (up to 2, or above).
int32_t paiman_CarryHeight(int32_t carrier_type, int32_t carried_genus);
// Lets the carried object go: both links cleared, the object takes the carrier's aim point.
void paiman_ReleaseCarriedObject(CraftRecord *c, int32_t carrier_slot);
// The docking chain from the craft: each call the next object, 0xFFFF at its end or after as
// many objects as a region holds (a looped chain in a restored world ends there).
struct NavChain {
    int32_t next;
    int32_t left;
};
NavChain nav_chain_from(const CraftRecord *head);
int32_t nav_chain_step(NavChain *chain);

// Boarding. The board step docks with the target (or a point) and applies the order plan's effect.
void paiman_initboardmaneuver(void);
int32_t paiman_boardmaneuver(void);
// Gives the object the IFF and team of the context's craft and keeps the capture counts; the
// capture flag goes into capturedBy with the capturing group. Returns the record.
CraftRecord *paiman_TransferObjectToAiTeam(int32_t slot, CraftRecord *craft, uint8_t capture_flag);
// A player's finished boarding: the effect of the plan (names without "player").
void paiman_ApplyBoardingPlanCompletionEffects(uint32_t boarder, uint8_t plan_id, uint8_t order_slot, uint32_t target);

// Hyperspace and the hangar.
void paiman_initintohyperspacemaneuver(void);
int32_t paiman_intohyperspacemaneuver(void);
void paiman_initoutofhyperspacemaneuver(void);
int32_t paiman_outofhyperspacemaneuver(void);
void paiman_initoutofhangarmaneuver(void);
int32_t paiman_outofhangarmaneuver(void);
// Non-zero when the craft has no further hyperspace waypoint; else it targets the next one.
int32_t paiman_AdvanceHyperspaceWaypoint(void);
// The object is a target of an open goal of the player's team in the goal set.
int32_t paiman_IsObjectCurrentPlayerObjectiveTarget(uint8_t goal_set, int32_t player, int32_t slot);
extern const int16_t g_aiCourseOrderSpeedByManeuverPhase[11];

// The battle station's follow override; both do nothing for slot 0xFFFF or player -1.
void paiman_BeginPlayerFollowOverride(int32_t slot, int32_t player);
void paiman_RefreshTarnholdPlayerFollow(int32_t slot, int32_t player);
int32_t paiman_tarnholdfollowmaneuver(void);
