#include "net/net.h"

int Net_PumpIncomingPackets(void) { return 0; }

int32_t g_netReceiveQueueBacklogged;
// No packet is ever queued until the session receives them: only the backlog flag answers.
int Net_HasQueuedPacketTypeOrBacklog(int32_t type)
{
    (void)type;
    return g_netReceiveQueueBacklogged != 0;
}
