// Sessions for the tests: none, or one that this machine joined with its own id and host flag,
// and a loopback network interface whose Send and SetPlayerName land in the test's hands (on
// the game thread), so that what the front end and the session send can be seen.
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

#include "net/net_session.h"
#include "net/net_transport.h"

namespace net_world {

// No session: the transport and the game session as at the program's start.
inline void reset() { NetSession_ResetSession(); }

// A session of `players` whose local player id is `local` (at least 1) and that this machine
// hosts or not, as the front end's start and then the flight's set-up leave it.
inline void join(int32_t local, int host, int32_t players = 2)
{
    reset();
    Net_StartNetworkSession(0, "", "Pilot", host, "", 0, players, 0, "");
    NetSession_InitGameSession("Session", "Pilot", local, "", nullptr, players);
}

// A session of `players` players as the flight's set-up leaves it (local id 1), or none for 0.
inline void players(int32_t players)
{
    reset();
    if (players > 0) NetSession_InitGameSession("Session", "Pilot", 1, "", nullptr, players);
}

// One packet handed to the interface.
struct Sent {
    uint32_t from, to;
    std::vector<uint8_t> bytes;
};

struct Loopback {
    NetDirectPlay dp;
    std::vector<Sent> sent;
    int32_t send_result = 0;  // what Send reports (0 success)
    int32_t names_set = 0;
    void (*on_send)(uint32_t to, const void *data, int32_t size) = nullptr;
    // Called by every receive of the session (through the transport's pump); what it delivers.
    int32_t (*on_pump)() = nullptr;
    int32_t next_sequence[64] = {};  // of each sender id below 64, for deliver()
    // Sent session packets whose type (the framed first byte) is `type`.
    int32_t count_type(uint32_t type) const
    {
        int32_t n = 0;
        for (const Sent &s : sent) n += !s.bytes.empty() && (s.bytes[0] & 0x7F) == type;
        return n;
    }
};

inline Loopback g_loopback;

inline int32_t loopback_send(NetDirectPlay *, uint32_t from, uint32_t to, uint32_t, const void *data, uint32_t size)
{
    const uint8_t *b = (const uint8_t *)data;
    g_loopback.sent.push_back({from, to, std::vector<uint8_t>(b, b + size)});
    if (g_loopback.on_send) g_loopback.on_send(to, data, (int32_t)size);
    return g_loopback.send_result;
}

inline int32_t loopback_set_name(NetDirectPlay *, uint32_t, const NetPlayerName *, uint32_t)
{
    g_loopback.names_set++;
    return 0;
}

inline int32_t loopback_pump(NetDirectPlay *) { return g_loopback.on_pump ? g_loopback.on_pump() : 0; }

inline const NetDirectPlayOps kLoopbackOps = {loopback_send, loopback_set_name, loopback_pump};

// A game packet from `sender` (below 64) arriving in order for peer delivery (kind 1).
inline int32_t deliver(uint32_t sender, const void *packet, int32_t size)
{
    const int32_t sequence = g_loopback.next_sequence[sender & 63]++ & 0x7F;
    return NetSession_QueueReceivedPacket((int32_t)sender, 1, sequence, 0, packet, size);
}

// The loopback as the transport's interface and, with `session`, as the game session's handle.
inline Loopback *install_loopback(int session = 1)
{
    g_loopback.dp.ops = &kLoopbackOps;
    g_loopback.sent.clear();
    g_loopback.send_result = 0;
    g_loopback.names_set = 0;
    g_loopback.on_send = nullptr;
    g_loopback.on_pump = nullptr;
    memset(g_loopback.next_sequence, 0, sizeof g_loopback.next_sequence);
    g_netDirectPlayInterface = &g_loopback.dp;
    if (session) g_netSessionState.transport = &g_loopback.dp;
    return &g_loopback;
}

inline void remove_loopback()
{
    if (g_netDirectPlayInterface == &g_loopback.dp) g_netDirectPlayInterface = nullptr;
    if (g_netSessionState.transport == &g_loopback.dp) g_netSessionState.transport = nullptr;
    g_loopback.on_send = nullptr;
    g_loopback.on_pump = nullptr;
}

}  // namespace net_world
