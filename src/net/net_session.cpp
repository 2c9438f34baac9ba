#include "net/net_session.h"

#include <stdio.h>
#include <string.h>

#include "host/runtime/time.h"
#include "options/game_config.h"
#include "platform/time.h"

NetSessionState g_netSessionState;
NetQueuedPacket g_netSessionRecvQueue[NET_SESSION_QUEUE_SLOTS];
int32_t g_netRecvQueueCount, g_netRecvQueueReadIndex, g_netRecvQueueWriteIndex;
const char g_emptyString[1] = "";

InputFrame g_currentInputFrame;
uint8_t g_replayInputs[MISSION_MAX_PLAYERS][8];
int32_t g_inputFrameCount[MISSION_MAX_PLAYERS];
InputFrame g_inputHistory[MISSION_MAX_PLAYERS][NET_INPUT_HISTORY_FRAMES];
int32_t g_playerConnected[MISSION_MAX_PLAYERS];

void NetSession_ResetInputHistory(void)
{
    g_currentInputFrame = {};
    memset(g_replayInputs, 0, sizeof g_replayInputs);
    memset(g_inputFrameCount, 0, sizeof g_inputFrameCount);
    memset(g_inputHistory, 0, sizeof g_inputHistory);
}

// ---- Session and roster ----

static void copy_name(char *dst, size_t cap, const char *src) { snprintf(dst, cap, "%s", src ? src : ""); }

static void empty_queue(void)
{
    g_netRecvQueueCount = 0;
    g_netRecvQueueReadIndex = g_netRecvQueueWriteIndex = 0;
}

int32_t NetSession_InitGameSession(const char *session_name, const char *player_name, int32_t local_id,
                                   const char *game_name, const char *connection, int32_t max_players)
{
    (void)game_name;
    NetSessionState &s = g_netSessionState;
    const int32_t players = max_players < 1 ? 1 : max_players;
    g_netPlayerCount = players > NET_TRANSPORT_ROSTER_ENTRIES ? NET_TRANSPORT_ROSTER_ENTRIES : players;
    memset(&s, 0, sizeof s);
    memset(g_netPlayers, 0, sizeof g_netPlayers);
    memset(g_netRuntimeReliablePeerSlots, 0, sizeof g_netRuntimeReliablePeerSlots);
    g_netSequenceCount = 0;
    memset(&g_netDirectPlayRuntimeState, 0, sizeof g_netDirectPlayRuntimeState);
    empty_queue();
    s.connection = (uint64_t)(uintptr_t)connection;
    s.playerCount = players > NET_SESSION_ROSTER_ENTRIES ? NET_SESSION_ROSTER_ENTRIES : players;
    const int32_t id = local_id < 1 ? 1 : local_id;
    s.localNetworkId = s.localNetworkIdCopy = s.localPlayerId = s.hostNetworkId = id;
    g_netDirectPlayRuntimeState.localTransportId = id;
    copy_name(s.sessionName, sizeof s.sessionName, session_name);
    copy_name(s.roster[0].firstName, sizeof s.roster[0].firstName, session_name);
    copy_name(s.localPlayerName, sizeof s.localPlayerName, player_name);
    copy_name(g_netPlayers[0].firstName, sizeof g_netPlayers[0].firstName, player_name);
    copy_name(s.roster[0].secondName, sizeof s.roster[0].secondName, player_name);
    s.roster[0].networkPlayerId = g_netPlayers[0].networkPlayerId = id;
    s.roster[0].ready = g_netPlayers[0].ready = 1;
    for (int32_t i = 1; i < s.playerCount; i++) s.roster[i].networkPlayerId = i + 1, s.roster[i].ready = 1;
    for (int32_t i = 1; i < g_netPlayerCount; i++) g_netPlayers[i].networkPlayerId = i + 1, g_netPlayers[i].ready = 1;
    return 1;
}

int32_t NetSession_JoinGameSession(const char *session_name, const char *player_name, int32_t local_id, int32_t host_id,
                                   int32_t max_players)
{
    NetSession_InitGameSession(session_name, "", 1, "", nullptr, max_players);
    NetSessionState &s = g_netSessionState;
    if (local_id < 1 || local_id > s.playerCount || host_id < 1 || host_id > s.playerCount) return 0;
    s.localPlayerId = 0;
    s.localNetworkId = s.localNetworkIdCopy = local_id;
    s.hostNetworkId = host_id;
    g_netDirectPlayRuntimeState.localTransportId = local_id;
    copy_name(s.localPlayerName, sizeof s.localPlayerName, player_name);
    NetRosterEntry &me = s.roster[local_id - 1];
    copy_name(me.secondName, sizeof me.secondName, player_name);
    return 1;
}

void NetSession_Shutdown(void)
{
    g_netSessionState.playerCount = 0;
    g_netPlayerCount = 0;
}

void NetSession_ResetSession(void)
{
    memset(&g_netSessionState, 0, sizeof g_netSessionState);
    empty_queue();
    Net_ResetTransport();
}

uint32_t NetSession_GetLocalPlayerId(void) { return (uint32_t)g_netSessionState.localPlayerId; }
uint32_t NetSession_GetHostDplayId(void) { return (uint32_t)g_netSessionState.hostNetworkId; }
uint32_t NetSession_GetLocalDplayId(void) { return (uint32_t)g_netSessionState.localNetworkId; }
int32_t NetSession_GetPlayerCount(void) { return g_netSessionState.playerCount ? g_netSessionState.playerCount : 1; }

NetRosterEntry *NetSession_GetPlayerRoster(int32_t *count)
{
    if (count) *count = g_netSessionState.playerCount;
    return g_netSessionState.roster;
}

int32_t NetSession_FindPlayerSlotByDpid(uint32_t id)
{
    for (int32_t i = 0; i < NET_SESSION_ROSTER_ENTRIES; i++)
        if ((uint32_t)g_netSessionState.roster[i].networkPlayerId == id) return i;
    return NET_SESSION_ROSTER_ENTRIES;
}

int32_t NetSession_CountActivePlayers(void)
{
    int32_t n = 0;
    for (const NetRosterEntry &e : g_netSessionState.roster) n += e.ready == 1;
    return n;
}

const char *NetSession_GetPlayerName(int32_t player)
{
    const NetSessionState &s = g_netSessionState;
    if (s.playerCount == 1) return s.localPlayerName;
    if (s.playerCount <= 0 || player < 0 || player >= s.playerCount || player >= NET_SESSION_ROSTER_ENTRIES)
        return g_emptyString;
    return s.roster[NetSession_FindPlayerSlotByDpid((uint32_t)s.roster[player].networkPlayerId)].secondName;
}

int NetSession_CompactReliablePeerSlotsForRoster(void) { return 1; }
int NetSession_StubReturnTrue(void) { return 1; }
void NetSession_ExitStub(int32_t) {}

// ---- Peer slots ----

static int32_t find_peer(uint32_t id)
{
    for (int32_t i = 0; i < g_netSessionState.peerCount; i++)
        if ((uint32_t)g_netSessionState.peers[i].networkPlayerId == id) return i;
    return g_netSessionState.peerCount;
}

static void init_peer(NetReliablePeerSlot *p, uint32_t id)
{
    memset(p, 0, sizeof *p);
    p->networkPlayerId = (int32_t)id;
    p->deliveredPeer = p->arrivedPeer = p->deliveredBroadcast = p->arrivedBroadcast = 127;
    p->deliveredKind2 = p->arrivedKind2 = 127;
    p->lastSent[0] = NET_FRAME_TRAILER;
    p->lastSentLength = 1;
    p->lastDeliveryMs = p->keepaliveMs = (int32_t)timeGetTime();
}

int32_t NetReliable_FindOrCreatePeerSlot(uint32_t id)
{
    NetSessionState &s = g_netSessionState;
    const int32_t i = find_peer(id);
    if (i < s.peerCount) return i;
    if (s.peerCount >= NET_RELIABLE_PEER_SLOTS) return NET_RELIABLE_PEER_SLOTS;
    init_peer(&s.peers[s.peerCount], id);
    return s.peerCount++;
}

void NetReliable_RemovePeerSlot(uint32_t id)
{
    NetSessionState &s = g_netSessionState;
    const int32_t i = find_peer(id);
    if (i >= s.peerCount) return;
    const int32_t last = --s.peerCount;
    if (i != last) s.peers[i] = s.peers[last];
    init_peer(&s.peers[last], 0);
}

int32_t NetReliable_GetPeerPacketDropCountByDpid(uint32_t id)
{
    const int32_t i = find_peer(id);
    return i < g_netSessionState.peerCount ? g_netSessionState.peers[i].drops : -1;
}

static int32_t *delivered_of(NetReliablePeerSlot *p, int32_t kind)
{
    return kind == 0 ? &p->deliveredBroadcast : kind == 2 ? &p->deliveredKind2 : &p->deliveredPeer;
}
static int32_t *arrived_of(NetReliablePeerSlot *p, int32_t kind)
{
    return kind == 0 ? &p->arrivedBroadcast : kind == 2 ? &p->arrivedKind2 : &p->arrivedPeer;
}

static void catch_up(NetReliablePeerSlot *p)
{
    p->deliveredPeer = p->arrivedPeer;
    p->deliveredBroadcast = p->arrivedBroadcast;
    p->deliveredKind2 = p->arrivedKind2;
    p->lastDeliveryMs = (int32_t)timeGetTime();
}

// ---- The receive queue ----

static NetQueuedPacket *queued(int32_t k)
{
    return &g_netSessionRecvQueue[(g_netRecvQueueReadIndex + k) % NET_QUEUE_SLOTS];
}

// Takes the k-th waiting packet out: the head moves on; a later one closes the gap.
static void remove_queued(int32_t k)
{
    if (k == 0) {
        g_netRecvQueueReadIndex = (g_netRecvQueueReadIndex + 1) % NET_QUEUE_SLOTS;
    } else {
        for (int32_t j = k; j < g_netRecvQueueCount - 1; j++) *queued(j) = *queued(j + 1);
        g_netRecvQueueWriteIndex = (g_netRecvQueueWriteIndex + NET_QUEUE_SLOTS - 1) % NET_QUEUE_SLOTS;
    }
    g_netRecvQueueCount--;
}

void NetReliable_ResetRecvQueueState(void)
{
    g_netRecvQueueCount = 0;
    g_netRecvQueueReadIndex = g_netRecvQueueWriteIndex;
    for (int32_t i = 0; i < g_netSessionState.peerCount; i++) catch_up(&g_netSessionState.peers[i]);
}

int32_t NetReliable_CompactLocalReceiveQueue(void)
{
    const int32_t host = g_netSessionState.hostNetworkId;
    int32_t kept = 0;
    for (int32_t k = 0; k < g_netRecvQueueCount; k++) {
        const NetQueuedPacket *q = queued(k);
        if (q->senderId != 0 && q->senderId != host) continue;
        if (kept != k) *queued(kept) = *q;
        kept++;
    }
    g_netRecvQueueCount = kept;
    g_netRecvQueueWriteIndex = (g_netRecvQueueReadIndex + kept) % NET_QUEUE_SLOTS;
    for (int32_t i = 0; i < g_netSessionState.peerCount; i++)
        if (g_netSessionState.peers[i].networkPlayerId != host) catch_up(&g_netSessionState.peers[i]);
    return 1;
}

int32_t NetSession_QueueReceivedPacket(int32_t sender, int32_t kind, int32_t sequence, int32_t loopback,
                                       const void *packet, int32_t size)
{
    if (!packet || size < 4 || size > NET_PACKET_BYTES) return 0;
    if (g_netRecvQueueCount >= NET_QUEUE_SLOTS) NetReliable_CompactLocalReceiveQueue();
    if (g_netRecvQueueCount >= NET_QUEUE_SLOTS) return 0;
    NetQueuedPacket *q = &g_netSessionRecvQueue[g_netRecvQueueWriteIndex];
    memset(q, 0, offsetof(NetQueuedPacket, packet));
    q->senderId = sender;
    q->length = size;
    q->kind = (uint8_t)(kind == 0 || kind == 2 ? kind : 1);
    q->sequence = (uint8_t)(sequence & 0x7F);
    q->loopback = (uint8_t)(loopback != 0);
    memcpy(q->packet, packet, (size_t)size);
    g_netRecvQueueWriteIndex = (g_netRecvQueueWriteIndex + 1) % NET_QUEUE_SLOTS;
    g_netRecvQueueCount++;
    return 1;
}

// ---- Sending ----

static uint32_t type_of(const void *packet)
{
    uint32_t type;
    memcpy(&type, packet, 4);
    return type;
}

static int without_length(uint32_t type) { return type >= 60 && type <= 63; }

int32_t NetSession_FramePacket(uint8_t *out, int32_t type_byte, int32_t sequence_byte, const uint8_t *packet,
                               int32_t size, const uint8_t *trailer, int32_t trailer_size)
{
    const int32_t n = size - 4;
    out[0] = (uint8_t)type_byte, out[1] = (uint8_t)sequence_byte;
    if (without_length(type_of(packet))) {
        memcpy(out + 2, packet + 4, (size_t)n);
        return 2 + n;
    }
    out[2] = (uint8_t)n, out[3] = (uint8_t)(n >> 8);
    memcpy(out + 4, packet + 4, (size_t)n);
    if (trailer_size > 0) memcpy(out + 4 + n, trailer, (size_t)trailer_size);
    return 4 + n + (trailer_size > 0 ? trailer_size : 0);
}

// Where a destination class keeps its next sequence and its last packet.
struct SendClass {
    int32_t kind;
    int32_t *sequence;
    uint8_t *last;
    int32_t *lastLength;
};

static int pick_class(uint32_t destination, uint32_t type, SendClass *c)
{
    NetSessionState &s = g_netSessionState;
    const int async_input = type == 1 && g_gameConfig.async_flag == 1;
    if (async_input || (s.kind2PeerId != 0 && destination == (uint32_t)s.kind2PeerId)) {
        *c = SendClass{2, &s.kind2Sequence, s.lastKind2, &s.lastKind2Length};
        return 1;
    }
    if (destination == 0) {
        *c = SendClass{0, &s.broadcastSequence, s.lastBroadcast, &s.lastBroadcastLength};
        return 1;
    }
    const int32_t i = NetReliable_FindOrCreatePeerSlot(destination);
    if (i >= NET_RELIABLE_PEER_SLOTS) return 0;
    NetReliablePeerSlot *p = &s.peers[i];
    *c = SendClass{1, &p->sendSequence, p->lastSent, &p->lastSentLength};
    return 1;
}

// Into the local queue as if it had arrived from this machine, the local slot's arrival noted.
static void queue_locally(int32_t kind, int32_t sequence, int32_t loopback, const void *packet, int32_t size)
{
    const uint32_t local = (uint32_t)g_netSessionState.localNetworkId;
    if (!NetSession_QueueReceivedPacket((int32_t)local, kind, sequence, loopback, packet, size)) return;
    const int32_t i = NetReliable_FindOrCreatePeerSlot(local);
    if (i < NET_RELIABLE_PEER_SLOTS) *arrived_of(&g_netSessionState.peers[i], kind) = sequence;
}

int32_t NetSession_SendPacket(uint32_t destination, const void *packet, int32_t size)
{
    if (!packet || size < 4) return 0;
    NetSessionState &s = g_netSessionState;
    if (!s.transport) return 1;
    // The last packet becomes the next one's trailer: it must fit its 512 bytes.
    if (size - 3 > NET_PACKET_BYTES) return 0;
    const uint32_t type = type_of(packet);
    SendClass c;
    if (!pick_class(destination, type, &c)) return 1;
    const int32_t sequence = *c.sequence & 0x7F;
    uint8_t framed[2 * NET_PACKET_BYTES + 8];
    const int32_t n =
        NetSession_FramePacket(framed, (int32_t)((type & 0x7F) | (c.kind == 2 ? 0x80 : 0)),
                               sequence | (c.kind ? 0x80 : 0), (const uint8_t *)packet, size, c.last, *c.lastLength);
    *c.sequence = (sequence + 1) & 0x7F;
    c.last[0] = (uint8_t)type;
    memcpy(c.last + 1, (const uint8_t *)packet + 4, (size_t)(size - 4));
    *c.lastLength = size - 3;
    const uint32_t local = (uint32_t)s.localNetworkId;
    if (destination == local || destination == 0) queue_locally(c.kind, sequence, 0, packet, size);
    if (destination != local) Net_SendPacketAndFlush(destination, framed, n);
    return 1;
}

int32_t NetSession_BroadcastPacketToPlayers(const void *packet, int32_t size)
{
    const NetSessionState &s = g_netSessionState;
    const int32_t n = s.playerCount < NET_SESSION_ROSTER_ENTRIES ? s.playerCount : NET_SESSION_ROSTER_ENTRIES;
    for (int32_t i = 0; i < n && size >= 4; i++)
        if (s.roster[i].networkPlayerId && s.roster[i].ready)
            NetSession_SendPacket((uint32_t)s.roster[i].networkPlayerId, packet, size);
    return s.playerCount;
}

int32_t NetSession_SendSequencedGamePacket(uint32_t destination, int32_t kind, int32_t sequence, const void *packet,
                                           int32_t size)
{
    NetDirectPlay *dp = g_netSessionState.transport;
    if (!dp) return 1;
    if (!packet || size < 4 || size > NET_PACKET_BYTES) return 0;
    if (destination == (uint32_t)g_netSessionState.localNetworkId) {
        queue_locally(kind, sequence & 0x7F, 1, packet, size);
        return 1;
    }
    uint8_t framed[NET_PACKET_BYTES + 8];
    const int32_t n = Net_FrameSequencedPacket(framed, kind, sequence, packet, size);
    return dp->ops->Send(dp, (uint32_t)g_netSessionState.localNetworkId, destination, 0, framed, (uint32_t)n) == 0;
}

int32_t NetSession_SendCompactGamePacket(const void *packet, int32_t size)
{
    return Net_SendDirectPlayPacket(0, packet, size);
}

// ---- Receiving ----

int32_t NetReliable_IsDuplicateRecvSequence(uint32_t id, int32_t sequence, int32_t broadcast, int32_t kind2)
{
    const int32_t before = g_netSessionState.peerCount;
    const int32_t i = NetReliable_FindOrCreatePeerSlot(id);
    if (i >= NET_RELIABLE_PEER_SLOTS || g_netSessionState.peerCount != before) return 0;
    int32_t *arrived = arrived_of(&g_netSessionState.peers[i], broadcast ? 0 : kind2 ? 2 : 1);
    if (Net_IsOldSequence(*arrived, sequence)) return 1;
    *arrived = sequence & 0x7F;
    return 0;
}

int32_t NetReliable_FindQueuedRecvPacket(int32_t sequence, int32_t broadcast, int32_t kind2, int32_t peer_slot)
{
    const int32_t kind = broadcast ? 0 : kind2 ? 2 : 1;
    for (int32_t k = 0; k < g_netRecvQueueCount; k++) {
        const NetQueuedPacket *q = queued(k);
        if (q->loopback && find_peer((uint32_t)q->senderId) == peer_slot && q->sequence == sequence && q->kind == kind)
            return (g_netRecvQueueReadIndex + k) % NET_QUEUE_SLOTS;
    }
    return -1;
}

static const uint8_t *deliver(int32_t k, uint32_t *sender, int32_t *size)
{
    NetSessionState &s = g_netSessionState;
    s.received = *queued(k);
    remove_queued(k);
    if (sender) *sender = (uint32_t)s.received.senderId;
    if (size) *size = s.received.length;
    return s.received.packet;
}

const uint8_t *NetSession_ReceivePacket(uint32_t *sender, int32_t *size)
{
    NetSessionState &s = g_netSessionState;
    if (s.transport) Net_PumpIncomingPackets();
    const int async = g_gameConfig.async_flag == 1;
    int32_t k = 0;
    for (int32_t visits = g_netRecvQueueCount; visits > 0 && k < g_netRecvQueueCount; visits--) {
        const NetQueuedPacket *q = queued(k);
        if (q->senderId == 0) {
            if (k == 0) return deliver(0, sender, size);
            k++;
            continue;
        }
        const int32_t i = NetReliable_FindOrCreatePeerSlot((uint32_t)q->senderId);
        if (i >= NET_RELIABLE_PEER_SLOTS) {
            remove_queued(k);
            continue;
        }
        NetReliablePeerSlot *p = &s.peers[i];
        int32_t *delivered = delivered_of(p, q->kind);
        const int32_t distance = (q->sequence - ((*delivered + 1) & 0x7F)) & 0x7F;
        const int async_input = async && q->length >= 4 && type_of(q->packet) == 1;
        if (async_input || distance == 0) {
            *delivered = q->sequence;
            if (!async_input) p->lastDeliveryMs = (int32_t)timeGetTime(), p->packetsDelivered++;
            return deliver(k, sender, size);
        }
        if (distance > 99 || (k == 0 && q->loopback)) {
            remove_queued(k);
            continue;
        }
        k++;
    }
    return nullptr;
}

const uint8_t *NetSession_ReceiveGamePacket(uint32_t *sender, int32_t *size)
{
    for (;;) {
        uint32_t from = 0;
        int32_t n = 0;
        const uint8_t *p = NetSession_ReceivePacket(&from, &n);
        if (!p) return nullptr;
        if (from != 0) {
            if (sender) *sender = from;
            if (size) *size = n;
            return p;
        }
        NetSession_HandleHandshakePacket((int32_t)type_of(p), p, n);
    }
}

const uint8_t *NetSession_WaitForGamePacket(uint32_t *sender, int32_t *size, int32_t seconds)
{
    // The wall clock: the host clock stands still within a tick, and this wait runs inside one.
    const uint64_t deadline = Kelvo_NowUs() + (uint64_t)(seconds < 0 ? 0 : seconds) * 1000000u;
    for (;;) {
        const uint8_t *p = NetSession_ReceiveGamePacket(sender, size);
        if (p || Kelvo_NowUs() >= deadline) return p;
    }
}

// ---- System messages ----

enum { SYS_PLAYER_TYPE = 4, SYS_PLAYER_ID = 8, SYS_HEADER = 12, SYS_NAMES = 28, NAME_CHARS = 12 };

static void send_sequence_snapshot(uint32_t to)
{
    const NetSessionState &s = g_netSessionState;
    uint8_t packet[16 + 8 * NET_RELIABLE_PEER_SLOTS];
    const uint32_t head[4] = {59, 0, (uint32_t)s.peerCount, timeGetTime()};
    memcpy(packet, head, sizeof head);
    for (int32_t i = 0; i < s.peerCount; i++) {
        const NetReliablePeerSlot &p = s.peers[i];
        const uint32_t entry[2] = {(uint32_t)p.networkPlayerId, (uint32_t)(p.deliveredBroadcast & 0xFF) |
                                                                    (uint32_t)(p.deliveredKind2 & 0xFF) << 8 |
                                                                    (uint32_t)(p.arrivedBroadcast & 0xFF) << 16 |
                                                                    (uint32_t)(p.arrivedKind2 & 0xFF) << 24};
        memcpy(packet + 16 + 8 * i, entry, sizeof entry);
    }
    NetSession_SendPacket(to, packet, 16 + 8 * s.peerCount);
    const uint32_t go[2] = {58, 0};
    NetSession_SendPacket(to, go, sizeof go);
}

// The name from `at` to its terminator or the message's end, cut to 12 characters.
static int32_t read_name(char *dst, const uint8_t *message, int32_t at, int32_t size)
{
    int32_t n = 0;
    while (at + n < size && message[at + n]) n++;
    const int32_t kept = n < NAME_CHARS ? n : NAME_CHARS;
    memcpy(dst, message + at, (size_t)kept);
    dst[kept] = 0;
    return at + n + 1;
}

void NetSession_HandleHandshakePacket(int32_t type, const uint8_t *message, int32_t size)
{
    NetSessionState &s = g_netSessionState;
    if (!message || size < SYS_HEADER) return;
    uint32_t player_type, id;
    memcpy(&player_type, message + SYS_PLAYER_TYPE, 4);
    memcpy(&id, message + SYS_PLAYER_ID, 4);
    if (player_type != 1) return;
    if (s.localPlayerId == 0 && type != NET_SYSTEM_PLAYER_NAME) return;
    switch (type) {
        case NET_SYSTEM_PLAYER_CREATED:
            if (id == (uint32_t)s.localNetworkId) return;
            send_sequence_snapshot(id);
            if (s.playerCount > NET_SESSION_ROSTER_ENTRIES) s.playerCount = NET_SESSION_ROSTER_ENTRIES;
            return;
        case NET_SYSTEM_PLAYER_DESTROYED:
            if (s.playerCount > NET_SESSION_ROSTER_ENTRIES) s.playerCount = NET_SESSION_ROSTER_ENTRIES;
            NetReliable_RemovePeerSlot(id);
            return;
        case NET_SYSTEM_PLAYER_NAME: {
            const int32_t slot = NetSession_FindPlayerSlotByDpid(id);
            if (!id || slot >= NET_SESSION_ROSTER_ENTRIES) return;
            char short_name[NAME_CHARS + 1] = "", long_name[NAME_CHARS + 1] = "";
            const int32_t next = read_name(short_name, message, SYS_NAMES, size);
            if (next < size) read_name(long_name, message, next, size);
            NetRosterEntry &e = s.roster[slot];
            memset(e.secondName, 0, sizeof e.secondName), memset(e.firstName, 0, sizeof e.firstName);
            memcpy(e.secondName, short_name, sizeof short_name);
            memcpy(e.firstName, long_name, sizeof long_name);
            return;
        }
        default:
            return;
    }
}
