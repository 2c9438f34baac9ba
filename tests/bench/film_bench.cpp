// What a recording costs the disc, as ratios: file writes per 1,000 recorded steps of a player
// with two input frames a step (about one per several hundred steps), and file writes per start
// block against its size over the 8,192-byte buffer (about one per 8,192 bytes).
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <filesystem>

#include "flight/fe_disk_io.h"
#include "flight/film.h"
#include "flight/flight.h"
#include "host/runtime/file_io.h"
#include "mission/mission.h"
#include "net/net_session.h"
#include "support/scratch_dir.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

namespace {

void open_recording_world()
{
    const std::string &game = velmora_test::ScratchGameData("film_bench");
    std::filesystem::create_directories(game + "/missions");
    FILE *mission = fopen((game + "/missions/bench.tie").c_str(), "wb");
    // The test on the file keeps the loop from running when it could not be opened.
    for (int i = 0; mission && i < 20000; ++i) fputc(i & 0xFF, mission);
    if (mission) fclose(mission);
    reset_globals();
    open_mission_world(2);
    mission_group(0, 1, 1);
    g_flightPlayerCount = 1;
    g_players[0].participation = 1;
    snprintf(g_currentMissionFile, sizeof g_currentMissionFile, "%s", "missions\\bench.tie");
    g_useHardware3D = 1;
    FeDiskIo_InitGlobalBuffers();
}

// Pairs with open_recording_world(): the film state is reset first, then the buffers made there
// are freed.
void close_recording_world()
{
    Film_ResetState();
    FeDiskIo_FreeGlobalBuffers();
    reset_globals();
}

void BM_RecordedSteps(benchmark::State &state)
{
    open_recording_world();
    Film_ArmRecording();
    g_filmRecording = 2;
    g_inputFrameCount[0] = 2;
    uint64_t steps = 0;
    // Zeroed after arming, so that only writes made by the steps count.
    g_filmFileWrites = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i, ++steps) {
            // Steps are 4 ticks long and numbered on across iterations, so time never goes back:
            // step 3 passes 12, 4, 16, 4.
            Film_WriteStepHeader((int32_t)steps * 4, 4, (int32_t)steps * 4 + 4, 4);
            Film_WritePlayerFrames(0);
        }
    }
    state.counters["file_writes_per_1000_steps"] = (double)g_filmFileWrites * 1000.0 / (double)steps;
    // Checked before closing, which resets the film state.
    if (!g_filmFile) state.SkipWithError("the recording stopped");
    close_recording_world();
}

void BM_StartBlock(benchmark::State &state)
{
    open_recording_world();
    double writes = 0, pieces = 0;
    for (auto _ : state) {
        Film_ArmRecording();
        g_filmFileWrites = 0;
        Film_WriteHeaderAndStartBlock();
        // The file position leaves out what still waits in the buffer, so both are added. For
        // example, 16,384 written and 1,000 waiting make 17,384 bytes, about 2.12 pieces.
        const double bytes = (double)(File_Tell(g_filmFile) + g_filmWriteBufferedBytes);
        // Taken before Film_EndRecording(), so writes made while ending are not counted.
        writes += g_filmFileWrites;
        pieces += bytes / (double)FILM_PIECE_BYTES;
        if (!Film_EndRecording()) state.SkipWithError("the start block did not reach the file");
    }
    // A ratio of the two sums, so the iteration count cancels out.
    state.counters["file_writes_per_8192_bytes"] = writes / pieces;
    close_recording_world();
}

}  // namespace

BENCHMARK(BM_RecordedSteps);
BENCHMARK(BM_StartBlock);
