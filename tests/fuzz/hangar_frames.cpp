// Any bytes as a film's hangar frames: the first byte shapes the visit (family base, course mode,
// an end-of-mission or a carrier entry, the craft type, the detail level), the rest is played
// back as two-byte key codes, an Escape among them reading the options block from the bytes.
// Every frame must stay inside the menus, the lists and the object table.
#include <stdint.h>
#include <string.h>

#include <string>

#include "flight/film.h"
#include "fuzz/fuzz_files.h"
#include "hangar/hangar.h"
#include "hangar/yard.h"
#include "host/runtime/random.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    const std::string film = FuzzGameFolder() + "/user/hangar.flm";
    const uint8_t shape = data[0];
    static const uint16_t craft_types[4] = {4, 12, 59, 14};
    reset_globals();
    open_hangar_world(craft_types[shape >> 4 & 3]);
    g_pilotData.bytes[PILOT_OFFSET_FAMILY_BASE] = shape & 1;
    g_obstacleCourseModeActive = shape >> 1 & 1;
    g_gameConfig.lod[0] = (uint8_t)(shape >> 6) + 5;
    pilot_mode(0, shape >> 3 & 1 ? 1 : 10);  // the tips' missions or not
    Math_SeedRandom(shape);
    Hangar_SetupReadyScene();
    if (shape & 4) g_flightMissionEndPending = 1;
    if (shape & 8) group_craft(7, 2, 135);
    Hangar_BeginEnterCraft(shape & 8 ? 7 : -1);
    FuzzWriteFile(film, data + 1, size - 1);
    g_filmFile = File_Open(1, "hangar.flm", "rb");
    g_filmPlaybackMode = 2;
    for (int32_t frame = 0; frame < 64 && g_inHangarReady && g_filmPlaybackMode == 2; frame++) {
        g_gameTime += 8;
        Hangar_UpdateLaunch(8 + (frame & 3) * 40);
    }
    if (g_filmFile) File_Close(g_filmFile);
    g_filmFile = nullptr;
    g_filmPlaybackMode = 0;
    close_hangar_world();
    reset_globals();
    return 0;
}
