// The multiplayer session as far as other subsystems ask it (the session itself comes later).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "mission/player.h"

// The player's name: the local pilot name in a one-player session, else the roster entry whose
// player id maps to the index; empty without a session.
const char *NetSession_GetPlayerName(int32_t player);
// Players in the session, at least 1.
int32_t NetSession_GetPlayerCount(void);

int32_t NetSession_InitGameSession(const char *session_name, const char *pilot_name, int32_t local_player,
                                   const char *game_name, int32_t network_type, int32_t player_count,
                                   int32_t in_progress);
void NetSession_Shutdown(void);
uint32_t NetSession_GetLocalDplayId(void);
int32_t NetSession_FindPlayerSlotByDpid(uint32_t id);

// One entry of the session roster.
struct NetRosterEntry {
    char firstName[16];
    char secondName[16];      // the player's name
    int32_t networkPlayerId;  // 0 no player
    int32_t ready;            // 1 ready or active
};
static_assert(sizeof(NetRosterEntry) == 40 && offsetof(NetRosterEntry, networkPlayerId) == 32, "roster entry layout");
enum { NET_SESSION_ROSTER_ENTRIES = 8 };
// The eight roster entries and, in `count`, the player count. Until sessions are built: eight
// empty entries that tests may fill.
NetRosterEntry *NetSession_GetPlayerRoster(int32_t *count);
// The session's player count as its start set it; 0 without a session.
extern int32_t g_netSessionPlayerCount;

// One entry of a player's input history, also the unit films store.
struct InputFrame {
    int32_t pending;  // the kept flag: 0 lets the driver drop the frame once it is stale
    int32_t kind;     // 0 confirmed by the server, 1 real, 2 predicted
    int32_t time;     // game ticks at which it applies
    uint16_t reserved;
    uint16_t action_key;
    uint8_t axis_x, axis_y, axis_r;  // bit 0 always 0
    uint8_t modifiers;               // bits 0 and 1
};
// The eight input bytes from `reserved` on are copied as one block.
static_assert(sizeof(InputFrame) == 20 && offsetof(InputFrame, reserved) == 12 && offsetof(InputFrame, modifiers) == 19,
              "an input frame is 20 bytes, its input the last 8");

// Input and synchronisation state a flight start clears (the exchange itself comes later).
extern InputFrame g_currentInputFrame;
extern uint8_t g_replayInputs[MISSION_MAX_PLAYERS][8];  // each player's last applied input bytes
extern int32_t g_inputFrameCount[MISSION_MAX_PLAYERS];
enum { NET_INPUT_HISTORY_FRAMES = 450 };
// Each player's input frames, sorted by time; the step driver reads and prunes them.
extern InputFrame g_inputHistory[MISSION_MAX_PLAYERS][NET_INPUT_HISTORY_FRAMES];
// Every player's input history, frame count and last applied input emptied.
void NetSession_ResetInputHistory(void);
extern int32_t g_playerConnected[MISSION_MAX_PLAYERS];
extern int32_t g_flightNetWorldChecksumPeerStatus[MISSION_MAX_PLAYERS];  // 0 not reported
extern int32_t g_worldMessageBufferedCount;
// The session ids of the host and of the local player (non-zero on the server peer); 0 until
// sessions are built.
uint32_t NetSession_GetHostDplayId(void);
uint32_t NetSession_GetLocalPlayerId(void);
// Keeps no reliable peer slots until sessions are built: 1.
int NetSession_CompactReliablePeerSlotsForRoster(void);
// The family monitor's fifth page, which shows nothing: does nothing and returns 1.
int NetSession_StubReturnTrue(void);

// Exit callback of the launch screen: the session goes on into the flight.
void NetSession_ExitStub(int32_t frame_counter);
