// The multiplayer session's packet pump.
#pragma once

#include <stdint.h>

// No packets ever arrive yet: 0.
int Net_PumpIncomingPackets(void);

// 1 when the receive queue holds a game packet of that type or is backlogged.
int Net_HasQueuedPacketTypeOrBacklog(int32_t type);
// 1 when the receive queue holds a join request or is backlogged.
int Net_HasQueuedJoinRequestOrBacklog(void);
// Set while the receive queue is backlogged.
extern int32_t g_netReceiveQueueBacklogged;

struct NetRosterEntry;

// The ids the transport reports; until sessions are built they stand as set here (0 at start).
extern uint32_t g_netLocalPlayerId;
extern uint32_t g_netHostPlayerId;
uint32_t Net_GetLocalPlayerId(void);
uint32_t Net_GetHostPlayerId(void);
// The transport roster's entry of that player id, or null (also for id 0).
NetRosterEntry *Net_FindPlayer(uint32_t player_id);
// Null unless a test installs it; sees every packet handed to the transport.
extern void (*g_netSendHook)(uint32_t destination, const void *packet, int32_t size);
// Destination 0 is everyone. Sends nothing until sessions are built: reports 1.
int Net_SendPacketAndFlush(uint32_t destination, const void *packet, int32_t size);
// Ends the session when the program quits: its player counts are cleared.
void Net_ShutdownDirectPlaySessionForQuit(void);
// Until sessions are built: the port is kept, a session is a local one of this player alone
// (its start reports what the session roster's start does), and a player marked ready is one
// the session roster holds.
extern uint16_t g_netNetworkPort;
void Net_SetNetworkPort(const uint16_t *port);
int Net_StartNetworkSession(uint32_t application_id, const char *player_text, const char *pilot_name, int32_t is_host,
                            const char *session_name, int32_t network_type, int32_t reserved_a, int32_t reserved_b,
                            const char *address);
int Net_SetPlayerReady(uint32_t player_id);
void Net_ShutdownDirectPlaySession(void);
// 1 when this machine hosts the session: its player id is set and is the host's.
int Net_IsHost(void);
// The transport roster's entries whose ready flag is set.
int32_t Net_CountReadyPlayers(void);
// The transport roster's player count, 1 when it is 0.
int32_t Net_GetPlayerCount(void);
// Sets the ready flag of that player's roster entry, without the roster lock; the entry's
// index, or the player count when it is not there.
int32_t Net_MarkPlayerReadyNoLock(uint32_t player_id);
// Empty until sessions are built: 1.
int Net_ClearPlayerReadyFlagWithLockGuard(uint32_t player_id);
int Net_ResetRosterToLocalPlayerWithLockGuard(void);
// Names the player to the transport; 0 while there is no network interface.
int Net_SetPlayerNameWithLockGuard(uint32_t player_id, const char *short_name, const char *long_name);
// Set by the flight's network layer when the host aborted the flight; the debriefing reads it.
extern int32_t g_flightNetHostAbortReceived;
