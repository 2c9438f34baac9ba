#include "net/net_session.h"

int32_t g_netSessionPlayerCount;

int32_t NetSession_GetPlayerCount(void) { return g_netSessionPlayerCount > 1 ? g_netSessionPlayerCount : 1; }

InputFrame g_currentInputFrame;
uint8_t g_replayInputs[MISSION_MAX_PLAYERS][8];
int32_t g_inputFrameCount[MISSION_MAX_PLAYERS];
int32_t g_playerConnected[MISSION_MAX_PLAYERS];
int32_t g_flightNetWorldChecksumPeerStatus[MISSION_MAX_PLAYERS];
int32_t g_worldMessageBufferedCount;
