// The front end's hand-over to the flight and back: the ready and launch screens, the flight
// command line, the return to the room that comes next, and the loading screens drawn on the
// surfaces the flight display lends while the flight loads. Game thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "gamedata/pilot.h"

enum { FLIGHT_COMMAND_LINE_BYTES = 256, FILM_FILE_PATH_BYTES = 256 };

// 1 while a launch is requested and not yet begun; the port begins it after the front end's tick.
extern int32_t g_frontendFlightPendingLaunch;
// The pilot record at launch; a film's playback overwrites the live record and this restores it.
extern PilotRecord g_pilotDataSnapshot;
extern char g_flightCommandLine[FLIGHT_COMMAND_LINE_BYTES];
// "film\<name>" of the film to play back; empty for a normal flight.
extern char g_filmFilePath[FILM_FILE_PATH_BYTES];
extern int32_t g_frontendLaunchHumanPlayerCount;
extern int32_t g_flightLoadingReadyScreenStartTick;
extern int32_t g_frontendLaunchIsHost;
extern int32_t g_skipFrontendEntryMovie;
extern int32_t g_frontendQuickStartLaunchFlag;
// The music state the last return from a flight chose.
extern int32_t g_frontendReturnMusicState;
// Starts the flight task; QorFlightTask_Init, or a test's recorder.
extern int (*g_frontendFlightStartTask)(const char *command_line, const char *film_path);

// Update callbacks of the ready and launch screens; always 0.
int FlightLoading_GetReadyScreen(int32_t frame_counter);
int FrontendFlight_LaunchSession(int32_t frame_counter);
int FrontendFlight_HasPendingLaunch(void);
// 1 when the flight task started, else 0 with the front end restored.
int FrontendFlight_BeginPendingLaunch(void);
// Restores the front end after a flight with result 0-3 and installs the next room.
void FrontendFlight_CompleteLaunchSession(int32_t flight_result);

// The flight command line of the current mode's current mission into `out`, or with a film to
// play (`g_filmFilePath`) of the mission the film recorded; 0 (and `out` empty) when the mission
// is not in the loaded list, the film's header does not read, or the line would not fit.
// A film's launch departs from the ready screen's rule that the mode's current mission be listed:
// playback flies the film's own mission, so a new pilot, whose mode has none, can play films too.
int FrontendFlight_BuildCommandLine(char *out, size_t capacity);

// Width of the loading bar at stage 0-8: 495 / (9 - stage), 0 outside the stages.
int32_t FlightLoading_ProgressBarWidth(int32_t stage);
// attach: lend the overlay surfaces first; then the first loading screen. 1.
int FlightLoading_ShowInitialProgressScreen(int32_t attach);
// The still-loading pulse and the loading screen of stage 0-8; 1.
int FlightLoading_PulseAndDrawProgressScreen(int32_t stage);
// Stage 0-8, or -1 / -2 for the first screen (-2 with freshly lent surfaces); 1.
int FlightLoading_DrawProgressScreen(int32_t stage);
// 0 when a surface cannot be created.
int FlightLoading_AttachFrontendSurfaces(void);
// Frees "background" and the loading screen's resources; 1.
int FlightLoading_DetachFrontendSurfaces(void);
// "background" and, in modes 1 and 4, the briefing's texts; 1.
int FlightLoading_FreeReadyScreenResources(void);
// The loading screen's body in modes 1 and 4: the briefing's captions, one a row from y = 90,
// at most eight; the rows drawn.
int32_t FlightLoading_DrawBriefingRows(void);
// The body in the other modes: the title, the goal and its text, then the goal line or one line a
// team for at most eight teams; the team lines drawn.
int32_t FlightLoading_DrawGoalLines(void);
int FlightLoading_AreFrontendSurfacesAttached(void);
