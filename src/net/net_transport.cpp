/*
 * Holds the front end's side of a multiplayer session in file-level globals: a player roster, a
 * receive ring, a table of peer slots with 7-bit sequence numbers, and connection figures.
 * Starting a session names it, lets the game session fill the roster and then puts the local names
 * into entry 0. Outgoing packets go to the installed interface, and sequenced ones are framed
 * first, or queued whole in the ring when addressed to the local transport id. Queries of the ring
 * only peek at it. Most per-player figures go through Net_AddSequence, so merely asking about an
 * unknown id can take up a slot. Nothing here takes a thread lock, so calls belong on the game
 * thread.
 */
#include "net/net_transport.h"

#include <stdio.h>
#include <string.h>

#include "frontend/frontend_display.h"
#include "host/runtime/time.h"
#include "net/net_session.h"
#include "rooms/frontend_net.h"

NetDirectPlay *g_netDirectPlayInterface;
NetTransportState g_netDirectPlayRuntimeState;
NetRosterEntry g_netPlayers[NET_TRANSPORT_ROSTER_ENTRIES];
int32_t g_netPlayerCount;
int32_t g_netIsHost;
int16_t g_networkPort;
NetConnectionStats g_netPlayerConnectionStats[NET_CONNECTION_RECORDS];
NetReliablePeerSlot g_netRuntimeReliablePeerSlots[NET_RELIABLE_PEER_SLOTS];
int32_t g_netSequenceCount;
int32_t g_flightNetHostAbortReceived;

// Names that do not fit are cut to 31 characters, because all writes go through snprintf with the
// buffer's size.
static char g_netSessionName[32];

// The interface pointer is only dropped, with no call made on it, so whoever installed the object
// still has to dispose of it.
void Net_ResetTransport(void)
{
    g_netDirectPlayInterface = nullptr;
    memset(&g_netDirectPlayRuntimeState, 0, sizeof g_netDirectPlayRuntimeState);
    memset(g_netPlayers, 0, sizeof g_netPlayers);
    g_netPlayerCount = 0;
    g_netIsHost = 0;
    g_networkPort = 0;
    memset(g_netPlayerConnectionStats, 0, sizeof g_netPlayerConnectionStats);
    memset(g_netRuntimeReliablePeerSlots, 0, sizeof g_netRuntimeReliablePeerSlots);
    g_netSequenceCount = 0;
    g_flightNetHostAbortReceived = 0;
    g_netSessionName[0] = 0;
}

// ---- The back-buffer guard ----

// The front end's back buffer is released around every call that reaches the interface or its
// queue, and locked again on the way out when it had been locked.
struct LockGuard {
    // Lock state on entry, so that a buffer which was not locked before is not left locked
    // afterwards.
    int relock;
};

static LockGuard guard_enter(void)
{
    // The flag is sampled before the unlock because the guard has to remember the state the caller
    // had.
    LockGuard g{g_backBufferLocked != 0};
    FrontendDisplay_UnlockBackBuffer();
    return g;
}

// Passes the result through so that every early return can restore the buffer in one expression.
// An argument is evaluated before this body runs, so an interface call written as `result` still
// happens while the buffer is released.
static int guard_leave(LockGuard g, int result)
{
    // Locking hands back the address to draw through, so the global surface pointer is refreshed
    // from it instead of keeping the earlier one.
    if (g.relock) g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
    return result;
}

// ---- Session and roster ----

static void copy_name(char *dst, size_t cap, const char *src) { snprintf(dst, cap, "%s", src ? src : ""); }

int Net_StartNetworkSession(uint32_t, const char *short_name, const char *player_name, int32_t is_host,
                            const char *game_name, int32_t network_type, int32_t max_players, int32_t,
                            const char *connection)
{
    switch (network_type) {
        case 1:
            copy_name(g_netSessionName, sizeof g_netSessionName, "TCPIP game.");
            break;
        case 2:
            copy_name(g_netSessionName, sizeof g_netSessionName, "Dial a New Number.");
            break;
        case 3:
            copy_name(g_netSessionName, sizeof g_netSessionName, "Direct serial game.");
            break;
        default:
            // Any other type uses the game's name; without one, player "Ann" gives "Ann's Game.",
            // and a null player name counts as empty.
            if (game_name && game_name[0])
                copy_name(g_netSessionName, sizeof g_netSessionName, game_name);
            else
                snprintf(g_netSessionName, sizeof g_netSessionName, "%s's Game.", player_name ? player_name : "");
    }
    g_netIsHost = is_host;
    // The local player gets id 1 here, and a maximum below 1 is raised to 1 before it is passed
    // on.
    NetSession_InitGameSession(g_netSessionName, player_name, 1, game_name, connection,
                               max_players < 1 ? 1 : max_players);
    // These come after the session start because that call sets up entry 0 itself and would
    // replace names written earlier. Each field holds 16 bytes, so at most 15 characters survive.
    copy_name(g_netPlayers[0].firstName, sizeof g_netPlayers[0].firstName, short_name);
    copy_name(g_netPlayers[0].secondName, sizeof g_netPlayers[0].secondName, player_name);
    return 1;
}

const char *Net_GetSessionName(void) { return g_netSessionName; }

// A null pointer sets the port to 0 and still counts as success.
int Net_SetNetworkPort(const int16_t *port)
{
    g_networkPort = port ? *port : 0;
    return 1;
}

int Net_SetSerialPortSettings(void) { return 1; }
uint32_t Net_GetLocalPlayerId(void) { return (uint32_t)g_netPlayers[0].networkPlayerId; }
uint32_t Net_GetHostPlayerId(void) { return (uint32_t)g_mpRoster[0].networkPlayerId; }
int32_t Net_GetPlayerCount(void) { return g_netPlayerCount ? g_netPlayerCount : 1; }

int32_t Net_CountReadyPlayers(void)
{
    int32_t ready = 0;
    for (const NetRosterEntry &e : g_netPlayers) ready += e.ready == 1;
    return ready;
}

NetRosterEntry *Net_GetPlayerRoster(int32_t *count)
{
    // The count is optional. The returned pointer is the live roster, not a copy, so writes
    // through it change the session.
    if (count) *count = g_netPlayerCount;
    return g_netPlayers;
}

static int32_t roster_index(uint32_t player_id)
{
    // The clamp keeps the search inside the array even if the count exceeds 32.
    const int32_t n = g_netPlayerCount < NET_TRANSPORT_ROSTER_ENTRIES ? g_netPlayerCount : NET_TRANSPORT_ROSTER_ENTRIES;
    for (int32_t i = 0; i < n; i++)
        if ((uint32_t)g_netPlayers[i].networkPlayerId == player_id) return i;
    return -1;
}

NetRosterEntry *Net_FindPlayer(uint32_t player_id)
{
    // Id 0 marks an empty entry, so it must not reach the search, where it could match a blank
    // entry within the count.
    const int32_t i = player_id ? roster_index(player_id) : -1;
    return i < 0 ? nullptr : &g_netPlayers[i];
}

int32_t Net_MarkPlayerReadyNoLock(uint32_t player_id)
{
    const int32_t i = roster_index(player_id);
    // The count is one past the last valid index, which is how a caller recognises failure: with 3
    // players the indices are 0 to 2 and 3 means not found.
    if (i < 0) return g_netPlayerCount;
    g_netPlayers[i].ready = 1;
    return i;
}

int Net_SetPlayerReady(uint32_t player_id)
{
    // Leaves before the guard, so without an interface the back buffer is not touched.
    if (!g_netDirectPlayInterface) return 0;
    const LockGuard g = guard_enter();
    const int32_t i = roster_index(player_id);
    if (i < 0) return guard_leave(g, 0);
    g_netPlayers[i].ready = 1;
    return guard_leave(g, 1);
}

int Net_ClearPlayerReadyFlagWithLockGuard(uint32_t) { return 1; }
int Net_ResetRosterToLocalPlayerWithLockGuard(void) { return 1; }
int Net_IsHost(void) { return g_netIsHost; }
// Ending the session brings the roster counts to 0, after which Net_GetPlayerCount answers 1.
void Net_ShutdownDirectPlaySession(void) { NetSession_Shutdown(); }
void Net_ShutdownDirectPlaySessionForQuit(void) { NetSession_Shutdown(); }

int Net_SetPlayerNameWithLockGuard(uint32_t player_id, const char *short_name, const char *long_name)
{
    const LockGuard g = guard_enter();
    NetDirectPlay *dp = g_netDirectPlayInterface;
    if (!dp) return guard_leave(g, 0);
    // The record only borrows both strings, so they have to stay valid for the length of the call.
    const NetPlayerName name{sizeof(NetPlayerName), 0, short_name, long_name};
    // The interface reports success as 0, which the comparison turns into this module's 1.
    return guard_leave(g, dp->ops->SetPlayerName(dp, player_id, &name, 0) == 0);
}

// ---- Queue and sending ----

int Net_PumpIncomingPackets(void)
{
    NetDirectPlay *dp = g_netDirectPlayInterface;
    return dp && dp->ops && dp->ops->Pump ? dp->ops->Pump(dp) : 0;
}

int Net_SendPacketAndFlush(uint32_t destination, const void *packet, int32_t size)
{
    NetDirectPlay *dp = g_netDirectPlayInterface;
    // The result of Send is dropped here, unlike in Net_SendSequencedDirectPlayPacket, so callers
    // cannot learn of a failed send.
    if (dp && packet && size > 0)
        dp->ops->Send(dp, (uint32_t)g_netDirectPlayRuntimeState.localTransportId, destination, 0, packet,
                      (uint32_t)size);
    return 1;
}

static uint32_t packet_type(const NetQueuedPacket &q)
{
    uint32_t type = 0;
    // A packet shorter than 4 bytes has no complete type and reads as type 0.
    if (q.length >= 4) memcpy(&type, q.packet, 4);
    return type;
}

// 1 on a backlog, or when a waiting packet of the sender class (game or system) has the type.
static int ring_holds(int system, uint32_t type)
{
    if (!g_netDirectPlayInterface) return 0;
    const LockGuard g = guard_enter();
    const NetTransportState &t = g_netDirectPlayRuntimeState;
    // A backlog answers before any type is compared: with 513 packets waiting the result is 1
    // whatever they are.
    if (t.count > NET_QUEUE_BACKLOG) return guard_leave(g, 1);
    // Walks the waiting slots from oldest to newest without moving readIndex. With readIndex 1022
    // and count 4 it visits 1022, 1023, 0 and 1.
    for (int32_t i = 0, at = t.readIndex; i < t.count; i++, at = (at + 1) % NET_QUEUE_SLOTS) {
        const NetQueuedPacket &q = t.ring[at];
        // Both sides are reduced to true or false first, so a game packet never answers for a
        // system message that has the same type number.
        if ((q.senderId == 0) == (system != 0) && packet_type(q) == type) return guard_leave(g, 1);
    }
    return guard_leave(g, 0);
}

int Net_HasQueuedPacketTypeOrBacklog(int32_t type) { return ring_holds(0, (uint32_t)type); }
int Net_HasQueuedJoinRequestOrBacklog(void) { return ring_holds(1, NET_SYSTEM_PLAYER_CREATED); }
int Net_SendDirectPlayPacket(uint32_t, const void *, int32_t) { return 1; }

int Net_QueueTransportPacket(int32_t sender, int32_t kind, int32_t sequence, int32_t loopback, const void *packet,
                             int32_t size)
{
    NetTransportState &t = g_netDirectPlayRuntimeState;
    // All refusals come before the first write, so a rejected packet leaves the ring and its
    // indices as they were.
    if (!packet || size < 0 || size > NET_PACKET_BYTES || t.count >= NET_QUEUE_SLOTS) return 0;
    if (t.writeIndex < 0 || t.writeIndex >= NET_QUEUE_SLOTS) t.writeIndex = 0;
    NetQueuedPacket &q = t.ring[t.writeIndex];
    // Only the 16 header bytes are cleared. Payload bytes beyond `length` may remain from an
    // earlier packet, so readers must go by the length.
    memset(&q, 0, offsetof(NetQueuedPacket, packet));
    q.senderId = sender;
    q.length = size;
    q.kind = (uint8_t)kind;
    // Keeps the sequence within 7 bits, so 130 is stored as 2.
    q.sequence = (uint8_t)(sequence & 0x7F);
    q.loopback = (uint8_t)loopback;
    memcpy(q.packet, packet, (size_t)size);
    t.writeIndex = (t.writeIndex + 1) % NET_QUEUE_SLOTS;
    t.count++;
    return 1;
}

static int framed_without_length(uint32_t type) { return type >= 60 && type <= 63; }

int32_t Net_FrameSequencedPacket(uint8_t *out, int32_t kind, int32_t sequence, const void *packet, int32_t size)
{
    if (!out || !packet || size < 4) return 0;
    uint32_t type;
    memcpy(&type, packet, 4);
    const uint8_t *payload = (const uint8_t *)packet + 4;
    const int32_t n = size - 4;
    // The first four bytes shrink to one on the wire: the low 7 bits of the type with the top bit
    // set. A 10-byte packet of type 5 becomes 0x85, sequence, kind, length 6 in two bytes, 6
    // payload bytes and the trailer, 12 bytes in all; type 60 would give 9.
    out[0] = (uint8_t)((type & 0x7F) | 0x80);
    out[1] = (uint8_t)(sequence & 0x7F);
    out[2] = (uint8_t)kind;
    if (framed_without_length(type)) {
        memcpy(out + 3, payload, (size_t)n);
        return 3 + n;
    }
    // The length counts the payload without the type and goes low byte first, whatever the
    // machine's byte order.
    out[3] = (uint8_t)n, out[4] = (uint8_t)(n >> 8);
    memcpy(out + 5, payload, (size_t)n);
    out[5 + n] = NET_FRAME_TRAILER;
    return 6 + n;
}

int Net_SendSequencedDirectPlayPacket(uint32_t destination, int32_t kind, int32_t sequence, const void *packet,
                                      int32_t size)
{
    NetDirectPlay *dp = g_netDirectPlayInterface;
    if (!dp) return 1;
    // The packet for ourselves is queued unframed with the loopback flag set, so ring readers see
    // the same layout as for any other queued packet.
    if (destination == (uint32_t)g_netDirectPlayRuntimeState.localTransportId) {
        // A full ring drops the packet and still reports it sent.
        Net_QueueTransportPacket((int32_t)destination, kind, sequence, 1, packet, size);
        return 1;
    }
    uint8_t framed[NET_PACKET_BYTES + 8];
    // Framing adds at most 2 bytes, so this limit keeps the largest frame, 514 bytes, within the
    // 520-byte buffer.
    if (size < 4 || size > NET_PACKET_BYTES) return 0;
    const int32_t n = Net_FrameSequencedPacket(framed, kind, sequence, packet, size);
    return dp->ops->Send(dp, (uint32_t)g_netDirectPlayRuntimeState.localTransportId, destination, 0, framed,
                         (uint32_t)n) == 0;
}

// ---- Connection figures and sequences ----

static void init_peer_slot(NetReliablePeerSlot *s, uint32_t id, int32_t now)
{
    memset(s, 0, sizeof *s);
    s->networkPlayerId = (int32_t)id;
    // Starting at 127 makes sequence 0 exactly one ahead, since (0 - 127) & 0x7F is 1, so a peer's
    // first packet counts as new.
    s->deliveredPeer = s->arrivedPeer = s->deliveredBroadcast = s->arrivedBroadcast = 127;
    s->deliveredKind2 = s->arrivedKind2 = 127;
    s->lastSent[0] = NET_FRAME_TRAILER;
    s->lastSentLength = 1;
    // Both clocks start at creation, so ages are measured from first contact and not from tick 0.
    s->lastDeliveryMs = now;
    s->keepaliveMs = now;
}

// Slots are filled from the front and stay packed, so the count is also the next free index. When
// the table is full the result is 40, which is past the end, and callers must test for it before
// indexing.
int32_t Net_AddSequence(uint32_t player_id)
{
    for (int32_t i = 0; i < g_netSequenceCount && i < NET_RELIABLE_PEER_SLOTS; i++)
        if ((uint32_t)g_netRuntimeReliablePeerSlots[i].networkPlayerId == player_id) return i;
    if (g_netSequenceCount >= NET_RELIABLE_PEER_SLOTS) return g_netSequenceCount;
    const int32_t i = g_netSequenceCount++;
    init_peer_slot(&g_netRuntimeReliablePeerSlots[i], player_id, (int32_t)GetTickCount());
    return i;
}

static const NetReliablePeerSlot *transport_slot(uint32_t player_id)
{
    const int32_t i = Net_AddSequence(player_id);
    return i < NET_RELIABLE_PEER_SLOTS ? &g_netRuntimeReliablePeerSlots[i] : nullptr;
}

int32_t Net_GetAverageLatencyMs(uint32_t player_id)
{
    // The result is unused; the call matters only because it makes sure that the player has a
    // slot.
    Net_AddSequence(player_id);
    // Without samples the average is 1, which also avoids dividing by zero; 0 means there is no
    // record for the player. For example, 300 ms over 4 samples gives 75.
    for (const NetConnectionStats &c : g_netPlayerConnectionStats)
        if ((uint32_t)c.networkPlayerId == player_id) return c.latencySamples ? c.latencyMs / c.latencySamples : 1;
    return 0;
}

// The slot's figure plus the figure of the first connection record with the id.
static int32_t slot_plus_record(uint32_t player_id, int32_t NetReliablePeerSlot::*slot_field,
                                int32_t NetConnectionStats::*record_field)
{
    const NetReliablePeerSlot *s = transport_slot(player_id);
    // With the slot table full there is no slot, and the figure comes from the connection record
    // alone.
    int32_t n = s ? s->*slot_field : 0;
    for (const NetConnectionStats &c : g_netPlayerConnectionStats)
        if ((uint32_t)c.networkPlayerId == player_id) return n + c.*record_field;
    return n;
}

int32_t Net_GetPlayerPacketCount(uint32_t player_id)
{
    return slot_plus_record(player_id, &NetReliablePeerSlot::packetsDelivered, &NetConnectionStats::packets);
}
int32_t Net_GetPlayerPacketDropCount(uint32_t player_id)
{
    return slot_plus_record(player_id, &NetReliablePeerSlot::drops, &NetConnectionStats::drops);
}
int32_t Net_GetPlayerPacketRetryCount(uint32_t player_id)
{
    return slot_plus_record(player_id, &NetReliablePeerSlot::retries, &NetConnectionStats::retries);
}

static int32_t basis_points(int64_t packets, int64_t drops, int64_t retries)
{
    // A retry weighs as much as two drops: 200 packets with 3 drops and 2 retries give 7 * 10000 /
    // 200 = 350, or 3.5 percent. The 64-bit arithmetic keeps the multiplication from overflowing
    // for 32-bit counters.
    const int64_t bp = (drops + 2 * retries) * 10000 / (packets < 1 ? 1 : packets);
    return bp > 10000 ? 10000 : bp < 0 ? 0 : (int32_t)bp;
}

int32_t Net_GetPacketDropRateBasisPoints(uint32_t player_id)
{
    const NetReliablePeerSlot *s = transport_slot(player_id);
    // The host adds the slot's figures to those of all records with the id, whereas a client uses
    // just the first matching record and leaves the slot out.
    if (g_netIsHost) {
        int64_t packets = s ? s->packetsDelivered : 0, drops = s ? s->drops : 0, retries = s ? s->retries : 0;
        for (const NetConnectionStats &c : g_netPlayerConnectionStats)
            if ((uint32_t)c.networkPlayerId == player_id) packets += c.packets, drops += c.drops, retries += c.retries;
        return basis_points(packets, drops, retries);
    }
    for (const NetConnectionStats &c : g_netPlayerConnectionStats)
        if ((uint32_t)c.networkPlayerId == player_id) return basis_points(c.packets, c.drops, c.retries);
    return 0;
}

// The arrival sequence of the delivery kind.
static int32_t *arrived_of(NetReliablePeerSlot *s, int32_t broadcast, int32_t kind2)
{
    // Broadcast takes precedence when both flags are set. Each kind counts separately, so a
    // broadcast cannot make a direct packet look old.
    return broadcast ? &s->arrivedBroadcast : kind2 ? &s->arrivedKind2 : &s->arrivedPeer;
}

int32_t Net_IsOldSequence(int32_t recorded, int32_t sequence)
{
    // "More than 64 behind" across the wrap is the same as 1 to 63 ahead of it.
    const int32_t ahead = (sequence - recorded) & 0x7F;
    return !(ahead >= 1 && ahead <= 63);
}

int32_t Net_CheckAndRecordIncomingSequence(uint32_t player_id, int32_t sequence, int32_t broadcast, int32_t kind2)
{
    // Comparing the count before and after the lookup shows whether the slot was just made. The
    // packet that creates it is accepted and its arrival sequence stays at 127.
    const int32_t before = g_netSequenceCount;
    const int32_t i = Net_AddSequence(player_id);
    if (i >= NET_RELIABLE_PEER_SLOTS || g_netSequenceCount != before) return 0;
    int32_t *arrived = arrived_of(&g_netRuntimeReliablePeerSlots[i], broadcast, kind2);
    // A jump of up to 63 is accepted and recorded, so packets skipped by it are then treated as
    // old if they turn up late.
    if (Net_IsOldSequence(*arrived, sequence)) return 1;
    *arrived = sequence & 0x7F;
    return 0;
}

// One keep-alive: the slot's arrival sequence of the kind advances, and a 4-byte packet of the
// type from that player waits in the game session's queue as if it had arrived.
static void keepalive(NetReliablePeerSlot *s, uint32_t now, uint32_t type, int32_t kind, int32_t broadcast)
{
    // The clock restarts even when the queue is full and no packet is added, so the next attempt
    // waits a whole interval. The sequence advances in that case too, wrapping from 127 to 0.
    s->keepaliveMs = (int32_t)now;
    int32_t *arrived = arrived_of(s, broadcast, 0);
    *arrived = (*arrived + 1) & 0x7F;
    if (g_netRecvQueueCount <= NET_QUEUE_SLOTS - 1)
        NetSession_QueueReceivedPacket(s->networkPlayerId, kind, *arrived, 0, &type, 4);
}

int32_t Net_UpdateKeepaliveSequences(void)
{
    const uint32_t now = GetTickCount();
    const int32_t kind2 = g_netSessionState.kind2PeerId;
    // The host simulates a direct packet of type 71 from each ready remote player, and a client a
    // broadcast of type 70 from its host. Both go into the local game queue.
    if (g_netIsHost) {
        const int32_t n =
            g_netPlayerCount < NET_TRANSPORT_ROSTER_ENTRIES ? g_netPlayerCount : NET_TRANSPORT_ROSTER_ENTRIES;
        for (int32_t i = 0; i < n; i++) {
            const NetRosterEntry &e = g_netPlayers[i];
            if (!e.networkPlayerId || e.networkPlayerId == g_netSessionState.localNetworkId ||
                e.networkPlayerId == kind2 || !e.ready)
                continue;
            const int32_t k = Net_AddSequence((uint32_t)e.networkPlayerId);
            if (k >= NET_RELIABLE_PEER_SLOTS) continue;
            NetReliablePeerSlot *s = &g_netRuntimeReliablePeerSlots[k];
            // The unsigned subtraction stays correct when the tick counter wraps: from 0xFFFFFF00
            // to 0x100 is 512 ms.
            if (now - (uint32_t)s->keepaliveMs >= NET_KEEPALIVE_MS) keepalive(s, now, 71, 1, 0);
        }
        return 1;
    }
    const uint32_t host = (uint32_t)g_netSessionState.hostNetworkId;
    // A client looks for the host's slot without creating one, so the result is 0 until that slot
    // exists and 1 afterwards, whether or not a keep-alive was due.
    for (int32_t k = 0; k < g_netSequenceCount && k < NET_RELIABLE_PEER_SLOTS; k++) {
        NetReliablePeerSlot *s = &g_netRuntimeReliablePeerSlots[k];
        if ((uint32_t)s->networkPlayerId != host) continue;
        if (now - (uint32_t)s->keepaliveMs >= NET_KEEPALIVE_MS) keepalive(s, now, 70, 0, 1);
        return 1;
    }
    return 0;
}

// Does the same local update; no packet is handed to the interface's Send on this path.
int32_t Net_SendSequenceKeepalives(void) { return Net_UpdateKeepaliveSequences(); }
