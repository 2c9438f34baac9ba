// The multiplayer session as far as other subsystems ask it (the session itself comes later).
#pragma once

#include <stdint.h>

#include "mission/player.h"

// Players in the session, at least 1.
int32_t NetSession_GetPlayerCount(void);

int32_t NetSession_InitGameSession(const char *session_name, const char *pilot_name, int32_t local_player,
                                   const char *game_name, int32_t network_type, int32_t player_count,
                                   int32_t in_progress);
void NetSession_Shutdown(void);
uint32_t NetSession_GetLocalDplayId(void);
int32_t NetSession_FindPlayerSlotByDpid(uint32_t id);
// The session's player count as its start set it; 0 without a session.
extern int32_t g_netSessionPlayerCount;

// One entry of a player's input history, also the unit films store.
struct InputFrame {
    int32_t pending;  // 1 while the server still has to forward it
    int32_t kind;     // 1 real, 2 predicted
    int32_t time;     // game ticks at which it applies
    uint16_t reserved;
    uint16_t action_key;
    uint8_t axis_x, axis_y, axis_r;  // bit 0 always 0
    uint8_t modifiers;               // bits 0 and 1
};
static_assert(sizeof(InputFrame) == 20, "an input frame is 20 bytes");

// Input and synchronisation state a flight start clears (the exchange itself comes later).
extern InputFrame g_currentInputFrame;
extern uint8_t g_replayInputs[MISSION_MAX_PLAYERS][8];  // each player's last applied input bytes
extern int32_t g_inputFrameCount[MISSION_MAX_PLAYERS];
extern int32_t g_playerConnected[MISSION_MAX_PLAYERS];
extern int32_t g_flightNetWorldChecksumPeerStatus[MISSION_MAX_PLAYERS];  // 0 not reported
extern int32_t g_worldMessageBufferedCount;
