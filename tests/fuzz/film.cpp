// Any bytes as a film: the first byte shapes it (bits 0-2 the version, at most 6; bit 3 a world
// state spliced in after the mission; bit 4 the bytes as the whole file, so that the header itself
// is read from them; bit 5 every flight group's finish record filled in the spliced world, bit 6
// that world as a build before the finish block saved it, an older film's; bit 7 a battle-station
// flight, whose world state, the film world's own without bit 3, and the empty station's block are
// spliced in, so that what follows is read as the station's high-rate state in a version-6 film),
// the next two are the header's difficulty and collision bytes, the rest follows the header. The
// spliced world state of bit 3 is one the film world saved, its player flying a craft in a jump
// whose destination is the second byte and whose state and time the third gives. The reader takes
// the header, the start block, then up to 64 step records with the player's frames, a hangar
// options record after every eighth step, and the player's jump steps on with them. Nothing may
// read or write past a buffer, a craft moves only into a region of the mission, a start block
// brings the finish record back (none from an older film), and playback ends in mode 3 or 4 or
// plays.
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
#include "mission/tarnhold.h"
#include "net/net_session.h"
#include "net/world_state.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"
#include "support/world_state_bytes.h"

using namespace flight_world;

static void put32(std::vector<uint8_t> &v, uint32_t x)
{
    const uint8_t *b = reinterpret_cast<const uint8_t *>(&x);
    v.insert(v.end(), b, b + 4);
}

enum { SHAPE_WORLD = 0x08, SHAPE_FINISHED = 0x20, SHAPE_OLDER = 0x40, SHAPE_STATION = 0x80 };

// A world state behind its length.
static void put_state(std::vector<uint8_t> &film, const std::vector<uint8_t> &state)
{
    put32(film, (uint32_t)state.size());
    film.insert(film.end(), state.begin(), state.end());
}
// The world state the film world saves now.
static std::vector<uint8_t> saved_world(void)
{
    Flight_AllocWorldStateBuffers();
    std::vector<uint8_t> state(g_worldStateBuffer, g_worldStateBuffer + Flight_SaveWorldState());
    Flight_FreeWorldStateBuffers();
    return state;
}

// The world state of the film world with the player's craft in a jump (state by bits 0-1 of
// `how`: out, in hyperspace, arriving or none; its time by the rest) to the destination byte, and
// the finish record by the shape; the live player and finish record keep none of it, so only the
// film's restore brings it back.
static void put_jumping_world(std::vector<uint8_t> &film, uint8_t destination, uint8_t how, uint8_t shape)
{
    static const uint8_t states[4] = {2, 4, 3, 0};
    group_craft(1, 0);
    table[1].ownerPlayer = 0;
    PlayerRecord *p = fly(1);
    p->hyperspaceState = states[how & 3];
    p->hyperspaceKind = destination;
    p->hyperspaceTimer = (how >> 2) * 24;
    if (shape & SHAPE_FINISHED) world_state_bytes::FillFinishRecord();
    std::vector<uint8_t> state = saved_world();
    if (shape & SHAPE_OLDER) state = world_state_bytes::BeforeTheFinishBlock(state, g_flightPlayerCount, 0);
    put_state(film, state);
    memset(p, 0, sizeof *p);
    p->participation = 1;
    if (shape & SHAPE_OLDER)
        world_state_bytes::FillFinishRecord();
    else
        world_state_bytes::ClearFinishRecord();
}

// After a start block read from the spliced world: its finish record, or none from an older film.
static void check_finish_record(uint8_t shape)
{
    if ((shape & 0x10) || !(shape & SHAPE_WORLD) || !(shape & (SHAPE_FINISHED | SHAPE_OLDER))) return;
    const int ok =
        shape & SHAPE_OLDER ? world_state_bytes::FinishRecordIsEmpty() : world_state_bytes::FinishRecordIsFilled();
    if (!ok) __builtin_trap();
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
    const int station = (shape & SHAPE_STATION) != 0;
    Tarnhold_ResetState();
    g_missionHeader.missionKind = station ? TARNHOLD_MISSION_KIND : 0;

    std::vector<uint8_t> film;
    if (shape & 0x10) {
        film.assign(data + 3, data + size);
    } else {
        const uint16_t version = (uint16_t)((shape & 7) > FILM_VERSION_HIGH_RATE ? FILM_VERSION_HIGH_RATE : shape & 7);
        film.resize(FILM_HEADER_BYTES_V4);
        film[2] = (uint8_t)version;
        memcpy(film.data() + 4, "missions\\fuzz.tie", 17);
        if (version > 4) film.insert(film.end(), data + 1, data + 3);
        put32(film, 4);
        put32(film, 0x12);  // a mission the loader would have read already
        if (shape & SHAPE_WORLD)
            put_jumping_world(film, data[1], data[2], shape);
        else if (station)
            put_state(film, saved_world());
        // The empty station's block is all zeros.
        if (station) film.resize(film.size() + (size_t)Tarnhold_FilmStateBlockBytes());
        film.insert(film.end(), data + 3, data + size);
    }
    FuzzWriteFile(FuzzGameFolder() + "/user/fuzz.flm", film.data(), film.size());

    if (Film_OpenForPlayback("fuzz.flm", g_pilotData.bytes, nullptr, 0)) {
        int32_t target = 0;
        if (Film_ReadStartBlock(&target)) check_finish_record(shape);
        for (int32_t step = 0; step < 64 && g_filmPlaybackMode == 2; ++step) {
            if (step && step % 8 == 0) Hangar_ReadFilmOptionsBlock();
            int32_t time, to, dt;
            uint16_t length;
            if (!Film_ReadStepHeader(&time, &length, &to, &dt) || length == 0) break;
            if (Film_ReadPlayerFrames(0) > FILM_MAX_STEP_FRAMES) break;
            if (g_inputFrameCount[0] < 0 || g_inputFrameCount[0] > FILM_MAX_STEP_FRAMES) __builtin_trap();
            g_elapsedTicks = length;
            if (g_players[0].hyperspaceState) FlightObject_UpdatePlayerHyperspaceTransition(0);
        }
        g_elapsedTicks = 236;
        for (int32_t i = 0; i < 8 && g_players[0].hyperspaceState; i++)
            FlightObject_UpdatePlayerHyperspaceTransition(0);
        if (g_players[0].region >= g_activeMissionRegionCount) __builtin_trap();
    }
    Film_ResetState();
    FeDiskIo_FreeGlobalBuffers();
    Tarnhold_Shutdown();
    Tarnhold_ResetState();
    reset_globals();
    return 0;
}
