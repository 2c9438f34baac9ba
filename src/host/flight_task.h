// The flight task: the flight engine as one resumable task of the game port. Each tick runs
// at most one step of its phase machine, from session set-up to clean-up.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include "gamedata/pilot.h"

#include "mission/player.h"
#include "platform/vfs.h"

enum QorFlightPhase {
    QOR_FLIGHT_PHASE_NONE = 0,
    QOR_FLIGHT_PHASE_SETUP = 1,
    QOR_FLIGHT_PHASE_LOADING = 2,
    QOR_FLIGHT_PHASE_ENTRY = 3,
    QOR_FLIGHT_PHASE_HANGAR = 4,
    QOR_FLIGHT_PHASE_SYNC = 5,
    QOR_FLIGHT_PHASE_FLIGHT = 6,
    QOR_FLIGHT_PHASE_END = 7,
    QOR_FLIGHT_PHASE_CLEANUP = 8,
    QOR_FLIGHT_PHASE_COMPLETE = 9,
};

enum { QOR_FLIGHT_TICK_US = 4000, QOR_FLIGHT_LOADING_MIN_MS = 3000 };

// The words of the flight command line and the switches found after them.
struct QorFlightCommand {
    char mission_path[260];
    char session_name[128];
    char pilot_name[128];
    char local_player[16];
    char game_name[128];
    char unused[16];
    char player_count[16];
    int32_t no_pilot, no_dinput, no_sfx, no_music, no_voice, in_progress, new_net;
    int32_t fullscreen;  // -1 unchanged, else 0 or 1
    int32_t page_flip;   // -1 unchanged, else 0 or 1
};

// What the game settings and marker files make of this flight.
struct QorFlightSettings {
    int32_t copy;  // 0 single-player, 1 multiplayer settings
    int32_t flicker, riva, powervr;
    int32_t async_flag;
    int32_t brightness_q8;
    int32_t backdrops, debris;
    int32_t star_divisor;
    int32_t bilinear, palettized, mipmap_filter;
    int32_t hit_effects, particle_effects, trails;
    float lod_scale, mip_lod_scale;
    int32_t texture_res, explosion_res, local_lights;
    int32_t specular, diffuse;
    int32_t resolution_mode;
    int32_t difficulty, collisions;
    int32_t craft_jumping, locate_players, random_variation, wave_mode;
    int32_t time_limit_state, team_time_limit, ai_opponents, impact_bounce;
    int32_t mission_category;
    int32_t yard_challenge;  // -1 none chosen
    int32_t yard_challenge_mode;
};

// The projection a resolution mode sets.
struct QorFlightProjection {
    int32_t width, height;
    int32_t scale, half_scale;
    float scale_f, per512, hud_scale, point_sprite_scale;
};

struct QorFlightTaskState {
    int32_t active, complete, result;
    int32_t phase, loading_stage;
    uint32_t loading_start_ms;
    uint64_t next_wake_us;
    int32_t film_given, restart, direct_cleanup, hangar_continuation;
    int32_t pending_hangar_ticks;
    int32_t dinput_on;
    int32_t mission_started;  // Mission_Init succeeded and its buffers are live
    int32_t film_played;      // a film was replayed: the pilot is not saved
    int32_t pilot_kept;       // g_pilotBeforeFilm holds the live pilot until the flight ends
    uint32_t sound_start_ms;
    int32_t start_in_space;
    uint32_t last_sound_update;
    int32_t countdown, crew_countdown;
};

extern QorFlightTaskState g_flightTask;
extern QorFlightCommand g_flightCommand;
extern QorFlightSettings g_flightSettings;
extern QorFlightProjection g_flightProjection;
// The live pilot, kept while a played film flies its own record in its place (the simulation
// reads the pilot, so a replay matches its recording only with the recording's pilot); put back
// when the flight ends, however it ends, before anything may save the pilot.
extern PilotRecord g_pilotBeforeFilm;
extern uint8_t g_flightPalette[256 * 3];
// PowerVR mode, from the "powervr.txt" marker of the game data.
extern uint8_t g_flightConfPowerVr;
// The network status levels (0 none to 3) the HUD's ping and lag labels show; they stay 0 until
// the session measures them.
extern int32_t g_pingIndicator, g_lagIndicator;
// The local player's record as it was when a flight ended without flying.
extern PlayerRecord g_localPlayerSnapshotOnFlightExit;

// 1 with the words and switches filled, 0 with the reason in `error`.
int QorFlightTask_ParseCommandLine(const char *command_line, QorFlightCommand *out, char *error, int error_size);
const QorFlightProjection *QorFlightTask_ProjectionForMode(int32_t mode);
// The flight settings from the game settings copy (0 single-player, 1 multiplayer).
void QorFlightTask_ApplySettings(int32_t copy);

int QorFlightTask_Init(const char *command_line, const char *film_path);
void QorFlightTask_Tick(void);
int32_t QorFlightTask_Shutdown(void);
int32_t QorFlightTask_IsActive(void);
int32_t QorFlightTask_IsComplete(void);
int32_t QorFlightTask_GetResult(void);
// The mission file of the last flight whose mission did not load, for the front end to name it
// to the player once: 1 with the path in `out` (cut to fit), and it is forgotten; 0 when the last
// flight's mission loaded, or it was taken already.
int QorFlightTask_TakeMissionNotLoaded(char *out, size_t capacity);
uint64_t QorFlightTask_NextWakeDelayUs(void);
void QorFlightTask_InitProjectionAndPalette(void);
// 1 when a flight starts in space, 0 when it begins in the hangar loop: more than one player,
// mission kind 5 or film playback start in space; a briefing-room mission (the pilot's flag)
// only as current mission 50 or 51, an obstacle-course flight only with a fixed challenge, any
// other mission unless its kind is 6 or 7.
int32_t QorFlightTask_StartsInSpace(int32_t players, const PilotRecord *pilot, int32_t course_mode, int32_t kind,
                                    int32_t film_playback);

// Flight phase pacing.
enum {
    QOR_FLIGHT_HOST_TIMEOUT_TICKS = 7080,
    QOR_FLIGHT_AHEAD_RECOVERY_TICKS = 1652,
    QOR_FLIGHT_MISSION_END_SLACK = 1180
};

struct QorFlightPacingState {
    uint32_t last_step_target;
    uint32_t predicted_frame_delta;
    uint32_t last_sound_update;
    int32_t recovery_countdown_state;
    int32_t recovery_active;
    int32_t recovery_failed;
    uint32_t recovery_pulse_sum;
    int32_t lag_indicator;
    int32_t ping_indicator;
    uint32_t film_catchup_ticks;
    uint32_t last_local_replay_timestamp;
};

extern QorFlightPacingState g_flightPacing;
// How far the local clock may lead the server, the correction applied to it and the ticks waited
// for the host are the network code's (net/flight_net.h).

void QorFlightTask_ResetPacing(void);
// One tick of the flight phase.
void QorFlightTask_RunFlightPhase(void);
uint32_t QorFlightTask_SmoothedStepTarget(uint32_t raw_target, uint32_t game_time);
int32_t QorFlightTask_UpdateHangarFromFlightFrame(int32_t ticks);
int32_t QorFlightTask_WaitForFrameStepDue(void);
void QorFlightTask_RenderFrameAndAudio(const uint32_t marks[3]);
// Multiplayer clock discipline toward server tick time + lead allowance.
void QorFlightTask_DisciplineClock(void);
int32_t QorFlightTask_LagIndicator(uint32_t lag);
// 1 to continue the flight; 0 while the wait goes on (one pass per tick) or when the flight ended.
int32_t QorFlightTask_RunMultiplayerAheadRecovery(void);
