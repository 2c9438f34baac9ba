/*
 * Takes the front end into a flight and back again, and draws the loading screens in between. The
 * ready screen waits for the other players, FrontendFlight_LaunchSession raises a pending flag,
 * and FrontendFlight_BeginPendingLaunch gives up surfaces, sounds and buffers, builds the command
 * line and starts the flight. FrontendFlight_CompleteLaunchSession rebuilds what was given up and
 * installs the room that fits the result; a launch that fails goes through it as well. A non-empty
 * g_filmFilePath marks the flight as a film: it changes the mission field, the loading screen and
 * the room returned to, and has the pilot record restored from its snapshot.
 */
#include "rooms/flight_handover.h"
#include "gamedata/pilot.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio/frontend_file_stream.h"
#include "audio/frontend_sound.h"
#include "audio/frontend_wave_stream.h"
#include "audio/music.h"
#include "combat_sim/mission_setup.h"
#include "flight/film.h"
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
#include "net/net_session.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "platform/log.h"
#include "rooms/briefing_script.h"
#include "rooms/concourse.h"
#include "rooms/film_room.h"
#include "rooms/frontend_mission.h"
#include "rooms/mission_briefing.h"
#include "rooms/mission_debrief.h"
#include "rooms/mission_debrief_room.h"
#include "rooms/room_strings.h"
#include "rooms/rooms.h"

// The front-end strings this room reads by number.
enum { FLIGHT_HANDOVER_STRINGS(ROOM_STRING_NAME) };

// Raised on frame 0 of the launch screen and lowered as soon as the launch begins, so one pass
// through that screen starts one flight.
int32_t g_frontendFlightPendingLaunch;
// The pilot as it was at launch. It is put back after a film, so that playback leaves no mark on
// the saved record.
PilotRecord g_pilotDataSnapshot;
char g_flightCommandLine[FLIGHT_COMMAND_LINE_BYTES];
char g_filmFilePath[FILM_FILE_PATH_BYTES];
int32_t g_frontendLaunchHumanPlayerCount;
int32_t g_flightLoadingReadyScreenStartTick;
int32_t g_frontendLaunchIsHost;
int32_t g_skipFrontendEntryMovie;
int32_t g_frontendQuickStartLaunchFlag;
int32_t g_frontendReturnMusicState;
// Nonzero means that the flight has started; 0 sends the front end back to its rooms with result
// 0.
int (*g_frontendFlightStartTask)(const char *command_line, const char *film_path) = QorFlightTask_Init;

constexpr int32_t FONT_TEXT = 10;
constexpr int32_t BRIEFING_ROW_FIRST_Y = 90;
constexpr int32_t BRIEFING_ROW_STEP = 42;
// Agrees with the row count: the eighth row starts at 90 + 7 * 42 = 384 and a ninth would start at
// 426.
constexpr int32_t BRIEFING_ROW_LIMIT_Y = 426;
constexpr int32_t BRIEFING_ROWS = 8;
constexpr int32_t GOAL_LINE_STEP = 30;
// More teams would run past the screen's foot and past the settings' goal table.
constexpr int32_t GOAL_TEAMS_SHOWN = 8;
constexpr int32_t SCRATCH_BYTES_PER_QUARTER_BIT = 307200;
constexpr int32_t FONT_TITLE = 15;
constexpr int32_t HOST_WAIT_MS = 2000;
constexpr int32_t READY_WAIT_MS = 4000;
constexpr int32_t BAR_X = 65;
constexpr int32_t BAR_Y = 75;

static const FrontendRect k_title_rect = {65, 60, 575, 75};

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
        // The transport knows who hosts and who has reported ready; a single player is both.
        g_frontendLaunchIsHost = single || Net_IsHost();
        g_frontendLaunchHumanPlayerCount = single ? 1 : Net_CountReadyPlayers();
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_GAME_MODE, g_frontendLaunchHumanPlayerCount);
        // Both waits below are measured from this tick, so it is set once, on frame 0.
        g_flightLoadingReadyScreenStartTick = (int32_t)GetTickCount();
        FrontImage_RegisterResourceDefault("frontres\\config\\configb.bmp", "background");
        if (single) {
            FrontendDisplay_ClearBackBuffer();
        } else {
            // The offscreen copy is what the toolkit restores from, so both hold the picture.
            FrontImage_DrawSpriteOpaque("background", 0, 0);
            if (FrontendDisplay_LockOffscreenSurface()) {
                FrontImage_DrawSpriteOpaque("background", 0, 0);
                FrontendDisplay_UnlockOffscreenSurface(1);
            }
            FrontendText_ResetGlyphScratch();
        }
        Music_Stop();
        FrontendText_SetGlyphGradientBg(g_colorNearBlack);
    }
    // A single player skips the title and the wait and goes on within frame 0.
    if (!single) {
        draw_ready_title();
        const int32_t waited = (int32_t)GetTickCount() - g_flightLoadingReadyScreenStartTick;
        // The host sends the state and goes on after 2000 ms, the others after 4000. At 2500 ms a
        // host falls through to the launch while another player still returns 0, which leaves the
        // others time to receive the state.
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
    // Later frames must not raise it again, or the launch would begin a second time.
    if (frame_counter == 0) g_frontendFlightPendingLaunch = 1;
    return 0;
}

int FrontendFlight_HasPendingLaunch(void) { return g_frontendFlightPendingLaunch != 0; }

// ---- The command line

// A name field of at most `bytes` bytes; '~' would end the field early, so it becomes a blank.
static void copy_field(char *out, const void *source, size_t bytes)
{
    // The source may fill its field without a terminator, so one is added behind the copy and
    // `out` must hold bytes + 1.
    memcpy(out, source, bytes);
    out[bytes] = 0;
    for (size_t i = 0; out[i]; i++)
        if (out[i] == '~') out[i] = ' ';
}

// The first field: the current mode's folder and current mission's file; for a film, the mission
// the film recorded, which is what its playback flies whatever the pilot's mode holds (a new
// pilot's holds none).
static int mission_field(char *out, size_t capacity)
{
    if (g_filmFilePath[0]) {
        char recorded[FILM_PATH_BYTES];
        if (!Film_ReadRecordedMissionPath(g_filmFilePath, recorded, sizeof recorded)) {
            Kelvo_LogWarn("qor.film",
                          "film %s is missing, empty or damaged: its header names no mission; it does not play",
                          g_filmFilePath);
            return 0;
        }
        // copy_field adds a terminator, so a path exactly as long as the capacity does not fit
        // either.
        if (strlen(recorded) >= capacity) return 0;
        copy_field(out, recorded, strlen(recorded));
        return 1;
    }
    const int32_t mode = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE);
    // The mode indexes g_campaignDirNames below, so one outside the folders is refused, as is a
    // search without a list.
    if (!g_missionList || mode < 0 || mode >= FRONTEND_MODE_FOLDERS) return 0;
    // One 4-byte mission id per mode: mode 4 reads 16 bytes behind the first.
    const int32_t id = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_MODE_MISSIONS + 4 * (size_t)mode);
    int32_t found = -1;
    // The search stops at the first entry with the id, so a duplicate further down is ignored.
    for (int32_t i = 0; i < g_missionCount && found < 0; i++)
        if (g_missionList[i].missionId == id) found = i;
    if (found < 0) return 0;
    char file[MISSION_LIST_FILE_NAME_BYTES + 1];
    copy_field(file, g_missionList[found].fileName, MISSION_LIST_FILE_NAME_BYTES);
    const int n = snprintf(out, capacity, "%s\\%s", g_campaignDirNames[mode], file);
    // A path that was cut short counts as a failure, since it would name another file.
    return n >= 0 && (size_t)n < capacity;
}

int FrontendFlight_BuildCommandLine(char *out, size_t capacity)
{
    // Emptied first, so a failure leaves no line from an earlier launch in the buffer.
    if (capacity) out[0] = 0;
    char mission[FLIGHT_COMMAND_LINE_BYTES];
    if (!mission_field(mission, sizeof mission)) return 0;
    // Stays empty unless the local player's index is 0 to 7, the range accepted for a roster
    // entry; the field is still written, as "~~".
    char player[PILOT_NAME_BYTES + 1] = "", pilot[PILOT_NAME_BYTES + 1];
    char session[PILOT_TITLE_BYTES + 1];
    if (g_localPilotNetworkPlayerIndex >= 0 && g_localPilotNetworkPlayerIndex < 8)
        copy_field(
            player,
            g_pilotData.bytes + PILOT_OFFSET_ROSTER + (size_t)g_localPilotNetworkPlayerIndex * PILOT_ROSTER_ENTRY_BYTES,
            PILOT_NAME_BYTES);
    copy_field(pilot, g_pilotData.bytes, PILOT_NAME_BYTES);
    copy_field(session, g_pilotData.bytes + PILOT_OFFSET_TITLE, PILOT_TITLE_BYTES);
    const int windowed = g_optNoFullscreen != 0;
    // The order of the fields is fixed. A single player flying full screen with no roster index
    // gives, for example, "~dir\file~ ~~ ~Ace~ 1 ~Title~ 0 1 pageflip fullscreen".
    const int n = snprintf(out, capacity, "~%s~ ~%s~ ~%s~ %u ~%s~ 0 %u %s %s", mission, player, pilot,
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
    // Lowered before anything can fail, so a launch that does not succeed is not tried again on
    // the next frame.
    g_frontendFlightPendingLaunch = 0;
    // Settings and pilot are written while the front end is still whole, before anything is
    // released.
    Config_Write();
    Pilot_Save(0);
    FrontendCursor_Hide();
    FrontendWaveStream_Shutdown();
    FrontImage_FreeAtlasResources();
    FrontendCursor_FreeResources();
    free(g_frontendDisplayLifecycleScratch);
    // Cleared because FrontendFlight_CompleteLaunchSession frees this pointer again before it
    // allocates a new buffer.
    g_frontendDisplayLifecycleScratch = nullptr;
    free(g_offscreenBackupBuffer);
    g_offscreenBackupBuffer = nullptr;
    FrontendFileStream_FreeSlot(1);
    FrontendDisplay_FlipDirectDrawToGDISurface();
    FrontendDisplay_ReleaseSurfacesForFlight();
    // The released back buffer's pixels are gone: nothing may draw through the old pointer.
    g_drawSurfacePtr = nullptr;
    FrontendSound_UnloadList("sfx\\sfx.lst");
    FrontendSound_ReleaseForFlight();
    const int multi = NetSession_GetPlayerCount() > 1;
    FrontendDisplay_SelectDriver(Config_GetDisplayDriverIndex(multi));
    FrontendDisplay_SelectActiveDirectDrawDevice();
    // mission_field looks the current mission up in this list, so it is loaded just for the
    // command line and freed again below, whether or not the line was built.
    MissionSetup_LoadMissionList(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE));
    // Must precede the first way out: for a film, FrontendFlight_CompleteLaunchSession copies the
    // snapshot back, and without this line an unreadable film would replace the pilot with an
    // older one.
    g_pilotDataSnapshot = g_pilotData;
    // A mission that is not listed (a film names its own), a film without a readable header, or a
    // line that does not fit, gives the front end back.
    const int built = FrontendFlight_BuildCommandLine(g_flightCommandLine, sizeof g_flightCommandLine);
    MissionSetup_FreeMissionList();
    if (!built) {
        // The front end is already dismantled here, so even a launch that never started needs the
        // full rebuild.
        FrontendFlight_CompleteLaunchSession(0);
        return 0;
    }
    const int film = g_filmFilePath[0] != 0;
    if (film) g_pilotDataSnapshot = g_pilotData;
    // On success nothing is rebuilt here: the front end stays dismantled while the flight runs.
    if (g_frontendFlightStartTask(g_flightCommandLine, g_filmFilePath)) return 1;
    if (film) g_pilotData = g_pilotDataSnapshot;
    FrontendFlight_CompleteLaunchSession(0);
    return 0;
}

static void install(FrontendScreenUpdateFn update, FrontendScreenExitFn exit)
{
    FrontendScreen_SetCallbacks(update, exit);
    g_screenCallbacksDirty = 0;
    // Room updates set themselves up on frame 0, as FilmRoom_Update does, so the count starts
    // again for the new one.
    g_frameCounter = 0;
}

static void set_return_music(int32_t state)
{
    // The state is remembered even when the datapad music is off and nothing plays.
    g_frontendReturnMusicState = state;
    if (g_gameConfig.datapad_music)
        Music_SetState(state);
    else
        Music_Stop();
}

// Mission ids up to 6, and only while a mission is loaded; otherwise the id says nothing.
static int early_mission(void) { return g_frontendMissionLoaded && g_currentMissionId < 7; }

static void return_by_mode(void)
{
    const int32_t mode = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE);
    if (mode == 4) {
        if (g_frontendQuickStartLaunchFlag) {
            // The quick start counts for one return; the next flight in this mode goes back to the
            // briefing unless the flag is set again.
            g_frontendQuickStartLaunchFlag = 0;
            g_skipFrontendEntryMovie = 1;
            install(MissionSetup_Update, MissionSetup_Exit);
        } else {
            install(MissionBriefing_Update, MissionBriefing_Exit);
        }
        const int tour = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG) != 0;
        // Read from left to right: no mission loaded gives 1240, ids up to 6 give 1210, and a
        // later id gives 1230 on a tour and 1240 off it. Mission 12 on a tour thus plays 1230.
        set_return_music(!g_frontendMissionLoaded ? 1240 : g_currentMissionId <= 6 ? 1210 : tour ? 1230 : 1240);
    } else if (mode == 1 && Pilot_GetInt(&g_pilotData, PILOT_OFFSET_MODE_MISSIONS + 4) == 66) {
        // The id tested is mode 1's own entry, 4 bytes behind the first. This case must stand
        // before the general one, which would take mode 1 to the mission setup.
        install(Concourse_Update, Concourse_Exit);
        set_return_music(1200);
    } else {
        g_skipFrontendEntryMovie = 1;
        // Mode 1 leaves the quick-start flag as it was; the other modes that come here clear it.
        if (mode != 1) g_frontendQuickStartLaunchFlag = 0;
        install(MissionSetup_Update, MissionSetup_Exit);
        set_return_music(early_mission() ? 1210 : 1240);
    }
}

void FrontendFlight_CompleteLaunchSession(int32_t flight_result)
{
    // Read now because the film branch below empties the path.
    const int film = g_filmFilePath[0] != 0;
    // Comes before Pilot_Save below, so that whatever the playback did to the record never reaches
    // the file.
    if (film) g_pilotData = g_pilotDataSnapshot;
    free(g_frontendDisplayLifecycleScratch);
    g_frontendDisplayLifecycleScratch = nullptr;
    // The division comes first: 16 bits per pixel give 4 * 307200 = 1228800 bytes. A depth below 4
    // gives 0, and the buffer stays null.
    const int32_t scratch_bytes = g_displayBpp / 4 * SCRATCH_BYTES_PER_QUARTER_BIT;
    if (scratch_bytes > 0) g_frontendDisplayLifecycleScratch = (uint8_t *)calloc(1, (size_t)scratch_bytes);
    FrontendDisplay_SelectPrimaryDirectDrawDevice();
    FrontendDisplay_ReinitSurfaces();
    FrontendFileStream_InitSlotBuffer(1, 1024000, 512000);
    FrontendSound_RecreateAfterFlight();
    FrontendSound_LoadList("sfx\\sfx.lst");
    // An entry without 3D hardware falls back to resolution 0, and the change is kept by
    // Config_Write below.
    for (int i = 0; i < 2; i++)
        if (!g_gameConfig.use_3d_hardware[i]) g_gameConfig.screenres[i] = 0;
    Music_Stop();
    // Maps the setting 0 to 10 onto 0 to 127. Multiplying first keeps the precision: 5 gives 635 /
    // 10 = 63, where dividing first would give 0.
    Music_SetVolume(g_gameConfig.datapad_music_volume * 127 / 10);
    Config_Write();
    // The status text is the string that lies `rank` places behind the first rating, written anew
    // from the current rank before the save.
    snprintf((char *)g_pilotData.bytes + PILOT_OFFSET_STATUS_TEXT, PILOT_TITLE_BYTES, "%s",
             FrontendString_Get(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_RANK) + STRING_RATING_FIRST));
    Pilot_Save(0);
    FrontImage_RebuildPaletteCache();
    FrontendColor_Init();
    FrontendText_SetGlyphGradientBg(g_colorNearBlack);
    FrontendCursor_LoadResources();
    // The blend table went with the flight; it follows the front end's own pixel format again.
    FrontImage_InitAtlasSprites();
    FrontendCursor_SetImageResourceForCurrentTheme("cursor");
    switch (flight_result) {
        // The result passed when the launch failed: the session is shut down, and the player
        // returns to the film room after a film or to the concourse otherwise.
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
            if (Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG)) {
                MissionDebrief_Prepare();
                // Depends on the outcome, so it follows the preparation: a tour mission with any
                // outcome but 1 restores the pilot and keeps the tour counter.
                if (g_missionOutcome != 1) MissionDebrief_RestorePilotKeepingTourCounter();
            }
            install(Concourse_Update, Concourse_Exit);
            break;
        case 3:
            FrontendCursor_Show();
            return_by_mode();
            break;
        default:
            // Any result not named above leads to the debriefing.
            install(MissionDebrief_Update, MissionDebrief_Exit);
            break;
    }
    // The log alone would leave the player back in the rooms with no word of why nothing flew.
    char not_loaded[FLIGHT_COMMAND_LINE_BYTES];
    // Runs after the switch, when the room to return to is already installed.
    if (QorFlightTask_TakeMissionNotLoaded(not_loaded, sizeof not_loaded)) FrontendMission_NoticeNotLoaded(not_loaded);
}

// ---- Loading screens

int32_t FlightLoading_ProgressBarWidth(int32_t stage) { return stage >= 0 && stage <= 8 ? 495 / (9 - stage) : 0; }

// One of the two surfaces is enough to count as attached, so a partial loan is returned as well.
static int attached(void) { return g_flightOverlayOffscreenSurface || g_flightOverlayBackBufferSurface; }

int FlightLoading_AttachFrontendSurfaces(void) { return FlightDisplay_LendOverlaySurfaces(); }

// These two modes list the mission's briefing while loading; the others show the skirmish goals.
static int briefing_mode(void)
{
    const int32_t mode = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE);
    return mode == 1 || mode == 4;
}

int FlightLoading_FreeReadyScreenResources(void)
{
    FrontImage_FreeResourceByName("background");
    // The same test guards the loading in FlightLoading_DrawProgressScreen, so the pilot's mode
    // must not change between the two.
    if (briefing_mode()) BriefingText_FreeAllocatedBuffersExit();
    return 1;
}

int FlightLoading_DetachFrontendSurfaces(void)
{
    FlightLoading_FreeReadyScreenResources();
    // Pictures and briefing are freed in either case; the surfaces go back only if some were lent.
    if (attached()) FlightDisplay_ReturnOverlaySurfaces();
    g_drawSurfacePtr = nullptr;
    return 1;
}

int FlightLoading_AreFrontendSurfacesAttached(void) { return attached() ? 1 : 0; }

// The caption the briefing script shows now; empty when none.
static const char *shown_caption(char *out, size_t capacity)
{
    out[0] = 0;
    const int16_t index = g_briefingTextSlotBlockIdx[1];
    // An inactive slot or an index outside the briefing's strings gives the empty text, which ends
    // the rows in FlightLoading_DrawBriefingRows.
    if (!g_briefingTextSlotActive[1] || index < 0 || index >= FM_BRIEFING_STRINGS) return out;
    // Leaves room for the terminator, since the stored text may fill its whole block.
    const size_t n = capacity - 1 < FM_BRIEFING_TEXT_BYTES ? capacity - 1 : FM_BRIEFING_TEXT_BYTES;
    memcpy(out, g_briefingTexts[index], n);
    out[n] = 0;
    return out;
}

int32_t FlightLoading_DrawBriefingRows(void)
{
    // Starts the script from the beginning on each call, so each progress stage lists the same
    // rows.
    BriefingScript_ResetState();
    BriefingScript_AdvanceToNextVisibleLine();
    const int16_t first = g_briefingTextSlotBlockIdx[1];
    int16_t previous = first;
    int32_t rows = 0, repeats = 0;
    char text[FM_BRIEFING_TEXT_BYTES + 1];
    for (int32_t y = BRIEFING_ROW_FIRST_Y; rows < BRIEFING_ROWS && y < BRIEFING_ROW_LIMIT_Y;) {
        if (!shown_caption(text, sizeof text)[0]) break;
        FrontendText_Draw(FONT_TEXT, "*", 54, y + 1, FrontendDisplay_PackRGB(255, 255, 255));
        const FrontendRect box = {64, y, 573, y + 41};
        FrontendText_DrawFormattedWrappedText(&box, text, 0);
        rows++;
        y += BRIEFING_ROW_STEP;
        // A script whose step stays on one caption would list it for ever: two repeats end it.
        int16_t index;
        // Captions 3, 3, 5 step over the single repeat and go on with 5; 3, 3, 3 leave the loop
        // with the index unchanged, and the test below ends the list.
        do {
            BriefingScript_AdvanceToNextVisibleLine();
            index = g_briefingTextSlotBlockIdx[1];
        } while (index == previous && ++repeats < 2);
        // Coming back to the first caption means that the script has started over: 2, 5, 2 lists
        // two rows.
        if (index == first || index == previous) break;
        previous = index;
        repeats = 0;
    }
    return rows;
}

int32_t FlightLoading_DrawGoalLines(void)
{
    const char *title =
        g_combatSimSkirmishFileName[0] ? g_combatSimSkirmishFileName : FrontendString_Get(STRING_SKIRMISH);
    FrontendText_DrawCentered(FONT_TITLE, title, &k_title_rect, g_colorPaleBlue);
    const int32_t goal = g_gameConfig.goaltype;
    char line[256];
    snprintf(line, sizeof line, "%s %s", FrontendString_Get(STRING_GOAL_HEADING),
             FrontendString_Get(STRING_GOAL_KIND + goal));
    const FrontendRect heading = {65, 90, 575, 110};
    FrontendText_DrawCentered(FONT_TEXT, line, &heading, g_colorLightBlue);
    const FrontendRect body = {65, 110, 575, 420};
    const char *text = FrontendString_Get(STRING_GOAL_TEXT + goal);
    const int32_t last = FrontendText_DrawWrapped(FONT_TEXT, text, &body, g_colorLightBlue, 4, 0, 0, -1);
    // The call returns the index of the last line, hence the + 1; an empty text counts as no
    // lines.
    const int32_t lines = text && text[0] ? last + 1 : 0;
    // Puts the goals below the wrapped text at 14 pixels a line: three lines give 14 * 3 + 144 =
    // 186.
    int32_t y = 14 * lines + 144;
    // Any goal type but 0 is shared, so one line stands for all teams.
    if (goal) {
        snprintf(line, sizeof line, "* %s - %s", FrontendString_Get(STRING_GOAL_ALL),
                 FrontendString_Get(STRING_TEAM_GOAL));
        FrontendText_Draw(FONT_TEXT, line, 70, y, g_colorLightBlue);
        return 1;
    }
    // Measured once with a sample number, so that the goal names start in one column whatever the
    // team's number.
    snprintf(line, sizeof line, "*  %s %d  -  ", FrontendString_Get(STRING_TEAM), 8);
    const int32_t name_x = 85 + FrontendText_MeasureWidth(line, FONT_TEXT);
    const int32_t teams =
        g_gameConfig.number_of_teams < GOAL_TEAMS_SHOWN ? g_gameConfig.number_of_teams : GOAL_TEAMS_SHOWN;
    // Teams are shown from 1 but stored from 0: team 3 reads team_goal[2].
    for (int32_t i = 1; i <= teams; i++, y += GOAL_LINE_STEP) {
        snprintf(line, sizeof line, "*  %s %d  -  ", FrontendString_Get(STRING_TEAM), i);
        FrontendText_Draw(FONT_TEXT, line, 70, y, g_colorLightBlue);
        FrontendText_Draw(FONT_TEXT, FrontendString_Get(STRING_TEAM_GOAL + g_gameConfig.team_goal[i - 1]), name_x, y,
                          g_colorLightBlue);
    }
    return teams;
}

int FlightLoading_DrawProgressScreen(int32_t stage)
{
    // Stage -2 prepares and then draws: tables, colours, picture and, where the mode has one, the
    // briefing. The later stages rely on what it registered.
    if (stage == -2) {
        FrontImage_BuildAtlasBlendLut();
        FrontImage_RebuildPaletteCache();
        FrontendColor_Init();
        FrontendText_SetGlyphGradientBg(g_colorNearBlack);
        FrontImage_RegisterResourceDefault("frontres\\config\\dpmed.bmp", "background");
        if (briefing_mode()) FrontendMission_LoadForBriefing();
    }
    // No frame loop runs while the flight loads: the screen locks the back buffer itself (null,
    // and so nothing drawn, when the front end has no surfaces).
    g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
    FrontImage_DrawSpriteOpaque("background", 0, 0);
    const int film = g_filmFilePath[0] != 0;
    // Left out for a skirmish once the stages count, because FlightLoading_DrawGoalLines writes
    // its own title into the same rectangle.
    if (stage < 0 || film || briefing_mode()) {
        const int32_t title = film ? STRING_FILM : STRING_GET_READY;
        FrontendText_DrawCentered(FONT_TITLE, FrontendString_Get(title), &k_title_rect, g_colorPaleBlue);
    }
    if (stage >= 0) {
        if (!film && briefing_mode())
            FlightLoading_DrawBriefingRows();
        else if (!film)
            FlightLoading_DrawGoalLines();
        const int32_t n = FlightLoading_ProgressBarWidth(stage);
        // The filling is laid one pixel column at a time behind the 5-pixel start piece: stage 0
        // fills x 70 to 124 and puts the spark at 125.
        for (int32_t x = BAR_X + 5; x < BAR_X + 5 + n; x++) FrontImage_DrawSpriteOpaque("sbarcenter", x, BAR_Y);
        FrontImage_DrawSpriteOpaque("sbarstart", BAR_X, BAR_Y);
        if (n > 0) FrontImage_DrawSpriteOpaque("sbarspark", BAR_X + 5 + n, BAR_Y);
    }
    FrontendDisplay_PresentFrame();
    return 1;
}

int FlightLoading_ShowInitialProgressScreen(int32_t attach)
{
    // Without surfaces, whether not asked for or not granted, stage -1 draws the title alone and
    // leaves out the preparation.
    const int lent = attach && FlightLoading_AttachFrontendSurfaces();
    return FlightLoading_DrawProgressScreen(lent ? -2 : -1);
}

int FlightLoading_PulseAndDrawProgressScreen(int32_t stage)
{
    // Sent before each drawing, so stepping through the stages also keeps the pulse going.
    FlightNet_BroadcastStillLoadingPulse();
    return FlightLoading_DrawProgressScreen(stage);
}
