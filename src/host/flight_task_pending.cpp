// Least forms of the services a flight calls, until their own modules arrive. Each line's
// comment names the module that replaces it.
#include "host/flight_task_pending.h"

#include <stdio.h>
#include <string.h>

#include "flight/flight.h"
#include "host/file_io.h"
#include "mission/mission.h"
#include "net/net_session.h"
#include "options/game_config.h"

// gamedata/pilot
struct PilotRecord {
    // The header only forward-declares this struct, so other files can name a PilotRecord through
    // a pointer, reference or extern, but need this definition for its size or a copy. It holds
    // raw bytes with no fields, and its length follows PILOT_RECORD_SIZE in the header.
    uint8_t bytes[PILOT_RECORD_SIZE];
};

// rooms
PilotRecord g_pilotDataSnapshot;                                                               // rooms
// Holds only 0 or 1, since the show function reduces its argument to a yes or no. It is static, so
// code in other files can change it only through the functions here.
static int32_t s_loadingAttached;                                                              // rooms
// Any nonzero argument is stored as 1. An argument of 0 leaves the same state as
// FlightLoading_DetachFrontendSurfaces.
void FlightLoading_ShowInitialProgressScreen(int32_t show) { s_loadingAttached = show != 0; }  // rooms
void FlightLoading_PulseAndDrawProgressScreen(int32_t) {}                                      // rooms
void FlightLoading_DetachFrontendSurfaces(void) { s_loadingAttached = 0; }                     // rooms

// gamedata/string_table

// gamedata/model_texture, gamedata/opt_model

// options (game settings, input, force feedback)
int32_t DInput_Init(void) { return 1; }     // options/input
void DInput_Shutdown(void) {}               // options/input
void ForceFeedback_EnableEffects(void) {}   // options/force_feedback
void ForceFeedback_StopAllEffects(void) {}  // options/force_feedback
void ForceFeedback_ShutdownDevice(void) {}  // options/force_feedback

// flight
int32_t g_flightExitRequest;                             // flight
// The flight globals in this group have static storage, so they begin at zero or null before any
// code runs. That happens once per process: a second flight sees whatever the first one left,
// unless the flight code resets them.
int32_t g_flightReturnToFrontendRequested;               // flight
int32_t g_flightReturnToMissionSetupRequested;           // flight
int32_t g_flightSimSideEffectsSuppressed;                // flight
// Sixteen bits wide, so the largest value is 65535 and a sum stored here wraps: 65535 plus 1
// becomes 0.
uint16_t g_elapsedTicks;                                 // flight
uint32_t g_inputTimestamp;                               // flight
uint32_t g_serverTickTime;                               // flight
int32_t dtMs;                                            // flight
int32_t g_launchAnimDone;                                // hangar
// Null means no film is open. The film functions below test for that before they touch the file,
// and they neither open nor close it.
KelvoVfsFile *g_filmFile;                                // flight/film
// Set to 1 by Flight_StepSimToTime and not cleared there, so a caller that wants to know whether a
// step ran in this pass must zero it first.
int32_t g_flightStepRan;                                 // flight
int32_t g_filmTimestampOverride;                         // flight/film
int32_t g_flightPaused;                                  // flight
int32_t g_skipOddScanlines;                              // flight
int32_t g_hostAbort;                                     // flight
int32_t g_playerAbortFlags[MISSION_MAX_PLAYERS];         // flight
int32_t g_flightDisplaySurfacesActive;                   // flight/display
int32_t Flight_ContinueOptionsModal(void) { return 0; }  // flight
int32_t Flight_PumpWindowMessages(void) { return 0; }    // flight
// No simulation yet: the mission ends when something marks its end as pending.
void Flight_ModernResetHighRateIntegration(void) {}                                     // flight
// The target time is ignored, so the flag is set on every call, even when the time has not moved
// on. g_flightMissionEndPending is left alone, so stepping does not by itself end a mission.
void Flight_StepSimToTime(uint32_t) { g_flightStepRan = 1; }                            // flight
void Flight_UpdateDynamicMusicState(void) {}                                            // flight
void Flight_UpdateFighterWarnings(int32_t) {}                                           // flight
void FeDiskIo_InitGlobalBuffers(void) {}                                                // flight/disk_io
void FeDiskIo_InitResources(void) {}                                                    // flight/disk_io
void FeDiskIo_LoadCockpitModel(void) {}                                                 // flight/disk_io
void FeDiskIo_LoadExteriorModel(void) {}                                                // flight/disk_io
void FeDiskIo_LoadFlightSfxBanks(void) {}                                               // flight/disk_io
int32_t FeDiskIo_ReadAllBytesOrFatal(const char *path, void *buffer, int32_t capacity)  // flight/disk_io
{
    // Reads at most capacity bytes and returns the number read. Only a failed open takes the fatal
    // path; a failed read after that returns 0, the same result as an empty file, so the caller
    // can't tell those two apart.
    KelvoVfsFile *file = File_Open(0, path, "rb");
    if (!file) {
        char message[300];
        // snprintf cuts the message to 299 characters and a terminator, so a very long path loses
        // its tail instead of overrunning the array.
        snprintf(message, sizeof message, "File not found: %s", path);
        File_PrintFatalMessageAndExit(message, -1);
        // Reached only if the fatal call comes back. It keeps the null file out of the size and
        // read calls below.
        return 0;
    }
    int32_t size = File_GetSize(file);
    // A file larger than the buffer is cut, not refused. With a capacity of 4096, a file of 5000
    // bytes gives its first 4096 and returns 4096, so a result equal to capacity may mean that
    // more data was left behind.
    if (size > capacity) size = capacity;
    // The negative test must come before the read, because the cast to unsigned would turn -1 into
    // 4294967295. A negative capacity also ends here, having passed through the clamp above, and
    // gives 0.
    if (size < 0 || !File_ReadCount(file, buffer, (uint32_t)size)) size = 0;
    // Both the good and the failed read pass through this close, so the handle is released on
    // every path that opened it.
    File_Close(file);
    return size;
}
void FeDiskIo_CommitFlightResults(void) {}           // flight/disk_io
void FeDiskIo_FreeModelResources(void) {}            // flight/disk_io
int32_t Film_ReadBytes(void *buffer, int32_t count)  // flight/film
{
    // Gives 1 only when the whole request was read. On failure the pieces already copied stay in
    // the buffer and the file position is not put back, so the caller must not use the buffer
    // after a 0.
    uint8_t *out = (uint8_t *)buffer;
    while (count > 0) {
        // Splits the request into pieces of at most 8192 bytes. A count of 20000 is read as 8192,
        // 8192 and 3616. A count of zero or less skips the loop and succeeds, even with no film
        // open.
        uint32_t piece = count > 8192 ? 8192 : (uint32_t)count;
        // A short piece counts as a failure, just like a missing file, so running into the end of
        // the film part way through a request gives 0. The null test comes first to keep a null
        // handle out of the read.
        if (!g_filmFile || File_ReadPartial(g_filmFile, out, piece) != piece) {
            // The failure is also left in shared state, so code that looks at the playback mode
            // later can see it without having the return value.
            g_filmPlaybackMode = 3;
            return 0;
        }
        out += piece;
        count -= (int32_t)piece;
    }
    return 1;
}
void Film_SeekPastHeaderAndMissionName(void)  // flight/film
{
    // The offset is 132, the sum of 4 and 128. With no film open the call does nothing and reports
    // nothing.
    if (g_filmFile) File_Seek(g_filmFile, 4 + 128, 0);
}
void FlightFilm_FlushWriteBuffer(void) {}                                            // flight/film
void FlightFilm_CloseRecording(void) {}                                              // flight/film
void FlightFilm_SaveTempRecordingWithPrompt(void) {}                                 // flight/film
void FlightAlert_SaveBoxBackground(void) {}                                          // flight/alert
FlightAlertShown g_flightAlertShown;                                                 // flight/alert
void FlightAlert_DrawBox(int32_t style, const char *first, const char *, int32_t y)  // flight/alert
{
    // The count goes up on each call and is not reset here, so a caller that wants the number of
    // boxes for one flight must compare it with an earlier value or clear it. The other fields
    // hold only the latest box.
    g_flightAlertShown.count++;
    g_flightAlertShown.style = style;
    g_flightAlertShown.y = y;
    // The second text is not kept. The first is cut to 159 characters and a terminator, and null
    // is stored as an empty string. Passing it through "%s" keeps percent signs in the text from
    // being read as format codes.
    snprintf(g_flightAlertShown.text, sizeof g_flightAlertShown.text, "%s", first ? first : "");
}
void FlightAlert_RestoreBoxBackground(void) {}                            // flight/alert
int32_t FlightDisplay_Init(void) { return 1; }                            // flight/display
// Gives 1280 whatever the display state is, so row offsets worked out from it must use that same
// figure.
int32_t FlightDisplay_GetPrimarySurfacePitch(void) { return 640 * 2; }    // flight/display
void FlightDisplay_Flip(void) {}                                          // flight/display
void FlightDisplay_SetPaletteRange(int32_t, int32_t, const uint8_t *) {}  // flight/display
// A single slot in which 0 means empty. A second key written before the first is taken replaces
// it, and a key code of 0 can't be queued.
int32_t g_flightInputQueuedKey;                                           // flight/input
int32_t FlightInput_TakeKey(void)                                         // flight/input
{
    int32_t key = g_flightInputQueuedKey;
    // Emptying the slot makes each key come out once: with 27 queued, the first call returns 27
    // and the next returns 0.
    g_flightInputQueuedKey = 0;
    return key;
}
void FlightInput_ResetRuntimeState(void) {}                                                           // flight/input
void FlightLight_InitLocalPlayerPulses(void) {}                                                       // flight/light
void FlightLight_ClearLocalPlayerPulses(void) {}                                                      // flight/light
// Starts at -1 so that slot 0, a real value, can be told apart from no call yet.
int32_t g_crewMeshAnimatedSlot = -1;                                                                  // flight/object
void FlightObject_AnimateCrewMeshRotations(int32_t slot, int32_t) { g_crewMeshAnimatedSlot = slot; }  // flight/object
void FlightPalette_Reset(void) {}                                                                     // flight/palette
void FlightRender_InstallCallbacks(int32_t) {}                                                        // flight/render
void FlightSw_InitLineBuffer(void) {}                                                                 // flight/render
void FlightSurface_Lock(void) {}                                                                      // flight/display
void FlightSurface_Unlock(void) {}                                                                    // flight/display
void FlightSurface_ClearToBlack(void) {}                                                              // flight/display
void FlightText_BuildWidthTables(void) {}                                                             // flight/text
void FlightText_DetectStretchBug(void) {}                                                             // flight/text
void FlightText_SetHardwareGlyphDepth(float) {}                                                       // flight/text
void FlightView_RenderStartupFrame(void) {}  // flight/flight_view
void FlightView_RenderFrame(void) {}         // flight/flight_view

// mission
// A mission loads when its file is there; the backslashes of the flight's path become folders.
int32_t Mission_Init(const char *mission_path)  // mission
{
    // The caller's string is const, so the separators are changed in this copy. It holds 259
    // characters and a terminator; a longer path is cut and then looked up in its cut form.
    char path[260];
    // Null becomes an empty string here, so the loop below needs no null test and both cases are
    // refused together.
    snprintf(path, sizeof path, "%s", mission_path ? mission_path : "");
    for (char *p = path; *p; ++p)
        if (*p == '\\') *p = '/';
    // Refuses a null or empty path before any file is opened.
    if (!path[0]) return 0;
    KelvoVfsFile *file = File_Open(0, path, "rb");
    if (!file) return 0;
    // The file was opened only to learn that it exists. Nothing is read from it, so a result of 1
    // says nothing about its contents.
    File_Close(file);
    return 1;
}
void Mission_InitFlightRuntimeState(void) {}                 // mission
void Mission_SyncPilotNetworkPlayersToSessionSlots(void) {}  // mission
void Tarnhold_Init(void) {}                                  // mission
void Tarnhold_Shutdown(void) {}                              // mission
void TarnholdTunnel_Update(void) {}                          // mission

// hud
int32_t g_messageLogFileRequested;                // hud
void Hud_InitHUD(void) {}                         // hud
void Hud_FreeHUDResources(void) {}                // hud
void Hud_ResetHudRuntimeState(void) {}            // hud
void Hud_ResetFlightMessagePanes(int32_t) {}      // hud
void Hud_AdvanceFlightMessagePaneTimers(void) {}  // hud
void Hud_UpdateFlightMessagePanes(void) {}        // hud
void msg_writeMessageLogFile(void) {}             // hud

// combat/collision
int32_t g_collideSweepAllowUnownedTargets;  // combat/collision
// Needs its explicit value: without one it would start at 0, and a product with it would be 0
// instead of unchanged.
float g_collideRicochetDamageScale = 1.0f;  // combat/collision

// hangar
int32_t g_hangarSceneRegionIdx;                          // hangar
int32_t g_hangarInitialReadyEntryPending;                // hangar
int32_t g_yardSelectedCraftType;                         // hangar
int32_t Hangar_TakeReadyLoopRequest(void) { return 0; }  // hangar
int32_t Hangar_ContinueOptionsModal(void) { return 0; }  // hangar
void Hangar_SetupReadyScene(void) {}                     // hangar
void Hangar_ClearSceneObjectCount(void) {}               // hangar
int32_t Hangar_BeginEnterCraft(int32_t) { return 0; }    // hangar
// The launch finishes at its first update.
int32_t Hangar_UpdateLaunch(int32_t)
{
    // Marks the launch as done whatever tick count is passed. The flag is not cleared here, so it
    // must be zeroed before another launch can be waited for.
    g_launchAnimDone = 1;
    return 0;
}  // hangar
void Hangar_RenderReadyScreen(void) {}     // hangar
void Yard_InitChallengeScene(void) {}      // hangar
void Yard_UpdateChallengeTick(int32_t) {}  // hangar

// classic_render and effects
void *g_objRenderState;                                              // classic_render
int32_t Renderer_CanUseBilinearFiltering(void) { return 1; }         // classic_render
void Renderer_InitD3DRenderStatePresets(void) {}                     // classic_render
int32_t Renderer_FlushTextureCacheAndReturnTrue(void) { return 1; }  // classic_render
void std3D_SetMipmapFilter(int32_t) {}                               // classic_render
void std3D_Close(int32_t) {}                                         // classic_render
void std3D_Shutdown(void) {}                                         // classic_render
void Backdrop_BuildCoordinateBuffers(void) {}                        // classic_render
void Backdrop_FreeCoordinateBuffers(void) {}                         // classic_render
void GlowMark_InitFrameScalesAndPools(void) {}                       // classic_render
void GlowMark_ShutdownFrameScalesAndPools(void) {}                   // classic_render
void RenderBatch_AllocMeshPassBatches(void) {}                       // classic_render
void RenderScene_End3D(void) {}                                      // classic_render
void RenderScene_ResetDepthProjectionScale(void) {}                  // classic_render
void RenderBatch_FreeDataPoolsThunk(void) {}                         // effects
int32_t Debris_InitRubbleModelTables(void) { return 0; }             // effects
void FlightStarfield_Init(void) {}                                   // effects
void FlightStarfield_Shutdown(void) {}                               // effects
void Particle_InitEffectTemplates(void) {}                           // effects

// audio
int32_t g_sfxSideEffectGateOpen;                // audio
void Sound_Init_Sound_Engine(void) {}           // audio
void Sound_Shutdown_Sound_Engine(void) {}       // audio
void Sound_StopAllInstances(void) {}            // audio
void Sound_FlushQueuedEffects(void) {}          // audio
void Sound_Update3DListenerAndSources(void) {}  // audio
void fsfx_ClearSfxNameTable(void) {}            // audio
void fsfx_LoadMissionVoiceSfx(void) {}          // audio
void fsfx_ResetFlightSfxState(int32_t) {}       // audio
void Music_SetState(int32_t) {}                 // audio

// net
int32_t NetSession_InitGameSession(const char *session_name, const char *, int32_t, const char *, int32_t,
                                   int32_t player_count, int32_t)  // net
{
    // A missing name fails before the player count is touched, so the count of an earlier session
    // stays as it was.
    if (!session_name) return 0;
    // Caps the count at 8: a request for 12 is stored as 8, while 3 stays 3. The call still
    // succeeds when the number is lowered, so callers should use the stored count and not the one
    // they asked for.
    g_netSessionPlayerCount = player_count > 8 ? 8 : player_count;
    return 1;
}
void NetSession_Shutdown(void) { g_netSessionPlayerCount = 0; }                          // net
uint32_t NetSession_GetLocalDplayId(void) { return 0; }                                  // net
// Each id gives slot 0, including the local id of 0 returned above, so the two functions agree
// that the local player sits in slot 0.
int32_t NetSession_FindPlayerSlotByDpid(uint32_t) { return 0; }                          // net
int32_t FlightNet_SyncPlayerOptionsAndTaunts(void) { return 1; }                         // net
int32_t g_flightNetMissionStartRefused;                                                  // net
// Answers at once without waiting: 1 normally, 0 while the refusal flag is nonzero. The flag is
// not consumed, so further calls are refused until it is cleared.
int32_t FlightNet_WaitForMissionStart(void) { return !g_flightNetMissionStartRefused; }  // net
void FlightNet_ProcessIncomingPackets(void) {}                                           // net
void FlightNet_SampleAndSendInput(void) {}                                               // net
int32_t g_flightNetStillLoadingPulses;                                                   // net
void FlightNet_SendStillLoadingPulse(void) { g_flightNetStillLoadingPulses++; }          // net
void FlightNet_BroadcastPlayerDisconnected(int32_t) {}                                   // net
void FlightNet_BroadcastPlayerAbort(int32_t) {}                                          // net
void FlightNet_MarkPilotNetworkPlayerLeft(int32_t) {}                                    // net
// Returns null, so a caller must test the result before using it as a string.
const char *FlightNet_GetStatusPlayerName(void) { return nullptr; }                      // net
void FlightSync_QueuePredictedRemoteInputFrames(int32_t) {}                              // net
void FlightSync_CaptureRemotePlayerRenderSamples(void) {}                                // net
void FlightSync_ApplyRemotePlayerRenderSmoothing(void) {}                                // net
void FlightSync_ResetRemotePlayerRenderSmoothing(void) {}                                // net
void FlightSync_ResetWorldMessageBufferCursor(void) {}                                   // net
void Flight_AllocWorldStateBuffers(void) {}                                              // net
void Flight_SaveWorldState(void) {}                                                      // net
void Flight_FreeWorldStateBuffers(void) {}                                               // net

// flight/flight (mission-end check)
int Flight_CheckMissionEndAndExitRequest(void) { return g_flightMissionEndPending; }
