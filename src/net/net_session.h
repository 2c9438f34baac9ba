// The game session that the flight code talks to: a roster of up to eight flight players with
// their network ids, the local and host ids, and ordered delivery of game packets with 7-bit
// sequence numbers per sender and delivery kind, over the transport (net_transport.h). Its own
// handle to the network interface is never set in this system: every send returns at once and
// every receive finds the queue empty, unless a transport (or a test) installs one.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "mission/player.h"
#include "net/net_transport.h"

enum { NET_SESSION_ROSTER_ENTRIES = 8, NET_SESSION_QUEUE_SLOTS = NET_QUEUE_SLOTS };

struct NetSessionState {
    NetDirectPlay *transport;  // never set in this system
    uint64_t connection;       // kept, read by nothing
    int32_t kind2PeerId;       // never set: kind 2 goes only to type-1 input in "async_flag" mode
    int32_t localPlayerId;     // not 0 on the flight's server
    int32_t hostNetworkId;
    int32_t playerCount;  // 1 to 8; 0 after shutdown
    char sessionName[16];
    char localPlayerName[16];
    int32_t localNetworkId, localNetworkIdCopy;
    NetRosterEntry roster[NET_SESSION_ROSTER_ENTRIES];
    int32_t broadcastSequence;
    uint8_t lastBroadcast[NET_PACKET_BYTES];
    int32_t lastBroadcastLength;
    int32_t kind2Sequence;
    uint8_t lastKind2[NET_PACKET_BYTES];
    int32_t lastKind2Length;
    NetReliablePeerSlot peers[NET_RELIABLE_PEER_SLOTS];
    int32_t peerCount;
    NetQueuedPacket received;  // the last delivered slot; receives return its packet
};
extern NetSessionState g_netSessionState;
extern NetQueuedPacket g_netSessionRecvQueue[NET_SESSION_QUEUE_SLOTS];
extern int32_t g_netRecvQueueCount, g_netRecvQueueReadIndex, g_netRecvQueueWriteIndex;
extern const char g_emptyString[1];

// Clears the session; sets g_netPlayerCount to the maximum within 1 to 32 and the session's count
// within 1 to 8; the local id raised to at least 1 becomes the local, local network and host
// ids; entry 0 of both rosters is the local player, entries 1 to count - 1 get ids 2, 3, ...
// Returns 1.
int32_t NetSession_InitGameSession(const char *session_name, const char *player_name, int32_t local_id,
                                   const char *game_name, const char *connection, int32_t max_players);
// A machine joining a host's flight as a client: the session as NetSession_InitGameSession leaves
// it, but local player id 0 (the client role), the local network id `local_id` and the host's id
// `host_id`; the roster is the host's, entry i holding id i + 1. Nothing in the program joins yet
// (the network interface is never created); returns 1, 0 for ids outside 1 to the count.
int32_t NetSession_JoinGameSession(const char *session_name, const char *player_name, int32_t local_id, int32_t host_id,
                                   int32_t max_players);
// Both rosters' counts to 0.
void NetSession_Shutdown(void);
// No session at all: the state, both rosters, the queue and the transport as at the program's
// start (the owners' reset for tests and a fresh run).
void NetSession_ResetSession(void);
uint32_t NetSession_GetLocalPlayerId(void);
uint32_t NetSession_GetHostDplayId(void);
uint32_t NetSession_GetLocalDplayId(void);
// Players in the session, at least 1.
int32_t NetSession_GetPlayerCount(void);
NetRosterEntry *NetSession_GetPlayerRoster(int32_t *count);
// Index 0 to 7 of the first entry with that id, whatever the count; 8 when none.
int32_t NetSession_FindPlayerSlotByDpid(uint32_t id);
int32_t NetSession_CountActivePlayers(void);
// The local name with one player, empty with none, else the entry's second name (the first
// entry of the same id when ids repeat); empty past the count.
const char *NetSession_GetPlayerName(int32_t player);
// That peer's drops, or -1 without a slot.
int32_t NetReliable_GetPeerPacketDropCountByDpid(uint32_t id);
// Returns 1 and does nothing.
int NetSession_CompactReliablePeerSlotsForRoster(void);
// The family monitor's fifth page, which shows nothing: does nothing and returns 1.
int NetSession_StubReturnTrue(void);
// Exit callback of the launch screen: the session goes on into the flight.
void NetSession_ExitStub(int32_t frame_counter);

// ---- Reliable delivery ----

// The slot of the id, initialised on first contact; 40 when all are taken.
int32_t NetReliable_FindOrCreatePeerSlot(uint32_t id);
// The peer's slot goes; the last slot takes its place.
void NetReliable_RemovePeerSlot(uint32_t id);
// 0 below 4 bytes; else sends to the destination (0 everybody) and returns 1.
int32_t NetSession_SendPacket(uint32_t destination, const void *packet, int32_t size);
// Sends to each present player (the local one too); returns the player count.
int32_t NetSession_BroadcastPacketToPlayers(const void *packet, int32_t size);
// The next deliverable packet or system message (its packet part, valid until the next
// receive), or null.
const uint8_t *NetSession_ReceivePacket(uint32_t *sender, int32_t *size);
// Receives until a game packet comes, handling system messages on the way; null when none.
const uint8_t *NetSession_ReceiveGamePacket(uint32_t *sender, int32_t *size);
// The same, polling for up to `seconds` of wall-clock time; null on timeout.
const uint8_t *NetSession_WaitForGamePacket(uint32_t *sender, int32_t *size, int32_t seconds);
// A system message: 3 a player joined, 5 left, 0x103 a name was set; `size` bytes of it.
void NetSession_HandleHandshakePacket(int32_t type, const uint8_t *message, int32_t size);
void NetReliable_ResetRecvQueueState(void);
// Keeps only packets of sender 0 or the host; returns 1.
int32_t NetReliable_CompactLocalReceiveQueue(void);
int32_t NetSession_SendSequencedGamePacket(uint32_t destination, int32_t kind, int32_t sequence, const void *packet,
                                           int32_t size);
int32_t NetSession_SendCompactGamePacket(const void *packet, int32_t size);
int32_t NetReliable_IsDuplicateRecvSequence(uint32_t id, int32_t sequence, int32_t broadcast, int32_t kind2);
// The first queued packet with the loopback flag from the peer slot's sender, of that sequence
// and kind; -1 for none.
int32_t NetReliable_FindQueuedRecvPacket(int32_t sequence, int32_t broadcast, int32_t kind2, int32_t peer_slot);
// Appends a packet that arrived (sender 0 a system message); refused (0) over 512 bytes or below
// 4, or with the queue full.
int32_t NetSession_QueueReceivedPacket(int32_t sender, int32_t kind, int32_t sequence, int32_t loopback,
                                       const void *packet, int32_t size);
// The wire framing of a session packet for the destination class into `out` (at least size +
// 515 bytes); its length.
int32_t NetSession_FramePacket(uint8_t *out, int32_t type_byte, int32_t sequence_byte, const uint8_t *packet,
                               int32_t size, const uint8_t *trailer, int32_t trailer_size);

// One entry of a player's input history, also the unit films store.
struct InputFrame {
    int32_t pending;  // the kept flag: 0 lets the driver drop the frame once it is stale
    int32_t kind;     // 0 confirmed by the server, 1 real, 2 predicted (flight_sync.h)
    int32_t time;     // game ticks at which it applies
    uint16_t reserved;
    uint16_t action_key;
    uint8_t axis_x, axis_y, axis_r;  // bit 0 always 0
    uint8_t modifiers;               // bits 0 and 1
};
// The eight input bytes from `reserved` on are copied as one block.
static_assert(sizeof(InputFrame) == 20 && offsetof(InputFrame, reserved) == 12 && offsetof(InputFrame, modifiers) == 19,
              "an input frame is 20 bytes, its input the last 8");

// Input and synchronisation state a flight start clears (the exchange itself comes later).
extern InputFrame g_currentInputFrame;
extern uint8_t g_replayInputs[MISSION_MAX_PLAYERS][8];  // each player's last applied input bytes
extern int32_t g_inputFrameCount[MISSION_MAX_PLAYERS];
enum { NET_INPUT_HISTORY_FRAMES = 450 };
// Each player's input frames, sorted by time; the step driver reads and prunes them.
extern InputFrame g_inputHistory[MISSION_MAX_PLAYERS][NET_INPUT_HISTORY_FRAMES];
// Every player's input history, frame count and last applied input emptied.
void NetSession_ResetInputHistory(void);
extern int32_t g_playerConnected[MISSION_MAX_PLAYERS];  // 0 once the player said it is cut off
