// Any bytes as the battle station's block of a played film, over a small station set up as a
// flight starts (kind 5, sixteen flight groups, one player). What the reader takes must keep the
// station's bounds: the tunnel then steps 24 frames through every window slot, the block is
// written again, and the station shuts down, all without reading or writing past a buffer.
// FUZZ_TARNHOLD_FILM_SEED=<file> writes the block of the target's own station there (its corpus
// seed) and stops.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "flight/fe_disk_io.h"
#include "flight/film.h"
#include "flight/flight.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/model/model_type.h"
#include "mission/mission.h"
#include "mission/tarnhold.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

enum { STATION_SLOTS = 1024, GROUPS = 16 };

static void open_station(void)
{
    reset_globals();
    open_world(STATION_SLOTS);
    link_free_pools(STATION_SLOTS / 2, STATION_SLOTS * 3 / 4);
    Tarnhold_ResetState();
    for (int32_t t = 323; t <= 375; ++t) {
        g_modelTypeTable[t].type_class = 15;
        g_modelTypeTable[t].model_def = 0xFFFF;
        g_modelTypeTable[t].value = 600;
    }
    for (int32_t t : {323, 324, 325, 326, 348, 351}) g_modelTypeTable[t].type_class = 3;
    for (int32_t i = 0; i < GROUPS; ++i) mission_group(i, 1, 1);
    g_missionHeader.missionKind = TARNHOLD_MISSION_KIND;
    place(0, 4, 0, 0, 0, 0)->flightGroup = 0;
    give_craft(0);
    g_players[0].craftSlot = 0;
    g_localPlayer = 0;
    g_flightPlayerCount = 2;  // the tunnel from the mission's seed
    Tarnhold_Init();
    g_useHardware3D = 1;  // the film's write buffer without the software path's fonts
    FeDiskIo_InitGlobalBuffers();
    Film_ResetState();
}

static void close_station(void)
{
    Film_ResetState();
    FeDiskIo_FreeGlobalBuffers();
    Tarnhold_Shutdown();
    Tarnhold_ResetState();
    reset_globals();
}

static void write_seed(const char *path)
{
    if (Film_ArmRecording()) {
        g_filmRecording = 2;
        Tarnhold_WriteFilmStateBlock();
        Film_EndRecording();
    }
    const std::string from = FuzzGameFolder() + "/user/film/tempfilm.tmp";
    FILE *in = fopen(from.c_str(), "rb"), *out = fopen(path, "wb");
    for (int c; in && out && (c = fgetc(in)) != EOF;) fputc(c, out);
    if (in) fclose(in);
    if (out) fclose(out);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &folder = FuzzGameFolder();  // the file calls' folders first
    open_station();
    if (const char *seed = getenv("FUZZ_TARNHOLD_FILM_SEED")) {
        write_seed(seed);
        close_station();
        exit(0);
    }
    FuzzWriteFile(folder + "/user/station.flm", data, size);
    g_filmFile = File_Open(1, "station.flm", "rb");
    if (!g_filmFile) {
        close_station();
        return 0;
    }
    g_filmPlaybackMode = 2;
    const uint16_t seed = g_randSeed;
    const int32_t ok = Tarnhold_ReadFilmStateBlock();
    if (g_randSeed != seed) abort();              // the block is read, never built
    if (!ok && g_filmPlaybackMode == 2) abort();  // a refused block ends the playback
    Film_ResetState();
    if (ok) {
        MobileObject *m = g_objectTable[0].mobileObject;
        for (int32_t frame = 0; frame < 24; ++frame) {
            g_elapsedTicks = 8 + frame % 5;
            const int32_t k = g_tarnholdActiveSegmentCount ? frame % g_tarnholdActiveSegmentCount : 0;
            if (m) m->containingObject = (uint16_t)g_tarnholdActiveSegmentObjIdx[k];
            TarnholdTunnel_Update();
        }
        if (Film_ArmRecording()) {
            g_filmRecording = 2;
            Tarnhold_WriteFilmStateBlock();
            Film_EndRecording();
        }
    }
    close_station();
    return 0;
}
