// The player cameras: the chase camera's pull-back by the model extent, repeating fly-bys, the
// cockpit jolt, hyperspace offsets, and the playback camera that leaves the player's block alone.
#include <gtest/gtest.h>
#include <string.h>

#include "gamedata/model/model_bounds.h"
#include "support/flight_world.h"

namespace {

using namespace flight_world;

// Player 0 flies the craft in object slot 1, which stands at the origin, so an expected camera
// position is also its offset from the craft. The bounds tables are globals, so they are cleared
// before and after each test.
class Camera : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        ModelBounds_ClearCache();
        memset(g_modelBoundsMin, 0, sizeof g_modelBoundsMin);
        memset(g_modelBoundsMax, 0, sizeof g_modelBoundsMax);
        // The craft at the origin, level, nose along +y.
        place(1, TYPE, 0, 0, 0, 0);
        table[1].pitch = 0x4000;
        give_mobile(1);
        g_players[0].craftSlot = 1;
        g_players[0].participation = 1;
        g_players[0].camera.camObject = 1;
        g_modelTypeTable[TYPE].model_def = 0xFFFF;  // no cockpit eye point
        // One camera update stands for 8 ticks; the fly-by test counts in these steps.
        g_elapsedTicks = 8;
    }
    void TearDown() override
    {
        memset(g_modelBoundsMin, 0, sizeof g_modelBoundsMin);
        memset(g_modelBoundsMax, 0, sizeof g_modelBoundsMax);
        ModelBounds_ClearCache();
        g_filmPlaybackMode = 0;
        g_filmOverlayActive = 0;
        World::TearDown();
    }
    // Only the y axis gets a size, from 0 to e, so the extent lies along the craft's nose.
    static void extent(int32_t e)
    {
        g_modelBoundsMin[TYPE][1] = 0;
        g_modelBoundsMax[TYPE][1] = (float)e;
    }
    enum { TYPE = 100 };
};

// The pull-back is half the extent plus the camera distance: 20,000 / 2 + 1,024 = 11,024 behind
// the craft, inside the third case's range. For 200,000 the half, 100,000, is halved twice more to
// 25,000, yet the camera still ends about 100,000 back.
TEST_F(Camera, AnExtentOf200000PullsTheChaseCameraBackAbout100000)
{
    struct Case {
        int32_t extent, distance;
        int32_t y_low, y_high, h;
    } cases[] = {
        {200000, 0, -100000, -99900, 25000},   // h halves to 25,000, n = 2
        {20000, 0, -10000, -9990, 10000},      // no halving
        {20000, 1024, -11030, -11010, 10000},  // behind by the camera distance too
    };
    for (const Case &k : cases) {
        extent(k.extent);
        PlayerRecord *p = &g_players[0];
        p->camera.camExternal = 1;
        p->camera.camDistance = k.distance;
        FlightView_UpdatePlayerCamera(0);
        EXPECT_GE(+p->camera.camY, k.y_low) << k.extent;
        EXPECT_LE(+p->camera.camY, k.y_high) << k.extent;
        EXPECT_EQ(g_curModelMaxExtent, k.h);
        EXPECT_EQ(+p->camera.camX, 0);
    }
}

TEST_F(Camera, AThreeSecondFlyByRestartsAfter708Ticks)
{
    extent(100);
    PlayerRecord *p = &g_players[0];
    p->camera.camExternal = 1;
    FlightView_FinishCameraFocusTransition(0, 3);
    PlayerCameraBlock b;
    FlightView_LoadCameraBlock(0, &b);
    ASSERT_EQ(+b.flybyTicks, 1);
    ASSERT_EQ(+b.flybySeconds, 3);
    int frames = 0;
    // The limit of 200 ends the loop if the pass never restarts. The break comes before the
    // increment, so frames is the index of the restarting update: after 88 updates the count is
    // 705, and the 89th takes it past 708 and back to 1.
    for (; frames < 200; ++frames) {
        FlightView_UpdatePlayerCamera(0);
        FlightView_LoadCameraBlock(0, &b);
        if (b.flybyTicks == 1) break;
        ASSERT_LE(+b.flybyTicks, 708) << "a pass never runs past 3 x 236 ticks";
    }
    EXPECT_EQ(frames, 88) << "1 + 89 x 8 = 713 is the first count past 708";
}

// The jolt is in sixteenths of a unit: 160 gives 10, -32 gives -2, and 15 gives 0. Hyperspace
// state 2 moves the camera ahead by 16 per tick. State 3 runs that down to tick 236, so tick 200
// leaves 36 x 16 = 576, and past 236 it stays at 0 instead of going negative.
TEST_F(Camera, TheCockpitAddsTheJoltAndHyperspaceMovesTheCamera)
{
    PlayerRecord *p = &g_players[0];
    table[1].worldX = 1000;
    p->camera.hitJolt[0] = 160, p->camera.hitJolt[1] = -32, p->camera.hitJolt[2] = 15;
    FlightView_UpdatePlayerCamera(0);
    EXPECT_EQ(+p->camera.camX, 1000 + 10);
    EXPECT_EQ(+p->camera.camY, -2);
    EXPECT_EQ(+p->camera.camZ, 0);
    // Cleared so that the y values below hold the hyperspace offset alone.
    memset(p->camera.hitJolt, 0, sizeof p->camera.hitJolt);
    struct Case {
        uint8_t state;
        int32_t ticks, dy;
    } cases[] = {{2, 10, 160}, {3, 200, 36 * 16}, {3, 236, 0}, {3, 300, 0}};
    for (const Case &k : cases) {
        p->hyperspaceState = k.state;
        p->hyperspaceTimer = k.ticks;
        FlightView_UpdatePlayerCamera(0);
        EXPECT_EQ(+p->camera.camY, k.dy) << +k.state << " " << k.ticks;
    }
    p->hyperspaceState = 0;
}

TEST_F(Camera, ThePlaybackCameraLeavesThePlayersBlockByteForByte)
{
    extent(2000);
    PlayerRecord *p = &g_players[0];
    p->camera.camX = 123, p->camera.camY = 456, p->camera.camZ = 789;
    // The player's own view differs from the overlay's external one, so a mix-up of the two blocks
    // would show.
    p->camera.camExternal = 0;
    p->mapViewMode = 1;
    uint8_t before[sizeof(PlayerRecord)];
    memcpy(before, p, sizeof before);
    g_filmPlaybackMode = 2;
    g_filmOverlayActive = 1;
    memset(&g_filmOverlayViewState, 0, sizeof g_filmOverlayViewState);
    g_filmOverlayViewState.camObject = 1;
    g_filmOverlayViewState.camLookAtObject = 0xFFFF;
    g_filmOverlayViewState.camExternal = 1;
    g_filmOverlayViewState.camDistance = 500;
    FlightView_UpdatePlaybackCamera(0);
    EXPECT_EQ(memcmp(before, p, sizeof before), 0);
    // Half of 2,000 plus the distance of 500 puts the camera near -1,500; the pull-back without
    // the distance would not get past -1,000.
    EXPECT_LT(+g_filmOverlayViewState.camY, -1000) << "the overlay's own camera moved behind the craft";
    // Without the overlay open nothing happens at all.
    g_filmOverlayActive = 0;
    g_filmOverlayViewState.camY = 0;
    FlightView_UpdatePlaybackCamera(0);
    EXPECT_EQ(+g_filmOverlayViewState.camY, 0);
}

}  // namespace
