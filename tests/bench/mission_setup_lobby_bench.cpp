// A full lobby's traffic as a host sends and hears it each frame: the two-second broadcast (the
// ready roster of 32 players, the authoritative selection, the heartbeat) with the launch's state
// packet, and a frame's worth of arrived drag and rank packets through the front end's reader.
#include <benchmark/benchmark.h>
#include <string.h>

#include "combat_sim/mission_setup.h"
#include "gamedata/pilot.h"
#include "net/net_session.h"
#include "net/net_transport.h"
#include "rooms/frontend_net.h"
#include "support/net_world.h"

namespace {

enum { PACKETS_A_FRAME = 64 };

int32_t g_next;

// Drag reports and rank changes from the eight roster players, in turn.
int arriving(uint8_t *packet, int32_t, int32_t *size, uint32_t *sender)
{
    if (g_next >= PACKETS_A_FRAME) return 0;
    const int32_t words[2] = {g_next % 2 ? LOBBY_PACKET_RANK : LOBBY_PACKET_DRAG, g_next % 5};
    memcpy(packet, words, sizeof words);
    *size = sizeof words;
    *sender = (uint32_t)(1 + g_next % MP_ROSTER_ENTRIES);
    g_next++;
    return 1;
}

void full_lobby(void)
{
    net_world::join(1, 1, NET_TRANSPORT_ROSTER_ENTRIES);
    net_world::install_loopback()->on_send = [](uint32_t, const void *, int32_t) {};
    Pilot_ResetRecord();
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, COMBAT_SIM_TYPE_SKIRMISH);
    g_frontendMissionSessionMode = 4;
    for (int32_t p = 0; p < MP_ROSTER_ENTRIES; p++) {
        snprintf(g_mpRoster[p].pilotName, sizeof g_mpRoster[p].pilotName, "Pilot %d", (int)p);
        g_mpRoster[p].networkPlayerId = p + 1;
    }
    for (int32_t s = 0; s < COMBAT_SIM_SLOTS; s++) {
        g_combatSimSlots[s] = {};
        g_combatSimSlots[s].flightGroup = (int16_t)s;
        g_combatSimSlots[s].playerId = (uint32_t)(s % 8 + 1);
    }
    g_missionSetupRosterAuthoritative = 1;
}

void BM_LobbyHostBroadcast(benchmark::State &state)
{
    full_lobby();
    for (auto _ : state) {
        net_world::g_loopback.sent.clear();
        MissionSetup_BroadcastReadyPlayerRosterPacket(0);
        MissionSetup_BroadcastLobbySelectionPacket();
        MissionSetup_SendLobbyPacket(0, LOBBY_PACKET_HEARTBEAT, nullptr, 4);
        MissionSetup_BroadcastStatePacket(1);
        benchmark::DoNotOptimize(net_world::g_loopback.sent.size());
    }
}
BENCHMARK(BM_LobbyHostBroadcast);

void BM_LobbyArrivedPackets(benchmark::State &state)
{
    full_lobby();
    g_frontendNetPacketSource = arriving;
    for (auto _ : state) {
        g_next = 0;
        int32_t type;
        while ((type = FrontendNet_ProcessNetworkPackets()) != 0)
            benchmark::DoNotOptimize(MissionSetup_HandleLobbyPacket(type));
    }
    g_frontendNetPacketSource = nullptr;
    state.counters["packets"] = PACKETS_A_FRAME;
}
BENCHMARK(BM_LobbyArrivedPackets);

}  // namespace
