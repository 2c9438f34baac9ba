/*
 * Keeps the flight's shared player state, returns it to a known start, and answers questions about
 * the local player through one bounds-checked lookup.
 */
#include "mission/player.h"

#include <string.h>

#include "flight/flight_trace.h"

PlayerRecord g_players[MISSION_MAX_PLAYERS];
int32_t g_localPlayer;
int32_t g_connectedPlayerCount;
int32_t g_maxConnectedPlayerCountThisMission;
int32_t g_flightPlayerCount;
int32_t g_activeFlightPlayerCount;
uint16_t g_playerFlightTransientTimers[MISSION_MAX_PLAYERS][PLAYER_TRANSIENT_TIMERS];
int32_t g_objPrevX[MISSION_MAX_PLAYERS], g_objPrevY[MISSION_MAX_PLAYERS], g_objPrevZ[MISSION_MAX_PLAYERS];
int32_t g_playerAbortFlags[MISSION_MAX_PLAYERS];

void Player_ResetRecords(void)
{
    memset(g_players, 0, sizeof g_players);
    for (PlayerRecord &p : g_players) {
        // Zero is a valid slot, so these markers must follow the zero fill or each player would
        // hold object 0.
        p.craftSlot = PLAYER_NO_CRAFT;
        p.target = -1;
        p.camera.camObject = PLAYER_NO_CRAFT;
    }
    g_localPlayer = 0;
    g_connectedPlayerCount = g_maxConnectedPlayerCountThisMission = 0;
    g_flightPlayerCount = 1;
    g_activeFlightPlayerCount = 0;
    memset(g_playerFlightTransientTimers, 0, sizeof g_playerFlightTransientTimers);
    memset(g_objPrevX, 0, sizeof g_objPrevX);
    memset(g_objPrevY, 0, sizeof g_objPrevY);
    memset(g_objPrevZ, 0, sizeof g_objPrevZ);
    memset(g_playerAbortFlags, 0, sizeof g_playerAbortFlags);
}

PlayerRecord *Player_Local(void)
{
    // An index of -1 or 8 gives null, which callers must test for.
    return g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS ? &g_players[g_localPlayer] : nullptr;
}

int32_t Player_IsLocalCraft(int32_t slot)
{
    const PlayerRecord *p = Player_Local();
    // The masked value is never negative, so slot -1 matches nothing.
    return p && (p->craftSlot & 0xFFFF) == slot;
}

void Player_ForgetTargetMemory(PlayerRecord *p, int32_t slot)
{
    // Duplicates all go and other entries keep their places: slot 5 turns 5, 9, 5, -1 into -1, 9,
    // -1, -1.
    for (size_t k = 0; k < sizeof p->targetMemory / sizeof p->targetMemory[0]; ++k)
        if (slot < 0 || p->targetMemory[k] == slot) p->targetMemory[k] = -1;
}
