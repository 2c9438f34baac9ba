// The session transport that the front end, the lobby and the debriefing use around a flight:
// the session's start, the transport roster of up to 32 players with their ready flags, the host
// and local ids, connection figures, the transport's own receive ring and the framing of
// sequenced packets for the network interface.
//
// The network interface is an object whose first field points to its operations, Send before
// SetPlayerName as in DirectPlay's session interface. This system creates none: with
// g_netDirectPlayInterface null every send reports success without sending, the pump reports
// nothing, and every query of the ring answers that nothing is queued. A transport (or a test)
// that has one delivers what arrives through Net_QueueTransportPacket and
// NetSession_QueueReceivedPacket, on the game thread.
#pragma once

#include <stddef.h>
#include <stdint.h>

// One entry of the transport roster (32) and of the game session's roster (8).
struct NetRosterEntry {
    char firstName[16];
    char secondName[16];      // the player's name
    int32_t networkPlayerId;  // 0 no player
    int32_t ready;            // 1 ready or active
};
static_assert(sizeof(NetRosterEntry) == 40 && offsetof(NetRosterEntry, networkPlayerId) == 32, "roster entry layout");

enum {
    NET_TRANSPORT_ROSTER_ENTRIES = 32,
    NET_CONNECTION_RECORDS = 40,
    NET_RELIABLE_PEER_SLOTS = 40,
    NET_QUEUE_SLOTS = 1024,
    NET_PACKET_BYTES = 512,
    NET_QUEUE_BACKLOG = 512,
    NET_KEEPALIVE_MS = 45000,
    NET_FRAME_TRAILER = 57,
    NET_SYSTEM_PLAYER_CREATED = 3,
    NET_SYSTEM_PLAYER_DESTROYED = 5,
    NET_SYSTEM_PLAYER_NAME = 0x103,
};

// One slot of a receive queue (the transport's ring and the game session's queue).
struct NetQueuedPacket {
    int32_t senderId;  // 0 a system message
    int32_t length;    // bytes of `packet`
    int32_t reserved;
    uint8_t reservedByte;
    uint8_t kind;                      // 0 broadcast, 1 to one peer, 2 to the kind-2 peer
    uint8_t sequence;                  // 0 to 127
    uint8_t loopback;                  // 1 when the transport queued its own packet
    uint8_t packet[NET_PACKET_BYTES];  // u32 packet (or system message) type, then its payload
};
static_assert(sizeof(NetQueuedPacket) == 16 + NET_PACKET_BYTES && offsetof(NetQueuedPacket, packet) == 16,
              "queued packet layout");

// A peer that packets were sent to or received from: per delivery kind the last delivered and
// the last arrived sequence, the send sequence and the last packet sent (repeated as the next
// one's trailer). The game session initialises it; the transport keeps a copy of its own.
struct NetReliablePeerSlot {
    int32_t networkPlayerId;  // 0 unused
    int32_t deliveredPeer, arrivedPeer;
    int32_t deliveredBroadcast, arrivedBroadcast;
    int32_t deliveredKind2, arrivedKind2;
    int32_t sendSequence;
    uint8_t lastSent[NET_PACKET_BYTES];
    int32_t lastSentLength;
    int32_t lastDeliveryMs;
    int32_t packetsDelivered, drops, retries;
    int32_t keepaliveMs;
};

struct NetConnectionStats {
    int32_t networkPlayerId;
    int32_t latencyMs, packets, drops, retries, latencySamples;
};

// The network interface.
struct NetDirectPlay;
struct NetPlayerName {
    uint32_t size;  // 24
    uint32_t flags;
    const char *shortName, *longName;
};
static_assert(sizeof(NetPlayerName) == 24, "name record");
struct NetDirectPlayOps {
    // 0 on success.
    int32_t (*Send)(NetDirectPlay *self, uint32_t from, uint32_t to, uint32_t flags, const void *data, uint32_t size);
    int32_t (*SetPlayerName)(NetDirectPlay *self, uint32_t id, const NetPlayerName *name, uint32_t flags);
    // May be null. Delivers what has arrived into the queues (Net_QueueTransportPacket,
    // NetSession_QueueReceivedPacket), on the game thread; the count delivered.
    int32_t (*Pump)(NetDirectPlay *self);
};
struct NetDirectPlay {
    const NetDirectPlayOps *ops;
};
extern NetDirectPlay *g_netDirectPlayInterface;

struct NetTransportState {
    int32_t localTransportId;
    NetQueuedPacket ring[NET_QUEUE_SLOTS];
    int32_t writeIndex, readIndex, count;
};
extern NetTransportState g_netDirectPlayRuntimeState;

extern NetRosterEntry g_netPlayers[NET_TRANSPORT_ROSTER_ENTRIES];
extern int32_t g_netPlayerCount;  // 1 to 32; 0 after shutdown
extern int32_t g_netIsHost;
extern int16_t g_networkPort;
extern NetConnectionStats g_netPlayerConnectionStats[NET_CONNECTION_RECORDS];
extern NetReliablePeerSlot g_netRuntimeReliablePeerSlots[NET_RELIABLE_PEER_SLOTS];
extern int32_t g_netSequenceCount;
// Set by the flight's network layer when the host aborted the flight; the debriefing reads it.
extern int32_t g_flightNetHostAbortReceived;

// ---- Session and roster (1 is success) ----

// Names the session by network type (1 "TCPIP game.", 2 "Dial a New Number.", 3 "Direct serial
// game.", else the game name, or "<player>'s Game." without one), keeps the host flag, starts
// the game session with local id 1 and names roster entry 0. Returns 1.
int Net_StartNetworkSession(uint32_t application_id, const char *short_name, const char *player_name, int32_t is_host,
                            const char *game_name, int32_t network_type, int32_t max_players, int32_t reserved,
                            const char *connection);
// The session's name as the last start gave it.
const char *Net_GetSessionName(void);
int Net_SetNetworkPort(const int16_t *port);
int Net_SetSerialPortSettings(void);
uint32_t Net_GetLocalPlayerId(void);
// The front end's host: the player id of g_mpRoster's first entry.
uint32_t Net_GetHostPlayerId(void);
// g_netPlayerCount, 1 when it is 0.
int32_t Net_GetPlayerCount(void);
// Entries of all 32 whose ready flag is exactly 1, whatever the player count.
int32_t Net_CountReadyPlayers(void);
NetRosterEntry *Net_GetPlayerRoster(int32_t *count);
// The entry with that id among the first g_netPlayerCount; null for none (and for id 0).
NetRosterEntry *Net_FindPlayer(uint32_t player_id);
// The entry's index, or the player count when the id is not in the roster.
int32_t Net_MarkPlayerReadyNoLock(uint32_t player_id);
// 0 at once without a network interface; else 1 when the player was marked ready.
int Net_SetPlayerReady(uint32_t player_id);
int Net_ClearPlayerReadyFlagWithLockGuard(uint32_t player_id);
int Net_ResetRosterToLocalPlayerWithLockGuard(void);
int Net_IsHost(void);
void Net_ShutdownDirectPlaySession(void);
void Net_ShutdownDirectPlaySessionForQuit(void);
// Names the player to the interface; 1 when it reports success, 0 without one.
int Net_SetPlayerNameWithLockGuard(uint32_t player_id, const char *short_name, const char *long_name);

// ---- Queue and sending ----

// What the interface's Pump delivered; 0 without an interface or a Pump (so always, in this
// system).
int Net_PumpIncomingPackets(void);
// Destination 0 is everybody. Hands the bytes to the interface's Send when there is one;
// reported as sent (1) either way.
int Net_SendPacketAndFlush(uint32_t destination, const void *packet, int32_t size);
// 0 at once without an interface; else 1 when more than 512 packets wait in the ring or a
// waiting game packet has that type.
int Net_HasQueuedPacketTypeOrBacklog(int32_t type);
// The same for a waiting system message of type 3 (a player joined).
int Net_HasQueuedJoinRequestOrBacklog(void);
int Net_SendDirectPlayPacket(uint32_t destination, const void *packet, int32_t size);
// Frames the packet (type | 0x80, sequence, kind, u16 payload length, payload, trailer 57; types
// 60 to 63 without length and trailer): L + 2 bytes, or L - 1. A packet to the local transport
// id goes whole into the ring instead. 0 only when the interface's Send fails.
int Net_SendSequencedDirectPlayPacket(uint32_t destination, int32_t kind, int32_t sequence, const void *packet,
                                      int32_t size);
// The transport framing into `out` (at least size + 2 bytes); its length, 0 for a packet below 4.
int32_t Net_FrameSequencedPacket(uint8_t *out, int32_t kind, int32_t sequence, const void *packet, int32_t size);
// A packet that arrived for the transport's ring; refused (0) over 512 bytes or when the ring
// holds 1,024.
int Net_QueueTransportPacket(int32_t sender, int32_t kind, int32_t sequence, int32_t loopback, const void *packet,
                             int32_t size);

// ---- Connection figures and sequences ----

int32_t Net_GetAverageLatencyMs(uint32_t player_id);
int32_t Net_GetPlayerPacketCount(uint32_t player_id);
int32_t Net_GetPlayerPacketDropCount(uint32_t player_id);
int32_t Net_GetPlayerPacketRetryCount(uint32_t player_id);
// (drops + 2 x retries) x 10,000 / packets, never above 10,000 and never dividing by 0.
int32_t Net_GetPacketDropRateBasisPoints(uint32_t player_id);
// The transport slot of the id, made on first lookup; 40 when all are taken.
int32_t Net_AddSequence(uint32_t player_id);
// 1 when the sequence is old for the slot's kind (not 1 to 63 ahead nor more than 64 behind);
// else records it and 0. 0 without recording for a slot it had to add.
// 1 when a sequence is old against the recorded one: not 1 to 63 ahead of it (7-bit, wrapping).
int32_t Net_IsOldSequence(int32_t recorded, int32_t sequence);
int32_t Net_CheckAndRecordIncomingSequence(uint32_t player_id, int32_t sequence, int32_t broadcast, int32_t kind2);
int32_t Net_UpdateKeepaliveSequences(void);
int32_t Net_SendSequenceKeepalives(void);

// Empties the transport's roster, ring, slots and figures: as at the program's start.
void Net_ResetTransport(void);
