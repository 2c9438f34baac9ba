// Any bytes as a film: the first byte shapes it (bits 0-2 the version, at most 5; bit 3 a world
// state of the right length spliced in after the mission; bit 4 the bytes as the whole file, so
// that the header itself is read from them), the next two are the header's difficulty and
// collision bytes, the rest follows the header. The reader takes the header, the start block,
// then up to 64 step records with the player's frames, a hangar options record after every
// eighth step. Nothing may read or write past a buffer, and playback ends in mode 3 or 4 or plays.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "flight/fe_disk_io.h"
#include "flight/film.h"
#include "flight/flight.h"
#include "fuzz/fuzz_files.h"
#include "hangar/hangar_internal.h"
#include "host/flight_task.h"
#include "net/net_session.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

static void put32(std::vector<uint8_t> &v, uint32_t x)
{
    const uint8_t *b = reinterpret_cast<const uint8_t *>(&x);
    v.insert(v.end(), b, b + 4);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3) return 0;
    const uint8_t shape = data[0];
    reset_globals();
    open_mission_world(1);
    mission_group(0, 1, 1);
    mission_group(1, 1, 2);
    g_flightPlayerCount = 1;
    g_players[0].participation = 1;
    g_useHardware3D = 1;
    FeDiskIo_InitGlobalBuffers();

    std::vector<uint8_t> film;
    if (shape & 0x10) {
        film.assign(data + 3, data + size);
    } else {
        const uint16_t version = (uint16_t)((shape & 7) > FILM_VERSION ? FILM_VERSION : shape & 7);
        film.resize(FILM_HEADER_BYTES_V4);
        film[2] = (uint8_t)version;
        memcpy(film.data() + 4, "missions\\fuzz.tie", 17);
        if (version > 4) film.insert(film.end(), data + 1, data + 3);
        put32(film, 4);
        put32(film, 0x12);  // a mission the loader would have read already
        if (shape & 8) {
            const int32_t state = Film_WorldStateBytes();
            put32(film, (uint32_t)state);
            film.resize(film.size() + (size_t)state);
        }
        film.insert(film.end(), data + 3, data + size);
    }
    FuzzWriteFile(FuzzGameFolder() + "/user/fuzz.flm", film.data(), film.size());

    if (Film_OpenForPlayback("fuzz.flm", g_pilotData.bytes, nullptr, 0)) {
        int32_t target = 0;
        Film_ReadStartBlock(&target);
        for (int32_t step = 0; step < 64 && g_filmPlaybackMode == 2; ++step) {
            if (step && step % 8 == 0) Hangar_ReadFilmOptionsBlock();
            int32_t time, to, dt;
            uint16_t length;
            if (!Film_ReadStepHeader(&time, &length, &to, &dt) || length == 0) break;
            if (Film_ReadPlayerFrames(0) > FILM_MAX_STEP_FRAMES) break;
            if (g_inputFrameCount[0] < 0 || g_inputFrameCount[0] > FILM_MAX_STEP_FRAMES) __builtin_trap();
        }
    }
    Film_ResetState();
    FeDiskIo_FreeGlobalBuffers();
    reset_globals();
    return 0;
}
