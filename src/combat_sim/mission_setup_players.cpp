// The set-up room's panels of teams and players: the skirmish's goal type with each team's goal,
// the connection meter of a lobby player, and the players who sit in no slot yet.
#include <stdio.h>
#include <string.h>

#include "combat_sim/mission_setup.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_text.h"
#include "gamedata/string_table.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_net.h"
#include "rooms/room_strings.h"

// Draws the set-up room's goal and roster panels, handling clicks in the same call that draws
// them. Goal edits follow one path: the edit rule decides whether a row is text or a button, a
// click steps the goal, and the result goes into the shared game config with a broadcast, or to
// the host as a request. The roster panel lists players without a seat, lets the permitted machine
// pick one up, and adds a meter whose line count comes from latency and packet loss. Team count
// and flight group counts are read from globals that must be current before the goal panel is
// drawn.
enum {
    FONT = 10,
    DRAG_OWNER = 2,
    LATENCY_SHOWN_MAX = 749,
    PLAYER_ROW = 28,
};

enum { MISSION_SETUP_PLAYERS_STRINGS(ROOM_STRING_NAME) };

static int single(void) { return g_frontendMissionSessionMode == SESSION_SINGLE; }
static int lobby(void)
{
    return g_frontendMissionSessionMode == SESSION_CLIENT || g_frontendMissionSessionMode == SESSION_HOST;
}
static int meters_shown(void)
{
    return lobby() && (g_gameConfig.networktype == 2 || (g_gameConfig.networktype == 1 && g_gameConfig.async_flag));
}

// ---- The connection meter ----

int32_t MissionSetup_FormatConnectionStats(int32_t latency_ms, int32_t drop_basis_points, char *out, size_t capacity)
{
    // Both inputs are clamped before use, so the latency penalty tops out at (749 - 100) / 25 = 25
    // points. Latency alone therefore cannot take the quality below 75.
    const int32_t l = latency_ms < 0 ? 0 : latency_ms > LATENCY_SHOWN_MAX ? LATENCY_SHOWN_MAX : latency_ms;
    const int32_t d = drop_basis_points < 0 ? 0 : drop_basis_points > 10000 ? 10000 : drop_basis_points;
    // The first 100 ms and the first 100 basis points cost nothing; beyond that, one point goes
    // per full 25 ms and per full 10 basis points. With 350 ms and 250 basis points the result is
    // 100 - 15 - 10 = 75.
    int32_t q = 100 - (d > 100 ? d - 100 : 0) / 10 - (l > 100 ? l - 100 : 0) / 25;
    if (q < 0) q = 0;
    // A null buffer or zero capacity skips only the text; the quality is still returned. Loss is
    // shown in whole percent, so 250 basis points reads as 2%.
    if (out && capacity)
        snprintf(out, capacity, "%s: %d %s  |  %s: %d%%  |  %s: %d%%", FrontendString_Get(STRING_LATENCY), (int)l,
                 FrontendString_Get(STRING_MILLISECONDS), FrontendString_Get(STRING_DROPPED), (int)(d / 100),
                 FrontendString_Get(STRING_QUALITY), (int)q);
    return q;
}

// Starts at one line and adds one for each threshold the quality does not exceed, giving 1 to 6
// lines. A quality of 75 is at or below 94, 89, 84 and 79 but not 74, so it gets five. More lines
// mean a worse connection.
int32_t MissionSetup_ConnectionMeterLines(int32_t quality)
{
    static const int32_t thresholds[5] = {94, 89, 84, 79, 74};
    int32_t lines = 1;
    for (int32_t t : thresholds) lines += quality <= t;
    return lines;
}

int MissionSetup_DrawPlayerConnectionStats(const FrontendRect *box, uint32_t player_id)
{
    // The host gets no meter; this case and a null box still return 1.
    if (!box || player_id == Net_GetHostPlayerId()) return 1;
    const int32_t quality = MissionSetup_FormatConnectionStats(Net_GetAverageLatencyMs(player_id),
                                                               Net_GetPacketDropRateBasisPoints(player_id),
                                                               g_frontendScratchBuffer, sizeof g_frontendScratchBuffer);
    const int32_t lines = MissionSetup_ConnectionMeterLines(quality);
    // One colour per possible line, so the size must match the largest count
    // MissionSetup_ConnectionMeterLines can return.
    const uint32_t colours[6] = {g_colorGreen, g_colorGreen, g_colorYellow, g_colorYellow, g_colorRed, g_colorRed};
    // Lines stack upward from the bottom of the box, two pixels apart, so the red ones appear on
    // top.
    for (int32_t i = 0; i < lines; i++)
        FrontendDraw_Line(box->x0, box->y1 - 1 - 2 * i, box->x0 + 9, box->y1 - 1 - 2 * i, colours[i]);
    int32_t cx = 0, cy = 0;
    FrontendCursor_GetPos(&cx, &cy);
    if (FrontendDraw_PointInRect(box, cx, cy)) {
        FrontendCursor_SetLabel(g_frontendScratchBuffer);
        g_missionSetupConnectionStatsHoverActive = 1;
    }
    return 1;
}

// ---- The goal type panel ----

int32_t MissionSetup_StepTeamGoal(int32_t goal, int32_t direction)
{
    // Fewer than three teams allow goals 0 to 4, otherwise just 0 and 1. A stored goal that is out
    // of range is pulled back by the next step: with three teams, goal 3 goes to 0 forwards and to
    // 1 backwards.
    const int32_t highest = g_gameConfig.number_of_teams < 3 ? 4 : 1;
    if (direction > 0) return goal >= highest || goal < 0 ? 0 : goal + 1;
    return goal <= 0 || goal > highest ? highest : goal - 1;
}

// A gunner counts as much as a pilot, and slots with a negative flight group are ignored.
static int team_has_human(int32_t team)
{
    for (const CombatSimSlot &s : g_combatSimSlots)
        if (s.flightGroup >= 0 && MissionSetup_TeamOfFlightGroup(s.flightGroup) == team &&
            (s.playerId || s.gunnerPlayerId))
            return 1;
    return 0;
}

// What team t's goal row is: 0 plain text of the stored goal, 1 a button on the stored goal, 2 a
// button on the client's own request copy.
int32_t MissionSetup_TeamGoalEditRule(int32_t team)
{
    if (!lobby()) return 1;
    const int host = g_frontendMissionSessionMode == SESSION_HOST;
    const uint8_t rule = g_gameConfig.craft_selection;
    // Under this rule a team's goal belongs to its players: the host edits its own team directly,
    // a client edits a request copy, and the host may also set teams that have no human.
    if (rule == 1) {
        if (FrontendNet_IsTeamLocalPlayer(team)) return host ? 1 : 2;
        return host && !team_has_human(team) ? 1 : 0;
    }
    // From 3 up, clients get the direct button too; the remaining values leave editing to the
    // host.
    if (rule >= 3) return 1;
    return host ? 1 : 0;
}

static void send_goal_request(int32_t team, int32_t goal)
{
    const int32_t fields[2] = {team, goal};
    MissionSetup_SendLobbyPacket(Net_GetHostPlayerId(), LOBBY_PACKET_GOAL_REQUEST, fields, sizeof fields);
}

static void draw_team_goal(int32_t team, int32_t middle)
{
    const char *name = MissionSetup_TeamName(team);
    // Clipping keeps a long team name from running into the goal text at x 154.
    const FrontendRect clip = {74, middle - 7, 154, middle + 7};
    FrontendDisplay_SetScreenClipRect640x480(&clip);
    FrontendText_Draw(FONT, name, 74, middle - 7, g_colorLightBlue);
    FrontendDisplay_ResetScreenClipRect();
    const int32_t width = FrontendText_MeasureWidth(name, FONT);
    if (width < 72) FrontendDraw_Line(76 + width, middle - 2, 144, middle - 2, g_colorLightBlue);
    const int32_t rule = MissionSetup_TeamGoalEditRule(team);
    const int32_t shown = rule == 2 ? g_missionSetupRemoteTeamGoalType : g_gameConfig.team_goal[team];
    // An out-of-range goal shows the first goal's text, while the click below still steps from the
    // raw value.
    const char *text = FrontendString_Get(STRING_TEAM_GOALS + (shown >= 0 && shown <= 4 ? shown : 0));
    if (rule == 0) {
        FrontendText_Draw(FONT, text, 154, middle - 7, g_colorLightBlue);
        return;
    }
    const int click =
        FrontendButton_DrawMenuButton(154, middle - 7, text, FONT, g_colorPaleBlue, 50 + team, 0, "settingsound");
    if (click != 1 && click != 2) return;
    const int32_t next = MissionSetup_StepTeamGoal(shown, click == 1 ? 1 : -1);
    // The client changes its own copy at once, so the row shows the new choice while the stored
    // goal stays untouched here.
    if (rule == 2) {
        g_missionSetupRemoteTeamGoalType = next;
        send_goal_request(team, next);
        return;
    }
    g_gameConfig.team_goal[team] = (uint8_t)next;
    if (lobby()) MissionSetup_BroadcastStatePacket(0);
}

int MissionSetup_DrawSkirmishGoalTypePanel(void)
{
    const int32_t w1 = FrontendText_MeasureWidth(FrontendString_Get(STRING_GOAL_TYPES), FONT);
    const int32_t w2 = FrontendText_MeasureWidth(FrontendString_Get(STRING_GOAL_TYPE), FONT);
    // Centres label, 10 pixel gap and value on x 320. The width always comes from the first goal
    // type's text, so the row does not shift when the type is toggled.
    const int32_t x = 320 - ((w1 + 10 + w2) >> 1);
    FrontendText_Draw(FONT, FrontendString_Get(STRING_GOAL_TYPE), x, 100, g_colorLightBlue);
    const int32_t goal = g_gameConfig.goaltype ? 1 : 0;
    const char *value = FrontendString_Get(STRING_GOAL_TYPES + goal);
    if (g_frontendMissionSessionMode == SESSION_CLIENT) {
        FrontendText_Draw(FONT, value, x + w2 + 10, 100, g_colorLightBlue);
    } else {
        const int click =
            FrontendButton_DrawMenuButton(x + w2 + 10, 100, value, FONT, g_colorPaleBlue, 60, 0, "settingsound");
        // With only two goal types, either click direction has the same effect.
        if (click == 1 || click == 2) {
            g_gameConfig.goaltype = (uint8_t)!goal;
            if (g_frontendMissionSessionMode == SESSION_HOST) MissionSetup_BroadcastStatePacket(0);
        }
    }
    // Read again from the config because the click above may just have changed it.
    const char *description = FrontendString_Get(STRING_GOAL_TYPE_DESCRIPTIONS + (g_gameConfig.goaltype ? 1 : 0));
    FrontendRect box = {400, 120, 575, 348};
    const int32_t lines = FrontendText_DrawWrappedClipped(FONT, description, &box, g_colorLightBlue, 4, 4096);
    // The first call supplies the line count, which moves the top so the text sits around y 234.
    // Three lines give 234 - 28 = 206.
    box.y0 = 120 + ((348 - 120 + 1) >> 1) - (((lines + 1) * 14) >> 1);
    FrontendText_DrawWrappedClipped(FONT, description, &box, g_colorLightBlue, 4, 0);
    // A nonzero goal type replaces the team rows with one uneditable row for all teams.
    if (g_gameConfig.goaltype) {
        const int32_t m = 120 + ((348 - 120 + 1) >> 1);
        const char *all = FrontendString_Get(STRING_ALL_TEAMS);
        FrontendText_Draw(FONT, all, 70, m - 6, g_colorLightBlue);
        FrontendDraw_Line(72 + FrontendText_MeasureWidth(all, FONT), m - 1, 144, m - 1, g_colorLightBlue);
        FrontendText_Draw(FONT, FrontendString_Get(STRING_TEAM_GOALS), 154, m - 6, g_colorLightBlue);
        return 1;
    }
    if (g_teamCount <= 0) return 1;
    int32_t top = 120, gap = 0;
    // A single team is handled apart because the gap divides by the team count minus one.
    if (g_teamCount == 1)
        top = 120 + (228 - 231) / 2;
    else
        gap = (228 - 231) / (g_teamCount - 1);
    for (int32_t t = 0; t < g_teamCount && t < FM_TEAMS; t++) {
        // Each team's band is 14 pixels per flight group, with its goal at mid-height. Two teams
        // of 3 and 2 groups have a gap of -3: the first is centred at 141, the second starts at
        // 159 and is centred at 173.
        const int32_t h = 14 * g_teamFgCountScratch[t];
        draw_team_goal(t, top + (h >> 1));
        top += h + gap;
    }
    return 1;
}

// ---- The unassigned players ----

int MissionSetup_DrawUnassignedPlayersPanel(int32_t frame_counter)
{
    const int32_t type = MissionSetup_CurrentType();
    if (g_missionSetupActivePanel != MISSION_SETUP_PANEL_TEAMS || type == COMBAT_SIM_TYPE_MELEE ||
        (single() && type == COMBAT_SIM_TYPE_BATTLE))
        return 0;
    const int may_drag = single() || Net_IsHost();
    const FrontendRect clip = {480, 75, 570, 348};
    FrontendDisplay_SetScreenClipRect640x480(&clip);
    const FrontendRect header = {480, 75, 570, 108};
    FrontendText_DrawWrappedClipped(FONT, FrontendString_Get(STRING_UNASSIGNED), &header, g_colorLightBlue, 4, 0);
    int32_t cx = 0, cy = 0;
    FrontendCursor_GetPos(&cx, &cy);
    // While something is already being dragged, rows neither highlight nor accept a pick-up.
    const int carrying = g_mouseInputGate == DRAG_OWNER || g_missionSetupDraggedPlayerId != 0;
    int hovered = 0;
    FrontendRect row = {480, 109, 570, 136};
    const int32_t entries = single() ? 1 : MP_ROSTER_ENTRIES;
    for (int32_t i = 0; i < entries; i++) {
        const MpRosterEntry &e = g_mpRoster[i];
        const uint32_t id = (uint32_t)e.networkPlayerId;
        // The machine that may drag hides the player it is carrying; the others keep that row and
        // grey it out.
        if (!id || MissionSetup_IsPlayerSeated(id) || (may_drag && id == g_missionSetupDraggedPlayerId)) continue;
        const int carried = !may_drag && id == g_missionSetupDraggedPlayerId;
        // The extra byte guarantees a terminator even when the name fills its whole field.
        char name[sizeof e.pilotName + 1];
        memcpy(name, e.pilotName, sizeof e.pilotName);
        name[sizeof e.pilotName] = 0;
        char text[96];
        if (e.pilotRank == 0 && !name[0]) {
            FrontendText_Draw(FONT, FrontendString_Get(STRING_OPEN_SEAT), row.x0, row.y0,
                              carried ? g_colorMidGray : g_colorYellow);
        } else {
            if (carried)
                snprintf(text, sizeof text, "%s", FrontendString_Get(STRING_RANK_TITLES + e.pilotRank));
            else
                snprintf(text, sizeof text, "%c%s", 6, FrontendString_Get(STRING_RANK_TITLES + e.pilotRank));
            FrontendText_Draw(FONT, text, row.x0, row.y0, carried ? g_colorMidGray : g_colorYellow);
            const uint32_t colour = carried ? g_colorMidGray
                                    : single() || id == Net_GetLocalPlayerId()
                                        ? MissionSetup_PlayerColour(id, frame_counter)
                                        : g_colorYellow;
            FrontendText_Draw(FONT, name, row.x0, row.y0 + 14, colour);
        }
        if (meters_shown()) {
            const FrontendRect box = {row.x1 - 10, row.y0, row.x1, row.y0 + 14};
            MissionSetup_DrawPlayerConnectionStats(&box, id);
        }
        if (may_drag && !carrying && FrontendDraw_PointInRect(&row, cx, cy)) {
            if (FrontendMouse_GetLeftDown() || FrontendMouse_GetRightDown()) {
                MissionSetup_PickUpPlayer(id);
                // Clearing the flag keeps the pick-up cursor and label from being set after the
                // player has been taken. Leaving by break rather than return still reaches the
                // clip reset at the end.
                hovered = 0;
                break;
            }
            hovered = 1;
        }
        // Skipped entries never get here, so visible players close up without gaps, at y 109, 137,
        // 165 and so on.
        FrontendDraw_RectOffsetXY(&row, 0, PLAYER_ROW);
    }
    if (hovered) {
        FrontendCursor_SetImageResourceForCurrentTheme("cursor1");
        // State 2 is left alone, so hovering cannot overwrite it.
        if (g_missionSetupPlayerDragState != 2) g_missionSetupPlayerDragState = 1;
        FrontendCursor_SetLabel(FrontendString_Get(STRING_PICK_UP));
    }
    FrontendDisplay_ResetScreenClipRect();
    return 1;
}
