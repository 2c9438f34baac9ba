// The advanced course's machinery, built once on writer-made parts with their moving meshes, then
// stepped from any bytes: the course record whole (slots, states, counters, progress, indices,
// accumulators and the arms' floats out of range among them), the mode, the players, the
// machinery objects' mesh bytes and hit points and the racers' ages and positions. Every step of
// the driver and of each machine must stay inside its tables, and a table whose count started
// in range never counts past its size.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "flight/fe_disk_io.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/opt_model.h"
#include "hangar/yard.h"
#include "host/runtime/random.h"
#include "support/course_part.h"
#include "support/fuzz_bytes.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"
// after flight_world.h
#include "support/course_world.h"

using namespace flight_world;

namespace {

enum { RACERS = 3 };

CourseWorldCopy built_world;
YardContext built;

// Mode 4's course for three racers, once a process.
void build_course(void)
{
    CourseWorld_Open(RACERS, 4, 91);
    built_world.Keep();
    built = g_yardContext;
}

// Input-chosen bytes over a machine's craft record: its mesh bytes and hit points.
void stir_machine(FuzzBytes &in, int32_t slot)
{
    ObjectSlot *o = slot >= 0 && slot < COURSE_WORLD_SLOTS ? &table[slot] : nullptr;
    CraftRecord *c = o && o->mobileObject ? o->mobileObject->craft : nullptr;
    if (!c) return;
    for (int k = 0; k < 14; k++) c->meshRotation[k] = in.byte();
    for (int k = 0; k < 14; k++) c->componentHp[k] = in.byte() & 3;
    c->weaponCount = in.byte() % 20;
    c->ai.eventTimer = in.word();
}

void trap_unless(int ok)
{
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready;
    if (!ready) build_course(), ready = 1;
    built_world.PutBack();
    g_yardContext = built;
    FuzzBytes in = {data, size};
    g_yardChallengeMode = in.byte() % 9;  // 8: a mode out of range
    g_flightPlayerCount = in.byte() % 10;
    g_localPlayer = in.byte() % 8;
    Math_SeedRandom(in.byte());
    for (int32_t p = 0; p < RACERS; p++) {
        g_players[p].participation = in.byte() % 3;
        ObjectSlot *c = &table[p];
        const YardCheckpoint &k = built.checkpoints[in.byte() & 1][in.byte() % 30];
        c->worldX = k.x + in.word(), c->worldY = k.y + in.word(), c->worldZ = k.z + in.word();
        c->mobileObject->link = (uint16_t)in.byte();
        c->mobileObject->speed = (uint16_t)in.word();
        c->mobileObject->containingObject = in.byte() & 1 ? g_yardContext.smeltingRoomSlot : in.word();
    }
    const int32_t machines[] = {g_yardContext.smeltingRoomSlot, g_yardCentrifugeObjIdx,
                                g_yardContext.checkpoints[0][in.byte() % 30].objectSlot,
                                g_yardContext.checkpoints[1][in.byte() % 30].objectSlot};
    for (int32_t s : machines) stir_machine(in, s);
    // The rest over the course record, a byte at a time from an input-chosen offset.
    uint8_t *record = (uint8_t *)&g_yardContext;
    size_t at = (size_t)(in.byte() | in.byte() << 8) % sizeof g_yardContext;
    while (in.size) {
        record[at] = in.byte();
        at = (at + 1 + in.byte() % 8) % sizeof g_yardContext;
    }
    const YardContext start = g_yardContext;
    const int steps = 1 + (start.startCountdown & 15);
    g_yardContext.startCountdown = 0;
    for (int step = 0; step < steps; step++) {
        g_flightSimSideEffectsSuppressed = (uint8_t)(step & 1);
        Yard_UpdateChallengeTick(1 + (step * 37) % 200);
        Yard_UpdateSmeltingRoomTurrets(40);
        Yard_UpdateCentrifugeMechanisms(10);
        Yard_UpdateCentrifugeContainerStates(8);
        Yard_UpdateAccelRingLaunchers(8);
        Yard_UpdateSecondaryAccelRingLaunchers(8);
    }
    const YardContext &y = g_yardContext;
    if (start.moltenBlocksInUse >= 0 && start.moltenBlocksInUse <= YARD_MOLTEN_BLOCKS)
        trap_unless(y.moltenBlocksInUse >= 0 && y.moltenBlocksInUse <= YARD_MOLTEN_BLOCKS);
    if (start.junkBlocksInUse >= 0 && start.junkBlocksInUse <= YARD_JUNK_BLOCKS)
        trap_unless(y.junkBlocksInUse >= 0 && y.junkBlocksInUse <= YARD_JUNK_BLOCKS);
    if (start.rubbleInUse >= 0 && start.rubbleInUse <= YARD_RUBBLE_SLOTS)
        trap_unless(y.rubbleInUse >= 0 && y.rubbleInUse <= YARD_RUBBLE_SLOTS);
    g_flightSimSideEffectsSuppressed = 0;
    g_flightMissionEndPending = 0;
    return 0;
}
