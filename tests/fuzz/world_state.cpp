// Any bytes as a world state buffer, from a film or a peer: the first byte picks how they are
// used (0 a whole buffer, 1 edits of a saved one: offset and byte pairs, 2 a presence map laid
// over a saved duplicate buffer, 3 edits of the saved one as a build before the flight groups'
// finish block wrote it, an older film's). The saved world has every group's finish record
// filled. A restore either refuses the buffer and leaves the world as it was, or takes it whole,
// an older buffer with nobody finished; applying a map never writes past the buffer's allocation.
// FUZZ_WORLD_STATE_SEEDS=<folder> writes the target's seeds of the finish record there (edits of
// the finish block and of an older buffer) and stops.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "net/world_state.h"
#include "support/fuzz_bytes.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"
#include "support/world_state_bytes.h"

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
    world_state_bytes::FillFinishRecord();
}

// An edit of the mode-1 and mode-3 form that writes `value` at `at` of a buffer of `length`
// bytes: offset words k with k * 7 % length == at; false when no word reaches it.
static bool add_edit(std::vector<uint8_t> &seed, int32_t length, size_t at, uint8_t value)
{
    for (int32_t k = 0; k < 65536; k++) {
        if ((size_t)(k * 7 % length) != at) continue;
        seed.insert(seed.end(), {(uint8_t)k, (uint8_t)(k >> 8), value});
        return true;
    }
    return false;
}

static void write_seed(const std::string &path, const std::vector<uint8_t> &seed)
{
    FILE *out = fopen(path.c_str(), "wb");
    if (!out) return;
    fwrite(seed.data(), 1, seed.size(), out);
    fclose(out);
}

// Edits over the finish block (times and flags of other bytes), and the older buffer taken
// as it is, with its format version set to 1 and to 2 (both refused: no block, a later format).
static void write_seeds(const std::string &folder, const std::vector<uint8_t> &saved)
{
    const size_t finish = world_state_bytes::FinishBlockAt(saved, g_flightPlayerCount);
    std::vector<uint8_t> edits{1};
    for (size_t i = 0; i < WORLD_STATE_FINISH_BLOCK_BYTES; i++)
        if (add_edit(edits, (int32_t)saved.size(), finish + i, (uint8_t)(i * 13 + 0x80))) i += 24;
    write_seed(folder + "/edits_finish_record.bin", edits);
    write_seed(folder + "/older_film.bin", {3});
    const std::vector<uint8_t> old = world_state_bytes::BeforeTheFinishBlock(saved, g_flightPlayerCount, 0);
    const size_t version = world_state_bytes::MissionBlockAt(saved, g_flightPlayerCount, 0) + WORLD_STATE_VERSION_AT;
    for (uint8_t v : {1, 2}) {
        std::vector<uint8_t> seed{3};
        add_edit(seed, (int32_t)old.size(), version, v);
        write_seed(folder + "/older_film_version" + std::to_string(v) + ".bin", seed);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    small_world();
    check(Flight_AllocWorldStateBuffers() != nullptr);
    int32_t saved = Flight_SaveWorldState();
    const int32_t capacity = g_worldStateBufferBytes;
    if (const char *folder = getenv("FUZZ_WORLD_STATE_SEEDS")) {
        write_seeds(folder, std::vector<uint8_t>(g_worldStateBuffer, g_worldStateBuffer + saved));
        exit(0);
    }
    FuzzBytes f{data + 1, size - 1};
    const uint8_t mode = data[0] % 4;
    if (mode != 2) {
        if (mode == 3) {
            const std::vector<uint8_t> old = world_state_bytes::BeforeTheFinishBlock(
                std::vector<uint8_t>(g_worldStateBuffer, g_worldStateBuffer + saved), g_flightPlayerCount, 0);
            memcpy(g_worldStateBuffer, old.data(), old.size());
            saved = g_worldStateSize = (int32_t)old.size();
        }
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
        if (!restored) check(world_state_bytes::FinishRecordIsFilled());
        // An older buffer that restores holds no finish block: nobody has finished.
        if (restored && mode == 3) check(world_state_bytes::FinishRecordIsEmpty());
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
