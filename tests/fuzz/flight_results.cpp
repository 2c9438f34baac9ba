// Arbitrary pilot, player and mission bytes committed as a flight's results: the commit stays
// inside the pilot record and never reads outside its tables.
#include <stdint.h>
#include <string.h>

#define FLIGHT_WORLD_NO_GTEST
#include "flight/fe_disk_io.h"
#include "support/flight_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    flight_world::open_world();
    // The input is laid, in turn, over the mission header's kind and counts, the players, the
    // first flight groups, the runtime state and the pilot's selecting fields.
    size_t at = 0;
    auto take = [&](void *to, size_t n) {
        const size_t k = size - at < n ? size - at : n;
        if (k) memcpy(to, data + at, k);
        at += k;
    };
    uint8_t kind = 0;
    int16_t groups = 0;
    take(&kind, 1);
    take(&groups, 2);
    g_missionHeader.missionKind = kind;
    g_missionHeader.flightGroupCount = groups;
    take(&g_localPlayer, sizeof g_localPlayer);
    take(g_players, sizeof g_players);
    for (int32_t g = 0; g < 4; g++) take(&g_missionFlightGroups[g], 128);
    take(&g_missionFlightRuntimeState, sizeof g_missionFlightRuntimeState);
    static const int32_t kPilotFields[] = {42, 46, 50, 54, 62, 69278, 69282, 69286, 70522, 151795};
    for (int32_t off : kPilotFields) take(g_pilotData.bytes + off, 4);
    take(&g_flightDifficulty, 1);
    take(&g_playerFlightGroupWaveMode, 1);
    FeDiskIo_CommitFlightResults();
    flight_world::reset_globals();
    return 0;
}
