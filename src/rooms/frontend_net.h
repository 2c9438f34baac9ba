// The front end's shared way out (Escape opens the options datapad; a confirmed quit ends the
// front end) and what is left of the multiplayer front end: the roster, its compaction, the
// team-ownership test and the network screens, which offer only the way back. Game thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "combat_sim/mission_setup.h"

// One lobby player.
#pragma pack(push, 1)
struct MpRosterEntry {
    char pilotName[14];
    int32_t networkPlayerId;  // 0 free
    int32_t pilotRank;
    uint8_t lobbyState[20];
};
#pragma pack(pop)
static_assert(sizeof(MpRosterEntry) == 42 && offsetof(MpRosterEntry, networkPlayerId) == 14 &&
                  offsetof(MpRosterEntry, lobbyState) == 22,
              "roster entry layout");
enum { MP_ROSTER_ENTRIES = 8 };
extern MpRosterEntry g_mpRoster[MP_ROSTER_ENTRIES];

// Who calls the Escape handling: decides which quit packet tells the other players.
enum {
    FRONTEND_CALLER_CONCOURSE = 0,  // also the briefing room
    FRONTEND_CALLER_ROOM = 1,       // the menu, film, family, briefing screen and set-up rooms
    FRONTEND_CALLER_TECH_LIBRARY = 3,
    FRONTEND_CALLER_DEBRIEFING = 4,
};
enum {
    FRONTEND_PACKET_HOST_QUIT = 70,
    FRONTEND_PACKET_CLIENT_QUIT = 71,
    FRONTEND_PACKET_HOST_QUIT_DEBRIEFING = 92,
};

extern int32_t g_frontendEscapeConfigModalActive;  // 1 while the datapad Escape opened is up
extern FrontendNetPacket g_frontendNetPacketScratch;

// 1 when the player confirmed quitting (the room returns 1 from its update); may install the
// concourse when another pilot was switched to.
int Frontend_HandleEscapeQuit(int32_t caller_kind);
// Saves the pilot and writes config.cfg (the current pilot and the settings): what every way out
// of the program keeps, the datapad's exit, a closed window and a SIGTERM alike; 1.
int Frontend_SavePersistentState(void);
// Space, Enter or Backspace waiting in the keyboard buffer, or a latched left or right click:
// what leaves a screen that has nothing else to offer (Escape is the datapad's).
int FrontendNet_WayBackInputWaiting(void);
// One frame of such a screen: its centred line telling how to go back (front-end string
// FRONTEND_STRING_WAY_BACK, font 12, light blue), then Escape's datapad (caller kind 1), then the way back.
enum { FRONTEND_WAY_STAY = 0, FRONTEND_WAY_QUIT = 1, FRONTEND_WAY_BACK = 2 };
enum { FRONTEND_STRING_WAY_BACK = 1225 };
int FrontendNet_WayBackFrame(void);
// The network screens, joining and hosting, which need a transport and peers this system lacks:
// each shows its way back and leaves for the concourse, the session shut down; 1 when the
// player quit through Escape, else 0.
int FrontendNet_JoinGameScreen(int32_t frame_counter);
int FrontendNet_HostGameScreen(int32_t frame_counter);
void FrontendNet_HostGameExit(int32_t frame_counter);
// Where lobby packets come from: a transport that has one gives the next waiting packet's bytes
// (at most `capacity`), their count and the sender's network id, and 1; 0 when none waits. This
// system has no transport, so the source stays null and nothing arrives; tests script one.
typedef int (*FrontendNetPacketSource)(uint8_t *packet, int32_t capacity, int32_t *size, uint32_t *sender);
extern FrontendNetPacketSource g_frontendNetPacketSource;
// The next lobby packet into g_frontendNetPacketScratch (the rest of it zero): its type, 0 when
// none waits. A packet shorter than its type is passed over. Its first two i32 after the type
// become the arguments (0 where the packet ends before them), its sender the sender.
int FrontendNet_ProcessNetworkPackets(void);
extern int32_t g_frontendNetPacketArg0, g_frontendNetPacketArg1;
// The network id that sent the packet last taken into g_frontendNetPacketScratch.
extern uint32_t g_frontendNetPacketSender;
// The lobby panel: it draws nothing (0).
int FrontendNet_UpdateAndDrawPanel(int32_t ignored);
// No owner is ever disconnected: 1.
int CombatSim_ClearDisconnectedSlotOwners(void);
// 1 when the first owned slot of team `team` belongs to the local player.
int FrontendNet_IsTeamLocalPlayer(int32_t team);
// Moves the used roster entries to the front in their order; 1.
int MpRoster_CompactActiveEntries(void);
