// Any bytes as the flight packets peers send to a machine of a two-player flight over a small
// world: the first byte picks the role (server or client) and the mode, then records of a sender,
// a type of 1 to 63, a length of 0 to 512 and the bytes, each packet of types 61 to 63 given the
// current checksum epoch when a bit asks for it, handled by the packet processor every few
// records. The wall clock runs a tick a reading, so every wait ends. No history, buffer or queue
// may pass its bounds, and the world buffers keep their sizes.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "net/flight_net.h"
#include "net/flight_sync.h"
#include "options/game_config.h"
#include "platform/time.h"
#include "support/fuzz_bytes.h"
#include "support/net_world.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

static void check(int ok)
{
    if (!ok) abort();
}

static uint64_t now_us;
static uint64_t tick_clock(void *) { return now_us += 4000; }
static void no_sleep(void *, uint64_t) {}
static const KelvoClockOps kClock = {tick_clock, no_sleep, nullptr};

static void small_flight(int server)
{
    open_world(64);
    g_gameConfig.async_flag = 0;
    FlightNet_ResetState();
    FlightSync_ResetState();
    mission_group(0, 1, 1);
    mission_group(1, 1, 2);
    for (int32_t slot = 1; slot <= 3; slot++) craft_with_def(slot, 10)->maxSpeed = 900;
    g_players[1] = g_players[0];
    g_localPlayer = server ? 0 : 1;
    for (int32_t p = 0; p < 2; p++) {
        g_players[p].craftSlot = p + 1;
        g_players[p].craftSignature = table[p + 1].signature;
        g_players[p].participation = 1;
        g_players[p].networkPlayerId = p + 1;
    }
    g_flightPlayerCount = g_activeFlightPlayerCount = 2;
    dtMs = 29;
    g_serverTickTime = g_gameTime = g_inputTimestamp = 0;
    net_world::reset();
    if (server)
        net_world::join(1, 1, 2);
    else
        NetSession_JoinGameSession("fuzz", "pilot", 2, 1, 2);
    net_world::install_loopback();
    check(Flight_AllocWorldStateBuffers() != nullptr);
    Flight_SaveWorldState();
    memcpy(g_worldStateDupBuffer, g_worldStateBuffer, (size_t)g_worldStateSize);
    worldStateSize = g_worldStateSize;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    const KelvoClockOps *kept = Kelvo_SetClockOps(&kClock);
    const int server = data[0] & 1;
    small_flight(server);
    const int32_t capacity = g_worldStateBufferBytes;
    FuzzBytes f{data + 1, size - 1};
    uint8_t packet[NET_PACKET_BYTES];
    for (int records = 0; f.size && records < 64 && g_players[g_localPlayer].participation; records++) {
        const uint8_t head = f.byte();
        const uint32_t sender = 1 + (head & 1);
        const uint32_t type = 1 + f.byte() % 63;
        int32_t n = (f.byte() | f.byte() << 8) % (NET_PACKET_BYTES + 1);
        if (n < 4) n = 4;
        for (int32_t i = 4; i < n; i++) packet[i] = f.byte();
        memcpy(packet, &type, 4);
        if ((head & 2) && n >= 8) memcpy(packet + 4, &g_flightNetWorldChecksumEpoch, 4);
        net_world::deliver(sender, packet, n);
        if (head & 4) FlightNet_ProcessIncomingPackets();
        for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++)
            check(g_inputFrameCount[p] >= 0 && g_inputFrameCount[p] <= NET_INPUT_HISTORY_FRAMES);
        check(g_worldStateBufferBytes == capacity);
        check(g_worldStateSize >= 0 && g_worldStateSize <= capacity && worldStateSize <= capacity);
        check(g_worldMessageBufferBytesFree >= 0 && g_worldMessageBufferBytesFree <= g_worldMessageBufferCapacity);
        check(g_netRecvQueueCount >= 0 && g_netRecvQueueCount <= NET_SESSION_QUEUE_SLOTS);
    }
    FlightNet_ProcessIncomingPackets();
    net_world::remove_loopback();
    net_world::reset();
    Flight_FreeWorldStateBuffers();
    FlightSync_ResetState();
    FlightNet_ResetState();
    Kelvo_SetClockOps(kept);
    return 0;
}
