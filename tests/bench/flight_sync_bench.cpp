// Cost of the rollback to a world message (restore, confirmed inputs, re-simulation, save) over
// 30 craft and two players, at world-message intervals of 29, 39 and 59 ticks, per
// simulated tick against a plain step of the same world; and of building and reading back a full
// world message. Instructions where the machine counts them (Linux performance counters), else
// only time.
#include <benchmark/benchmark.h>
#include <string.h>

#define FLIGHT_WORLD_NO_GTEST
#include "net/flight_net.h"
#include "net/flight_sync.h"
#include "support/flight_world.h"
#include "support/instruction_counter.h"

using namespace flight_world;

namespace {

enum { CRAFT = 30 };  // inside the one-region table's craft range

void build_world()
{
    open_world(CRAFT + 64);
    mission_group(0, 1, 1);
    for (int32_t slot = 0; slot < CRAFT; slot++) {
        CraftRecord *c = craft_with_def(slot, (uint16_t)(10 + slot % 8));
        c->maxSpeed = (uint16_t)(800 + slot * 7);
        c->throttle = (uint16_t)(slot * 200);
        table[slot].worldX = slot * 3000;
    }
    g_players[1] = g_players[0];
    fly(1);
    g_players[1].craftSlot = 2, g_players[1].craftSignature = table[2].signature, g_players[1].participation = 1;
    g_flightPlayerCount = g_activeFlightPlayerCount = 2;
    g_serverTickTime = g_gameTime = 0;
}

struct Counted {
    velmora_test::InstructionCounter counter;
    int64_t total = 0;
    void add(int64_t n) { total = n < 0 || total < 0 ? -1 : total + n; }
    void report(benchmark::State &state, const char *name, int64_t per)
    {
        if (total >= 0)
            state.counters[name] = (double)total / (double)(state.iterations() * per);
        else
            state.SetLabel("no instruction counter on this machine");
    }
};

// A world message of T = server time + interval with one input of each player.
int32_t message_for(uint8_t *out, uint32_t t)
{
    for (int32_t p = 0; p < 2; p++) {
        InputFrame *f = FlightSync_InsertInputFrame(p, (int32_t)t - 7, (const uint8_t *)"\0\0\0\0\x30\x10\0\0");
        if (f) f->pending = 1;
    }
    return FlightNet_BuildWorldMessage(out, t);
}

void run_rollback(benchmark::State &state)
{
    const int32_t interval = (int32_t)state.range(0);
    build_world();
    QorModernFlightTiming_BeginSession(2);
    NetSession_InitGameSession("bench", "pilot", 1, "", nullptr, 2);
    if (!Flight_AllocWorldStateBuffers()) return state.SkipWithError("no world buffers");
    if (!Flight_SaveWorldState()) return state.SkipWithError("the world did not save");
    dtMs = interval;
    Counted c;
    uint8_t message[NET_PACKET_BYTES];
    for (auto _ : state) {
        const int32_t n = message_for(message, g_serverTickTime + (uint32_t)interval);
        c.counter.start();
        FlightSync_ApplyWorldMessagePacket(message, n);
        c.add(c.counter.stop());
    }
    c.report(state, "instructions_per_tick", interval);
    state.SetItemsProcessed(state.iterations() * interval);
    Flight_FreeWorldStateBuffers();
    NetSession_ResetSession();
    reset_globals();
}

// The same world stepped plainly, one 29-tick step a time, for the ratio.
void BM_PlainStep29(benchmark::State &state)
{
    build_world();
    QorModernFlightTiming_BeginSession(2);
    Counted c;
    for (auto _ : state) {
        const uint32_t target = g_gameTime + 29;
        dtMs = 29;
        c.counter.start();
        Flight_StepSimToTime(target);
        c.add(c.counter.stop());
        g_gameTime = target;
    }
    c.report(state, "instructions_per_tick", 29);
    state.SetItemsProcessed(state.iterations() * 29);
    reset_globals();
}

void BM_Rollback(benchmark::State &state) { run_rollback(state); }

// A world message filled to its budget by two players' pending frames, built and read back.
void BM_FullWorldMessageCoding(benchmark::State &state)
{
    reset_flight_loop();
    g_players[0].participation = g_players[1].participation = 1;
    g_activeFlightPlayerCount = 2;
    Counted c;
    uint8_t message[NET_PACKET_BYTES];
    for (auto _ : state) {
        for (int32_t p = 0; p < 2; p++) {
            g_inputFrameCount[p] = 0;
            for (int32_t i = 0; i < 80; i++) push_frame(p, 1000 + 3 * i, (uint16_t)(i & 1 ? 300 : 0), 4, 8, 12, 1, 1);
        }
        c.counter.start();
        const int32_t n = FlightNet_BuildWorldMessage(message, 1300);
        const int32_t back = FlightSync_WorldMessageLength(message, n);
        c.add(c.counter.stop());
        if (back != n) return state.SkipWithError("the message does not read back");
    }
    c.report(state, "instructions_per_message", 1);
    reset_globals();
}

BENCHMARK(BM_PlainStep29);
BENCHMARK(BM_Rollback)->Arg(29)->Arg(39)->Arg(59);
BENCHMARK(BM_FullWorldMessageCoding);

}  // namespace
