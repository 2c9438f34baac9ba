// The multiplayer session's packet pump.
#pragma once

#include <stdint.h>

// No packets ever arrive yet: 0.
int Net_PumpIncomingPackets(void);

// 1 when the receive queue holds a game packet of that type or is backlogged.
int Net_HasQueuedPacketTypeOrBacklog(int32_t type);
// Set while the receive queue is backlogged.
extern int32_t g_netReceiveQueueBacklogged;
