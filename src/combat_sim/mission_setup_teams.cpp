// The set-up room's team column: the slots grouped by team with their pilots, gunners and
// summaries, players dragged onto slots; above it the skirmish's two tabs and the summary
// selector, and the slot editor kept in step with a lobby's slots.
#include <stdio.h>
#include <string.h>

#include "combat_sim/mission_setup.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_text.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/mission_debrief_room.h"
#include "rooms/room_strings.h"

int32_t g_missionSetupRemoteTeamGoalType;

enum {
    FONT = 10,
    ROW_HEIGHT = 14,
    PILOT_CELL = 140,
    DRAG_OWNER = MISSION_SETUP_DRAG_OWNER,
    CRAFT_LIST_SCROLL_OWNER = 1010,
};

enum { MISSION_SETUP_TEAMS_STRINGS(ROOM_STRING_NAME) };

static int single(void) { return g_frontendMissionSessionMode == SESSION_SINGLE; }
static int multiplayer(void)
{
    return g_frontendMissionSessionMode == SESSION_CLIENT || g_frontendMissionSessionMode == SESSION_HOST;
}

// ---- Shared with the editor and the player panels ----

uint32_t MissionSetup_LocalPlayerId(void) { return single() ? 1u : Net_GetLocalPlayerId(); }

int32_t MissionSetup_RosterEntryOfPlayer(uint32_t player_id)
{
    if (!player_id) return -1;
    const int32_t entries = single() ? 1 : MP_ROSTER_ENTRIES;
    for (int32_t i = 0; i < entries; i++)
        if ((uint32_t)g_mpRoster[i].networkPlayerId == player_id) return i;
    return -1;
}

const char *MissionSetup_TeamName(int32_t team)
{
    static char name[FM_TEAM_NAME_BYTES + 1];
    name[0] = 0;
    if (g_frontendMission && team >= 0 && team < FM_TEAMS) {
        memcpy(name, g_frontendMission + FM_TEAM_RECORDS + (size_t)team * FM_TEAM_BYTES, FM_TEAM_NAME_BYTES);
        name[FM_TEAM_NAME_BYTES] = 0;
    }
    return name;
}

void MissionSetup_FormatRosterPlayer(int32_t entry, int32_t with_rank, char *out, size_t capacity)
{
    out[0] = 0;
    if (entry < 0 || entry >= MP_ROSTER_ENTRIES) return;
    const MpRosterEntry &e = g_mpRoster[entry];
    char name[sizeof e.pilotName + 1];
    memcpy(name, e.pilotName, sizeof e.pilotName);
    name[sizeof e.pilotName] = 0;
    if (e.pilotRank == 0 && !name[0]) {
        snprintf(out, capacity, "%s", FrontendString_Get(STRING_OPEN_SEAT));
        return;
    }
    if (with_rank == 2)  // ready: plain rank and name
        snprintf(out, capacity, "%s %s", FrontendString_Get(STRING_RANK_TITLES + e.pilotRank), name);
    else if (with_rank)
        snprintf(out, capacity, "%c%s %c%s", 6, FrontendString_Get(STRING_RANK_TITLES + e.pilotRank), 1, name);
    else
        snprintf(out, capacity, "%s", name);
}

uint32_t MissionSetup_PlayerColour(uint32_t player_id, int32_t frame_counter)
{
    if (single() || player_id == MissionSetup_LocalPlayerId())
        return g_pulseColorRamp[((frame_counter % 24) + 24) % 24 / 2];
    return g_colorYellow;
}

static void send_drag_packet(uint32_t player_id)
{
    if (multiplayer()) MissionSetup_SendLobbyPacket(0, LOBBY_PACKET_DRAG, &player_id, 4);
}

void MissionSetup_PickUpPlayer(uint32_t player_id)
{
    g_missionSetupDraggedPlayerId = player_id;
    FrontendMouse_SetInputGate(DRAG_OWNER);
    FrontendCursor_SetImageResourceForCurrentTheme("cursor2");
    g_missionSetupPlayerDragState = 2;
    send_drag_packet(player_id);
}

void MissionSetup_OpenSlotEditor(int32_t slot, int32_t subpanel)
{
    if (slot < 0 || slot >= COMBAT_SIM_SLOTS) return;
    g_selectedCombatSimSlotIdx = slot;
    MissionSetup_SyncSlotLoadoutSelection(slot);
    g_missionSetupActivePanel = MISSION_SETUP_PANEL_SLOT_EDITOR;
    g_activeTextFieldId = 1;
    g_missionSetupCarouselSlideOffset = g_missionSetupCarouselQueuedSlideOffset = 0;
    g_missionSetupCraftSelectionChangedFlag = 0;
    g_missionSetupSubpanelMode = subpanel;
    g_frontendRightBarAnimState = SIDEBAR_CLOSING;
    MissionSetup_PlayPanelSound("panelarm");
    if (multiplayer()) MissionSetup_SendLobbyPacket(0, LOBBY_PACKET_NOT_READY, nullptr, 0);
    g_selectedCombatSimSlot = g_combatSimSlots[slot];
    memcpy(g_selectedCombatSimSlotNameEditBuffer, g_combatSimSlotNames[slot], COMBAT_SIM_SLOT_NAME_BYTES);
    g_selectedCombatSimSlotNameEditBuffer[COMBAT_SIM_SLOT_NAME_BYTES - 1] = 0;
    if (g_selectedCombatSimSlot.craftType == 0)
        MissionSetup_UnloadShipBmp();
    else
        MissionSetup_LoadShipBmpForCraftType(g_selectedCombatSimSlot.craftType);
}

// ---- The team column ----

// A bracket under a cell: a line along its bottom with 2-pixel ticks up at both ends.
static void draw_bracket(const FrontendRect &cell, uint32_t colour)
{
    FrontendDraw_Line(cell.x0, cell.y1, cell.x1, cell.y1, colour);
    FrontendDraw_Line(cell.x0, cell.y1 - 2, cell.x0, cell.y1, colour);
    FrontendDraw_Line(cell.x1, cell.y1 - 2, cell.x1, cell.y1, colour);
}

struct RowContext {
    int32_t frame, type, cx, cy;
    int may_drag, dragging, dropped_left, dropped_right;
};

// The player in a cell: his name in its colour, picked up under a held button.
static void draw_manned_cell(const RowContext &c, const FrontendRect &cell, int32_t text_x, uint32_t *player, int split)
{
    const uint32_t id = *player;
    if (c.may_drag && !c.dragging && FrontendDraw_PointInRect(&cell, c.cx, c.cy)) {
        FrontendCursor_SetImageResourceForCurrentTheme("cursor1");
        if (g_missionSetupPlayerDragState != 2) g_missionSetupPlayerDragState = 1;
        if (FrontendMouse_GetLeftDown() || FrontendMouse_GetRightDown()) {
            *player = 0;
            MissionSetup_PickUpPlayer(id);
            if (multiplayer()) MissionSetup_BroadcastStatePacket(0);
            return;
        }
    }
    const int32_t entry = MissionSetup_RosterEntryOfPlayer(id);
    if (entry < 0) return;
    const int ready = g_mpRosterReadyFlags[entry] != 0;
    char text[96];
    MissionSetup_FormatRosterPlayer(entry, split ? 0 : ready ? 2 : 1, text, sizeof text);
    uint32_t colour = ready ? g_colorMidGray : MissionSetup_PlayerColour(id, c.frame);
    FrontendText_Draw(FONT, text, text_x, cell.y0, colour);
    if (multiplayer() &&
        (g_gameConfig.networktype == 2 || (g_gameConfig.networktype == 1 && g_gameConfig.async_flag))) {
        const FrontendRect box = {cell.x1 - 10, cell.y0, cell.x1, cell.y1};
        MissionSetup_DrawPlayerConnectionStats(&box, id);
    }
}

// 1 when the drop landed in the cell.
static int drop_into(const RowContext &c, const FrontendRect &cell, uint32_t *player, CombatSimSlot *slot)
{
    if (!c.dragging || !(c.dropped_left || c.dropped_right) || !FrontendDraw_PointInRect(&cell, c.cx, c.cy)) return 0;
    *player = g_missionSetupDraggedPlayerId;
    if (!MissionSetup_CraftFlyability(slot->craftType)) slot->craftType = 0;
    if (multiplayer()) {
        MissionSetup_BroadcastStatePacket(0);
        send_drag_packet(0);
    }
    FrontendMouse_ClearInputGate();
    g_missionSetupDraggedPlayerId = 0;
    g_missionSetupPlayerDragState = 0;
    FrontendCursor_SetImageFromResourceName("cursor");
    return 1;
}

// 1 when a click opened the editor (the slots stay as they are for the rest of the frame).
static int draw_slot_row(const RowContext &c, int32_t s, const FrontendRect &row)
{
    CombatSimSlot *slot = &g_combatSimSlots[s];
    const int skirmish = c.type == COMBAT_SIM_TYPE_SKIRMISH;
    const int split = multiplayer() && MissionSetup_CraftFlyability(slot->craftType) == 2;
    FrontendRect pilot = {row.x0, row.y0, row.x0 + PILOT_CELL - 1, row.y1};
    FrontendRect gunner = {row.x0 + 72, row.y0, row.x0 + PILOT_CELL, row.y1};
    if (split) pilot.x1 = row.x0 + 68;
    if (slot->craftType && slot->isPrimary) FrontendText_Draw(FONT, "!", row.x0 - 5, row.y0, g_colorRed);
    drop_into(c, pilot, &slot->playerId, slot) || (split && drop_into(c, gunner, &slot->gunnerPlayerId, slot));
    const int flyable = MissionSetup_CraftFlyability(slot->craftType) != 0;
    if (!slot->playerId) {
        draw_bracket(pilot, skirmish && (!slot->craftType || !flyable) ? g_colorSlateBlue : g_colorPaleBlue);
        if (skirmish && slot->craftType &&
            FrontendButton_DrawMenuButton(pilot.x0, pilot.y0, FrontendString_Get(STRING_AI_SKILLS + slot->aiSkill),
                                          FONT, g_colorPaleBlue, 70 + s, 0, "settingsound")) {
            MissionSetup_OpenSlotEditor(s, 0);
            return 1;
        }
    } else {
        draw_manned_cell(c, pilot, pilot.x0, &slot->playerId, split);
    }
    if (split) {
        if (!slot->gunnerPlayerId)
            draw_bracket(gunner, g_colorMutedGreen);
        else
            draw_manned_cell(c, gunner, row.x0 + 73, &slot->gunnerPlayerId, 1);
    }
    const FrontendRect summary = {row.x0 + PILOT_CELL + 7, row.y0, row.x1, row.y1};
    FrontendDisplay_SetScreenClipRect640x480(&summary);
    const char *text = g_frontendScratchBuffer;
    if (skirmish && !slot->craftType)
        text = FrontendString_Get(STRING_NO_CRAFT);
    else
        MissionSetup_FormatCombatSimSlotSummaryText(s);
    int32_t open = -1;
    if (c.type == COMBAT_SIM_TYPE_MELEE && (!slot->playerId || !MissionSetup_CanSelectSlotCraft(slot))) {
        FrontendText_Draw(FONT, text, summary.x0, summary.y0, g_colorLightBlue);
    } else if (FrontendButton_DrawMenuButton(summary.x0, summary.y0, text, FONT, g_colorPaleBlue, 50 + s, 0,
                                             "settingsound")) {
        open = c.type == COMBAT_SIM_TYPE_MELEE || !slot->craftType ? 3 : 0;
    }
    FrontendDisplay_ResetScreenClipRect();
    if (open < 0) return 0;
    MissionSetup_OpenSlotEditor(s, open);
    return 1;
}

// The team's name (or number), its points in a skirmish, and the bracket joining its rows.
static void draw_team_label(const RowContext &c, int32_t team, int32_t top, int32_t rows)
{
    const int32_t middle = top + 7 * rows;
    if (c.type == COMBAT_SIM_TYPE_MELEE) {
        char number[16];
        snprintf(number, sizeof number, "%d.", (int)team + 1);
        FrontendText_Draw(FONT, number, 74, middle - 7, g_colorLightBlue);
        return;
    }
    const int skirmish = c.type == COMBAT_SIM_TYPE_SKIRMISH;
    const int32_t label_top = middle - (skirmish ? 14 : 7);
    const char *name = MissionSetup_TeamName(team);
    const FrontendRect clip = {74, label_top, 74 + 79, label_top + ROW_HEIGHT};
    FrontendDisplay_SetScreenClipRect640x480(&clip);
    FrontendText_Draw(FONT, name, 74, label_top, g_colorLightBlue);
    FrontendDisplay_ResetScreenClipRect();
    if (skirmish) {
        const int32_t points = MissionSetup_GetTeamCraftPointTotal(team);
        const int over = g_gameConfig.max_points <= 20 && points > (int32_t)g_gameConfig.max_points * 500;
        char line[64];
        snprintf(line, sizeof line, "%s %d", FrontendString_Get(STRING_POINTS), (int)points);
        if (!over)
            FrontendText_Draw(FONT, line, 74, label_top + 12, g_colorLightBlue);
        else if (((c.frame % 16) + 16) % 16 > 8)
            FrontendText_Draw(FONT, line, 74, label_top + 12, g_colorRed);
    }
    const int32_t width = FrontendText_MeasureWidth(name, FONT);
    if (width >= 72) return;
    const int32_t line_y = label_top + (skirmish ? 10 : 5);
    FrontendDraw_Line(74 + width + 2, line_y, 144, line_y, g_colorLightBlue);
    if (rows <= 1) return;
    const int32_t bottom = top + ROW_HEIGHT * rows - 1;
    FrontendDraw_Line(144, top, 144, bottom, g_colorLightBlue);
    FrontendDraw_Line(144, top, 152, top, g_colorLightBlue);
    FrontendDraw_Line(144, bottom, 152, bottom, g_colorLightBlue);
}

int MissionSetup_DrawTeamAssignmentPanel(int32_t frame_counter)
{
    RowContext c = {};
    c.frame = frame_counter;
    c.type = MissionSetup_CurrentType();
    FrontendCursor_GetPos(&c.cx, &c.cy);
    c.may_drag = single() || Net_IsHost();
    c.dragging = FrontendMouse_IsGateOwner(DRAG_OWNER) && g_mouseInputGate == DRAG_OWNER;
    c.dropped_left = c.dragging && FrontendMouse_GetLeftClickFor(DRAG_OWNER);
    c.dropped_right = c.dragging && FrontendMouse_GetRightClickFor(DRAG_OWNER);
    const int several = g_teamCount >= 2;
    const int32_t gap = several ? 24 / (g_teamCount - 1) : 0;
    int32_t top = 93 + (several ? 0 : 12);
    const int32_t row_x0 = c.type == COMBAT_SIM_TYPE_MELEE ? 95 : 154,
                  row_x1 = c.type == COMBAT_SIM_TYPE_MELEE ? 300 : 478;
    int opened = 0;
    for (int32_t team = 0; team < FM_TEAMS && !opened; team++) {
        const int32_t rows = g_teamFgCountScratch[team];
        if (rows <= 0) continue;
        draw_team_label(c, team, top, rows);
        // A team's rows are its slots in index order; a slot whose team lies past the ten
        // teams stands in no block.
        int32_t shown = 0;
        for (int32_t s = 0; s < COMBAT_SIM_SLOTS && shown < rows && !opened; s++) {
            const CombatSimSlot &slot = g_combatSimSlots[s];
            if (slot.flightGroup < 0 || MissionSetup_TeamOfFlightGroup(slot.flightGroup) != team) continue;
            const FrontendRect row = {row_x0, top + ROW_HEIGHT * shown, row_x1, top + ROW_HEIGHT * shown + 13};
            opened = draw_slot_row(c, s, row);
            shown++;
        }
        top += ROW_HEIGHT * rows + gap;
    }
    // A single player's drop that found no cell puts the pilot back among the unassigned (the
    // lobby's drop is its traffic's).
    if (single() && !opened && c.dragging && (c.dropped_left || c.dropped_right) &&
        FrontendMouse_IsGateOwner(DRAG_OWNER) && g_mouseInputGate == DRAG_OWNER) {
        FrontendMouse_ClearInputGate();
        g_missionSetupDraggedPlayerId = 0;
        FrontendCursor_SetImageFromResourceName("cursor");
    }
    if (g_missionSetupActivePanel == MISSION_SETUP_PANEL_SLOT_EDITOR && g_missionSetupSubpanelMode == 0)
        MissionSetup_DrawBackgroundAndPreview(0);
    return 1;
}

// ---- Above it: the two tabs and the summary selector ----

static void draw_tab(const FrontendRect &tab, int32_t text, int active, int32_t button, int32_t panel)
{
    FrontendDraw_RectOutline(&tab, 0, 0, g_colorSlateBlue);
    if (active) {
        FrontendText_Draw(FONT, FrontendString_Get(text), tab.x0 + 2, 77, g_colorGreen);
        return;
    }
    if (!FrontendButton_DrawMenuButton(tab.x0 + 2, 77, FrontendString_Get(text), FONT, g_colorPaleBlue, button, 0,
                                       "settingsound"))
        return;
    g_missionSetupActivePanel = panel;
    if (panel != MISSION_SETUP_PANEL_GOAL_TYPE || !multiplayer() || g_gameConfig.craft_selection != 1) return;
    for (int32_t t = 0; t < FM_TEAMS; t++)
        if (FrontendNet_IsTeamLocalPlayer(t)) g_missionSetupRemoteTeamGoalType = g_gameConfig.team_goal[t];
}

static FrontendRect arrow_at(const char *image, int32_t dx)
{
    FrontendRect r = {0, 0, 0, 0};
    FrontImage_GetResourceRect(image, &r);
    FrontendDraw_RectOffsetXY(&r, dx, 77);
    r.y0 += 1;
    return r;
}

static void step_summary_mode(int32_t direction)
{
    g_missionSetupSlotSummaryMode = ((g_missionSetupSlotSummaryMode + direction) % 3 + 3) % 3;
}

static void draw_summary_selector(int32_t frame_counter)
{
    const int32_t f = ((frame_counter % 24) + 24) % 24;
    const int32_t shown = f < 16 ? f / 4 : 6 - f / 4;
    FrontImage_SetSpriteFrame("tsettingleftu", shown);
    FrontImage_SetSpriteFrame("tsettingrightu", shown);
    const FrontendRect left = arrow_at("tsettingleftu", 310);
    if (FrontendButton_DrawSpriteHitTest(&left, "tsettingleftu", "tsettingleftd", nullptr, 0, 0, 43, "settingsound"))
        step_summary_mode(-1);
    const int32_t label_width = FrontendText_MeasureWidth(FrontendString_Get(STRING_SUMMARY_MODES + 1), FONT);
    const FrontendRect box = {left.x1 + 1, left.y0, left.x1 + 1 + label_width + 10, left.y1};
    int32_t cx = 0, cy = 0;
    FrontendCursor_GetPos(&cx, &cy);
    const int under = FrontendDraw_PointInRect(&box, cx, cy);
    const int held = under && (FrontendMouse_GetLeftDown() || FrontendMouse_GetRightDown());
    FrontendText_DrawCentered(FONT, FrontendString_Get(STRING_SUMMARY_MODES + g_missionSetupSlotSummaryMode), &box,
                              held    ? g_colorRed
                              : under ? g_colorYellow
                                      : g_colorPaleBlue);
    if (under && (FrontendMouse_GetLeftClick() || FrontendMouse_GetRightClick())) {
        if (g_gameConfig.sfx_datapad) MissionSetup_PlayPanelSound("settingsound");
        step_summary_mode(1);
    }
    FrontendRect own = {0, 0, 0, 0};
    FrontImage_GetResourceRect("tsettingrightu", &own);
    const FrontendRect right = arrow_at("tsettingrightu", 311 + label_width + 10 + (own.x1 - own.x0));
    if (FrontendButton_DrawSpriteHitTest(&right, "tsettingrightu", "tsettingrightd", nullptr, 0, 0, 42, "settingsound"))
        step_summary_mode(1);
}

// In a lobby the editor follows the stored slot: a copy the player may not change takes it
// again, and the editor closes when its slot changes hands.
static void keep_editor_in_step(void)
{
    const int32_t s = g_selectedCombatSimSlotIdx;
    if (s < 0 || s >= COMBAT_SIM_SLOTS) return;
    const CombatSimSlot &stored = g_combatSimSlots[s];
    CombatSimSlot &copy = g_selectedCombatSimSlot;
    if (!MissionSetup_CanSelectSlotCraft(&copy)) {
        if (memcmp(&copy, &stored, sizeof copy) == 0) return;
        copy = stored;
        MissionSetup_DrawBackgroundAndPreview(0);
        if (copy.playerId == Net_GetLocalPlayerId()) MissionSetup_SyncSlotLoadoutSelection(s);
        return;
    }
    const uint32_t me = Net_GetLocalPlayerId();
    if (stored.playerId == copy.playerId &&
        !(copy.gunnerPlayerId == me && stored.gunnerPlayerId != copy.gunnerPlayerId))
        return;
    g_missionSetupActivePanel = MISSION_SETUP_PANEL_TEAMS;
    g_missionSetupSubpanelMode = 0;
    g_frontendRightBarAnimState = SIDEBAR_OPENING;
    g_frontendRightBarPanelIndex = MissionSetup_IsSkirmishSetupValid() ? 2 : 1;
    // The craft list's scroll bar belongs to the editor that closed.
    if (g_mouseInputGate == CRAFT_LIST_SCROLL_OWNER) FrontendMouse_ClearInputGate();
    MissionSetup_PlayPanelSound("panelarm");
}

int MissionSetup_DrawFlightGroupAssignmentPanel(int32_t frame_counter)
{
    const int32_t type = MissionSetup_CurrentType();
    if (type == COMBAT_SIM_TYPE_BATTLE) return 0;
    if (multiplayer() && g_missionSetupActivePanel == MISSION_SETUP_PANEL_SLOT_EDITOR) keep_editor_in_step();
    const int32_t panel = g_missionSetupActivePanel;
    if (type != COMBAT_SIM_TYPE_SKIRMISH ||
        (panel != MISSION_SETUP_PANEL_DESCRIPTION && panel != MISSION_SETUP_PANEL_TEAMS &&
         panel != MISSION_SETUP_PANEL_GOAL_TYPE))
        return 1;
    const FrontendRect tab1 = {74, 77, 74 + FrontendText_MeasureWidth(FrontendString_Get(STRING_TEAMS_TAB), FONT) + 4,
                               90};
    draw_tab(tab1, STRING_TEAMS_TAB, panel == MISSION_SETUP_PANEL_TEAMS, 41, MISSION_SETUP_PANEL_TEAMS);
    const FrontendRect tab2 = {tab1.x1 + 2, 77,
                               tab1.x1 + 6 + FrontendText_MeasureWidth(FrontendString_Get(STRING_GOALS_TAB), FONT), 90};
    draw_tab(tab2, STRING_GOALS_TAB, panel == MISSION_SETUP_PANEL_GOAL_TYPE, 40, MISSION_SETUP_PANEL_GOAL_TYPE);
    if (panel == MISSION_SETUP_PANEL_TEAMS) draw_summary_selector(frame_counter);
    return 1;
}
