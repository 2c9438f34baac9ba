// Any bytes as what a transport delivers to the game session: records of a sender (0 for a
// system message), a delivery kind, a sequence, a loopback flag, a length and that many bytes,
// queued and then received on a server over a loopback interface, the system messages handled
// on the way. Nothing may read past a packet or a queue, and every delivery is one that was queued.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "net/net_session.h"
#include "net/net_transport.h"
#include "support/fuzz_bytes.h"
#include "support/net_world.h"

static void check(int ok)
{
    if (!ok) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzBytes f{data, size};
    net_world::reset();
    NetSession_InitGameSession("fuzz", "pilot", 1 + f.byte() % 4, "g", nullptr, 1 + f.byte() % 8);
    net_world::install_loopback();
    uint8_t packet[NET_PACKET_BYTES + 64];
    for (int records = 0; f.size && records < 200; records++) {
        const uint8_t head = f.byte();
        const int32_t sender = head & 0x80 ? 0 : 1 + (head & 7);
        const int32_t kind = (head >> 3) & 3, loopback = (head >> 5) & 1;
        const int32_t sequence = f.byte();
        int32_t n = (f.byte() | f.byte() << 8) % (int32_t)sizeof packet;
        for (int32_t i = 0; i < n; i++) packet[i] = f.byte();
        NetSession_QueueReceivedPacket(sender, kind, sequence, loopback, packet, n);
        check(g_netRecvQueueCount >= 0 && g_netRecvQueueCount <= NET_SESSION_QUEUE_SLOTS);
        if (head & 0x40) {
            uint32_t from = 0;
            int32_t got = -1;
            const uint8_t *p = NetSession_ReceiveGamePacket(&from, &got);
            if (p) check(from != 0 && got >= 4 && got <= NET_PACKET_BYTES);
        }
        if (sender == 0 && n >= 4) {
            uint32_t type;
            memcpy(&type, packet, 4);
            NetSession_HandleHandshakePacket((int32_t)type, packet, n);
        }
    }
    while (NetSession_ReceiveGamePacket(nullptr, nullptr)) {
    }
    check(g_netSessionState.peerCount >= 0 && g_netSessionState.peerCount <= NET_RELIABLE_PEER_SLOTS);
    for (const NetRosterEntry &e : g_netSessionState.roster)
        check(strlen(e.firstName) < 16 && strlen(e.secondName) < 16);
    net_world::reset();
    return 0;
}
