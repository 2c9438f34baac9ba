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

// No join request can be queued while nothing is received: only the backlog counts.
int Net_HasQueuedJoinRequestOrBacklog(void) { return g_netReceiveQueueBacklogged != 0; }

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

uint16_t g_netNetworkPort;
void Net_SetNetworkPort(const uint16_t *port) { g_netNetworkPort = port ? *port : 0; }

int Net_StartNetworkSession(uint32_t, const char *, const char *pilot_name, int32_t, const char *session_name,
                            int32_t network_type, int32_t, int32_t, const char *)
{
    return NetSession_InitGameSession(session_name, pilot_name, 0, session_name, network_type, 1, 0) ? 1 : 0;
}

int Net_SetPlayerReady(uint32_t player_id)
{
    NetRosterEntry *player = Net_FindPlayer(player_id);
    if (player) player->ready = 1;
    return player != nullptr;
}
void Net_ShutdownDirectPlaySession(void) { NetSession_Shutdown(); }

int Net_IsHost(void) { return g_netLocalPlayerId != 0 && g_netLocalPlayerId == g_netHostPlayerId; }

int32_t Net_GetPlayerCount(void)
{
    int32_t count = 0;
    NetSession_GetPlayerRoster(&count);
    return count ? count : 1;
}

int32_t Net_CountReadyPlayers(void)
{
    int32_t count = 0, ready = 0;
    const NetRosterEntry *roster = NetSession_GetPlayerRoster(&count);
    for (int32_t i = 0; i < NET_SESSION_ROSTER_ENTRIES && i < count; i++) ready += roster[i].ready != 0;
    return ready;
}

int32_t Net_MarkPlayerReadyNoLock(uint32_t player_id)
{
    int32_t count = 0;
    NetRosterEntry *roster = NetSession_GetPlayerRoster(&count);
    for (int32_t i = 0; i < NET_SESSION_ROSTER_ENTRIES && i < count; i++)
        if (player_id && (uint32_t)roster[i].networkPlayerId == player_id) {
            roster[i].ready = 1;
            return i;
        }
    return count;
}

int Net_ClearPlayerReadyFlagWithLockGuard(uint32_t) { return 1; }
int Net_ResetRosterToLocalPlayerWithLockGuard(void) { return 1; }
int Net_SetPlayerNameWithLockGuard(uint32_t, const char *, const char *) { return 0; }

int32_t g_flightNetHostAbortReceived;
