// The flight loop's state that the host reads and writes (the rest of the loop comes later).
#pragma once

#include <stdint.h>

#include "flight/flight_light.h"
#include "flight/flight_view.h"
#include "host/runtime/host_clock.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"

// The modal loops the flight step runs over the flight, each one frame a call: the options
// dialog (0 while it runs, then its result), the film-name prompt (null while it runs, then
// the name, empty when cancelled) and the disk prompts' panel, and whether one of them holds
// the frame. The flight display
// fills the record, so the step asks for a modal without reading the display.
struct FlightModalOps {
    int (*is_active)(void);
    int32_t (*run_options)(void);
    const char *(*run_film_name_prompt)(void);
    // The disk prompts' panel: two centred lines over the flight, shown for one frame; one key
    // taken (0 when none waits) and the screen (the band behind it when save_band) put back.
    int32_t (*show_prompt_panel)(const char *first, const char *second, int save_band);
};
extern const FlightModalOps g_flightModalOps;

// The flight's game clock in game ticks.

// Models of the local player's cockpit and exterior (public handles, 0 none).
extern uint16_t g_cockpitModel;
extern uint16_t g_exteriorModel;
extern uint8_t g_exteriorModelLoaded;

// Film and mode state of the flight (the hangar's state is in hangar/hangar.h).
extern int32_t g_filmPlaybackMode;  // 0 none, 1 starting, 2 playing, 3 short read or restart, 4 ended
extern uint8_t g_filmOverlayActive;
extern uint8_t g_filmRecording;   // 0 off, 1 asked for, 2 recording
extern uint8_t g_replayViewMode;  // a film's replay view: camera keys and the message log pause
extern uint8_t g_obstacleCourseModeActive;
extern int32_t g_flightSystemMessagesEnabled;
// -1 normally; otherwise the one object slot the movement pass updates.
extern int32_t g_singleObjectUpdateOverrideIdx;
extern uint8_t g_flightMissionEndPending;
extern uint8_t g_backdropsEnabled;
// Set by the flight task from the settings: human-flown enemies may be found (p, Ctrl+p) and
// identified without inspection.
extern uint8_t g_flightLocatePlayersEnabled;
extern uint8_t g_padlockMouseLookEnabled;

// Flight state that the flight task reads and writes around the flight loop.
extern int32_t g_flightExitRequest;                // 0 none, 1 end the flight, 2 end it and replay the mission
extern uint8_t g_flightReturnToFrontendRequested;  // the player left from the options dialog
extern int32_t g_flightReturnToMissionSetupRequested;
extern int32_t g_hostAbort;
// Called first in every flight-task tick: 0 with no options dialog pending, else the dialog runs
// one frame (Flight_RunOptionsDialogFrame) and the tick does nothing more (1).
int32_t Flight_ContinueOptionsModal(void);
// One frame of the options dialog over the flight: while a front-end modal stays open no key
// reaches the flight; once it closes the settings are applied, the time spent in it is dropped
// and the dialog's result taken (back to the flight, or the dialog's player leaves it). 1.
// Leaving a scored game of mission kind 2 costs the team 2,000 points unless its primary goal
// state (goalCategoryState, as the Space confirmation reads it) is met; the per-player update's
// "runtime state byte" is read as that same state.
int32_t Flight_RunOptionsDialogFrame(void);
// An empty hook of the flight task and the input sender: 0.
int32_t Flight_PumpWindowMessages(void);
// For tests: told of every Flight_PumpWindowMessages (null: nobody).
void Flight_SetWindowMessagePumpObserver(void (*observer)(void *user), void *user);
// Once per host frame before the step: counts the active players, decides whether the mission
// has ended and how the flight ends (g_flightExitRequest); 1 when the flight must end now.
int32_t Flight_CheckMissionEndAndExitRequest(void);
// g_activeFlightPlayerCount = the players whose participation is 1 or 2.
void Flight_UpdateActivePlayerCount(void);
// Two resume markers that the hangar's options dialog sets to -1 when it closes; nothing reads
// them. Returns -1.
extern int32_t g_flightResumeMarkers[2];
int32_t Flight_ResetResumeMarkers(void);

// Countdowns in ticks used across the flight, each reduced by the step length down to 0
// (timer 2 paces the crew animation, timer 10 the weapons' energy pass, 22 object behaviour;
// word 1 the goal pass, 3 and 4 the arrival passes, 5 the message pass).
enum { FLIGHT_GLOBAL_COUNTDOWNS = 23 };
extern uint16_t g_flightGlobalCountdownTimers[FLIGHT_GLOBAL_COUNTDOWNS];
// Once per step after the arrivals: the countdowns, and once per mission second the clock, the
// mission countdown with its warnings, the end-of-battle limits, repairs and object ages.
void Flight_UpdateTimers(void);

// Set by the flight start: the texture cache is flushed on the first frame; the region gate of
// the session runs in its first mode.
extern uint8_t g_flightInitialTextureCacheFlushPending;
extern uint8_t g_flightRegionSessionGateMode;

// The step driver. The world moves only inside Flight_StepSimToTime; everything it reads is game
// time (ticks, 236 a second), never the wall clock, and its integer arithmetic wraps as written.
extern uint16_t g_elapsedTicks;  // the current step's length, or the length one player's update sees
extern uint16_t g_simStepScale;  // 236 / g_elapsedTicks, at least 1
extern int32_t dtMs;             // ticks the caller asks for (target - game time); caps the step
extern uint32_t g_inputTimestamp;
extern uint32_t g_serverTickTime;
extern uint8_t g_pauseState;                      // 0 running, 1 paused, 2 one more step then paused, 3+ fast playback
extern int32_t g_flightSimSideEffectsSuppressed;  // the caller's: 1 while steps only predict
extern int32_t g_flightSideEffectsEnabled;        // 0 while the region pass is outside the local region
extern int32_t g_flightSfxSideEffectGate;         // 1 or 2 while the local frame is applied in multiplayer
extern uint8_t g_flightStepRanThisFrame;          // the flight task clears it
extern int32_t g_filmStepInputTimestamp;
extern int32_t g_filmPlaybackStepCatchupTicks;
extern int32_t g_filmPlaybackTimestampOverrideApplied;
extern int32_t g_lastLocalReplayInputTimestamp;
extern float g_fpsSampleHistory[5];   // slots 1-4 the last four step scales
extern int32_t g_fpsSampleRingIndex;  // 0-3: the next sample goes to slot index + 1
extern CraftRecord *g_curCraft;
extern uint16_t g_curCraftModelIndex;
extern int32_t g_sw3dSkipOddScanlines;

// The step driver, the flight's modes, its countdowns and exit requests, the pending modals and
// the camera's shadow back to a flight's start: nothing paused, recorded or played back, side
// effects on, backdrops on, step scale 1, no single-object override, no camera step remainders,
// no trace hook.
void Flight_ResetLoopState(void);

// Runs steps from g_gameTime to the target; the caller sets dtMs and the suppression flag first
// and sets g_gameTime itself afterwards.
void Flight_StepSimToTime(uint32_t target);
// The input pass of one step: applies every due input frame in time order, then player index.
void Flight_AdvanceOneStep(int32_t target);
void Flight_ModernResetHighRateIntegration(void);
// Stores a step scale in the next slot of the frame-rate sample ring; the hangar's frames use it
// too, so an index they leave is always one the flight step can write through.
void Flight_RecordFrameRateSample(uint16_t step_scale);

// Per-player update: one input frame of one player (0-7).
void Flight_UpdateEntity(int32_t player);
// The player's action code of the step (g_currentActionKey) acted on: keys of flight or of the
// map view, the common keys, then Space, Tab and Return (flight/flight_actions.h).
void Flight_ProcessPlayerActions(int32_t player);
// Steering and speed of the active region's craft, or of g_singleObjectUpdateOverrideIdx alone.
void Flight_UpdateCraftSteeringAndSpeed(void);
void Flight_SlewObjectSpeedTowardTarget(int32_t slot, uint16_t target, int32_t may_slow, uint16_t throttle_factor);
void Flight_RecomputeCraftSpeedFromPowerSettings(int32_t slot);
void Flight_UpdateDivePulloutPitchTarget(int32_t slot);
void Flight_AccelerateHyperspaceSpeed(int32_t slot, int32_t rate);
void Flight_DecelerateHyperspaceSpeed(int32_t slot, int32_t rate);
void FlightObject_UpdatePlayerHyperspaceTransition(int32_t player);
extern int32_t g_hyperspaceFxPhaseLatch;
// The speed a craft's throttle, power settings and boost ask for (throttle factor a, Q16).
uint16_t Flight_ThrottleSpeed(const ObjectSlot *o, const CraftRecord *c, uint16_t a, int32_t any_negative_power);

// State of the per-player update.
extern int32_t g_flightOptionsModalPending;
extern int32_t g_flightOptionsModalPlayerIdx;
extern GameConfig g_flightOptionsModalOldConfig;  // the settings as the dialog found them
extern uint8_t g_flightGraphicsDetailPreset;
extern uint8_t g_flightRenderStatsDumpRequested;
extern uint8_t g_padlockMouseLookIgnoreNextDelta;
extern int32_t g_flightStoredWantedSpeed;
// The blocking pause (Alt+P): while set, each call of the step driver only waits for a key.
extern int32_t g_flightBlockingPauseActive;
// 1 while the blocking pause holds the world this frame (a key ends it).
int32_t Flight_HoldBlockingPause(void);  // the local craft's wanted speed, for force feedback
extern double g_modernTurretAngleRemainders[MISSION_MAX_PLAYERS][3][2];
extern int32_t g_modernMapCameraStepRemainders[MISSION_MAX_PLAYERS][2];

// The playback keys of the current input frame (g_currentInputFrame) and, while the overlay
// shows, its camera moved by the frame's axes and zoom bits; after every played step and on the
// paused tail. The frame's key acts once: it is cleared once read. 1.
int32_t Pause_ProcessInput(void);
// The next (step 1) or previous (-1) slot after `start` that the overlay camera may follow or
// aim at, over the active region's objects up to the end of its statics and wrapping both ways,
// never `excluded`; `start` after a whole lap and in the obstacle course, 0 for an empty range.
int32_t FilmOverlay_FindNextSelectableObject(int32_t start, int32_t step, int32_t excluded);

// Tests see the calls of the step's neighbours through this hook (null: nothing noted).
extern void (*g_flightTraceHook)(const char *name);
void FlightTrace_Note(const char *name);
// Every 59 ticks the state of the interactive music that fits the local player's situation;
// then the music is pumped. Only with the music initialised and on.
void Flight_UpdateDynamicMusicState(void);
// Reset nonzero clears the warning state (flight start). Otherwise, in the local player's
// region, at most every 118 ticks: the radio calls out hostile fighters ahead and behind and
// starship fire at friends; the count of hostile fighters near the player (0 with no scan).
int32_t Flight_UpdateFighterWarnings(int32_t reset);
extern int32_t g_fighterWarningPrevTailAttackerCount, g_fighterWarningPrevForwardThreatCount,
    g_fighterWarningPrevNearbyHostileCount, g_fighterWarningForwardCooldownUntil, g_fighterWarningTailCooldownUntil,
    g_fighterWarningLastScanTime;

// What the flight's settings make of a mission (the flight task sets them before start-up).
extern uint8_t g_flightDifficulty;           // 0 to 2
extern uint8_t g_missionTimeLimitActive;     // 0 none, 255 the mission's own, else minutes
extern uint8_t g_playerFlightGroupWaveMode;  // 0 no further waves, 1 as planned, 2 always 99
extern uint8_t g_missionRandomVariationEnabled;
extern uint8_t g_flightConfNoPilot;  // players bind by the groups' player numbers
