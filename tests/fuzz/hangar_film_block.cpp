// Any bytes as a film's hangar block: the first byte picks the hangar (bit 0 the family base), the
// frames run after it (bits 1-4) and the motion units of each (bits 5-7); the rest is the block
// the reader takes. Then the traffic runs: no route table, object slot or mesh byte outside its
// record may be reached, and every record the reader took names what its object can be.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "flight/film.h"
#include "fuzz/fuzz_files.h"
#include "hangar/hangar.h"
#include "host/runtime/random.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

static void check(const HangarSceneObject *s, int32_t last_state, int robot)
{
    if (s->state < 0 || s->state > last_state) abort();
    if (robot &&
        (s->node < 0 || s->node >= HANGAR_ROUTE_NODES || s->prevNode < -1 || s->prevNode >= HANGAR_ROUTE_NODES))
        abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    const std::string film = FuzzGameFolder() + "/user/block.flm";
    const uint8_t shape = data[0];
    reset_globals();
    open_hangar_world(4);
    g_pilotData.bytes[PILOT_OFFSET_FAMILY_BASE] = shape & 1;
    Math_SeedRandom(shape);
    Hangar_SetupReadyScene();
    FuzzWriteFile(film, data + 1, size - 1);
    g_filmFile = File_Open(1, "block.flm", "rb");
    g_filmPlaybackMode = 2;
    if (Hangar_FilmReadSceneObjectState() != 1) abort();
    if (g_filmFile) File_Close(g_filmFile);
    g_filmFile = nullptr;
    g_filmPlaybackMode = 0;
    const int32_t frames = 1 + (shape >> 1 & 15) * 8, m = 1 + (shape >> 5);
    for (int32_t k = 0; k < frames; k++) {
        g_gameTime += 4u * (uint32_t)m;
        g_modernHangarLegacyCadenceDue = 1;
        if (shape & 1) {
            Hangar_UpdateFamilyBaseRobotTraffic(m);
        } else {
            Hangar_UpdateHangarRobotTraffic(m);
            Hangar_UpdateShuttleTrafficCycle(m);
            Hangar_UpdateRoofCraneMotion(m);
        }
        for (int32_t i = 0; i < g_hangarSceneObjectCount; i++) check(&g_hangarSceneObjects[i], 2, 1);
        check(&g_hangarShuttleState, 10, 0);
        check(&g_hangarRoofCraneState, 1, 0);
    }
    close_hangar_world();
    reset_globals();
    return 0;
}
