#include "mission/player.h"

PlayerRecord g_players[MISSION_MAX_PLAYERS];
int32_t g_localPlayer;
int32_t g_connectedPlayerCount;
int32_t g_maxConnectedPlayerCountThisMission;
