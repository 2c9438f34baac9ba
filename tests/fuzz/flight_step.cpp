// Any bytes as game settings and input frames through steps of a small world: the settings are
// carried into the flight, the frames go into the players' histories (as they stand in any order,
// inserted at any time, into a full history, or sampled from the local controls), and the driver
// runs a few steps over them. The third byte and the fourth put the players into jumps to any
// destination byte first (the gunner riding along in its pilot's craft). Nothing may read or
// write outside the records.
#include <stdint.h>
#include <string.h>

#include <initializer_list>

#define FLIGHT_WORLD_NO_GTEST
#include "net/flight_net.h"
#include "net/flight_sync.h"
#include "support/flight_world.h"

using namespace flight_world;

static void build_world(uint8_t shape)
{
    open_world();
    g_missionRegionCount = 2;
    g_activeMissionRegionCount = 2;
    g_objectSlotsPerRegion = 32;
    g_activeRegionCraftObjectSlotEnd = 16;
    for (int32_t slot : {1, 2, 33}) {
        CraftRecord *c = craft_with_def(slot, (uint16_t)(10 + slot % 3));
        c->maxSpeed = 1200;
        c->turnRateYaw = c->turnRatePitch = 0x3000;
        c->weaponCount = (uint8_t)(shape & 31);  // beyond the racks a craft has
        c->headingTurn = (uint8_t)(shape >> 5 & 3);
    }
    table[33].region = 1;
    g_flightPlayerCount = shape & 0x80 ? 2 : 1;
    fly(1);
    table[1].ownerPlayer = 0;
    PlayerRecord *gunner = &g_players[1];
    gunner->craftSlot = 1;
    gunner->participation = 1;
    gunner->seat = (int16_t)(shape >> 3 & 3);
    gunner->sharesCraft = 1;
    g_players[2].craftSlot = 33;
    g_players[2].region = 1;
    g_players[2].participation = 1;
}

// Players 0 and 1 (the pilot and its gunner) and player 2 in jumps: bits 0-1 and 2-3 their state
// (none, out, in hyperspace, arriving), bits 4-7 how far it has run; all to the destination byte.
static void start_jumps(uint8_t how, uint8_t destination)
{
    static const uint8_t states[4] = {0, 2, 4, 3};
    for (int32_t player : {0, 1, 2}) {
        PlayerRecord *p = &g_players[player];
        p->hyperspaceState = states[(player == 2 ? how >> 2 : how) & 3];
        p->hyperspaceKind = destination;
        p->hyperspaceTimer = (how >> 4) * 100;
    }
}

// One chunk: a frame as it stands put into the history (any kind, pending flag or order), the
// frame's time and input inserted, a history filled to the full 450, or a sample of the local
// controls with the frame's key injected and its time as the input time.
static void feed_frame(uint8_t how, const uint8_t *bytes)
{
    const int32_t player = how % 3;
    InputFrame f;
    memcpy(&f, bytes, sizeof f);
    switch (how >> 6) {
        case 0:
            if (g_inputFrameCount[player] < NET_INPUT_HISTORY_FRAMES)
                g_inputHistory[player][g_inputFrameCount[player]++] = f;
            break;
        case 1:
            FlightSync_InsertInputFrame(player, f.time, (const uint8_t *)&f.reserved);
            break;
        case 2:
            for (int32_t i = 0; i <= NET_INPUT_HISTORY_FRAMES; i++)
                FlightSync_InsertInputFrame(player, f.time + i * (int32_t)(f.kind | 1), (const uint8_t *)&f.reserved);
            break;
        default:
            if (g_injectedKeyCount < FLIGHT_INJECTED_KEY_STACK) g_injectedKeyStack[g_injectedKeyCount++] = f.action_key;
            g_inputTimestamp = (uint32_t)f.time;
            FlightNet_SampleAndSendInput();
            break;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4) return 0;
    build_world(data[0]);
    uint8_t step_bits = data[1];
    start_jumps(data[2], data[3]);
    data += 4, size -= 4;
    if (size >= sizeof(GameConfig)) {
        GameConfig old_config = g_gameConfig, config;
        memcpy(&config, data, sizeof config);
        Flight_ApplyConfigToRuntime(&old_config, &config);
        data += sizeof config, size -= sizeof config;
    }
    for (; size >= sizeof(InputFrame) + 1; data += sizeof(InputFrame) + 1, size -= sizeof(InputFrame) + 1)
        feed_frame(data[0], data + 1);
    g_flightSimSideEffectsSuppressed = step_bits & 1;
    QorModernFlightTiming_Configure(step_bits & 2 ? 4 : 8);
    QorModernFlightTiming_BeginSession(g_flightPlayerCount);
    for (int32_t i = 0; i < 4; i++) {
        uint32_t target = g_gameTime + (uint32_t)((step_bits >> 2) + i * 3);
        dtMs = (int32_t)(target - g_gameTime);
        Flight_StepSimToTime(target);
        g_gameTime = target;
        g_flightStepRanThisFrame = 0;
    }
    // The jumps on past their turning points: out of the mission, into a region, waiting.
    g_elapsedTicks = 236;
    for (int32_t i = 0; i < 8; i++)
        for (int32_t player : {0, 1, 2})
            if (g_players[player].hyperspaceState) FlightObject_UpdatePlayerHyperspaceTransition(player);
    // A craft moves only into a region the flight steps.
    for (int32_t player : {0, 1, 2})
        if (g_players[player].region >= g_activeMissionRegionCount) __builtin_trap();
    reset_globals();
    return 0;
}
