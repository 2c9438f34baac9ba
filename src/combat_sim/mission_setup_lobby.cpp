// The set-up room's lobby traffic: the check for players who left, the resend after a flight,
// the frame's pump of broadcasts and arrived packets, the carrying, dropping and kicking of
// players, and the melee's placement of roster players into free slots.
#include <string.h>

#include "combat_sim/mission_setup.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "gamedata/string_table.h"
#include "host/runtime/time.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_mission_list.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/room_strings.h"
#include "rooms/rooms.h"

// The first three are the results of MissionSetup_HandleLobbyPacket as the pump reads them: go on
// with the next packet, stop reading but finish the pump, or end the pump at once with 1.
enum {
    READ_ON = 0,
    READ_STOP = 1,
    FRAME_END = 2,
    LABEL_FONT = 12,
    KICK_TEXT_FONT = 10,
};
enum { MISSION_SETUP_LOBBY_STRINGS(ROOM_STRING_NAME) };

static int single(void) { return g_frontendMissionSessionMode == SESSION_SINGLE; }
static int hosting(void) { return g_frontendMissionSessionMode == SESSION_HOST; }
static int carrying(void) { return g_mouseInputGate == MISSION_SETUP_DRAG_OWNER; }
static int kick_panel_showing(void)
{
    return g_missionSetupActivePanel == MISSION_SETUP_PANEL_DESCRIPTION ||
           g_missionSetupActivePanel == MISSION_SETUP_PANEL_TEAMS;
}

static void send_heartbeat(void)
{
    const int32_t zero = 0;
    MissionSetup_SendLobbyPacket(0, LOBBY_PACKET_HEARTBEAT, &zero, 4);
}

// ---- Entry ----

void MissionSetup_ClearDepartedSlotPlayers(void)
{
    // A missing roster counts as an empty one, so both seats of each slot are then cleared. The
    // upper clamp keeps the scan within NET_TRANSPORT_ROSTER_ENTRIES.
    int32_t n = 0;
    const NetRosterEntry *roster = Net_GetPlayerRoster(&n);
    if (n < 0 || !roster) n = 0;
    if (n > NET_TRANSPORT_ROSTER_ENTRIES) n = NET_TRANSPORT_ROSTER_ENTRIES;
    const auto present = [&](uint32_t id) {
        for (int32_t i = 0; i < n; i++)
            if ((uint32_t)roster[i].networkPlayerId == id) return 1;
        return 0;
    };
    // The two seats are tested apart: a slot whose player left can keep its gunner, and the other
    // way round. An empty seat holds 0 and stays 0 whatever the test says.
    for (CombatSimSlot &slot : g_combatSimSlots)
        if (!present(slot.playerId)) slot.playerId = 0;
    for (CombatSimSlot &slot : g_combatSimSlots)
        if (!present(slot.gunnerPlayerId)) slot.gunnerPlayerId = 0;
}

void MissionSetup_ResendLobbySetup(void)
{
    MissionSetup_BroadcastStatePacket(0);
    MissionSetup_BroadcastSkirmishMetadata();  // sent in the skirmish type only
    send_heartbeat();
}

// ---- Arrived packets ----

// Only the host's word changes the lobby; an empty roster names no host.
static int from_host(void)
{
    const uint32_t host = Net_GetHostPlayerId();
    return host != 0 && g_frontendNetPacketSender == host;
}

// Takes the first of three string ids that must follow one another, since the second and third
// lines are read from first_line + 1 and + 2.
static void notice(int32_t first_line)
{
    FrontendDialog_ShowConfirmDialog(FrontendString_Get(first_line), FrontendString_Get(first_line + 1),
                                     FrontendString_Get(first_line + 2), nullptr, nullptr);
}

static int32_t way_out(void)
{
    return g_gameConfig.networktype ? MISSION_SETUP_GO_CONCOURSE : MISSION_SETUP_GO_JOIN_SCREEN;
}

static void leave_lobby(void)
{
    // From here on hosting() is false, so the pump returns 0 after its read loop instead of going
    // on to the host's launch check.
    g_frontendMissionSessionMode = SESSION_CLIENT;
    g_frontendRightBarAnimState = g_frontendLeftBarAnimState = SIDEBAR_CLOSING;
    g_missionSetupPendingTransition = way_out();
    MissionSetup_PlayPanelSound("panelarm");
}

// With both arguments zero the mission data is just read again. Either one nonzero also brings the
// teams panel up, and first alone resets the mission ordinal and switches an open left bar.
static void take_setup_change(int32_t first, int32_t second)
{
    const int32_t type = MissionSetup_CurrentType();
    if (first || second) {
        // A scroll bar may hold the mouse gate under its own id or under that id plus
        // FRONTEND_SCROLLBAR_GATE_OFFSET, so both ranges are tested. The gate is given up because
        // the panel being scrolled is about to be replaced.
        const int32_t gate = g_mouseInputGate;
        const int32_t bar = gate - FRONTEND_SCROLLBAR_GATE_OFFSET;
        if ((gate >= MISSION_SETUP_SCROLL_LIST && gate <= MISSION_SETUP_SCROLL_CRAFT_LIST) ||
            (bar >= MISSION_SETUP_SCROLL_LIST && bar <= MISSION_SETUP_SCROLL_CRAFT_LIST))
            FrontendMouse_ClearInputGate();
        g_missionSetupActivePanel = MISSION_SETUP_PANEL_TEAMS;
        if (type != COMBAT_SIM_TYPE_SKIRMISH) g_missionSetupSlotSummaryMode = 0;
        if (first) g_missionSetupBattleSelectedMissionOrdinal = 0;
        if (g_frontendRightBarAnimState != SIDEBAR_OPEN) {
            g_frontendRightBarAnimState = SIDEBAR_OPENING;
            g_frontendRightBarPanelIndex = MissionSetup_IsSkirmishSetupValid() ? 2 : 1;
            MissionSetup_PlayPanelSound("panelarm");
        }
        if (first && g_frontendLeftBarAnimState == SIDEBAR_OPEN) {
            g_frontendLeftBarAnimState = type == COMBAT_SIM_TYPE_MELEE ? SIDEBAR_SWITCH_A : SIDEBAR_SWITCH_B;
            MissionSetup_PlayPanelSound("panelarm");
        }
    }
    FrontendMission_LoadCurrent();
    MissionSetup_RedrawBackdrop();
    if (g_briefingText) MissionSetup_LoadMissionDescText(g_briefingText);
    MissionSetup_CountActiveTeams();
    MissionSetup_FindSelection();
    if (!g_missionList) g_selectedMissionListIndex = 0;
    // The description was just replaced, so a scroll position left from the old text would not fit
    // the new one.
    g_frontendFirstVisibleLine = 0;
    if (g_gameConfig.difficulty == 3) g_gameConfig.difficulty = 0;
    if (type == COMBAT_SIM_TYPE_SKIRMISH && g_gameConfig.craft_selection == 0) g_gameConfig.craft_selection = 1;
}

// The launch the host announced (or, on the host, the one it announces).
static void take_launch(void)
{
    // Reached on a client through the launch packet and on the host straight from the pump. The
    // mission is loaded before the teams are counted and before the transition to the launch is
    // set.
    FrontendMission_LoadCurrent();
    MissionSetup_CountActiveTeams();
    if (MissionSetup_CurrentType() == COMBAT_SIM_TYPE_SKIRMISH && g_gameConfig.craft_selection == 0)
        g_gameConfig.craft_selection = 1;
    g_frontendRightBarAnimState = g_frontendLeftBarAnimState = SIDEBAR_CLOSING;
    g_missionSetupRosterAuthoritative = 1;
    g_missionSetupPendingTransition = MISSION_SETUP_GO_LAUNCH;
    MissionSetup_PlayPanelSound("panelarm");
    MissionSetup_DrawMissionTypeControls();
}

static void take_drag(void)
{
    // On a client the id is just noted, which makes MissionSetup_PlaceRosterPlayers pass over that
    // player while he is carried. The slots are changed on the host alone.
    const uint32_t named = (uint32_t)g_frontendNetPacketArg0;
    if (!hosting()) {
        g_missionSetupDraggedPlayerId = named;
        return;
    }
    // The host's own drop: the slot the carried player left is his no more.
    if (g_frontendNetPacketSender != Net_GetLocalPlayerId()) return;
    // While the carry still holds the mouse gate the local id wins over the one in the packet;
    // afterwards the packet's id is taken.
    const uint32_t id = carrying() ? g_missionSetupDraggedPlayerId : named;
    if (!carrying()) g_missionSetupDraggedPlayerId = id;
    // There is no break, so the player is removed from each slot that names him, whether as player
    // or as gunner.
    for (CombatSimSlot &slot : g_combatSimSlots) {
        if (slot.playerId == id)
            slot.playerId = 0;
        else if (slot.gunnerPlayerId == id)
            slot.gunnerPlayerId = 0;
    }
}

static void take_kick(void)
{
    // The quit message has to go out before the shutdown, which ends the session it travels on.
    // The notice follows the shutdown, so the player reads it with the session already closed.
    MissionSetup_SendLobbyPacket(Net_GetHostPlayerId(), FRONTEND_PACKET_CLIENT_QUIT, nullptr, 0);
    g_skipFrontendEntryMovie = 1;
    Net_ShutdownDirectPlaySession();
    notice(NOTICE_KICKED);
    g_frontendRightBarAnimState = SIDEBAR_CLOSING;
    g_missionSetupPendingTransition = way_out();
    g_frontendLeftBarAnimState = SIDEBAR_CLOSING;
    MissionSetup_PlayPanelSound("panelarm");
    MissionSetup_DrawMissionTypeControls();
}

static void take_rank(void)
{
    const uint32_t sender = g_frontendNetPacketSender;
    // Roster entries without a player hold id 0, so a sender of 0 would match an empty entry and
    // give it a rank.
    if (!sender) return;
    for (MpRosterEntry &entry : g_mpRoster)
        if ((uint32_t)entry.networkPlayerId == sender) {
            entry.pilotRank = g_frontendNetPacketArg0;
            return;
        }
}

// The sender and the arguments are read from the g_frontendNetPacket globals, not passed in. Call
// this right after FrontendNet_ProcessNetworkPackets returns the type, before the next packet is
// fetched.
int32_t MissionSetup_HandleLobbyPacket(int32_t type)
{
    switch (type) {
        case LOBBY_PACKET_SETUP_CHANGED:
            if (from_host()) take_setup_change(g_frontendNetPacketArg0, g_frontendNetPacketArg1);
            return READ_ON;
        case FRONTEND_PACKET_HOST_QUIT:
            if (!from_host()) return READ_ON;
            Net_ShutdownDirectPlaySession();
            // The mode must be tested before leave_lobby, which sets it to SESSION_CLIENT; a host
            // that meets its own quit packet gets no notice.
            if (g_frontendMissionSessionMode == SESSION_CLIENT) notice(NOTICE_HOST_LEFT);
            leave_lobby();
            return READ_STOP;
        // Unlike the host's packets this one is taken from any sender and in any session mode.
        case LOBBY_PACKET_SESSION_LOST:
            Net_ShutdownDirectPlaySession();
            notice(NOTICE_SESSION_LOST);
            leave_lobby();
            return READ_STOP;
        case LOBBY_PACKET_LAUNCH:
            if (!from_host()) return READ_ON;
            take_launch();
            return FRAME_END;
        case LOBBY_PACKET_DRAG:
            take_drag();
            return READ_ON;
        case LOBBY_PACKET_KICK:
            // Only a client is ever kicked, and only by the host.
            if (!from_host() || g_frontendMissionSessionMode != SESSION_CLIENT) return READ_ON;
            take_kick();
            return FRAME_END;
        case LOBBY_PACKET_RANK:
            take_rank();
            return READ_ON;
        default:
            return READ_ON;
    }
}

// ---- The frame's pump ----

int MissionSetup_RunLobbyPump(int32_t frame_counter)
{
    if (hosting() && GetTickCount() - g_missionSetupLastHostBroadcastTick > MISSION_SETUP_HOST_BROADCAST_MS) {
        MissionSetup_BroadcastReadyPlayerRosterPacket(0);
        MissionSetup_BroadcastLobbySelectionPacket();
        send_heartbeat();
        g_missionSetupLastHostBroadcastTick = GetTickCount();
    }
    // Packets are handled until none is left (type 0). FRAME_END skips the rest of the pump, the
    // drag state's reset included; READ_STOP leaves just the loop.
    for (int32_t type; (type = FrontendNet_ProcessNetworkPackets()) != 0;) {
        const int32_t result = MissionSetup_HandleLobbyPacket(type);
        if (result == FRAME_END) return 1;
        if (result == READ_STOP) break;
    }
    // Cleared on each pass that gets here, so the drag hint shows only if the state is set to 1
    // again before MissionSetup_DrawLobbyControls runs.
    g_missionSetupPlayerDragState = 0;
    if (!hosting()) return 0;
    if (frame_counter == 0) send_heartbeat();
    // From here the host launches: the skirmish data and the state go out to the others first,
    // then the host takes the pending seed and runs the same take_launch as a client. The 1
    // returned ends the frame as FRAME_END does.
    if (!MissionSetup_AreReadyPlayersAssignedToSlots()) return 0;
    MissionSetup_BroadcastSkirmishMetadata();  // sent in the skirmish type only
    MissionSetup_BroadcastStatePacket(1);
    g_missionSetupRosterAuthoritative = 1;
    g_gameConfig.random_seed = g_missionSetupPendingRandomSeed;
    take_launch();
    return 1;
}

// ---- Carrying, dropping and kicking ----

void MissionSetup_KickButtonRect(FrontendRect *rect)
{
    // Both the drawing and the drop test take the rectangle from here, so the place that is
    // clicked is the one that is seen.
    FrontImage_GetResourceRect("bootu", rect);
    FrontendDraw_RectOffsetXY(rect, MISSION_SETUP_KICK_X, MISSION_SETUP_KICK_Y);
}

static void draw_kick_button(void)
{
    FrontendRect rect;
    MissionSetup_KickButtonRect(&rect);
    FrontendButton_DrawSpriteAndTooltip(&rect, "bootu", FrontendString_Get(STRING_KICK_TOOLTIP));
    FrontendRect text = rect;
    FrontendDraw_RectOffsetXY(&text, 0, 1);
    FrontendText_DrawCentered(KICK_TEXT_FONT, FrontendString_Get(STRING_KICK), &text, g_colorPaleBlue);
}

static void set_drag_cursor(void)
{
    // A carry counts as state 2, which matches neither branch, so the cursor stays as it is. The
    // same holds for state 1 while the connection statistics are hovered.
    const int32_t state = carrying() ? 2 : g_missionSetupPlayerDragState;
    if (state == 1 && !g_missionSetupConnectionStatsHoverActive)
        FrontendCursor_SetLabel(FrontendString_Get(STRING_DRAG_HINT));
    else if (state == 0)
        FrontendCursor_SetImageFromResourceName("cursor");
}

// The carried player's label at the cursor, and his drop on a click for the carry's owner.
static void carry(int32_t frame_counter)
{
    const uint32_t id = g_missionSetupDraggedPlayerId;
    int32_t cx = 0, cy = 0;
    FrontendCursor_GetPos(&cx, &cy);
    // Negative when the player is no longer in the roster: no label is drawn and no kick is sent,
    // but a click still ends the carry.
    const int32_t entry = MissionSetup_RosterEntryOfPlayer(id);
    if (entry >= 0) {
        char text[96];
        MissionSetup_FormatRosterPlayer(entry, 1, text, sizeof text);
        FrontendText_Draw(LABEL_FONT, text, cx - 7, cy - 7, MissionSetup_PlayerColour(id, frame_counter));
    }
    if (!FrontendMouse_GetLeftClickFor(MISSION_SETUP_DRAG_OWNER) &&
        !FrontendMouse_GetRightClickFor(MISSION_SETUP_DRAG_OWNER))
        return;
    if (!single()) {
        MissionSetup_SendLobbyPacket(0, LOBBY_PACKET_DRAG, nullptr, 4);
        // The host can't kick himself, and the button counts only while a panel that draws it is
        // showing.
        if (hosting() && kick_panel_showing() && id != Net_GetHostPlayerId()) {
            FrontendRect kick;
            MissionSetup_KickButtonRect(&kick);
            if (FrontendDraw_PointInRect(&kick, cx, cy) && entry >= 0) {
                // The kick goes to that player alone. His ready flag is cleared before the state
                // is broadcast, so that the broadcast follows the change.
                MissionSetup_SendLobbyPacket(id, LOBBY_PACKET_KICK, nullptr, 0);
                Net_ClearPlayerReadyFlagWithLockGuard(id);
                MissionSetup_BroadcastStatePacket(0);
            }
        }
    }
    // Each drop ends here, kick or not. Releasing the gate makes carrying() false, and the zero id
    // lets MissionSetup_PlaceRosterPlayers seat the player again.
    FrontendMouse_ClearInputGate();
    FrontendCursor_SetImageFromResourceName("cursor");
    g_missionSetupDraggedPlayerId = 0;
}

void MissionSetup_DrawLobbyControls(int32_t frame_counter)
{
    // The button is drawn before the carried player's label, so the label lies on top when he is
    // held over it.
    if (hosting() && kick_panel_showing()) draw_kick_button();
    set_drag_cursor();
    if (carrying()) carry(frame_counter);
    if (!single()) FrontendNet_UpdateAndDrawPanel(frame_counter);
}

// ---- Melee placement ----

int MissionSetup_IsPlayerSeated(uint32_t player_id)
{
    // An id of 0 would match any empty seat, so callers must rule it out first, as
    // MissionSetup_PlaceRosterPlayers does.
    for (const CombatSimSlot &slot : g_combatSimSlots)
        if (slot.playerId == player_id || slot.gunnerPlayerId == player_id) return 1;
    return 0;
}

void MissionSetup_PlaceRosterPlayers(void)
{
    const int32_t entries = single() ? 1 : MP_ROSTER_ENTRIES;
    for (int32_t i = 0; i < entries; i++) {
        const uint32_t id = (uint32_t)g_mpRoster[i].networkPlayerId;
        // Passing over seated players makes repeated calls harmless: nobody is moved or seated
        // twice.
        if (!id || id == g_missionSetupDraggedPlayerId || MissionSetup_IsPlayerSeated(id)) continue;
        // Takes the first slot that has a flight group and no player. With slot 0 taken, slot 1 at
        // flight group -1 and slot 2 free, the player gets slot 2. Gunner seats are never filled
        // here, and with no free slot he stays unseated until a later call.
        for (CombatSimSlot &slot : g_combatSimSlots)
            if (slot.flightGroup >= 0 && slot.playerId == 0) {
                slot.playerId = id;
                break;
            }
    }
}
