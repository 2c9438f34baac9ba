// World-state buffers as other builds wrote them, for the tests and fuzz targets of their
// readers: a buffer of this build as a build before the flight groups' finish block saved it (the
// films recorded then), and the finish record filled with bytes of every kind.
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

#include "mission/mission.h"
#include "net/world_state.h"

namespace world_state_bytes {

// Where a buffer of this build holds its finish block and its mission-state block, counted from
// its end: the counts and `players` player records follow the finish block, which follows the
// mission-state block and, in the obstacle course, the course block.
inline size_t FinishBlockAt(const std::vector<uint8_t> &b, int32_t players)
{
    return b.size() - (size_t)players * WORLD_STATE_PLAYER_BYTES - WORLD_STATE_COUNTS_BYTES -
           WORLD_STATE_FINISH_BLOCK_BYTES;
}
inline size_t MissionBlockAt(const std::vector<uint8_t> &b, int32_t players, int course)
{
    return FinishBlockAt(b, players) - WORLD_STATE_MISSION_BLOCK_BYTES - (course ? WORLD_STATE_COURSE_BLOCK_BYTES : 0);
}

// The buffer without its finish block and with format version 0, as an older build saved it.
inline std::vector<uint8_t> BeforeTheFinishBlock(const std::vector<uint8_t> &b, int32_t players, int course)
{
    std::vector<uint8_t> old = b;
    const size_t finish = FinishBlockAt(b, players),
                 version = MissionBlockAt(b, players, course) + WORLD_STATE_VERSION_AT;
    old.erase(old.begin() + (long)finish, old.begin() + (long)(finish + WORLD_STATE_FINISH_BLOCK_BYTES));
    old[version] = old[version + 1] = 0;
    return old;
}

// Every group finished, at times and with flags of every bit pattern (the flag is any byte and the
// time any i32; nothing indexes by them).
inline void FillFinishRecord(void)
{
    MissionRuntimeState *rs = &g_missionFlightRuntimeState;
    for (int32_t g = 0; g < MISSION_MAX_FLIGHT_GROUPS; g++) {
        rs->groupFinishSeconds[g] = (int32_t)(0x80000000u + 0x01010101u * (uint32_t)g);
        rs->groupFinished[g] = (uint8_t)(255 - g);
    }
}
inline int FinishRecordIsFilled(void)
{
    const MissionRuntimeState *rs = &g_missionFlightRuntimeState;
    for (int32_t g = 0; g < MISSION_MAX_FLIGHT_GROUPS; g++)
        if (rs->groupFinishSeconds[g] != (int32_t)(0x80000000u + 0x01010101u * (uint32_t)g) ||
            rs->groupFinished[g] != (uint8_t)(255 - g))
            return 0;
    return 1;
}
inline int FinishRecordIsEmpty(void)
{
    const MissionRuntimeState *rs = &g_missionFlightRuntimeState;
    for (int32_t g = 0; g < MISSION_MAX_FLIGHT_GROUPS; g++)
        if (rs->groupFinishSeconds[g] || rs->groupFinished[g]) return 0;
    return 1;
}
inline void ClearFinishRecord(void)
{
    MissionRuntimeState *rs = &g_missionFlightRuntimeState;
    memset(rs->groupFinishSeconds, 0, sizeof rs->groupFinishSeconds);
    memset(rs->groupFinished, 0, sizeof rs->groupFinished);
}

}  // namespace world_state_bytes
