// A game-data folder for the mission tests: mission files written by the project's writer and
// loaded through the game's file calls, with the loaded records and text handles reset.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "flight/flight.h"
#include "formats/file_tree.h"
#include "formats/mission_writer.h"
#include "gamedata/linez.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "mission/mission.h"
#include "support/test_support.h"

namespace mission_test {

class MissionFiles : public ::testing::Test {
   protected:
    void SetUp() override
    {
        ASSERT_TRUE(velmora_test::InitVfsAt(&vfs, dir.path()));
        Linez_FreeDict();
        g_filmPlaybackMode = 0;
        Mission_FreeOverrideStringHandles();
        memset(&g_missionHeader, 0, sizeof g_missionHeader);
        live_handles = g_memHandleStats.live;
    }
    void TearDown() override
    {
        Mission_FreeOverrideStringHandles();
        EXPECT_EQ(g_memHandleStats.live, live_handles) << "text handles left behind";
        Linez_FreeDict();
        // The file layer must not keep this fixture's file system past it.
        File_SetVfs(nullptr);
        KelvoVfs_DeinitInternal(&vfs);
    }
    // Writes the mission as MISSIONS/<name> and loads it by its backslash path.
    int32_t Load(const std::vector<uint8_t> &bytes, const std::string &name = "T1M1.VYX")
    {
        EXPECT_TRUE(formats::WriteFile(dir.path(), "MISSIONS/" + name, bytes));
        return Mission_LoadFile(("MISSIONS\\" + name).c_str());
    }
    int32_t Load(const formats::MissionFile &m, const std::string &name = "T1M1.VYX")
    {
        return Load(formats::MissionBytes(m), name);
    }
    static std::string Text(MemHandle handle)
    {
        if (!handle) return "";
        std::string text = (const char *)Memory_LockHandle(handle);
        Memory_UnlockHandle(handle);
        return text;
    }

    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
    int32_t live_handles = 0;
};

// A mission of the format with one group, one message in slot 0, three goals and a present
// record for each team.
inline formats::MissionFile Basic(int16_t format)
{
    formats::MissionFile m = formats::MissionEmpty(format);
    m.groups.push_back(formats::MissionGroupRecord(m));
    m.messages.push_back({0, formats::MissionMessageRecord(m)});
    for (int t = 0; t < 10; t++) {
        for (int g = 0; g < 3; g++) m.goals[t].push_back(formats::MissionGoalRecord(m));
        m.teams[t] = formats::MissionTeamRecord();
    }
    return m;
}

// The file record of a group laid out in memory (the file holds all but boundPlayer).
inline std::vector<uint8_t> GroupBytes(const FlightGroup &g)
{
    const uint8_t *bytes = (const uint8_t *)&g;
    return std::vector<uint8_t>(bytes, bytes + formats::kMissionGroupBytes);
}

}  // namespace mission_test
