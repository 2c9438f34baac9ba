#include "net/net.h"

#include "net/net_session.h"

int Net_PumpIncomingPackets(void) { return 0; }

int32_t g_netReceiveQueueBacklogged;
// No packet is ever queued until the session receives them: only the backlog flag answers.
int Net_HasQueuedPacketTypeOrBacklog(int32_t type)
{
    (void)type;
    return g_netReceiveQueueBacklogged != 0;
}

uint32_t g_netLocalPlayerId;
uint32_t g_netHostPlayerId;
uint32_t Net_GetLocalPlayerId(void) { return g_netLocalPlayerId; }
uint32_t Net_GetHostPlayerId(void) { return g_netHostPlayerId; }

NetRosterEntry *Net_FindPlayer(uint32_t player_id)
{
    if (player_id == 0) return nullptr;
    NetRosterEntry *roster = NetSession_GetPlayerRoster(nullptr);
    for (int i = 0; i < NET_SESSION_ROSTER_ENTRIES; i++)
        if ((uint32_t)roster[i].networkPlayerId == player_id) return &roster[i];
    return nullptr;
}

void (*g_netSendHook)(uint32_t destination, const void *packet, int32_t size);

int Net_SendPacketAndFlush(uint32_t destination, const void *packet, int32_t size)
{
    if (g_netSendHook) g_netSendHook(destination, packet, size);
    return 1;
}

void Net_ShutdownDirectPlaySessionForQuit(void) { NetSession_Shutdown(); }
