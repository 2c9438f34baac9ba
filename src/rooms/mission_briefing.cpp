/*
 * Runs the mission briefing room frame by frame, with MissionBriefing_Update as the frame callback
 * and MissionBriefing_Exit as its cleanup. Frame 0 goes through open_screen, which loads the
 * mission, images and text; later frames draw the map or the text view, then the side bars and
 * their buttons. Buttons mostly change shared state: a side bar state asks for a slide, and
 * g_missionBriefingPendingExitAction names the next screen. That next screen is set once both bars
 * have closed, so an exit action must be paired with closing them. Network games also poll packets
 * and, with more than one team in the mission, run a launch countdown.
 */
#include "rooms/mission_briefing.h"

#include <stdio.h>
#include <string.h>

#include "audio/frontend_sound.h"
#include "audio/frontend_wave_stream.h"
#include "audio/music.h"
#include "combat_sim/mission_setup.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/runtime/memory.h"
#include "host/runtime/time.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "rooms/briefing_map.h"
#include "rooms/briefing_script.h"
#include "rooms/concourse.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_mission_list.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/model_preview.h"
#include "rooms/room_strings.h"
#include "rooms/rooms.h"
#include "rooms/tech_library.h"

// The front-end strings this room reads by number.
enum { MISSION_BRIEFING_STRINGS(ROOM_STRING_NAME) };

int32_t g_missionBriefingTextViewActive;
// While this is not BRIEFING_PENDING_NONE, MissionBriefing_Update does nothing but close the bars
// and wait. Code that sets it must also put both bars in SIDEBAR_CLOSING, or the wait does not
// end.
int32_t g_missionBriefingPendingExitAction;
int32_t clipBottomAdjust;
int32_t g_missionBriefingLaunchCountdownMs = BRIEFING_LAUNCH_COUNTDOWN_MS;
uint32_t g_missionBriefingLastTickMs;
uint32_t g_missionBriefingTickNowMs;
// The whole second last sent out by the host. It starts at 120, so the first packet goes out as
// soon as the clock drops below 120000 ms.
int32_t g_missionBriefingLastCountdownSecondSent = BRIEFING_LAUNCH_COUNTDOWN_MS / 1000;
// Set by the launch button and by the end of the countdown, so a countdown that runs out after a
// manual launch does not send the launch again.
int32_t g_missionBriefingLaunchSent;
int32_t g_missionBriefingReadyPlayers[BRIEFING_READY_PLAYERS];
int32_t g_missionBriefingReadyPlayerCount;
int32_t g_frontendChatTeamOnly;
int32_t g_frontendSinglePlayerFlight;

enum {
    SESSION_SINGLE_PLAYER = 2,
    MODE_MELEE = 1,
    MODE_SKIRMISH = 3,
    MODE_TOUR = 4,
    MISSION_KIND_FAMILY = 7,
    MAP_VIEW_X0 = 64,
    MAP_VIEW_Y0 = 81,
    MAP_VIEW_X1 = 573,
    MAP_VIEW_Y1 = 419,
    // The text page holds this many lines at full width; a longer text is narrowed to make room
    // for the scrollbar.
    TEXT_VIEW_WIDE_LINES = 16,
    NETWORK_POLL_LIMIT = 64,  // packets taken in one frame at most
};

static const char MAP_ICON_LIST[] = "frontres\\mapicons\\mapicons.lst";
static const FrontendRect TITLE_STRIP = {158, 52, 491, 68};
static const FrontendRect MAP_VIEW = {MAP_VIEW_X0, MAP_VIEW_Y0, MAP_VIEW_X1, MAP_VIEW_Y1};
static const FrontendRect COUNTDOWN_RECT = {507, 452, 562, 464};

// Whether "back" asked the confirmation last frame; its answer comes after the dialog closed.
static int32_t s_backConfirmAsked;

static int tour_flag(void) { return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG) != 0; }
static int32_t pilot_mode(void) { return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE); }
// With no mission loaded the kind reads as 0, so family_mission() is false and the callers fall
// back to their ordinary sprites and texts.
static int mission_kind(void) { return g_frontendMission ? g_frontendMission[FM_HEADER + FM_HEADER_KIND] : 0; }
static int family_mission(void) { return mission_kind() == MISSION_KIND_FAMILY; }
static int single_player(void) { return g_frontendMissionSessionMode == SESSION_SINGLE_PLAYER; }

static void play_sound(const char *name)
{
    if (!g_gameConfig.sfx_datapad) return;
    // The configured volume is scaled by 12, so a setting of 5 passes 60.
    FrontendSound_PlayUISound(name, 1, 0, 127, 12 * g_gameConfig.sfx_datapad_volume, 63);
}

static int32_t group_count(void)
{
    if (!g_frontendMission) return 0;
    int16_t n;
    // The count is copied out with memcpy because it sits inside a raw byte block, where a direct
    // int16_t read could be misaligned.
    memcpy(&n, g_frontendMission + FM_GROUP_COUNT, sizeof n);
    // The clamp keeps a damaged count from sending loops past the group records: -3 becomes 0, and
    // a count above FM_MAX_GROUPS becomes FM_MAX_GROUPS.
    return n < 0 ? 0 : (n > FM_MAX_GROUPS ? (int32_t)FM_MAX_GROUPS : n);
}
// Neither the mission pointer nor the index is checked here. Callers must first bound the index by
// group_count(), which is 0 when no mission is loaded.
static int32_t group_team(int32_t group)
{
    return g_frontendMission[FM_GROUPS + (size_t)group * FM_GROUP_BYTES + FM_GROUP_TEAM];
}

// Flight groups per team; 0 when a group names no team 0 to 9.
static int count_team_groups(int32_t groups_of_team[FM_TEAMS])
{
    memset(groups_of_team, 0, sizeof(int32_t) * FM_TEAMS);
    const int32_t n = group_count();
    for (int32_t g = 0; g < n; g++) {
        const int32_t t = group_team(g);
        // Stops at the first bad team, so after a 0 result the array holds the counts of the
        // groups before it and not a full tally.
        if (t >= FM_TEAMS) return 0;
        groups_of_team[t]++;
    }
    return 1;
}

// Counts teams that own at least one flight group. Groups on teams 0, 0 and 3 give the tally {2,
// 0, 0, 1, ...} and the result 2. MissionBriefing_Update runs the countdown when this is above 1.
static int32_t team_count(void)
{
    int32_t per[FM_TEAMS];
    count_team_groups(per);
    int32_t teams = 0;
    for (int t = 0; t < FM_TEAMS; t++) teams += per[t] > 0;
    return teams;
}

// ---- Narration ----

// The selected mission's battle and mission numbers from its list entry; 0 when it has none.
static int mission_numbers(int32_t *battle, int32_t *mission)
{
    const int32_t index = g_selectedMissionListIndex;
    if (!g_missionList || index < 0 || index >= g_missionCount) return 0;
    const char *entry = g_missionList[index].fileName;
    int first;
    char a, b;
    // Five fields must match. An entry starting "1B7M12" gives battle 7 and mission 12; the
    // leading number and the two letters are read and dropped. A partial match may already have
    // written battle, so callers must not use the outputs after a 0.
    return sscanf(entry, "%d%c%d%c%d", &first, &a, battle, &b, mission) == 5;
}

// "BBMMNN" with the blanks of each two-digit field as zeros.
static void voice_code(char *code, size_t capacity, int32_t battle, int32_t mission, int32_t number)
{
    snprintf(code, capacity, "%2d%2d%2d", (int)battle, (int)mission, (int)number);
    for (char *c = code; *c; c++)
        if (*c == ' ') *c = '0';
}

int MissionBriefing_PlayNarrationSequenceStart(void)
{
    int32_t battle, mission;
    // Both numbers are held to 0-99 so that the code is exactly six digits, which
    // continue_narration relies on when it steps the last one.
    if (!mission_numbers(&battle, &mission) || battle < 0 || battle > 99 || mission < 0 || mission > 99) return 0;
    char code[16];
    voice_code(code, sizeof code, battle, mission, 1);
    // The path stays in the shared g_pendingVoiceWav, not in a local buffer, because
    // continue_narration edits it to find the next part. Battle 1, mission 2 starts with
    // wave\frontend\B1M2\S010201.wav.
    snprintf(g_pendingVoiceWav, sizeof g_pendingVoiceWav, "wave\\frontend\\B%dM%d\\S%s.wav", (int)battle, (int)mission,
             code);
    return FrontendWaveStream_PlayWaveFile(g_pendingVoiceWav, 0);
}

void MissionBriefing_PlayTextBlockVoice(int32_t text_index)
{
    int32_t battle, mission;
    if (!mission_numbers(&battle, &mission)) return;
    // The numbers are not range-checked here, so the buffer is sized for three full ints of up to
    // 11 characters each.
    char code[48], path[FRONTEND_VOICE_PATH_BYTES];
    // Captions count from 0 but their files from 1: caption 11 of battle 3, mission 12 plays
    // B031212.wav.
    voice_code(code, sizeof code, battle, mission, text_index + 1);
    snprintf(path, sizeof path, "wave\\frontend\\B%dM%d\\B%s.wav", (int)battle, (int)mission, code);
    FrontendWaveStream_PlayWaveFile(path, 0);
}

// The next narrator file once the last one has finished: the digit before ".wav" goes up.
static void continue_narration(void)
{
    // Waits while the left bar is still sliding, so the next part does not start in the middle of
    // a view change. An empty path means there is nothing left to read.
    if (g_frontendLeftBarAnimState != SIDEBAR_OPEN || FrontendWaveStream_IsPlaying() || !g_pendingVoiceWav[0]) return;
    const size_t len = strlen(g_pendingVoiceWav);
    // The digit to step is five characters from the end, so a shorter string would be indexed
    // before its start.
    if (len < 5) {
        g_pendingVoiceWav[0] = 0;
        return;
    }
    g_pendingVoiceWav[len - 5]++;
    // The number of parts is not stored anywhere here: ...01.wav is followed by ...02.wav and so
    // on, and the first file that does not play ends the narration by emptying the path.
    if (!FrontendWaveStream_PlayWaveFile(g_pendingVoiceWav, 0)) g_pendingVoiceWav[0] = 0;
}

void BriefingText_FreeAllocatedBuffers(void)
{
    memset(g_briefingTitles, 0, sizeof g_briefingTitles);
    memset(g_briefingTexts, 0, sizeof g_briefingTexts);
}

int BriefingText_FreeAllocatedBuffersExit(void)
{
    BriefingText_FreeAllocatedBuffers();
    return 1;
}

// ---- Backdrop ----

static const char *brief_bar(void)
{
    // Outside a tour the mission kind does not matter; within one, the family missions have a bar
    // of their own.
    if (!tour_flag()) return "briefbarcom";
    return family_mission() ? "briefbarfam" : "briefbartour";
}

static void draw_backdrop(int with_bar)
{
    FrontImage_DrawSpriteOpaque("background", 0, 0);
    if (with_bar) FrontImage_DrawSprite(brief_bar(), 60, 372);
}

// Into the off-screen surface, which keeps the copy the back buffer is restored from.
static void redraw_offscreen(int with_bar)
{
    // When the surface cannot be locked the old copy is left as it was. The unlock must stay
    // paired with a successful lock.
    if (!FrontendDisplay_LockOffscreenSurface()) return;
    draw_backdrop(with_bar);
    FrontendDisplay_UnlockOffscreenSurface(1);
}

// ---- Network ----

static void send(uint32_t destination, int32_t type, int32_t bytes)
{
    // The one scratch packet is shared, so a payload has to be written into it before this call.
    // The byte count includes the four-byte type: 4 sends the type alone, 8 adds one 32-bit value.
    g_frontendNetPacketScratch.type = type;
    Net_SendPacketAndFlush(destination, &g_frontendNetPacketScratch, bytes);
}

// The launch goes to every pilot flying for the player's team.
static void send_launch_packets(void)
{
    for (int i = 0; i < COMBAT_SIM_SLOTS; i++) {
        const CombatSimSlot *slot = &g_combatSimSlots[i];
        // The group index is tested before group_team reads the mission with it. Slots without a
        // player id have nobody to send to.
        if (slot->flightGroup < 0 || slot->flightGroup >= group_count() || !slot->playerId) continue;
        if (group_team(slot->flightGroup) != g_briefingTeamIndex) continue;
        send(slot->playerId, BRIEFING_PACKET_LAUNCH, 4);
    }
}

static void run_countdown(void)
{
    g_missionBriefingTickNowMs = GetTickCount();
    // The unsigned subtraction gives the right elapsed time even when GetTickCount wraps to 0
    // between two frames. Only the difference is turned into a signed number.
    g_missionBriefingLaunchCountdownMs -= (int32_t)(g_missionBriefingTickNowMs - g_missionBriefingLastTickMs);
    g_missionBriefingLastTickMs = g_missionBriefingTickNowMs;
    if (g_missionBriefingLaunchCountdownMs < 0) {
        // Held at 0 so the clock shows no negative time. Later frames push it below 0 again, and
        // the sent flag is what keeps the launch from repeating.
        g_missionBriefingLaunchCountdownMs = 0;
        if (!g_missionBriefingLaunchSent) {
            // The flag below is set on every machine, but the packets come just from the one where
            // FrontendNet_IsTeamLocalPlayer holds for this team.
            if (FrontendNet_IsTeamLocalPlayer(g_briefingTeamIndex)) send_launch_packets();
            g_missionBriefingLaunchSent = 1;
        }
    }
    const int32_t seconds = g_missionBriefingLaunchCountdownMs / 1000;
    // The host sends when the whole second changes, not each frame. What it sends is the remaining
    // milliseconds: at 119984 ms the second is 119, differs from 120, and 119984 goes out.
    if (g_frontendMissionSessionMode == SESSION_HOST && seconds != g_missionBriefingLastCountdownSecondSent) {
        memcpy(g_frontendNetPacketScratch.payload, &g_missionBriefingLaunchCountdownMs, 4);
        send(0, BRIEFING_PACKET_COUNTDOWN, 8);
        g_missionBriefingLastCountdownSecondSent = seconds;
    }
    Frontend_FormatSecondsToClockString((uint32_t)seconds);
    FrontendText_DrawCentered(12, g_frontendScratchBuffer, &COUNTDOWN_RECT, FrontendDisplay_PackRGB(255, 255, 255));
}

// ---- Side bars and buttons ----

static void close_both_bars(void)
{
    g_frontendLeftBarAnimState = SIDEBAR_CLOSING;
    g_frontendRightBarAnimState = SIDEBAR_CLOSING;
}

// The narrated caption is forgotten along with the script state; otherwise the first caption could
// still count as already read.
static void rewind_briefing(void)
{
    g_briefingLastNarratedTextBlockIdx = BRIEFING_NO_NARRATED_TEXT;
    g_briefingTextPageNumber = 0;
    BriefingScript_ResetState();
}

static int button(int32_t rect, const char *sprite, int32_t hover, int32_t id, const char *sound)
{
    return FrontendButton_DrawSpriteWithHoverText(&g_frontendSidebarButtonRects[rect], sprite, sprite,
                                                  FrontendString_Get(hover), g_colorPaleBlue, g_colorLightBlue, id,
                                                  sound);
}

static void disabled_button(int32_t rect, const char *sprite, int32_t tooltip)
{
    FrontendButton_DrawCenteredTintedSpriteWithTooltip(&g_frontendSidebarButtonRects[rect], sprite,
                                                       FrontendString_Get(tooltip), g_colorGreen);
}

// A hit test for a sprite drawn by disabled_button, which takes no id and reports no click. Either
// mouse button counts.
static int clicked_inside(int32_t rect)
{
    if (!FrontendMouse_GetLeftClick() && !FrontendMouse_GetRightClick()) return 0;
    int32_t x, y;
    FrontendCursor_GetPos(&x, &y);
    return FrontendDraw_PointInRect(&g_frontendSidebarButtonRects[rect], x, y);
}

static void map_view_buttons(void)
{
    if (!g_briefingPlaybackActive) {
        if (button(3, "forward", STRING_PLAY, 11, "jewelsound")) {
            // Pausing holds the voice stream together with the script, so play must resume it
            // before the script moves on.
            if (FrontendWaveStream_IsPaused()) FrontendWaveStream_Resume();
            g_briefingPlaybackActive = 1;
        }
        disabled_button(2, "stop", STRING_PAUSE);
    } else {
        // While the script plays, the forward sprite is tinted but still works: a click on it
        // steps to the next caption.
        disabled_button(3, "forward", STRING_NEXT_CAPTION);
        if (clicked_inside(3)) {
            play_sound("jewelsound");
            BriefingScript_AdvanceToNextVisibleLine();
            // No newer caption came: the step was on the last one, so the briefing starts over.
            if (g_briefingTextSlotActive[1] && g_briefingTextSlotBlockIdx[1] == g_briefingLastNarratedTextBlockIdx)
                rewind_briefing();
        }
        if (button(2, "stop", STRING_PAUSE, 12, "jewelsound")) {
            FrontendWaveStream_Pause();
            g_briefingPlaybackActive = 0;
        }
    }
    if (button(1, "reverse", STRING_START_OVER, 14, "jewelsound")) rewind_briefing();
}

// A click only starts the change: the left bar goes to SIDEBAR_SWITCH_A and flip_view swaps the
// views when that slide is done. The voice stops at once so it does not run on into the other
// view.
static void view_toggle_button(void)
{
    int clicked;
    if (g_missionBriefingTextViewActive)
        clicked = button(0, "briefing", STRING_BACK_TO_MAP, 16, "jewelsound");
    else if (family_mission())
        clicked = button(0, "Vxrecord", STRING_FAMILY_NOTES, 17, "jewelsound");
    else
        clicked = button(0, "todrecord", STRING_BRIEFING_NOTES, 17, "jewelsound");
    if (!clicked) return;
    FrontendWaveStream_Shutdown();
    g_frontendLeftBarAnimState = SIDEBAR_SWITCH_A;
    play_sound("panelarm");
}

static void flip_view(void)
{
    g_frontendLeftBarAnimState = SIDEBAR_OPENING;
    play_sound("panelarm");
    if (!g_missionBriefingTextViewActive) {
        g_missionBriefingTextViewActive = 1;
        // The reveal and the scroll position start over each time the text view opens.
        clipBottomAdjust = 0;
        g_frontendFirstVisibleLine = 0;
        // The briefing bar belongs to the map view, so it is left out of the stored backdrop for
        // the text view and put back on the way to the map.
        redraw_offscreen(0);
        MissionBriefing_PlayNarrationSequenceStart();
    } else {
        g_missionBriefingTextViewActive = 0;
        redraw_offscreen(1);
    }
}

// Steps both bars one frame and carries out the switches that waited for a bar. It is also called
// while leaving, when the bars are in SIDEBAR_CLOSING and the left bar's buttons stay hidden.
int MissionBriefing_DrawPlaybackControls(void)
{
    const char *left = g_missionBriefingTextViewActive ? "leftbar1" : "leftbar4";
    if (FrontendSidebar_Step(left, 0, &g_frontendLeftBarAnimState) && g_frontendLeftBarAnimState == SIDEBAR_SWITCH_A)
        flip_view();
    char right[16];
    snprintf(right, sizeof right, "rightbar%d", (int)g_frontendRightBarPanelIndex);
    // The step gets the state by address and may change it, so the earlier value is kept to tell
    // which of the two switches has just finished.
    const int32_t before = g_frontendRightBarAnimState;
    if (FrontendSidebar_Step(right, 1, &g_frontendRightBarAnimState) &&
        (before == SIDEBAR_SWITCH_A || before == SIDEBAR_SWITCH_B)) {
        play_sound("panelarm");
        // SIDEBAR_SWITCH_A leads to panel 2, the one with the launch button, and SIDEBAR_SWITCH_B
        // to panel 1.
        g_frontendRightBarPanelIndex = before == SIDEBAR_SWITCH_A ? 2 : 1;
        g_frontendRightBarAnimState = SIDEBAR_OPENING;
    }
    if (g_frontendLeftBarAnimState == SIDEBAR_OPEN) {
        if (!g_missionBriefingTextViewActive) map_view_buttons();
        view_toggle_button();
    }
    return 0;
}

static void launch_button(void)
{
    // The launch button exists on panel 2 alone. A single player who finds panel 1 open is moved
    // over to panel 2.
    if (g_frontendRightBarPanelIndex != 2) {
        if (single_player()) g_frontendRightBarAnimState = SIDEBAR_SWITCH_A;
        return;
    }
    if (!button(9, "begin", pilot_mode() == MODE_TOUR ? STRING_LAUNCH_TOUR : STRING_LAUNCH, 7, "flysound")) return;
    if (single_player()) {
        // A single player leaves through the pending action, after the bars close. In a network
        // game the button sends the launch packets instead and sets no exit action here.
        close_both_bars();
        play_sound("panelarm");
        g_missionBriefingPendingExitAction = BRIEFING_PENDING_LAUNCH;
    } else if (FrontendNet_IsTeamLocalPlayer(g_briefingTeamIndex)) {
        send_launch_packets();
        g_missionBriefingLaunchSent = 1;
    } else {
        // A player who may not launch for the team is switched to panel 1, which takes the button
        // away.
        g_frontendRightBarAnimState = SIDEBAR_SWITCH_B;
    }
}

static void leave_network_game(void)
{
    close_both_bars();
    play_sound("panelarm");
    g_missionBriefingPendingExitAction = BRIEFING_PENDING_JOIN_SCREEN;
}

static void back_button(void)
{
    const int host = g_frontendMissionSessionMode == SESSION_HOST;
    int32_t hover = STRING_BACK_TO_SETUP;
    if (single_player() && tour_flag()) hover = g_currentMissionId <= 6 ? STRING_BACK_TO_CONCOURSE : STRING_BACK;
    if (!single_player() && !host) hover = STRING_LEAVE_SESSION;
    // The confirmation spans two frames or more. The click opens the dialog and sets the flag; the
    // next time this runs, the same call with the same strings returns the answer. Clearing the
    // flag first makes sure one answer is used once.
    if (s_backConfirmAsked) {
        s_backConfirmAsked = 0;
        const int yes =
            host ? FrontendDialog_ShowConfirmDialog(FrontendString_Get(STRING_HOST_BACK_QUESTION),
                                                    FrontendString_Get(STRING_HOST_BACK_QUESTION + 1),
                                                    FrontendString_Get(STRING_HOST_BACK_QUESTION + 2),
                                                    FrontendString_Get(STRING_YES), FrontendString_Get(STRING_NO))
                 : FrontendDialog_ShowConfirmDialog(FrontendString_Get(STRING_CLIENT_BACK_QUESTION),
                                                    FrontendString_Get(STRING_CLIENT_BACK_QUESTION + 1),
                                                    FrontendString_Get(STRING_CLIENT_BACK_QUESTION + 2),
                                                    FrontendString_Get(STRING_YES), FrontendString_Get(STRING_NO));
        if (yes) {
            if (host) {
                send(0, BRIEFING_PACKET_HOST_BACK, 4);
            } else {
                // The host must be told before the session is shut down, since nothing can be sent
                // afterwards.
                send(Net_GetHostPlayerId(), BRIEFING_PACKET_CLIENT_BACK, 4);
                Net_ShutdownDirectPlaySessionForQuit();
            }
            leave_network_game();
        }
    }
    if (!button(8, "back", hover, 8, "buttonsound")) return;
    if (!single_player()) {
        s_backConfirmAsked = 1;
        if (host)
            FrontendDialog_ShowConfirmDialog(FrontendString_Get(STRING_HOST_BACK_QUESTION),
                                             FrontendString_Get(STRING_HOST_BACK_QUESTION + 1),
                                             FrontendString_Get(STRING_HOST_BACK_QUESTION + 2),
                                             FrontendString_Get(STRING_YES), FrontendString_Get(STRING_NO));
        else
            FrontendDialog_ShowConfirmDialog(FrontendString_Get(STRING_CLIENT_BACK_QUESTION),
                                             FrontendString_Get(STRING_CLIENT_BACK_QUESTION + 1),
                                             FrontendString_Get(STRING_CLIENT_BACK_QUESTION + 2),
                                             FrontendString_Get(STRING_YES), FrontendString_Get(STRING_NO));
        return;
    }
    close_both_bars();
    g_skipFrontendEntryMovie = 1;
    play_sound("panelarm");
    // A tour pilot goes back to the concourse, any other single player to mission setup.
    g_missionBriefingPendingExitAction = tour_flag() ? BRIEFING_PENDING_CONCOURSE : BRIEFING_PENDING_SETUP_B;
}

static void right_bar_buttons(void)
{
    if (g_frontendRightBarAnimState != SIDEBAR_OPEN) return;
    launch_button();
    back_button();
}

// ---- Views ----

int MissionBriefing_DrawTextPage(void)
{
    static const FrontendRect title_rect = {65, 90, 575, 106};
    FrontendText_DrawCenteredReveal(12,
                                    FrontendString_Get(family_mission() ? STRING_FAMILY_NOTES : STRING_BRIEFING_NOTES),
                                    &title_rect, g_colorLightBlue, clipBottomAdjust);
    FrontendRect text = {70, 111, 570, 383};
    // The text buffer may be null when its allocation failed, and the page then shows its title
    // over an empty text.
    const char *briefing = g_briefingText ? g_briefingText : "";
    const int32_t lines = FrontendText_DrawWrappedClipped(12, briefing, &text, g_colorLightBlue, 4, 4096);
    // The line count from the full-width pass decides the layout. With 16 lines or fewer the text
    // keeps x 70 to 570; with 17 it is cut to 550 and the scrollbar takes 551 to 570.
    if (lines > TEXT_VIEW_WIDE_LINES) {
        text.x1 = 550;
        static const FrontendRect bar = {551, 111, 570, 383};
        g_frontendFirstVisibleLine =
            FrontendScrollbar_Draw(&bar, g_frontendFirstVisibleLine, lines + 1, 0, 5, g_colorNavy, 9);
    }
    FrontendText_DrawWrappedClippedEx(12, briefing, &text, g_colorLightBlue, 4, g_frontendFirstVisibleLine,
                                      clipBottomAdjust);
    // Grows by one per drawn frame, so the text appears at the pace of the frame rate until
    // flip_view resets it.
    clipBottomAdjust++;
    return 1;
}

static void draw_title(void)
{
    char title[MISSION_LIST_TITLE_BYTES + 1];
    snprintf(title, sizeof title, "%s", MissionSetup_GetMissionTitle(g_selectedMissionListIndex));
    // The list's note in brackets after the name is not shown.
    char *open = strrchr(title, '(');
    // Cuts at the last bracket, so "Ambush (2)" shows as "Ambush ". A title that begins with its
    // only bracket is kept, as cutting there would leave nothing.
    if (open && open > title) *open = 0;
    FrontendRect saved;
    // The caller's clip rectangle is saved and put back, so a long title is cut at the strip
    // without affecting later drawing.
    FrontendDisplay_GetScreenClipRect(&saved);
    FrontendDisplay_SetScreenClipRect640x480(&TITLE_STRIP);
    FrontendText_DrawCentered(12, title, &TITLE_STRIP, g_colorLightBlue);
    FrontendDisplay_SetScreenClipRect640x480(&saved);
}

static void draw_map_view(void)
{
    FrontendRect saved;
    FrontendDisplay_GetScreenClipRect(&saved);
    FrontendDisplay_SetScreenClipRect640x480(&MAP_VIEW);
    BriefingMap_UpdatePlaybackAnimation();
    BriefingMap_DrawViewportAndSelection(&MAP_VIEW, &MAP_VIEW, 0);
    FrontendDisplay_SetScreenClipRect640x480(&saved);
    // The team line stays away while a selection is highlighted on the map, and in a tour.
    if (g_briefingMapPrimaryHighlightActive || tour_flag()) return;
    char line[64];
    // An index outside 0 to FM_TEAMS - 1 falls back to team 0 so that the read stays inside the
    // team records.
    const int32_t team = g_briefingTeamIndex >= 0 && g_briefingTeamIndex < FM_TEAMS ? g_briefingTeamIndex : 0;
    char name[FM_TEAM_NAME_BYTES + 1] = "";
    if (g_frontendMission) {
        memcpy(name, g_frontendMission + FM_TEAM_RECORDS + (size_t)team * FM_TEAM_BYTES, FM_TEAM_NAME_BYTES);
        // The name field is copied at its full width and may have no terminator of its own.
        name[FM_TEAM_NAME_BYTES] = 0;
    }
    snprintf(line, sizeof line, "%s %c%s", FrontendString_Get(STRING_TEAM_PREFIX), 4, name);
    FrontendText_Draw(12, line, 66, 77, FrontendDisplay_PackRGB(255, 255, 255));
}

// ---- Opening ----

static void keep_or_clear_pending_narration(void)
{
    const int32_t mode = pilot_mode();
    if (mode == MODE_SKIRMISH) return;
    if (mode == MODE_MELEE) {
        int32_t per[FM_TEAMS];
        int fits = count_team_groups(per);
        // In a melee the pending voice is kept when no team has more than one flight group. Groups
        // on teams 0, 1 and 2 pass; two groups on team 0 give a count of 2 and clear the path. A
        // group with a bad team clears it too, and so do the modes other than skirmish.
        for (int t = 0; t < FM_TEAMS && fits; t++) fits = per[t] <= 1;
        if (fits) return;
    }
    g_pendingVoiceWav[0] = 0;
}

static void start_music(void)
{
    int32_t state;
    if (tour_flag())
        state = family_mission() ? 1210 : 1230;
    else
        state = g_frontendMissionLoaded && g_currentMissionId <= 6 ? 1210 : 1240;
    // The state is recorded even with datapad music switched off; the setting decides just whether
    // it is played now.
    musicState = state;
    if (g_gameConfig.datapad_music) Music_SetState(state);
}

static void reset_sprite_frames(void)
{
    static const char *const bars[] = {"leftbar4", "leftbar3", "leftbar1", "rightbar1", "rightbar2", "rightbar3"};
    // Both bars open from SIDEBAR_OPENING, so frames left over from an earlier slide are put back
    // to the first one.
    for (const char *bar : bars) FrontImage_SetSpriteFrame(bar, 0);
}

static uint16_t *alloc_image_buffer(uint16_t *old)
{
    // Frees what an earlier opening left behind, so the caller must store the result over the
    // pointer it passed in. The result may be null.
    if (old) Mem_Free(old);
    return (uint16_t *)Mem_Alloc(BRIEFING_IMAGE_BUFFER_BYTES);
}

static void load_background(void)
{
    const char *file = "frontres\\combat\\multiplayer.bmp";
    if (single_player() && tour_flag())
        file = family_mission() ? "frontres\\family\\tavrenholo.bmp" : "frontres\\combat\\solo.bmp";
    // The name "background" is shared between rooms, so the old image is released before another
    // file takes the name.
    FrontImage_FreeResourceByName("background");
    FrontImage_RegisterResourceDefault(file, "background");
    // Drawn twice on purpose: once for the current frame, and once into the off-screen copy that
    // later restores use.
    draw_backdrop(1);
    redraw_offscreen(1);
}

// 1 when a quick start handed over to the launch at once.
static int open_screen(void)
{
    keep_or_clear_pending_narration();
    // A quick start leaves before the screen allocates or loads anything of its own.
    if (g_frontendQuickStartLaunchFlag == 1) {
        FrontendMission_InitPlayerState();
        FrontendScreen_SetCallbacks(FlightLoading_GetReadyScreen, nullptr);
        return 1;
    }
    start_music();
    if (!FrontendDisplay_IsSecondaryDirectDrawActive()) {
        FrontendDisplay_SwitchDriver(0);
        // The colours are set up again after each driver switch in this room, because packed
        // values depend on the pixel format of the display.
        FrontendColor_Init();
    }
    FrontendText_SetGlyphGradientBg(g_colorNearBlack);
    FrontendCursor_Show();
    ModelPreview_LoadTexture237();

    g_missionBriefingPendingExitAction = BRIEFING_PENDING_NONE;
    g_frontendLeftBarAnimState = g_frontendRightBarAnimState = SIDEBAR_OPENING;
    reset_sprite_frames();
    // Panel 2 offers the launch, so it is opened for a single player and for the player who
    // launches for the team; others get panel 1.
    g_frontendRightBarPanelIndex = single_player() || FrontendNet_IsTeamLocalPlayer(g_briefingTeamIndex) ? 2 : 1;
    g_missionBriefingLaunchSent = 0;
    int32_t per[FM_TEAMS];
    count_team_groups(per);
    const int32_t team = g_briefingTeamIndex >= 0 && g_briefingTeamIndex < FM_TEAMS ? g_briefingTeamIndex : 0;
    g_frontendChatTeamOnly = per[team] > 1;
    if (single_player()) g_frontendSinglePlayerFlight = 1;
    s_backConfirmAsked = 0;

    const FrontendRect *launch = &g_frontendSidebarButtonRects[9];
    // The pointer starts at the centre of the launch button's rectangle.
    FrontendCursor_SetPos((launch->x0 + launch->x1) / 2, (launch->y0 + launch->y1) / 2);
    g_briefingMapMinorGridColor = FrontendDisplay_PackRGB(80, 0, 0);
    g_briefingMapMajorGridColor = FrontendDisplay_PackRGB(150, 0, 0);
    g_missionBriefingReadyPlayerCount = 0;
    g_frontendFirstVisibleLine = 0;
    g_missionBriefingTextViewActive = 0;

    FrontendMission_LoadForBriefing();
    FrontImage_LoadResourceList(MAP_ICON_LIST);
    g_briefingPreviewImageBuffer = alloc_image_buffer(g_briefingPreviewImageBuffer);
    g_briefingSelectionImageBuffer = alloc_image_buffer(g_briefingSelectionImageBuffer);
    g_briefingPreviewPitch = 110.0f;
    g_briefingPreviewTurnAngle = 225.0f;
    g_briefingPreviewRoll = g_briefingPreviewExtraAngle = 0.0f;
    g_briefingPreviewLight[0] = g_briefingPreviewLight[1] = g_briefingPreviewLight[2] = 1;
    TechLibrary_LoadSpecTextTable();
    g_skipFrontendEntryMovie = 1;
    g_missionSetupDraggedPlayerId = 0;

    // The file and bar are chosen by mission kind, so this belongs after the mission has been
    // loaded.
    load_background();
    FrontendText_ResetGlyphScratchBuffer(20);
    g_missionBriefingLaunchCountdownMs = BRIEFING_LAUNCH_COUNTDOWN_MS;
    // The clock starts at the end of the slow loading above; an earlier tick would take the
    // loading time off the countdown.
    g_missionBriefingLastTickMs = g_missionBriefingTickNowMs = GetTickCount();
    g_missionBriefingLastCountdownSecondSent = BRIEFING_LAUNCH_COUNTDOWN_MS / 1000;

    if (g_briefingText) Mem_Free(g_briefingText);
    g_briefingText = (char *)Mem_Alloc(BRIEFING_TEXT_BYTES);
    if (g_briefingText) {
        g_briefingText[0] = 0;
        MissionSetup_BuildBriefingText(g_briefingText);
    }
    g_briefingMapRegionTransitionFrame = 0;
    g_briefingMapRegionTransitionState = 4;
    play_sound("panelarm");
    return 0;
}

// ---- Every frame ----

static void join_screen_exit(int32_t) { FrontendMissionList_FreeScreenResources(); }

static void leave_for_pending_exit(void)
{
    MissionBriefing_DrawPlaybackControls();
    // Both bars have to be fully closed before the callbacks change, so the slide is seen to its
    // end.
    if (g_frontendLeftBarAnimState != SIDEBAR_CLOSED || g_frontendRightBarAnimState != SIDEBAR_CLOSED) return;
    switch (g_missionBriefingPendingExitAction) {
        case BRIEFING_PENDING_JOIN_SCREEN:
            FrontendScreen_SetCallbacks(FrontendNet_JoinGameScreen, join_screen_exit);
            break;
        case BRIEFING_PENDING_LAUNCH:
            FrontendMission_InitPlayerState();
            FrontendScreen_SetCallbacks(FlightLoading_GetReadyScreen, nullptr);
            break;
        case BRIEFING_PENDING_SETUP:
        case BRIEFING_PENDING_SETUP_B:
            FrontendScreen_SetCallbacks(MissionSetup_Update, MissionSetup_Exit);
            break;
        case BRIEFING_PENDING_CONCOURSE:
            FrontendScreen_SetCallbacks(Concourse_Update, Concourse_Exit);
            break;
        default:
            break;
    }
}

static void fill_draw_surface(uint16_t value)
{
    // The fill writes 16-bit pixels, so it is skipped at other depths and when there is no surface
    // pointer.
    if (!g_drawSurfacePtr || g_displayBpp != 16) return;
    for (int32_t y = 0; y < FRONTEND_SCREEN_HEIGHT; y++) {
        // Rows are found by the surface pitch and not by the screen width, since a surface may pad
        // its rows.
        uint16_t *row = (uint16_t *)(g_drawSurfacePtr + (size_t)y * g_drawSurfacePitch);
        for (int32_t x = 0; x < FRONTEND_SCREEN_WIDTH; x++) row[x] = value;
    }
}

static int selection_at_full(void)
{
    return g_briefingMapPrimaryHighlightActive && g_briefingMapPrimaryHighlightPhase >= BRIEFING_SELECTION_LAST_PHASE;
}

// The display settings as they stood when the Escape datapad opened.
static uint8_t s_deviceAtEscape, s_hardwareAtEscape, s_brightnessAtEscape;

// 1 when the front end ends; reloads the preview when the datapad changed the display under it.
static int handle_escape(void)
{
    // The datapad runs as a modal of its own between our frames: its changes show once it closed.
    const int was_open = g_frontendEscapeConfigModalActive;
    // The settings are saved on each frame with the datapad closed, before the call below can open
    // it. On the first frame after it closes they still hold the values from before, ready to
    // compare.
    if (!was_open) {
        s_deviceAtEscape = g_gameConfig.threed_device[0];
        s_hardwareAtEscape = g_gameConfig.use_3d_hardware[0];
        s_brightnessAtEscape = g_gameConfig.brightness[0];
    }
    if (Frontend_HandleEscapeQuit(FRONTEND_CALLER_ROOM)) return 1;
    if (!was_open || g_frontendEscapeConfigModalActive) return 0;
    const int device_changed = g_gameConfig.threed_device[0] != s_deviceAtEscape;
    if (device_changed) {
        // Preview resources belong to the old device and are released before the driver switch;
        // the model is loaded again further down.
        ModelPreview_FreeTexture237();
        ModelPreview_FreeResources();
        FrontendDisplay_SwitchDriver(0);
        FrontendColor_Init();
        redraw_offscreen(1);
        FrontendDisplay_BlitOffscreenToFront();
    }
    // A change of hardware use or brightness keeps the driver but still needs the preview model
    // rebuilt.
    if (device_changed || g_gameConfig.use_3d_hardware[0] != s_hardwareAtEscape ||
        g_gameConfig.brightness[0] != s_brightnessAtEscape)
        BriefingMap_ReloadSelectedModel();
    return 0;
}

int MissionBriefing_Update(int32_t frame_counter)
{
    if (frame_counter == 0 && open_screen()) return 0;
    // After the display comes back from being inactive, the selected model is loaded anew before
    // anything is drawn.
    if (FrontendDisplay_GetReactivatedFlag()) BriefingMap_ReloadSelectedModel();
    const int hardware = g_gameConfig.use_3d_hardware[0] != 0;
    if (hardware && selection_at_full()) {
        // With the selection fully open in hardware mode, the frame is filled with the colour key
        // instead of being restored from the stored backdrop.
        fill_draw_surface(FRONTEND_BACK_BUFFER_COLOR_KEY);
        FrontendDisplay_SetDirtyRectBlitEnabled(1);
    } else if (g_briefingMapPrimaryHighlightPhase > 15) {
        FrontendDisplay_RestoreBackBuffer();
    }
    // Tested before the polling below, so while the bars close no packets are taken, no countdown
    // runs and Escape is not handled.
    if (g_missionBriefingPendingExitAction != BRIEFING_PENDING_NONE) {
        leave_for_pending_exit();
        return 0;
    }
    draw_title();
    if (!single_player())
        for (int i = 0; i < NETWORK_POLL_LIMIT && FrontendNet_ProcessNetworkPackets(); i++) {
        }
    if (g_missionBriefingTextViewActive) {
        MissionBriefing_DrawTextPage();
        continue_narration();
    } else {
        draw_map_view();
    }
    if (!single_player() && team_count() > 1) run_countdown();
    MissionBriefing_DrawPlaybackControls();
    right_bar_buttons();
    // Asked a second time because the map drawn in between may have changed the highlight phase.
    if (hardware && selection_at_full()) FrontendDisplay_SetDirtyRectBlitEnabled(1);
    if (handle_escape()) return 1;
    if (!single_player()) FrontendNet_UpdateAndDrawPanel(frame_counter);
    return 0;
}

void MissionBriefing_Exit(int32_t)
{
    BriefingText_FreeAllocatedBuffers();
    FrontImage_UnloadResourceList(MAP_ICON_LIST);
    MissionSetup_FreeMissionList();
    if (g_briefingText) Mem_Free(g_briefingText);
    // Cleared because open_screen frees a non-null text before allocating; a stale pointer would
    // be freed twice. The image buffers below are cleared for the same reason.
    g_briefingText = nullptr;
    FrontImage_FreeResourceByName("background");
    FrontendWaveStream_Shutdown();
    TechLibrary_FreeSpecTextTable();
    if (g_briefingPreviewImageBuffer) Mem_Free(g_briefingPreviewImageBuffer);
    if (g_briefingSelectionImageBuffer) Mem_Free(g_briefingSelectionImageBuffer);
    g_briefingPreviewImageBuffer = g_briefingSelectionImageBuffer = nullptr;
    ModelPreview_FreeResources();
    FrontImage_FreeResourceByName("thbrief");
    Frontend_ResetScrollableControls();
    FrontendMouse_ClearInputGate();
    FrontendDisplay_RestorePrimaryDriver();
    FrontendColor_Init();
}

int MissionBriefing_DrawMapViewport(const FrontendRect *map, const FrontendRect *clip, int32_t flag)
{
    return BriefingMap_DrawViewportAndSelection(map, clip, flag);
}
// Ignores both rectangles and does nothing with the mouse; the result is 1 for flag 0 and 0 for
// other flags.
int MissionBriefing_HandleMapMouseInput(const FrontendRect *, const FrontendRect *, int32_t flag) { return flag == 0; }
int BriefingMap_MouseInputStub(void) { return 1; }
int MissionBriefing_HandleFlyPacketStub(void) { return 1; }
