#include "net/flight_net.h"

// Nothing to exchange until multiplayer is built: succeeds.
int32_t FlightNet_SyncPlayerOptionsAndTaunts(void) { return 1; }

int32_t g_flightNetMissionStartRefused;
// No one to wait for until multiplayer is built: succeeds unless g_flightNetMissionStartRefused is set.
int32_t FlightNet_WaitForMissionStart(void) { return !g_flightNetMissionStartRefused; }
// No packets until multiplayer is built.
void FlightNet_ProcessIncomingPackets(void) {}
// Sends nothing until multiplayer is built.
void FlightNet_SampleAndSendInput(void) {}
int32_t g_flightNetStillLoadingPulses;
// Sends nothing until multiplayer is built: counts the pulses in g_flightNetStillLoadingPulses.
void FlightNet_SendStillLoadingPulse(void) { g_flightNetStillLoadingPulses++; }
// Sends nothing until multiplayer is built.
void FlightNet_BroadcastPlayerDisconnected(int32_t player) { (void)player; }
// Sends nothing until multiplayer is built.
void FlightNet_BroadcastPlayerAbort(int32_t player) { (void)player; }
// Does nothing until multiplayer is built.
void FlightNet_MarkPilotNetworkPlayerLeft(int32_t player) { (void)player; }
// No remote player to name until multiplayer is built.
const char *FlightNet_GetStatusPlayerName(void) { return nullptr; }
int32_t g_flightNetLocalPlayerLeftBroadcasts;
// Sends nothing until the exchange exists; counts the call for tests.
void FlightNet_BroadcastLocalPlayerLeft(void) { g_flightNetLocalPlayerLeftBroadcasts++; }
