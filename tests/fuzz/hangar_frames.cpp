// Any bytes as a film's hangar frames: the first byte shapes the visit (family base, course mode,
// an end-of-mission or a carrier entry, the craft type, the detail level); the second whether the
// film's overlay is shown at the entry and how many of the following bytes (a multiple of 32,
// after the file's magic when its bit 1 is set) are the course's best-times file "qorhs.tbl" in
// the scratch user folder; the rest is played back as two-byte key codes, an Escape among them
// reading the options block from the bytes. Every frame must stay inside the menus, the lists,
// the object table, the best times read back and the frame-rate ring.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "flight/film.h"
#include "fuzz/fuzz_files.h"
#include "hangar/hangar.h"
#include "hangar/yard.h"
#include "hangar/yard_scores.h"
#include "host/runtime/random.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) return 0;
    const std::string film = FuzzGameFolder() + "/user/hangar.flm";
    const std::string scores = FuzzGameFolder() + "/user/qorhs.tbl";
    const uint8_t shape = data[0], files = data[1];
    size_t table_bytes = (size_t)(files >> 2) * 32;
    if (table_bytes > size - 2) table_bytes = size - 2;
    std::string table;
    if (files & 2) table.assign("\x1F\x3C\xDE\x13", 4);
    table.append((const char *)data + 2, table_bytes);
    if (files & 2 || table_bytes)
        FuzzWriteFile(scores, (const uint8_t *)table.data(), table.size());
    else
        remove(scores.c_str());
    data += 2 + table_bytes;
    size -= 2 + table_bytes;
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
    FuzzWriteFile(film, data, size);
    g_filmFile = File_Open(1, "hangar.flm", "rb");
    g_filmPlaybackMode = 2;
    g_filmOverlayActive = files & 1;
    Hangar_BeginEnterCraft(shape & 8 ? 7 : -1);
    g_fpsSampleRingIndex = shape & 3;
    for (int32_t frame = 0; frame < 64 && g_inHangarReady && g_filmPlaybackMode == 2; frame++) {
        g_gameTime += 8;
        Hangar_UpdateLaunch(8 + (frame & 3) * 40);
        if (g_fpsSampleRingIndex < 0 || g_fpsSampleRingIndex > 3) abort();
        if (g_yardCurrentCraftScoreTable) {
            // The held table is one of the set's, its times readable.
            int found = 0;
            for (int32_t i = 0; g_yardHighScoreTable && i < g_yardHighScoreTable->count; i++)
                found |= g_yardHighScoreTable->tables[i] == g_yardCurrentCraftScoreTable;
            if (!found) abort();
            volatile int32_t t = g_yardCurrentCraftScoreTable->times[7][9];
            (void)t;
        }
    }
    g_filmOverlayActive = 0;
    if (g_filmFile) File_Close(g_filmFile);
    g_filmFile = nullptr;
    g_filmPlaybackMode = 0;
    close_hangar_world();
    reset_globals();
    return 0;
}
