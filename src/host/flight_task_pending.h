// Services of the later subsystems that a flight calls, in the least form that lets a flight
// run from set-up to clean-up. Each group names the module that will own it.
#pragma once

#include <stdint.h>

#include "mission/player.h"
#include "platform/vfs.h"

// gamedata/pilot
enum { PILOT_RECORD_SIZE = 152076 };
struct PilotRecord;
extern PilotRecord g_pilotData;
int Pilot_Save(int use_temporary_name);

// rooms (launch hand-over and loading screen)
extern PilotRecord g_pilotDataSnapshot;
void FlightLoading_ShowInitialProgressScreen(int32_t show);
void FlightLoading_PulseAndDrawProgressScreen(int32_t step);
void FlightLoading_DetachFrontendSurfaces(void);
int32_t FlightLoading_AreFrontendSurfacesAttached(void);

// gamedata/string_table
extern const char *g_strDiskIoMessages[64];

// gamedata/model_texture and opt_model
extern int32_t g_useHardware3D;
extern int32_t g_keepFullResTextures;
extern int32_t g_flightRenderToFrontend;
extern int32_t g_loadingModel;
void D3DInfo_ReleaseAll(void);

// flight (flight loop, display, film, disk i/o)
extern KelvoVfsFile *g_filmFile;
extern int32_t g_flightStepRan;
extern int32_t g_filmTimestampOverride;
extern int32_t g_flightPaused;
extern int32_t g_skipOddScanlines;
extern int32_t g_hostAbort;
extern int32_t g_playerAbortFlags[MISSION_MAX_PLAYERS];
extern int32_t g_flightDisplaySurfacesActive;
int32_t Flight_ContinueOptionsModal(void);
int32_t Flight_PumpWindowMessages(void);
int32_t Flight_CheckMissionEndAndExitRequest(void);
void Flight_ModernResetHighRateIntegration(void);
void Flight_StepSimToTime(uint32_t target);
void Flight_UpdateDynamicMusicState(void);
void Flight_UpdateFighterWarnings(int32_t reset);
void FeDiskIo_InitGlobalBuffers(void);
void FeDiskIo_InitResources(void);
void FeDiskIo_LoadCockpitModel(void);
void FeDiskIo_LoadExteriorModel(void);
void FeDiskIo_LoadFlightSfxBanks(void);
int32_t FeDiskIo_ReadAllBytesOrFatal(const char *path, void *buffer, int32_t capacity);
void FeDiskIo_CommitFlightResults(void);
void FeDiskIo_FreeModelResources(void);
int32_t Film_ReadBytes(void *buffer, int32_t count);
void Film_SeekPastHeaderAndMissionName(void);
void FlightFilm_FlushWriteBuffer(void);
void FlightFilm_CloseRecording(void);
void FlightFilm_SaveTempRecordingWithPrompt(void);
void FlightAlert_SaveBoxBackground(void);
// Until the alert boxes are drawn: how many were shown, and the last one's style, text and place.
struct FlightAlertShown {
    int32_t count;
    int32_t style, y;
    char text[160];
};
extern FlightAlertShown g_flightAlertShown;
void FlightAlert_DrawBox(int32_t style, const char *first, const char *second, int32_t y);
void FlightAlert_RestoreBoxBackground(void);
int32_t FlightDisplay_Init(void);
int32_t FlightDisplay_GetPrimarySurfacePitch(void);
void FlightDisplay_Flip(void);
void FlightDisplay_FreeSurfaces(void);
int32_t FlightDisplay_IsFrontendModalActive(void);
void FlightDisplay_SetPaletteRange(int32_t first, int32_t count, const uint8_t *rgb);
// 0 when the flight's key queue is empty, else the next key code. Until the flight input
// exists the queue holds at most the one key put here.
extern int32_t g_flightInputQueuedKey;
int32_t FlightInput_TakeKey(void);
void FlightInput_ResetRuntimeState(void);
void FlightLight_InitLocalPlayerPulses(void);
void FlightLight_ClearLocalPlayerPulses(void);
// Until the crew meshes exist, the last craft slot animated.
extern int32_t g_crewMeshAnimatedSlot;
void FlightObject_AnimateCrewMeshRotations(int32_t craft_slot, int32_t reset);
void FlightPalette_Reset(void);
void FlightRender_InstallCallbacks(int32_t set);
void FlightSw_InitLineBuffer(void);
void FlightSurface_Lock(void);
void FlightSurface_Unlock(void);
void FlightSurface_ClearToBlack(void);
void FlightText_BuildWidthTables(void);
void FlightText_DetectStretchBug(void);
void FlightText_SetHardwareGlyphDepth(float depth);
void FlightView_RenderStartupFrame(void);
void FlightView_RenderFrame(void);

// mission
int32_t Mission_Init(const char *mission_path);
void Mission_InitFlightRuntimeState(void);
void Mission_SyncPilotNetworkPlayersToSessionSlots(void);
void Tarnhold_Init(void);
void Tarnhold_Shutdown(void);
void TarnholdTunnel_Update(void);
extern int32_t g_regionObjectSlotEnd;

// hud
void Hud_InitHUD(void);
void Hud_FreeHUDResources(void);
void Hud_ResetHudRuntimeState(void);
void Hud_ResetFlightMessagePanes(int32_t flag);
void Hud_AdvanceFlightMessagePaneTimers(void);
void Hud_UpdateFlightMessagePanes(void);
void msg_writeMessageLogFile(void);
extern int32_t g_messageLogFileRequested;

// combat/collision
extern int32_t g_collideSweepAllowUnownedTargets;
extern float g_collideRicochetDamageScale;

// hangar
extern int32_t g_hangarSceneRegionIdx;            // the last mission region holds the hangar
extern int32_t g_hangarInitialReadyEntryPending;  // set before a flight's first entry
extern int32_t g_yardSelectedCraftType;           // 0 none chosen
int32_t Hangar_TakeReadyLoopRequest(void);
int32_t Hangar_ContinueOptionsModal(void);
void Hangar_SetupReadyScene(void);
void Hangar_ClearSceneObjectCount(void);
int32_t Hangar_BeginEnterCraft(int32_t craft);
int32_t Hangar_UpdateLaunch(int32_t ticks);
void Hangar_RenderReadyScreen(void);
void Yard_InitChallengeScene(void);
void Yard_UpdateChallengeTick(int32_t ticks);

// classic_render and effects
int32_t Renderer_CanUseBilinearFiltering(void);
void Renderer_InitD3DRenderStatePresets(void);
int32_t Renderer_FlushTextureCacheAndReturnTrue(void);
void std3D_SetMipmapFilter(int32_t level);
void std3D_Close(int32_t flag);
void std3D_Shutdown(void);
void Backdrop_BuildCoordinateBuffers(void);
void Backdrop_FreeCoordinateBuffers(void);
void GlowMark_InitFrameScalesAndPools(void);
void GlowMark_ShutdownFrameScalesAndPools(void);
void RenderBatch_AllocMeshPassBatches(void);
void RenderBatch_FreeDataPoolsThunk(void);
void RenderScene_End3D(void);
void RenderScene_ResetDepthProjectionScale(void);
int32_t Debris_InitRubbleModelTables(void);
void FlightStarfield_Init(void);
void FlightStarfield_Shutdown(void);
void Particle_InitEffectTemplates(void);
extern void *g_objRenderState;

// audio
void Sound_Init_Sound_Engine(void);
void Sound_Shutdown_Sound_Engine(void);
void Sound_StopAllInstances(void);
void Sound_FlushQueuedEffects(void);
void Sound_Update3DListenerAndSources(void);
void fsfx_ClearSfxNameTable(void);
void fsfx_LoadMissionVoiceSfx(void);
void fsfx_ResetFlightSfxState(int32_t clear_slots);
extern int32_t g_sfxSideEffectGateOpen;
void Music_PauseIfInitialized(void);
void Music_ResumeIfInitialized(void);
void Music_SetState(int32_t state);

// options (input and force feedback)
int32_t DInput_Init(void);
void DInput_Shutdown(void);
void ForceFeedback_EnableEffects(void);
void ForceFeedback_StopAllEffects(void);
void ForceFeedback_ShutdownDevice(void);

// net
int32_t NetSession_InitGameSession(const char *session_name, const char *pilot_name, int32_t local_player,
                                   const char *game_name, int32_t network_type, int32_t player_count,
                                   int32_t in_progress);
void NetSession_Shutdown(void);
int32_t NetSession_GetPlayerCount(void);
uint32_t NetSession_GetLocalDplayId(void);
int32_t NetSession_FindPlayerSlotByDpid(uint32_t id);
int32_t FlightNet_SyncPlayerOptionsAndTaunts(void);
// Until the session exchange exists, the start is refused only while this is set.
extern int32_t g_flightNetMissionStartRefused;
int32_t FlightNet_WaitForMissionStart(void);
void FlightNet_ProcessIncomingPackets(void);
void FlightNet_SampleAndSendInput(void);
// Until the session sends packets, the still-loading pulses sent.
extern int32_t g_flightNetStillLoadingPulses;
void FlightNet_SendStillLoadingPulse(void);
void FlightNet_BroadcastPlayerDisconnected(int32_t player);
void FlightNet_BroadcastPlayerAbort(int32_t player);
void FlightNet_MarkPilotNetworkPlayerLeft(int32_t player);
const char *FlightNet_GetStatusPlayerName(void);
void FlightSync_QueuePredictedRemoteInputFrames(int32_t ticks);
void FlightSync_CaptureRemotePlayerRenderSamples(void);
void FlightSync_ApplyRemotePlayerRenderSmoothing(void);
void FlightSync_ResetRemotePlayerRenderSmoothing(void);
void FlightSync_ResetWorldMessageBufferCursor(void);
void Flight_AllocWorldStateBuffers(void);
void Flight_SaveWorldState(void);
void Flight_FreeWorldStateBuffers(void);
