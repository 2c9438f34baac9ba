// Any bytes as a world state buffer, from a film or a peer: the first byte picks how they are
// used (0 a whole buffer, 1 edits of a saved one: offset and byte pairs, 2 a presence map laid
// over a saved duplicate buffer). A restore either refuses the buffer and leaves the world as it
// was, or takes it whole; applying a map never writes past the buffer's allocation.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "net/world_state.h"
#include "support/fuzz_bytes.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

static WarheadGuidance guidance[16];

static void check(int ok)
{
    if (!ok) abort();
}

// Three craft (one linked to another), a warhead with guidance and a static object.
static void small_world(void)
{
    open_world(64);
    memset(guidance, 0, sizeof guidance);
    Object_UsePools(mobiles, SLOTS, crafts, SLOTS, guidance, 16);
    g_flightPlayerCount = 2;
    mission_group(0, 1, 1);
    ai_craft(1, 3);
    ai_craft(2, 4)->controllingObject = &table[1];
    ai_craft(5, 5);
    place(33, 50, OBJECT_GENUS_PROJECTILE, 1, 2, 3);
    give_mobile(33)->warheadGuidance = &guidance[2];
    place(50, 20, OBJECT_GENUS_MARKER, 4, 5, 6);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    small_world();
    check(Flight_AllocWorldStateBuffers() != nullptr);
    const int32_t saved = Flight_SaveWorldState();
    const int32_t capacity = g_worldStateBufferBytes;
    FuzzBytes f{data + 1, size - 1};
    const uint8_t mode = data[0] % 3;
    if (mode == 0 || mode == 1) {
        if (mode == 0) {
            const size_t n = f.size < (size_t)capacity ? f.size : (size_t)capacity;
            memcpy(g_worldStateBuffer, f.data, n);
            g_worldStateSize = (int32_t)n;
        } else {
            while (f.size >= 3) {
                const int32_t at = (f.byte() | f.byte() << 8) * 7 % saved;
                g_worldStateBuffer[at] = f.byte();
            }
        }
        const ObjectSlot before = table[1];
        const int32_t restored = Flight_RestoreWorldState();
        if (!restored) check(memcmp(&before, &table[1], sizeof before) == 0);
        if (restored) Flight_SaveWorldState();  // the restored world saves again within its buffer
        check(g_worldStateSize <= capacity);
    } else {
        memcpy(g_worldStateDupBuffer, g_worldStateBuffer, (size_t)saved);
        worldStateSize = saved;
        std::vector<uint8_t> map(f.data, f.data + f.size);
        if (map.size() >= 4 && (map[0] & 1)) map[0] = 64, map[1] = map[2] = map[3] = 0;  // mostly the right count
        Flight_ApplyWorldStateObjectPresenceMap(map.data(), (int32_t)map.size());
        check(worldStateSize <= capacity);
        std::vector<uint8_t> out(4 + 64);
        Flight_BuildWorldStateObjectPresenceMap(out.data(), g_worldStateDupBuffer);
    }
    Flight_ChecksumWorldState(0, 0);
    Flight_FreeWorldStateBuffers();
    reset_globals();
    return 0;
}
