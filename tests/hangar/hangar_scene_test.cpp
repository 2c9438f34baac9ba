// The hangar view's frame: stars through the mouth and the backdrops of the mission outside.
#include <gtest/gtest.h>

#include <vector>

#include "classic_render/render_scene_core.h"
#include "combat/starfield.h"
#include "flight/flight_display.h"
#include "hangar/hangar.h"
#include "host/runtime/random.h"
#include "mission/mission.h"
#include "support/flight_world.h"

namespace {

using namespace flight_world;

enum { W = 320, H = 240, MISSION_REGION = 1, HANGAR_REGION = 3 };

class HangarScene : public World {
   protected:
    std::vector<uint16_t> frame = std::vector<uint16_t>((size_t)W * H, 0);
    int32_t pitch = 2 * W;

    void SetUp() override
    {
        World::SetUp();
        g_missionHeader.missionKind = 0;
        // The frame's surface is held locked around the view, as the flight display nests it.
        g_surfaceLockCount = 1;
        software_star_frame(frame.data(), &pitch, W, H, 160);
        memset(g_camMat, 0, sizeof g_camMat);
        g_camMat[0][0] = 32767, g_camMat[1][2] = -32767, g_camMat[2][1] = 32767;  // level along +y
        g_starDensity = 1;
        GameRand_SetSecondarySeed(77);
        FlightStarfield_Init();
        g_localPlayer = 0;
        g_hangarSavedMissionRegionIdx = MISSION_REGION;
        g_hangarSceneRegionIdx = HANGAR_REGION;
        g_players[0].region = HANGAR_REGION;
        // One software-skipped ring backdrop in each region: a visit marks it unplaced.
        for (int32_t r : {MISSION_REGION, HANGAR_REGION}) {
            g_backdropCountByRegion[r] = 1;
            g_backdropRecordsByRegion[r][0] = BackdropRecord{};
            g_backdropRecordsByRegion[r][0].backdropFlags = 2;
            g_backdropRecordsByRegion[r][0].viewZ = 5;
        }
    }
    void TearDown() override
    {
        FlightStarfield_Shutdown();
        for (int32_t r : {MISSION_REGION, HANGAR_REGION}) g_backdropCountByRegion[r] = 0;
        g_surfaceLockCount = 0;
        g_flightSwFramebufferBase = nullptr;
        g_flightLinePitchPtr = nullptr;
        World::TearDown();
    }
    int lit_pixels() const
    {
        int n = 0;
        for (uint16_t p : frame) n += p != 0;
        return n;
    }
};

TEST_F(HangarScene, DrawsTheStarsAndTheBackdropsOfTheRegionOutside)
{
    Hangar_RenderScene();
    EXPECT_GT(lit_pixels(), 20) << "the star field shows through the mouth";
    EXPECT_EQ(g_surfaceLockCount, 1) << "the view's lock is given back";
    EXPECT_EQ(g_backdropRecordsByRegion[MISSION_REGION][0].viewZ, -1) << "the mission region's backdrops";
    EXPECT_EQ(g_backdropRecordsByRegion[HANGAR_REGION][0].viewZ, 5) << "not the hangar region's";
    EXPECT_EQ(g_players[0].region, HANGAR_REGION) << "the player is back in the hangar region";
}

TEST_F(HangarScene, ABattleStationMissionShowsNoStars)
{
    g_missionHeader.missionKind = 5;
    Hangar_RenderScene();
    EXPECT_EQ(lit_pixels(), 0);
}

}  // namespace
