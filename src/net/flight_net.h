// The flight's packet exchange between players.
#pragma once

#include <stdint.h>

int32_t FlightNet_SyncPlayerOptionsAndTaunts(void);
int32_t FlightNet_WaitForMissionStart(void);
void FlightNet_ProcessIncomingPackets(void);
void FlightNet_SampleAndSendInput(void);
void FlightNet_SendStillLoadingPulse(void);
void FlightNet_BroadcastPlayerDisconnected(int32_t player);
void FlightNet_BroadcastPlayerAbort(int32_t player);
void FlightNet_MarkPilotNetworkPlayerLeft(int32_t player);
const char *FlightNet_GetStatusPlayerName(void);
