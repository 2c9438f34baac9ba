#include "rooms/flight_handover.h"

#include <stdio.h>
#include <string.h>

#include "audio/frontend_file_stream.h"
#include "audio/frontend_sound.h"
#include "audio/frontend_wave_stream.h"
#include "audio/music.h"
#include "combat_sim/mission_setup.h"
#include "flight/flight_display.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_text.h"
#include "gamedata/string_table.h"
#include "host/flight_task.h"
#include "host/qor_options.h"
#include "host/runtime/time.h"
#include "net/flight_net.h"
#include "net/net.h"
#include "net/net_session.h"
#include "options/game_config.h"
#include "rooms/concourse.h"
#include "rooms/frontend_mission.h"
#include "rooms/mission_briefing.h"
#include "rooms/mission_debrief.h"
#include "rooms/mission_debrief_room.h"
#include "rooms/rooms.h"

int32_t g_frontendFlightPendingLaunch;
PilotRecord g_pilotDataSnapshot;
char g_flightCommandLine[FLIGHT_COMMAND_LINE_BYTES];
char g_filmFilePath[FILM_FILE_PATH_BYTES];
int32_t g_frontendLaunchHumanPlayerCount;
int32_t g_flightLoadingReadyScreenStartTick;
int32_t g_frontendLaunchIsHost;
int32_t g_skipFrontendEntryMovie;
int32_t g_frontendQuickStartLaunchFlag;
int32_t g_frontendReturnMusicState;
int (*g_frontendFlightStartTask)(const char *command_line, const char *film_path) = QorFlightTask_Init;

enum {
    PILOT_MODE = 42,
    PILOT_MISSION_IDS = 46,
    PILOT_HUMAN_PLAYERS = 30,
    PILOT_SESSION_NAME = 74,
    PILOT_RATING = 69278,
    PILOT_RATING_TITLE = 69394,
    SESSION_SINGLE = 2,
    SESSION_HOST = 4,
    STRING_GET_READY = 108,
    STRING_FILM = 1204,
    STRING_RATING_FIRST = 22,
    FONT_TITLE = 15,
    HOST_WAIT_MS = 2000,
    READY_WAIT_MS = 4000,
    BAR_X = 65,
    BAR_Y = 75,
};

static const FrontendRect k_title_rect = {65, 60, 575, 75};

static int32_t pilot_i32(size_t offset)
{
    int32_t v;
    memcpy(&v, g_pilotData.bytes + offset, sizeof v);
    return v;
}
static void put_pilot_i32(size_t offset, int32_t v) { memcpy(g_pilotData.bytes + offset, &v, sizeof v); }

// ---- Ready and launch screens

static void draw_ready_title(void)
{
    FrontendText_DrawCentered(FONT_TITLE, FrontendString_Get(STRING_GET_READY), &k_title_rect, g_colorPaleBlue);
}

int FlightLoading_GetReadyScreen(int32_t frame_counter)
{
    const int single = g_frontendMissionSessionMode == SESSION_SINGLE;
    if (frame_counter == 0) {
        FrontendCursor_Hide();
        g_frontendLaunchIsHost = single || g_frontendMissionSessionMode == SESSION_HOST;
        g_frontendLaunchHumanPlayerCount = single ? 1 : NetSession_GetPlayerCount();
        put_pilot_i32(PILOT_HUMAN_PLAYERS, g_frontendLaunchHumanPlayerCount);
        g_flightLoadingReadyScreenStartTick = (int32_t)GetTickCount();
        FrontImage_RegisterResourceDefault("frontres\\config\\configb.bmp", "background");
        if (!single) FrontImage_DrawSpriteOpaque("background", 0, 0);
        Music_Stop();
        FrontendText_SetGlyphGradientBg(g_colorNearBlack);
    }
    if (!single) {
        draw_ready_title();
        const int32_t waited = (int32_t)GetTickCount() - g_flightLoadingReadyScreenStartTick;
        if (g_frontendLaunchIsHost && waited > HOST_WAIT_MS)
            MissionSetup_BroadcastStatePacket(0);
        else if (waited <= READY_WAIT_MS)
            return 0;
    }
    FrontImage_FreeResourceByName("background");
    FrontendScreen_SetCallbacks(FrontendFlight_LaunchSession, NetSession_ExitStub);
    return 0;
}

int FrontendFlight_LaunchSession(int32_t frame_counter)
{
    if (frame_counter == 0) g_frontendFlightPendingLaunch = 1;
    return 0;
}

int FrontendFlight_HasPendingLaunch(void) { return g_frontendFlightPendingLaunch != 0; }

// ---- The command line

// A name field of at most `bytes` bytes; '~' would end the field early, so it becomes a blank.
static void copy_field(char *out, const void *source, size_t bytes)
{
    memcpy(out, source, bytes);
    out[bytes] = 0;
    for (size_t i = 0; out[i]; i++)
        if (out[i] == '~') out[i] = ' ';
}

int FrontendFlight_BuildCommandLine(char *out, size_t capacity)
{
    if (capacity) out[0] = 0;
    const int32_t mode = pilot_i32(PILOT_MODE);
    if (!g_missionList || mode < 0 || mode >= FRONTEND_MODE_FOLDERS) return 0;
    const int32_t id = pilot_i32(PILOT_MISSION_IDS + 4 * (size_t)mode);
    int32_t found = -1;
    for (int32_t i = 0; i < g_missionCount && found < 0; i++)
        if (g_missionList[(size_t)i * MISSION_LIST_ENTRY_WORDS + MISSION_LIST_NUMBER_WORD] == id) found = i;
    if (found < 0) return 0;
    char file[MISSION_LIST_FILE_NAME_BYTES + 1], player[PILOT_NAME_BYTES + 1] = "", pilot[PILOT_NAME_BYTES + 1];
    char session[PILOT_TITLE_BYTES + 1];
    copy_field(file, g_missionList + (size_t)found * MISSION_LIST_ENTRY_WORDS, MISSION_LIST_FILE_NAME_BYTES);
    if (g_localPilotNetworkPlayerIndex >= 0 && g_localPilotNetworkPlayerIndex < 8)
        copy_field(player,
                   g_pilotData.bytes + PILOT_PER_PLAYER_RECORDS +
                       (size_t)g_localPilotNetworkPlayerIndex * PILOT_PER_PLAYER_BYTES,
                   PILOT_NAME_BYTES);
    copy_field(pilot, g_pilotData.bytes, PILOT_NAME_BYTES);
    copy_field(session, g_pilotData.bytes + PILOT_SESSION_NAME, PILOT_TITLE_BYTES);
    const int windowed = g_optNoFullscreen != 0;
    const int n =
        snprintf(out, capacity, "~%s\\%s~ ~%s~ ~%s~ %u ~%s~ 0 %u %s %s", g_campaignDirNames[mode], file, player, pilot,
                 (unsigned)g_frontendLaunchIsHost, session, (unsigned)g_frontendLaunchHumanPlayerCount,
                 windowed ? "nopageflip" : "pageflip", windowed ? "nofullscreen" : "fullscreen");
    if (n < 0 || (size_t)n >= capacity) {
        if (capacity) out[0] = 0;
        return 0;
    }
    return 1;
}

// ---- Begin and complete

int FrontendFlight_BeginPendingLaunch(void)
{
    if (!g_frontendFlightPendingLaunch) return 0;
    g_frontendFlightPendingLaunch = 0;
    Config_Write();
    Pilot_Save(0);
    FrontendCursor_Hide();
    FrontendWaveStream_Shutdown();
    FrontendFileStream_FreeSlot(1);
    FrontendDisplay_FlipDirectDrawToGDISurface();
    FrontendDisplay_ReleaseSurfacesForFlight();
    FrontendSound_UnloadList("sfx\\sfx.lst");
    FrontendSound_ReleaseForFlight();
    const int multi = NetSession_GetPlayerCount() > 1;
    FrontendDisplay_SelectDriver(Config_GetDisplayDriverIndex(multi));
    FrontendDisplay_SelectActiveDirectDrawDevice();
    MissionSetup_LoadMissionList(pilot_i32(PILOT_MODE));
    g_pilotDataSnapshot = g_pilotData;
    // A mission that is not listed, or a line that does not fit, gives the front end back.
    const int built = FrontendFlight_BuildCommandLine(g_flightCommandLine, sizeof g_flightCommandLine);
    MissionSetup_FreeMissionList();
    if (!built) {
        FrontendFlight_CompleteLaunchSession(0);
        return 0;
    }
    const int film = g_filmFilePath[0] != 0;
    if (film) g_pilotDataSnapshot = g_pilotData;
    if (g_frontendFlightStartTask(g_flightCommandLine, g_filmFilePath)) return 1;
    if (film) g_pilotData = g_pilotDataSnapshot;
    FrontendFlight_CompleteLaunchSession(0);
    return 0;
}

static void install(FrontendScreenUpdateFn update, FrontendScreenExitFn exit)
{
    FrontendScreen_SetCallbacks(update, exit);
    g_screenCallbacksDirty = 0;
    g_frameCounter = 0;
}

static void set_return_music(int32_t state)
{
    g_frontendReturnMusicState = state;
    if (g_gameConfig.datapad_music)
        Music_SetState(state);
    else
        Music_Stop();
}

static int early_mission(void) { return g_frontendMissionLoaded && g_currentMissionId < 7; }

static void return_by_mode(void)
{
    const int32_t mode = pilot_i32(PILOT_MODE);
    if (mode == 4) {
        if (g_frontendQuickStartLaunchFlag) {
            g_frontendQuickStartLaunchFlag = 0;
            g_skipFrontendEntryMovie = 1;
            install(MissionSetup_Update, MissionSetup_Exit);
        } else {
            install(MissionBriefing_Update, MissionBriefing_Exit);
        }
        const int tour = pilot_i32(PILOT_TOUR_FLAG) != 0;
        set_return_music(!g_frontendMissionLoaded ? 1240 : g_currentMissionId <= 6 ? 1210 : tour ? 1230 : 1240);
    } else if (mode == 1 && pilot_i32(PILOT_MISSION_IDS + 4) == 66) {
        install(Concourse_Update, Concourse_Exit);
        set_return_music(1200);
    } else {
        g_skipFrontendEntryMovie = 1;
        if (mode != 1) g_frontendQuickStartLaunchFlag = 0;
        install(MissionSetup_Update, MissionSetup_Exit);
        set_return_music(early_mission() ? 1210 : 1240);
    }
}

void FrontendFlight_CompleteLaunchSession(int32_t flight_result)
{
    const int film = g_filmFilePath[0] != 0;
    if (film) g_pilotData = g_pilotDataSnapshot;
    FrontendDisplay_SelectPrimaryDirectDrawDevice();
    FrontendDisplay_ReinitSurfaces();
    FrontendFileStream_InitSlotBuffer(1, 1024000, 512000);
    FrontendSound_RecreateAfterFlight();
    FrontendSound_LoadList("sfx\\sfx.lst");
    for (int i = 0; i < 2; i++)
        if (!g_gameConfig.use_3d_hardware[i]) g_gameConfig.screenres[i] = 0;
    Music_Stop();
    Music_SetVolume(g_gameConfig.datapad_music_volume * 127 / 10);
    Config_Write();
    snprintf((char *)g_pilotData.bytes + PILOT_RATING_TITLE, PILOT_TITLE_BYTES, "%s",
             FrontendString_Get(pilot_i32(PILOT_RATING) + STRING_RATING_FIRST));
    Pilot_Save(0);
    FrontImage_RebuildPaletteCache();
    FrontendText_SetGlyphGradientBg(g_colorNearBlack);
    FrontImage_RegisterAtlasSprites();
    switch (flight_result) {
        case 0:
            FrontendCursor_Show();
            Net_ShutdownDirectPlaySessionForQuit();
            if (film) {
                g_filmFilePath[0] = 0;
                g_skipFrontendEntryMovie = 1;
                install(FilmRoom_Update, FilmRoom_Exit);
            } else {
                install(Concourse_Update, Concourse_Exit);
            }
            FrontendCursor_Show();
            break;
        case 2:
            if (pilot_i32(PILOT_TOUR_FLAG)) {
                MissionDebrief_Prepare();
                if (g_missionOutcome != 1) MissionDebrief_RestorePilotKeepingTourCounter();
            }
            install(Concourse_Update, Concourse_Exit);
            break;
        case 3:
            FrontendCursor_Show();
            return_by_mode();
            break;
        default:
            install(MissionDebrief_Update, MissionDebrief_Exit);
            break;
    }
}

// ---- Loading screens

int32_t FlightLoading_ProgressBarWidth(int32_t stage) { return stage >= 0 && stage <= 8 ? 495 / (9 - stage) : 0; }

static int attached(void) { return g_flightOverlayOffscreenSurface || g_flightOverlayBackBufferSurface; }

int FlightLoading_AttachFrontendSurfaces(void) { return FlightDisplay_LendOverlaySurfaces(); }

int FlightLoading_DetachFrontendSurfaces(void)
{
    FrontImage_FreeResourceByName("background");
    if (attached()) FlightDisplay_ReturnOverlaySurfaces();
    return 1;
}

int FlightLoading_AreFrontendSurfacesAttached(void) { return attached() ? 1 : 0; }

int FlightLoading_DrawProgressScreen(int32_t stage)
{
    if (stage == -2) {
        FrontImage_RebuildPaletteCache();
        FrontendText_SetGlyphGradientBg(g_colorNearBlack);
        FrontImage_RegisterResourceDefault("frontres\\config\\dpmed.bmp", "background");
        const int32_t mode = pilot_i32(PILOT_MODE);
        if (mode == 1 || mode == 4) FrontendMission_LoadForBriefing();
    }
    FrontImage_DrawSpriteOpaque("background", 0, 0);
    const int32_t title = g_filmFilePath[0] ? STRING_FILM : STRING_GET_READY;
    FrontendText_DrawCentered(FONT_TITLE, FrontendString_Get(title), &k_title_rect, g_colorPaleBlue);
    if (stage >= 0) {
        const int32_t n = FlightLoading_ProgressBarWidth(stage);
        for (int32_t x = BAR_X + 5; x < BAR_X + 5 + n; x++) FrontImage_DrawSpriteOpaque("sbarcenter", x, BAR_Y);
        FrontImage_DrawSpriteOpaque("sbarstart", BAR_X, BAR_Y);
        if (n > 0) FrontImage_DrawSpriteOpaque("sbarspark", BAR_X + 5 + n, BAR_Y);
    }
    FrontendDisplay_PresentFrame();
    return 1;
}

int FlightLoading_ShowInitialProgressScreen(int32_t attach)
{
    const int lent = attach && FlightLoading_AttachFrontendSurfaces();
    return FlightLoading_DrawProgressScreen(lent ? -2 : -1);
}

int FlightLoading_PulseAndDrawProgressScreen(int32_t stage)
{
    FlightNet_SendStillLoadingPulse();
    return FlightLoading_DrawProgressScreen(stage);
}
