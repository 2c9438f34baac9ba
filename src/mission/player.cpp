#include "mission/player.h"
#include "flight/flight_trace.h"

PlayerRecord g_players[MISSION_MAX_PLAYERS];
int32_t g_localPlayer;
int32_t g_connectedPlayerCount;
int32_t g_maxConnectedPlayerCountThisMission;
int32_t g_flightPlayerCount;
int32_t g_activeFlightPlayerCount;
uint16_t g_playerFlightTransientTimers[MISSION_MAX_PLAYERS][PLAYER_TRANSIENT_TIMERS];
int32_t g_objPrevX[MISSION_MAX_PLAYERS], g_objPrevY[MISSION_MAX_PLAYERS], g_objPrevZ[MISSION_MAX_PLAYERS];

PlayerRecord *Player_Local(void)
{
    return g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS ? &g_players[g_localPlayer] : nullptr;
}

// Checks no player until participation is built; notes the call for tests.
void Player_UpdateParticipationState(void) { FlightTrace_Note("Player_UpdateParticipationState"); }
// Until participation is built: marks the player finished; notes the call for tests.
void Player_EndFlightParticipation(int32_t player)
{
    if (player >= 0 && player < MISSION_MAX_PLAYERS) g_players[player].participation = 2;
    FlightTrace_Note("Player_EndFlightParticipation");
}
// Finds no craft until binding is built; notes the call for tests.
int32_t Player_BindToAvailableCraft(int32_t player, int32_t slot, int32_t craft_id, int32_t unused)
{
    (void)player, (void)slot, (void)craft_id, (void)unused;
    FlightTrace_Note("Player_BindToAvailableCraft");
    return 1;
}
// Changes no view until the cameras are built; notes the call for tests.
void Player_StepExtView(int32_t player)
{
    (void)player;
    FlightTrace_Note("Player_StepExtView");
}
