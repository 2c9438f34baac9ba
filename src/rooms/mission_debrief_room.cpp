/*
 * Runs the debriefing room, from setup on frame 0 to the hand-over to the concourse, the combat
 * setup or another flight. MissionDebrief_Update works through a strict order: pending tour
 * dialog, opening cutscene, first frame, award ceremony, leaving, and last the ordinary page with
 * its buttons. The stages talk through globals: a button or a network packet sets g_debriefAction
 * and closes the side bars, and leave() acts on it once both bars have finished. Work that spans
 * frames keeps its place in flags and phase counters, so the functions are written to be called
 * again. MissionDebrief_Exit frees what the first frame loaded.
 */
#include "rooms/mission_debrief_room.h"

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
#include "frontend/frontend_draw.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/cutscene_player.h"
#include "host/movie.h"
#include "host/runtime/memory.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "rooms/concourse.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_email.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_mission_list.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/mission_debrief.h"
#include "rooms/mission_debrief_pages.h"
#include "rooms/room_strings.h"
#include "rooms/rooms.h"

// While this is nonzero the update draws the closing bars and nothing else of the page, and takes
// no further button clicks or packets.
int32_t g_debriefAction;
int32_t g_briefingTab;
// Zero means no award. The low 31 bits hold a medal's index plus one, and
// DEBRIEF_AWARD_CRESCENT_BIT may be set on top, so one value can ask for both awards at once.
int32_t g_pendingAward;
char *g_hintsText;
int32_t g_debriefDisconnectedFromNetGame;
int32_t g_debriefPreCutscenePending;
// Progress of cutscene_sequence between frames: whether a run is under way, the phase being shown
// and the last phase to show.
int32_t g_debriefCutsceneSequenceActive, g_debriefCutsceneSequencePhase, g_debriefCutsceneSequenceEndPhase;
// 0 starts the ceremony, 3 means its movie was started and the case comes on the next call, 1
// shows the awards in the case, 2 is finished.
int32_t g_awardCeremonyState;
int32_t g_awardCeremonyFrameCounter;
uint32_t g_awardCeremonyLabelFillColor;
int32_t g_mpRosterReadyFlags[8];

enum { MISSION_DEBRIEF_ROOM_STRINGS(ROOM_STRING_NAME) };

// CEREMONY_FRAMES is the count g_awardCeremonyFrameCounter must pass before the ceremony may end
// by itself. PACKET_BACK_TO_SETUP is sent by the host's back button and answered in
// process_packets.
enum {
    KIND_FAMILY = 7,
    CEREMONY_FRAMES = 240,
    PACKET_BACK_TO_SETUP = 102,
};

static const char *const k_medal_list = "frontres\\medals\\medals.lst";

// ---- Small helpers

static int tour(void) { return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG) != 0; }
static int single(void) { return g_frontendMissionSessionMode == SESSION_SINGLE; }
static int32_t kind(void) { return MissionDebrief_MissionKind(); }
static int32_t current_mode(void) { return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE); }
// Reads the won flag of the local pilot's team record, which is a separate value from
// g_missionOutcome; the right bar and the back label depend on this one.
static int local_team_won(void)
{
    return MissionDebrief_TeamInt(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TEAM), PILOT_TEAM_WON) != 0;
}

// Silent when the datapad effects are off. The volume setting is scaled by 12, so a setting of 10
// is passed on as 120.
void MissionDebrief_PlaySound(const char *name)
{
    if (g_gameConfig.sfx_datapad) FrontendSound_PlayUISound(name, 1, 0, 255, 12 * g_gameConfig.sfx_datapad_volume, 63);
}

static void centre_cursor_on(int32_t button)
{
    const FrontendRect &r = g_frontendSidebarButtonRects[button];
    FrontendCursor_SetPos((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
}

// The datapad state is recorded even with the music switched off; only the playing depends on the
// setting.
static void set_music(int32_t state)
{
    Music_SetDatapadState(state);
    if (g_gameConfig.datapad_music)
        Music_SetState(state);
    else
        Music_Stop();
}

// The picture goes to the current drawing target and, when it can be locked, to the offscreen
// surface as well, so both hold the same background.
static void draw_background_into_both(void)
{
    FrontImage_DrawSpriteOpaque("background", 0, 0);
    if (FrontendDisplay_LockOffscreenSurface()) {
        FrontImage_DrawSpriteOpaque("background", 0, 0);
        FrontendDisplay_UnlockOffscreenSurface(1);
    }
}

// Puts both bars in state 2. The update calls leave() only when both have reached state 3, so code
// that sets g_debriefAction must also call this or the room would not be left.
static void close_both_bars(void)
{
    g_frontendLeftBarAnimState = g_frontendRightBarAnimState = 2;
    MissionDebrief_PlaySound("panelarm");
}

static void clear_flight_session_flags(void)
{
    g_frontendQuickStartLaunchFlag = 0;
    g_missionSetupRosterAuthoritative = 0;
}

// The mission statistics of the pilot record, cleared before the same mission is flown again.
static void clear_mission_statistics(void)
{
    // These two clears leave bytes 23438 to 24205 between them alone. The offsets are fixed
    // positions in the pilot record and must follow any change to its layout.
    memset(g_pilotData.bytes + 20238, 0, 23438 - 20238);
    memset(g_pilotData.bytes + 24206, 0, 44282 - 24206);
    memset(g_pilotData.bytes + PILOT_OFFSET_TEAM_RECORDS, 0, (size_t)DEBRIEF_TEAMS * PILOT_TEAM_RECORD_BYTES);
    // Roster entries are cleared field by field, 24 bytes from the score and the 4-byte left flag,
    // instead of whole, because the rest of the entry is still needed for the next flight.
    for (int p = 0; p < DEBRIEF_PLAYERS; p++) {
        uint8_t *record = g_pilotData.bytes + PILOT_OFFSET_ROSTER + (size_t)p * PILOT_ROSTER_ENTRY_BYTES;
        memset(record + PILOT_ROSTER_SCORE, 0, 24);
        memset(record + PILOT_ROSTER_LEFT, 0, 4);
    }
}

// A notice with a single button: the null passed for the second label stands where confirmed()
// passes its "no". Null lines become empty ones, and longer texts are cut to the dialog's buffer
// size.
static void message_dialog(const char *line1, const char *line2, const char *line3)
{
    char a[FRONTEND_DIALOG_TEXT_BYTES], b[FRONTEND_DIALOG_TEXT_BYTES], c[FRONTEND_DIALOG_TEXT_BYTES];
    snprintf(a, sizeof a, "%s", line1 ? line1 : "");
    snprintf(b, sizeof b, "%s", line2 ? line2 : "");
    snprintf(c, sizeof c, "%s", line3 ? line3 : "");
    FrontendDialog_BeginConfirmDialog(a, b, c, FrontendString_Get(STRING_YES), nullptr);
}

// The button whose click opened the confirmation: only its next click takes the answer.
static int32_t s_confirm_button = -1;
// Notices of the second frame open once: closing a dialog gives the room that frame again.
static int32_t s_frame1_notice_shown;

// The dialog keeps one result for the whole room. When another button asks, the old result is
// taken and dropped, so a yes given to button 9 cannot be read as the answer for button 7.
static void claim_confirmation(int32_t button)
{
    if (s_confirm_button == button) return;
    FrontendDialog_TakeConfirmDialogResult(nullptr);
    s_confirm_button = button;
}

// The confirmation of strings a, b, c with yes 410 and no 20 for a button: 1 once a yes is taken.
static int confirmed(int32_t button, int32_t a, int32_t b, int32_t c)
{
    claim_confirmation(button);
    char l1[FRONTEND_DIALOG_TEXT_BYTES], l2[FRONTEND_DIALOG_TEXT_BYTES], l3[FRONTEND_DIALOG_TEXT_BYTES];
    char yes[FRONTEND_DIALOG_LABEL_BYTES];
    snprintf(l1, sizeof l1, "%s", FrontendString_Get(a));
    snprintf(l2, sizeof l2, "%s", FrontendString_Get(b));
    snprintf(l3, sizeof l3, "%s", FrontendString_Get(c));
    snprintf(yes, sizeof yes, "%s", FrontendString_Get(STRING_YES));
    return FrontendDialog_ShowConfirmDialog(l1, l2, l3, yes, FrontendString_Get(STRING_NO)) != 0;
}

// Walks the player records of the pilot data, not the live session's list. A net id of 0 marks a
// record without a network player and is passed over.
int MissionDebrief_MarkNetworkPlayersReady(void)
{
    for (int32_t p = 0; p < DEBRIEF_PLAYERS; p++) {
        const int32_t id = MissionDebrief_PlayerInt(p, PILOT_ROSTER_NET_ID);
        if (id) Net_MarkPlayerReadyNoLock((uint32_t)id);
    }
    return 1;
}

// ---- Narration

static const char *selected_file_name(void)
{
    static char name[MISSION_LIST_FILE_NAME_BYTES + 1];
    name[0] = 0;
    if (g_missionList && g_selectedMissionListIndex >= 0 && g_selectedMissionListIndex < g_missionCount) {
        Kelvo_CopyString(name, sizeof name, g_missionList[g_selectedMissionListIndex].fileName);
    }
    return name;
}

// Builds the first clip's path from the mission's file name, which must begin number, character,
// battle, character, mission. A name starting "1B3M4" gives battle 3 and mission 4, and after a
// win the path ends in B3M4\W030401.wav. g_pendingVoiceWav is emptied first and filled only once
// the clip plays, so an early return leaves nothing for MissionDebrief_ContinueNarration to
// follow.
int MissionDebrief_StartNarration(void)
{
    g_pendingVoiceWav[0] = 0;
    if (kind() == 2 || kind() == 4) return 0;
    int first = 0, battle = -1, mission = -1;
    char a, b;
    if (sscanf(selected_file_name(), "%d%c%d%c%d", &first, &a, &battle, &b, &mission) < 5) return 0;
    if (battle < 0 || battle >= 100 || mission < 0 || mission >= 100) return 0;
    char digits[16];
    // Each number is padded to two places with a space, so 3, 4 and 1 give " 3 4 1". The loop then
    // turns the spaces at positions 0, 2 and 4 into zeros. The limit of 99 checked above keeps
    // every number in its two places.
    snprintf(digits, sizeof digits, "%2d%2d%2d", battle, mission, 1);
    for (int i = 0; i < 6; i += 2)
        if (digits[i] == ' ') digits[i] = '0';
    char path[FRONTEND_VOICE_PATH_BYTES];
    snprintf(path, sizeof path, "wave\\frontend\\B%dM%d\\%c%s.wav", battle, mission, g_missionOutcome == 1 ? 'W' : 'L',
             digits);
    if (!FrontendWaveStream_PlayWaveFile(path, 0)) return 0;
    snprintf(g_pendingVoiceWav, sizeof g_pendingVoiceWav, "%s", path);
    return 1;
}

// Called once a frame; it does nothing while a clip still plays. Afterwards it raises the last
// digit before ".wav", so W030401.wav is followed by W030402.wav, and the first clip that will not
// play ends the series by emptying the path.
void MissionDebrief_ContinueNarration(void)
{
    if (!g_pendingVoiceWav[0] || FrontendWaveStream_IsPlaying()) return;
    const size_t n = strlen(g_pendingVoiceWav);
    // The digit to raise sits five characters from the end, so a shorter path would be indexed
    // before its start.
    if (n < 5) {
        g_pendingVoiceWav[0] = 0;
        return;
    }
    g_pendingVoiceWav[n - 5]++;
    if (!FrontendWaveStream_PlayWaveFile(g_pendingVoiceWav, 0)) g_pendingVoiceWav[0] = 0;
}

// ---- First frame

static int32_t right_bar_panel(void)
{
    if (tour()) {
        const int skips = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_SKIPS_LEFT) != 0;
        const int battle_station = g_currentMissionId >= 49 && g_currentMissionId <= 52;
        return skips && kind() != KIND_FAMILY && !local_team_won() && !battle_station ? 3 : 2;
    }
    return single() || Net_IsHost() ? 2 : 1;
}

static int32_t first_page(void)
{
    switch (current_mode()) {
        case 0:
        case 4:
        case 5:
            return g_missionOutcome == 1 ? DEBRIEF_PAGE_RESULTS : DEBRIEF_PAGE_STATISTICS;
        case 1:
            return single() && kind() == 0 ? DEBRIEF_PAGE_STATISTICS : DEBRIEF_PAGE_OVERVIEW;
        case 2:
        case 3:
            return single() ? DEBRIEF_PAGE_STATISTICS : DEBRIEF_PAGE_OVERVIEW;
        default:
            return DEBRIEF_PAGE_STATISTICS;
    }
}

// Frees the previous visit's buffer before allocating, so the caller must store the result over
// the old pointer. The new buffer starts as an empty string; null comes back if the allocation
// fails.
static char *fresh_text_buffer(char *old)
{
    if (old) Mem_Free(old);
    char *buffer = (char *)Mem_Alloc(DEBRIEF_TEXT_BYTES);
    if (buffer) buffer[0] = 0;
    return buffer;
}

// Steps 9 to 11: music, the first page and the texts.
static void choose_music_page_and_texts(void)
{
    if (g_missionOutcome == 0) {
        set_music(kind() == KIND_FAMILY ? 1270 : 1260);
        // The cursor starts on the likely choice: button 9, which flies again for the host or a
        // single player, after a loss, and button 8, the way back, otherwise.
        centre_cursor_on(9);
    } else {
        set_music(1280);
        centre_cursor_on(8);
    }
    g_debriefTextRevealFrame = 0;
    g_briefingTab = first_page();
    g_debriefStatsPageNeedsRebuild = 1;
    memset(g_mpRosterReadyFlags, 0, sizeof g_mpRosterReadyFlags);
    g_briefingText = fresh_text_buffer(g_briefingText);
    g_hintsText = fresh_text_buffer(g_hintsText);
    MissionDebrief_BuildText(g_briefingText, g_hintsText, g_missionOutcome == 1);
    MissionDebrief_MarkNetworkPlayersReady();
}

// Step 12 onwards; 0 when the tour dialog ended the frame.
static int finish_first_frame(void)
{
    if (g_missionOutcome == 1 && tour()) {
        if (g_currentMissionId >= 49 && g_currentMissionId <= 51) {
            set_music(1280);
            // When the dialog's result is handled with a nonzero return, this call reaches neither
            // the awards nor the background and narration below.
            if (MissionDebrief_HandleTarnholdTourOutcomeResult(FrontendDialog_ShowTarnholdTourOutcome())) return 0;
        }
        // The index is stored plus one because 0 means no award: a match at index 2 gives 3, from
        // which the ceremony gets back sprite lbattlezoom2. If several entries carry the mission's
        // number, the last one wins.
        for (int32_t i = 0; i < g_medalCount && i < FRONTEND_MEDALS; i++)
            if (g_medalValues[i] == g_currentMissionId) g_pendingAward = i + 1;
        if (Pilot_GetInt(&g_pilotData, PILOT_OFFSET_PENDING_CRESCENT)) g_pendingAward |= DEBRIEF_AWARD_CRESCENT_BIT;
        // The ceremony's first call comes on a later frame: it starts from state 0.
        g_awardCeremonyState = 0;
    }
    const char *background = !tour()                 ? "frontres\\combat\\multiplayer.bmp"
                             : kind() == KIND_FAMILY ? "frontres\\family\\tavrenholo.bmp"
                                                     : "frontres\\combat\\solo.bmp";
    FrontImage_RegisterResourceDefault(background, "background");
    if (!single()) MissionSetup_BroadcastStatePacket(0);
    draw_background_into_both();
    // With an award waiting, the panel sound and the narration are held back, as the ceremony has
    // a voice of its own; finish_ceremony starts them.
    if (!g_pendingAward) {
        FrontendText_ResetGlyphScratchBuffer(20);
        MissionDebrief_PlaySound("panelarm");
        MissionDebrief_StartNarration();
    }
    FrontendCursor_Show();
    return 1;
}

// Resets what an earlier visit left behind, reads the players who left, loads the mission list and
// finds the mission in it. If an opening cutscene is showing it stops there, and the update does
// the remaining steps on a later frame.
static void first_frame(void)
{
    FrontendText_SetGlyphGradientBg(g_colorNearBlack);
    g_debriefMissionOverviewRowCount = g_debriefMissionOverviewScrollOffset = 0;
    g_pendingVoiceWav[0] = 0;
    g_debriefAction = DEBRIEF_ACTION_NONE;
    s_confirm_button = -1;
    s_frame1_notice_shown = 0;
    g_frontendLeftBarAnimState = g_frontendRightBarAnimState = 0;
    static const char *const bars[] = {"leftbar1", "leftbar2", "rightbar1", "rightbar2", "rightbar3"};
    for (const char *bar : bars) FrontImage_SetSpriteFrame(bar, 0);
    g_frontendRightBarPanelIndex = right_bar_panel();
    FrontImage_LoadResourceList(k_medal_list);
    Keyboard_FlushCharBuffer();
    g_debriefDisconnectedFromNetGame = 0;
    g_debriefMissionHintsScrollOffset = 0;
    g_frontendFirstVisibleLine = 0;
    // A record with the left flag belongs to a player who dropped out of the flight. When that is
    // the local player, the room shows disconnected_frame for its first frames and offers an exit
    // without a question.
    for (int32_t p = 0; p < DEBRIEF_PLAYERS; p++) {
        const uint32_t id = (uint32_t)MissionDebrief_PlayerInt(p, PILOT_ROSTER_NET_ID);
        if (!id || !MissionDebrief_PlayerInt(p, PILOT_ROSTER_LEFT)) continue;
        Net_ClearPlayerReadyFlagWithLockGuard(id);
        if (id == Net_GetLocalPlayerId()) g_debriefDisconnectedFromNetGame = 1;
    }
    Net_ResetRosterToLocalPlayerWithLockGuard();
    if (Pilot_GetInt(&g_pilotData, PILOT_OFFSET_RANK_CHANGE) && !single()) {
        // The rating travels as a one-character string whose code is the rank plus one; without
        // the added one, rank 0 would be the terminator and read as an empty string.
        const char rating[2] = {(char)(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_RANK) + 1), 0};
        Net_SetPlayerNameWithLockGuard(Net_GetLocalPlayerId(), rating, (const char *)g_pilotData.bytes);
    }
    MissionDebrief_Prepare();
    MissionSetup_LoadMissionList(current_mode());
    const int32_t mode = current_mode();
    // Each mode from 0 to 6 has its own 4-byte mission number in the pilot record. The range check
    // keeps another mode from reading past them; a mission that is not found selects the list's
    // first entry.
    const int32_t id =
        mode >= 0 && mode < 7 ? Pilot_GetInt(&g_pilotData, PILOT_OFFSET_MODE_MISSIONS + 4 * (size_t)mode) : -1;
    const int32_t entry = MissionDebrief_FindListEntry(id);
    g_selectedMissionListIndex = entry < 0 ? 0 : entry;
    g_pendingAward = 0;
    // A negative result means the cutscene is still showing, so the texts, music and page must
    // wait. The flag makes the update ask again each frame.
    if (g_missionOutcome == 1 && tour() && Cutscene_PlayForCurrentMissionPhase(0) < 0) {
        g_debriefPreCutscenePending = 1;
        return;
    }
    choose_music_page_and_texts();
    finish_first_frame();
}

// ---- Award ceremony

static const char *voice_pattern(void)
{
    switch (MissionDebrief_HeaderByte(DEBRIEF_HEADER_VOICE_SET)) {
        case 0:
            return "G3DE0%2d.wav";
        case 1:
            return "G3KU0%2d.wav";
        case 2:
        case 3:
            return "G3ZL0%2d.wav";
        default:
            return nullptr;
    }
}

// Once the case is painted on the surfaces its image is no longer needed and is freed. The frame
// counter restarts here, so time spent on the movie does not count towards the ceremony's length.
static void show_case(void)
{
    FrontendDisplay_ClearBackBuffer();
    FrontendDisplay_ClearOffscreenSurface();
    FrontImage_DrawSpriteOpaque("cerecase", 0, 0);
    if (FrontendDisplay_LockOffscreenSurface()) {
        FrontImage_DrawSpriteOpaque("cerecase", 0, 0);
        FrontendDisplay_UnlockOffscreenSurface(1);
    }
    FrontImage_FreeResourceByName("cerecase");
    g_awardCeremonyState = 1;
    g_awardCeremonyFrameCounter = 0;
}

static void start_ceremony(int32_t medal, int32_t level)
{
    g_awardCeremonyState = 0;
    g_awardCeremonyFrameCounter = 0;
    FrontImage_RegisterResourceDefault("frontres\\medals\\medalcase.bmp", "cerecase");
    g_awardCeremonyLabelFillColor = FrontendDisplay_PackRGB(96, 12, 12);
    FrontendText_SetGlyphGradientBg(g_awardCeremonyLabelFillColor);
    char sprite[32];
    if (medal) {
        snprintf(sprite, sizeof sprite, "lbattlezoom%d", (int)(medal - 1));
        FrontImage_SetSpriteFrame(sprite, 0);
    }
    snprintf(sprite, sizeof sprite, "lvantrelzoom%d", (int)(level - 1));
    FrontImage_SetSpriteFrame(sprite, 0);
    const char *pattern = voice_pattern();
    if (pattern) {
        char file[32], path[128];
        // A medal's number takes precedence; a crescent alone uses its level plus 7. Crescent
        // level 1 in voice set 0 formats as "G3DE0 8.wav", and filling position 5 makes it
        // G3DE008.wav.
        snprintf(file, sizeof file, pattern, (int)(medal ? medal : level + 7));
        if (file[5] == ' ') file[5] = '0';
        snprintf(path, sizeof path, "wave\\frontend\\MEDALANDPROMOTION\\%s", file);
        FrontendWaveStream_PlayWaveFile(path, 0);
    }
    // If the movie starts, the case is left for the next call through state 3; otherwise it is
    // shown at once.
    if (Movie_Play("ceremony", 1))
        g_awardCeremonyState = 3;
    else
        show_case();
}

// A sprite centred on a point; its frame advanced once drawn. The rectangle it took.
static FrontendRect draw_centred(const char *sprite, int32_t x, int32_t y)
{
    FrontendRect r;
    FrontImage_GetResourceRect(sprite, &r);
    const int32_t w = r.x1 - r.x0, h = r.y1 - r.y0;
    const FrontendRect at = {x - ((w + 1) >> 1), y - ((h + 1) >> 1), x - ((w + 1) >> 1) + w, y - ((h + 1) >> 1) + h};
    FrontImage_DrawSprite(sprite, at.x0, at.y0);
    FrontImage_AdvanceSpriteFrame(sprite, 0);
    return at;
}

// A negative reveal draws the whole text at once; otherwise the value is the progress of a gradual
// reveal.
static void label_box(const FrontendRect &box, const char *text, int32_t font, int32_t reveal)
{
    FrontendDraw_FillRectTranslucent(&box, 0, 0, g_awardCeremonyLabelFillColor);
    if (reveal < 0)
        FrontendText_DrawCentered(font, text, &box, g_colorLightBlue);
    else
        FrontendText_DrawCenteredReveal(font, text, &box, g_colorLightBlue, reveal);
}

static void draw_awards(int32_t medal, int crescent, int32_t level)
{
    char sprite[32];
    // Two awards share the case: the medal low on the left with its label to the right, the
    // crescent high up with its label to the left. Each box is 30 wider than its text.
    if (medal && crescent) {
        snprintf(sprite, sizeof sprite, "lbattlezoom%d", (int)(medal - 1));
        const FrontendRect m = draw_centred(sprite, 152, 360);
        const char *medal_label = FrontendString_Get(STRING_BATTLE_MEDALS - 1 + medal);
        const int32_t mw = FrontendText_MeasureWidth(medal_label, 12);
        label_box({m.x1 + 31, 345, m.x1 + 31 + mw + 30, 375}, medal_label, 12, -1);
        snprintf(sprite, sizeof sprite, "lvantrelzoom%d", (int)(level - 1));
        const FrontendRect c = draw_centred(sprite, 388, 120);
        const char *crescent_label = FrontendString_Get(STRING_VANTREL + level);
        const int32_t cw = FrontendText_MeasureWidth(crescent_label, 12);
        label_box({c.x0 - cw - 60, 105, c.x0 - 30, 135}, crescent_label, 12, g_awardCeremonyFrameCounter);
        // This comes on top of the increment in MissionDebrief_ShowAwardCeremony, so with two
        // awards the counter gains 2 a frame: the crescent's label is revealed at that pace, and
        // 240 is passed in about half as many frames.
        g_awardCeremonyFrameCounter++;
        return;
    }
    const char *label;
    if (medal) {
        snprintf(sprite, sizeof sprite, "lbattlezoom%d", (int)(medal - 1));
        label = FrontendString_Get(STRING_BATTLE_MEDALS - 1 + medal);
    } else {
        snprintf(sprite, sizeof sprite, "lvantrelzoom%d", (int)(level - 1));
        label = FrontendString_Get(STRING_VANTREL + level);
    }
    draw_centred(sprite, 320, 240);
    const int32_t w = FrontendText_MeasureWidth(label, 15);
    // The box is centred on 320 with 20 to spare on either side: a text 100 wide gives 250 to 390.
    label_box({300 - (w >> 1), 400, 340 + w - (w >> 1), 440}, label, 15, -1);
}

static int ceremony_dismissed(void)
{
    if (FrontendMouse_GetLeftClick() || FrontendMouse_GetRightClick()) return 1;
    static const int32_t keys[] = {GAME_KEY_ESCAPE, GAME_KEY_SPACE, GAME_KEY_ENTER, GAME_KEY_BACKSPACE};
    for (int32_t key : keys)
        if (Keyboard_BufferContains(key)) return 1;
    return 0;
}

// Keys and clicks are dropped first so that the input which closed the ceremony does not also act
// on the page behind it. Clearing g_pendingAward is what lets the update move on to that page, and
// the glyph background goes back to the colour start_ceremony replaced.
static void finish_ceremony(void)
{
    Keyboard_FlushCharBuffer();
    FrontendMouse_ClearClicks();
    MissionDebrief_StartNarration();
    FrontendText_ResetGlyphScratchBuffer(20);
    MissionDebrief_PlaySound("panelarm");
    g_pendingAward = 0;
    g_awardCeremonyState = 2;
    draw_background_into_both();
    FrontendText_SetGlyphGradientBg(g_colorNearBlack);
}

// Advances the ceremony by one step a call, and the update keeps calling it while g_pendingAward
// is set. The award is split on each call: the mask strips the top bit to leave the medal number.
int MissionDebrief_ShowAwardCeremony(int32_t frame_counter)
{
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_AWARD_NOTICE, 2);
    const int32_t medal = g_pendingAward & 0x7FFFFFFF;
    const int crescent = (g_pendingAward & DEBRIEF_AWARD_CRESCENT_BIT) != 0;
    const int32_t level = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CRESCENT_LEVEL);
    if (frame_counter == 0 || g_awardCeremonyState == 0) {
        start_ceremony(medal, level);
        return 1;
    }
    if (g_awardCeremonyState == 3) {
        show_case();
        return 1;
    }
    if (g_awardCeremonyState != 1) return 1;
    if (ceremony_dismissed()) {
        finish_ceremony();
        return 1;
    }
    draw_awards(medal, crescent, level);
    // Ending by itself takes both conditions, so a long voice clip is heard out and a short or
    // absent one still leaves the awards on view for a while.
    if (!FrontendWaveStream_IsPlaying() && g_awardCeremonyFrameCounter > CEREMONY_FRAMES) {
        finish_ceremony();
        return 1;
    }
    g_awardCeremonyFrameCounter++;
    return 1;
}

// ---- Leaving

// The cutscenes of phases from..to, one call a frame while one shows; 1 when all are over.
static int cutscene_sequence(int32_t from, int32_t to)
{
    // The range is taken only when a run begins; on later frames the arguments are ignored until
    // the run is over.
    if (!g_debriefCutsceneSequenceActive) {
        g_debriefCutsceneSequenceActive = 1;
        g_debriefCutsceneSequencePhase = from;
        g_debriefCutsceneSequenceEndPhase = to;
    }
    while (g_debriefCutsceneSequencePhase <= g_debriefCutsceneSequenceEndPhase) {
        // The phase is not advanced while its cutscene shows, so the next frame asks for the same
        // one. A phase that is already over moves on within the same call.
        if (Cutscene_PlayForCurrentMissionPhase(g_debriefCutsceneSequencePhase) < 0) return 0;
        g_debriefCutsceneSequencePhase++;
    }
    g_debriefCutsceneSequenceActive = 0;
    return 1;
}

static void go_to(FrontendScreenUpdateFn update, FrontendScreenExitFn exit)
{
    FrontendScreen_SetCallbacks(update, exit);
}

// The update calls this again every frame until the screen changes. It first waits for the
// narration to end. The skip is then spent and the mission marked once, because cutscene_sequence
// sets its active flag in the same call and later frames bypass the block.
static void skip_mission(void)
{
    if (!g_debriefCutsceneSequenceActive) {
        if (FrontendWaveStream_IsPlaying()) return;
        // The restore comes before both writes, so they go into the record as it stands
        // afterwards. If it fails, the room goes to the concourse without using up a skip.
        if (!MissionDebrief_RestorePilotKeepingTourCounter()) {
            go_to(Concourse_Update, Concourse_Exit);
            return;
        }
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_SKIPS_LEFT, Pilot_GetInt(&g_pilotData, PILOT_OFFSET_SKIPS_LEFT) - 1);
        Pilot_SetInt(&g_pilotData,
                     PILOT_OFFSET_MISSION_RECORDS + PILOT_MISSION_RECORD_BYTES * (size_t)g_currentMissionId +
                         PILOT_MISSION_RECORD_STATUS,
                     2);
    }
    if (!cutscene_sequence(0, 1)) return;
    go_to(Concourse_Update, Concourse_Exit);
}

// Going to the concourse restores the pilot only after a tour mission that was not won. Flying
// again restores a tour pilot whatever the outcome, provided the caller asks for it.
static void leave_by_action(int restore_on_fly_again)
{
    switch (g_debriefAction) {
        case DEBRIEF_ACTION_CONCOURSE:
            if (tour() && g_missionOutcome != 1) MissionDebrief_RestorePilotKeepingTourCounter();
            go_to(Concourse_Update, Concourse_Exit);
            break;
        case DEBRIEF_ACTION_FLY_AGAIN:
            if (restore_on_fly_again && tour()) MissionDebrief_RestorePilotKeepingTourCounter();
            go_to(FlightLoading_GetReadyScreen, nullptr);
            break;
        case DEBRIEF_ACTION_COMBAT_SETUP:
            g_skipFrontendEntryMovie = 1;
            go_to(MissionSetup_Update, MissionSetup_Exit);
            break;
        case DEBRIEF_ACTION_SKIP:
            skip_mission();
            break;
        default:
            break;
    }
}

// A won tour mission plays the phase 1 cutscenes before the action is carried out, and returns
// early each frame until they are over. Skipping is excluded because skip_mission runs phases 0
// and 1 itself.
static void leave(void)
{
    if (g_missionOutcome == 1 && !tour()) {
        leave_by_action(0);
        return;
    }
    if (g_missionOutcome == 1 && tour() && g_debriefAction != DEBRIEF_ACTION_SKIP) {
        FrontendWaveStream_Shutdown();
        if (!cutscene_sequence(1, 1)) return;
    }
    leave_by_action(1);
}

// ---- Every frame

static void draw_title(void)
{
    if (!g_missionList || g_selectedMissionListIndex < 0 || g_selectedMissionListIndex >= g_missionCount) return;
    char title[MISSION_LIST_TITLE_BYTES + 1];
    Kelvo_CopyString(title, sizeof title, g_missionList[g_selectedMissionListIndex].title);
    // The title is cut at its last opening bracket, so "Title (note)" is drawn as "Title ".
    // Earlier brackets stay.
    char *paren = strrchr(title, '(');
    if (paren) *paren = 0;
    const FrontendRect rect = {65, 52, 575, 68};
    FrontendRect kept;
    FrontendDisplay_GetScreenClipRect(&kept);
    FrontendDisplay_SetScreenClipRect640x480(&rect);
    FrontendText_DrawCentered(12, title, &rect, g_colorLightBlue);
    FrontendDisplay_SetScreenClipRect640x480(&kept);
}

// 1 when the frame ends here.
static int process_packets(void)
{
    // In the switch, break means the room is being left: the bars close and the frame ends. The
    // continue cases go straight on to the next packet.
    while (FrontendNet_ProcessNetworkPackets()) {
        switch (g_frontendNetPacketScratch.type) {
            case FRONTEND_PACKET_HOST_QUIT:
                Net_ShutdownDirectPlaySession();
                g_debriefAction = DEBRIEF_ACTION_CONCOURSE;
                break;
            case 73:
                clear_mission_statistics();
                CombatSim_ClearDisconnectedSlotOwners();
                g_debriefAction = DEBRIEF_ACTION_FLY_AGAIN;
                break;
            case 81:
                // The sender is no longer ready, so its flag is cleared in the slot that matches
                // its id in g_mpRoster; the flags share that array's order.
                for (int i = 0; i < MP_ROSTER_ENTRIES; i++)
                    if ((uint32_t)g_mpRoster[i].networkPlayerId == g_frontendNetPacketSender)
                        g_mpRosterReadyFlags[i] = 0;
                continue;
            case 83:
                return 1;
            case PACKET_BACK_TO_SETUP:
                clear_flight_session_flags();
                MpRoster_CompactActiveEntries();
                g_debriefAction = DEBRIEF_ACTION_COMBAT_SETUP;
                break;
            default:
                continue;
        }
        close_both_bars();
        MissionDebrief_DrawTabBar();
        return 1;
    }
    return 0;
}

static void draw_page(void)
{
    switch (g_briefingTab) {
        case DEBRIEF_PAGE_OVERVIEW:
            MissionDebrief_DrawMissionOverviewPage(g_frameCounter);
            break;
        case DEBRIEF_PAGE_STATISTICS:
            MissionDebrief_DrawPlayerStatisticsPage();
            break;
        case DEBRIEF_PAGE_RESULTS:
            MissionDebrief_DrawMissionResultsPage();
            break;
        default:
            MissionDebrief_DrawMissionHintsPage();
            break;
    }
    // On the statistics page the next narration clip is not started; the series resumes when
    // another page is opened.
    if (g_briefingTab != DEBRIEF_PAGE_STATISTICS) MissionDebrief_ContinueNarration();
}

static int button(int32_t rect, const char *sprite, int32_t label, int32_t slot, const char *sound)
{
    return FrontendButton_DrawSpriteWithHoverText(&g_frontendSidebarButtonRects[rect], sprite, sprite,
                                                  FrontendString_Get(label), g_colorPaleBlue, g_colorLightBlue, slot,
                                                  sound);
}

// Outside the tour the label follows the same test as the button's action: a single mission of
// kind 0 leads to the concourse, the rest to the setup. In the tour, mission 6 counts with the
// later ones only once the pilot's team has won it.
static int32_t back_label(void)
{
    if (tour())
        return !g_frontendMissionLoaded || g_currentMissionId > 6 || (g_currentMissionId == 6 && local_team_won())
                   ? STRING_BACK
                   : STRING_BACK_TO_CONCOURSE;
    return single() && kind() == 0 ? STRING_BACK : STRING_BACK_TO_SETUP;
}

// Drawing a button and testing its click are one call, so the order of the conditions matters: a
// button whose earlier condition fails is not drawn either.
static void draw_buttons(void)
{
    const int host_or_single = single() || g_frontendMissionSessionMode == SESSION_HOST;
    if (host_or_single) {
        if (button(9, "begin", STRING_FLY_AGAIN, 30, "flysound")) {
            if (single()) {
                // Only a tour mission with a nonzero outcome asks first; in other cases the click
                // takes effect at once.
                if (!(tour() && g_missionOutcome != 0) ||
                    confirmed(9, STRING_TOUR_FLY_AGAIN_QUESTION, STRING_TOUR_FLY_AGAIN_QUESTION + 1,
                              STRING_TOUR_FLY_AGAIN_QUESTION + 2)) {
                    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_SESSION_MODE, g_frontendMissionSessionMode);
                    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_FLY_AGAIN, 1);
                    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_GAME_MODE, 1);
                    clear_mission_statistics();
                    g_debriefAction = DEBRIEF_ACTION_FLY_AGAIN;
                    close_both_bars();
                }
            } else {
                MissionSetup_BroadcastStatePacket(2);
            }
        }
        if (button(8, "back", back_label(), 31, "buttonsound")) {
            if (single()) {
                clear_flight_session_flags();
                g_debriefAction = !tour() && kind() != 0 ? DEBRIEF_ACTION_COMBAT_SETUP : DEBRIEF_ACTION_CONCOURSE;
                close_both_bars();
            } else {
                // The host sets no action here. The change of screen comes when process_packets
                // handles this packet, as it does for the clients.
                const int32_t packet = PACKET_BACK_TO_SETUP;
                Net_SendPacketAndFlush(0, &packet, 4);
            }
        }
    } else if (button(9, "back", g_debriefDisconnectedFromNetGame ? STRING_BACK_DISCONNECTED : STRING_LEAVE_SESSION, 31,
                      "buttonsound")) {
        if (g_debriefDisconnectedFromNetGame ||
            confirmed(9, STRING_CLIENT_BACK_QUESTION, STRING_CLIENT_BACK_QUESTION + 1,
                      STRING_CLIENT_BACK_QUESTION + 2)) {
            // The host is told before the session is shut down, since afterwards there is no
            // connection left to send it through.
            const int32_t packet = FRONTEND_PACKET_CLIENT_QUIT;
            Net_SendPacketAndFlush(Net_GetHostPlayerId(), &packet, 4);
            Net_ShutdownDirectPlaySession();
            g_debriefAction = DEBRIEF_ACTION_CONCOURSE;
            close_both_bars();
        }
    }
    // The panel test comes first, so the skip button appears on panel 3 only. The confirmation
    // behind it uses the same shared dialog result, hence the claim before it.
    if (g_frontendRightBarPanelIndex != 3 || !button(7, "leave", STRING_LEAVE, 32, "buttonsound")) return;
    claim_confirmation(7);
    if (MissionDebrief_ConfirmSkipMission()) {
        close_both_bars();
        clear_flight_session_flags();
        g_debriefAction = DEBRIEF_ACTION_SKIP;
    }
}

// Stands in for the normal page on frames 0 and 1 when the local player dropped out of the flight.
// Frame 1 closes the session and reports the pilot as saved; the title is limited to 32 characters
// before its full stop.
static void disconnected_frame(int32_t frame_counter)
{
    const FrontendRect rect = {65, 60, 575, 420};
    FrontendText_ResetGlyphScratch();
    FrontendText_DrawCentered(15, FrontendString_Get(STRING_TITLE), &rect, g_colorLightBlue);
    if (frame_counter == 1 && !s_frame1_notice_shown) {
        s_frame1_notice_shown = 1;
        Net_ShutdownDirectPlaySession();
        char name[PILOT_TITLE_BYTES + 2];
        snprintf(name, sizeof name, "%.32s.", (const char *)g_pilotData.bytes + PILOT_OFFSET_TITLE);
        message_dialog(FrontendString_Get(STRING_PILOT_SAVED), name, nullptr);
    }
    if (!single()) FrontendNet_UpdateAndDrawPanel(frame_counter);
}

// Each stage returns before the next can run, so their order is their priority. An award, for
// example, is shown before any action or page. The only result of 1 comes from the escape question
// near the end.
int MissionDebrief_Update(int32_t frame_counter)
{
    if (g_debriefTarnholdTourOutcomePending &&
        MissionDebrief_HandleTarnholdTourOutcomeResult(FrontendDialog_ShowTarnholdTourOutcome()))
        return 0;
    if (g_debriefPreCutscenePending) {
        if (Cutscene_PlayForCurrentMissionPhase(0) < 0) return 0;
        g_debriefPreCutscenePending = 0;
        // The texts, music and first page wait for the cutscenes too.
        choose_music_page_and_texts();
        finish_first_frame();
        return 0;
    }
    if (frame_counter == 0) {
        first_frame();
        if (g_debriefDisconnectedFromNetGame && !g_debriefPreCutscenePending) disconnected_frame(0);
        return 0;
    }
    if (g_debriefDisconnectedFromNetGame && frame_counter == 1) {
        disconnected_frame(1);
        return 0;
    }
    if (g_pendingAward) {
        MissionDebrief_ShowAwardCeremony(frame_counter);
        return 0;
    }
    if (g_debriefAction) {
        MissionDebrief_DrawTabBar();
        // Both bars must have finished closing. leave() may need several frames for cutscenes, and
        // the bars staying in state 3 keep it being called.
        if (g_frontendLeftBarAnimState == 3 && g_frontendRightBarAnimState == 3) leave();
        return 0;
    }
    draw_title();
    if (!single() && process_packets()) return 0;
    draw_page();
    MissionDebrief_DrawTabBar();
    if (g_frontendRightBarAnimState == 1) draw_buttons();
    if (Frontend_HandleEscapeQuit(FRONTEND_CALLER_DEBRIEFING) == 1) {
        // Quitting from here treats an unwon tour mission as the way to the concourse does, by
        // restoring the pilot first.
        if (tour() && g_missionOutcome != 1) MissionDebrief_RestorePilotKeepingTourCounter();
        return 1;
    }
    // The counter is tested and raised last, so it changes only when every other condition holds
    // and the notice really opens.
    if (!g_debriefDisconnectedFromNetGame && frame_counter == 1 && g_flightNetHostAbortReceived && !Net_IsHost() &&
        !s_frame1_notice_shown++)
        message_dialog(FrontendString_Get(STRING_PILOT_NOT_SAVED), FrontendString_Get(STRING_PILOT_NOT_SAVED + 1),
                       FrontendString_Get(STRING_PILOT_NOT_SAVED + 2));
    if (!single()) FrontendNet_UpdateAndDrawPanel(frame_counter);
    return 0;
}

void MissionDebrief_Exit(int32_t)
{
    MissionSetup_FreeMissionList();
    if (g_briefingText) Mem_Free(g_briefingText);
    if (g_hintsText) Mem_Free(g_hintsText);
    // The pointers must be cleared after the frees: fresh_text_buffer frees any pointer that is
    // not null, and on the next visit would free these a second time.
    g_briefingText = g_hintsText = nullptr;
    FrontImage_UnloadResourceList(k_medal_list);
    FrontendWaveStream_Shutdown();
    FrontImage_FreeResourceByName("background");
    Frontend_ResetScrollableControls();
    Keyboard_FlushCharBuffer();
    FrontendMouse_ClearInputGate();
}
