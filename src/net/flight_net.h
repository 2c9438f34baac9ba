// The flight's packet exchange between players.
#pragma once

#include <stdint.h>

int32_t FlightNet_SyncPlayerOptionsAndTaunts(void);
// Until the session exchange exists, the start is refused only while this is set.
extern int32_t g_flightNetMissionStartRefused;
int32_t FlightNet_WaitForMissionStart(void);
void FlightNet_ProcessIncomingPackets(void);
// Samples the local controls into g_currentInputFrame, stamped with the input time, and puts it
// into the local player's history.
void FlightNet_SampleAndSendInput(void);
// Until the session sends packets, the still-loading pulses sent (both kinds).
extern int32_t g_flightNetStillLoadingPulses;
// To the host, from the catch-up wait of a client running ahead.
void FlightNet_SendStillLoadingPulse(void);
// To every player, while the flight loads its models and textures.
void FlightNet_BroadcastStillLoadingPulse(void);
void FlightNet_BroadcastPlayerDisconnected(int32_t player);
void FlightNet_BroadcastPlayerAbort(int32_t player);
void FlightNet_MarkPilotNetworkPlayerLeft(int32_t player);
const char *FlightNet_GetStatusPlayerName(void);
// Tells the peers that the local player left. Until the exchange exists: counts the calls.
void FlightNet_BroadcastLocalPlayerLeft(void);
extern int32_t g_flightNetLocalPlayerLeftBroadcasts;
