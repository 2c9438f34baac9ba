/*
 * Runs the rooms' common way out and keeps the lobby's roster and incoming packets. The way out
 * spans several frames: one call opens the options datapad as a modal, later calls wait for it to
 * close, and the call that finds a confirmed quit sends any quit packet, saves, and shuts the
 * session down. Screens with nothing else to offer go through the way-back frame, which runs that
 * Escape handling first. Received packets and outgoing quits share one scratch packet, so its
 * contents last only until the next of either.
 */
#include "rooms/frontend_net.h"

#include <string.h>

#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "options/pilot_profiles_screen.h"
#include "rooms/concourse.h"
#include "rooms/frontend_mission.h"
#include "rooms/rooms.h"

MpRosterEntry g_mpRoster[MP_ROSTER_ENTRIES];
int32_t g_frontendEscapeConfigModalActive;
FrontendNetPacket g_frontendNetPacketScratch;

enum { SESSION_SINGLE_PLAYER = 2, FRONTEND_NET_SHORT_PACKET_LIMIT = 1024, WAY_BACK_FONT = 12 };

// The packet that tells the others this player quits, or 0 when nobody is told.
static int32_t quit_packet_type(int32_t caller_kind, int host)
{
    if (g_frontendMissionSessionMode == SESSION_SINGLE_PLAYER) return 0;
    if (caller_kind != FRONTEND_CALLER_ROOM && caller_kind != FRONTEND_CALLER_DEBRIEFING) return 0;
    if (!host) return FRONTEND_PACKET_CLIENT_QUIT;
    return caller_kind == FRONTEND_CALLER_ROOM ? FRONTEND_PACKET_HOST_QUIT : FRONTEND_PACKET_HOST_QUIT_DEBRIEFING;
}

// Has to be called on every frame while the datapad is up: it gives 1 only on the call that finds
// the datapad closed with a quit confirmed, and 0 otherwise, the opening call included.
int Frontend_HandleEscapeQuit(int32_t caller_kind)
{
    if (!g_frontendEscapeConfigModalActive) {
        if (!Keyboard_BufferContains(GAME_KEY_ESCAPE)) return 0;
        Keyboard_FlushCharBuffer();
        // A confirmation left from an earlier opening would otherwise count as a quit as soon as
        // this one closes.
        g_configDatapadQuitConfirmed = 0;
        FrontendRect whole = {0, 0, 639, 479};
        // The flag is set only if the modal opened; after a failure the next frame looks for a
        // fresh Escape, the buffer having been flushed.
        if (FrontendScreen_BeginModal(Config_OptionsDatapadUpdate, &whole)) g_frontendEscapeConfigModalActive = 1;
        return 0;
    }
    const int32_t status = FrontendScreen_GetModalStatus();
    if (status != FRONTEND_MODAL_NONE && status != FRONTEND_MODAL_FINISHED) return 0;
    g_frontendEscapeConfigModalActive = 0;
    if (!g_configDatapadQuitConfirmed) {
        if (QorModernPilotProfilesScreen_TakeActiveChanged())
            FrontendScreen_SetCallbacks(Concourse_Update, Concourse_Exit);
        return 0;
    }
    const int32_t type = quit_packet_type(caller_kind, g_frontendMissionSessionMode == 4);
    if (type) {
        memset(&g_frontendNetPacketScratch, 0, sizeof g_frontendNetPacketScratch);
        g_frontendNetPacketScratch.type = type;
        // A client tells the host alone, while host packets go to destination 0. Only the 4 type
        // bytes are sent, so the parser below would read both arguments as 0.
        const uint32_t destination = type == FRONTEND_PACKET_CLIENT_QUIT ? Net_GetHostPlayerId() : 0;
        Net_SendPacketAndFlush(destination, &g_frontendNetPacketScratch, 4);
    }
    Frontend_SavePersistentState();
    Net_ShutdownDirectPlaySessionForQuit();
    FrontendButton_DisableOverlayText();
    return 1;
}

int Frontend_SavePersistentState(void)
{
    Pilot_Save(0);
    Config_Write();
    return 1;
}

int FrontendNet_WayBackInputWaiting(void)
{
    static const int32_t keys[] = {GAME_KEY_SPACE, GAME_KEY_ENTER, GAME_KEY_BACKSPACE};
    for (int32_t key : keys)
        if (Keyboard_BufferContains(key)) return 1;
    return FrontendMouse_GetLeftClick() || FrontendMouse_GetRightClick();
}

int FrontendNet_WayBackFrame(void)
{
    static const FrontendRect line = {0, 444, 640, 470};
    FrontendText_DrawCentered(WAY_BACK_FONT, FrontendString_Get(FRONTEND_STRING_WAY_BACK), &line, g_colorLightBlue);
    if (Frontend_HandleEscapeQuit(FRONTEND_CALLER_ROOM) == 1) return FRONTEND_WAY_QUIT;
    // The datapad just opened, or closed after a pilot switch that installed the concourse.
    if (g_frontendEscapeConfigModalActive || g_screenCallbacksDirty) return FRONTEND_WAY_STAY;
    return FrontendNet_WayBackInputWaiting() ? FRONTEND_WAY_BACK : FRONTEND_WAY_STAY;
}

// Nothing to join or host without a transport: back to the concourse, the session closed.
static int network_screen(void)
{
    const int way = FrontendNet_WayBackFrame();
    if (way == FRONTEND_WAY_BACK) {
        Keyboard_FlushCharBuffer();  // the key that left is no key of the concourse's
        Net_ShutdownDirectPlaySession();
        FrontendScreen_SetCallbacks(Concourse_Update, Concourse_Exit);
    }
    return way == FRONTEND_WAY_QUIT;
}

int FrontendNet_JoinGameScreen(int32_t) { return network_screen(); }
int FrontendNet_HostGameScreen(int32_t) { return network_screen(); }

void FrontendNet_HostGameExit(int32_t)
{
    FrontImage_FreeResourceByName("background");
    Frontend_ResetScrollableControls();
}

uint32_t g_frontendNetPacketSender;
int32_t g_frontendNetPacketArg0, g_frontendNetPacketArg1;
FrontendNetPacketSource g_frontendNetPacketSource;

// Builds the word low byte first, so neither alignment nor host byte order matters. A word not
// wholly inside the packet reads as 0: with size 10 the word at 4 is read, but the one at 8 would
// need 12 bytes.
static int32_t packet_word(const uint8_t *packet, int32_t size, int32_t at)
{
    if (size < at + 4) return 0;
    return (int32_t)((uint32_t)packet[at] | (uint32_t)packet[at + 1] << 8 | (uint32_t)packet[at + 2] << 16 |
                     (uint32_t)packet[at + 3] << 24);
}

// Takes at most one usable packet per call. When none is found, the scratch packet, arguments and
// sender keep their previous values, so only a nonzero result tells the caller that they are new.
int FrontendNet_ProcessNetworkPackets(void)
{
    if (!g_frontendNetPacketSource) return 0;
    uint8_t packet[sizeof g_frontendNetPacketScratch];
    int32_t size = 0;
    uint32_t sender = 0;
    // A source that gives only packets too short to have a type still ends the frame's reading.
    for (int32_t tries = 0;; tries++) {
        if (tries == FRONTEND_NET_SHORT_PACKET_LIMIT) return 0;
        size = 0;
        sender = 0;
        if (!g_frontendNetPacketSource(packet, (int32_t)sizeof packet, &size, &sender)) return 0;
        // Clamping the reported size keeps the reads and the copy inside the local buffer.
        if (size > (int32_t)sizeof packet) size = (int32_t)sizeof packet;
        if (size >= 4) break;
    }
    memset(&g_frontendNetPacketScratch, 0, sizeof g_frontendNetPacketScratch);
    memcpy(&g_frontendNetPacketScratch, packet, (size_t)size);
    g_frontendNetPacketScratch.type = packet_word(packet, size, 0);
    g_frontendNetPacketArg0 = packet_word(packet, size, 4);
    g_frontendNetPacketArg1 = packet_word(packet, size, 8);
    g_frontendNetPacketSender = sender;
    return g_frontendNetPacketScratch.type;
}

int FrontendNet_UpdateAndDrawPanel(int32_t) { return 0; }
int CombatSim_ClearDisconnectedSlotOwners(void) { return 1; }

// The first slot on the team that has an owner decides, and later slots are not looked at. Unowned
// slots are passed over, and a team without an owner gives 0.
int FrontendNet_IsTeamLocalPlayer(int32_t team)
{
    for (int s = 0; s < COMBAT_SIM_SLOTS; s++) {
        const int16_t group = g_combatSimSlots[s].flightGroup;
        // Bounds the group before it indexes the image: group 2 has its team byte at 2 * 3646 +
        // 113 = 7405.
        if (group < 0 || group >= FM_MAX_GROUPS || !g_frontendMission) continue;
        if (g_frontendMission[FM_GROUPS + (size_t)group * FM_GROUP_BYTES + FM_GROUP_TEAM] != team) continue;
        const uint32_t owner = g_combatSimSlots[s].playerId;
        if (owner) return owner == Net_GetLocalPlayerId();
    }
    return 0;
}

// Fills each gap with the next used entry, which keeps the order: ids 5, 0, 0, 7, 0, 9 become 5,
// 7, 9 and then zeros. Whole entries move, so an index taken before the call may name another
// player after it.
int MpRoster_CompactActiveEntries(void)
{
    for (int position = 0; position < MP_ROSTER_ENTRIES - 1; position++) {
        if (g_mpRoster[position].networkPlayerId) continue;
        for (int from = position + 1; from < MP_ROSTER_ENTRIES; from++) {
            if (!g_mpRoster[from].networkPlayerId) continue;
            g_mpRoster[position] = g_mpRoster[from];
            memset(&g_mpRoster[from], 0, sizeof g_mpRoster[from]);
            break;
        }
    }
    return 1;
}
