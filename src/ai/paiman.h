// The manoeuvre tables and the flight primitives the manoeuvres share. A manoeuvre never moves
// its craft: it writes goal angles into the controller and modes, rates and the throttle into
// the craft record, which the flight loop's steering step carries out at every step. All of it
// works on the craft of the AI context (g_paiContext, g_curCraft) and allocates nothing.
#pragma once

#include <stdint.h>

#include "ai/pai_plan.h"

typedef void (*AiManeuverInit)(void);
typedef int32_t (*AiManeuverStep)(void);

// Indexed by manoeuvre code 0-40: the start run once when a manoeuvre begins, and the step run
// by the update-course order (non-zero: finished). The manoeuvres not built yet hold the null
// start and the null step; tests may put their own in.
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

// Puts the object under the AI team (the obstacle course's pick-up). Until teams are run: its
// mobile object's team becomes the team.
struct CraftRecord;
void paiman_TransferObjectToAiTeam(int32_t slot, CraftRecord *craft, int32_t team);
