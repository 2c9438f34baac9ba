// The course's drawing rule: which course objects the local player sees by stage, detail and
// distance. The player's craft flies at the origin in slot 0.
#include <gtest/gtest.h>

#include "hangar/yard.h"
#include "options/game_config.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

class YardDrawing : public World {
   protected:
    enum { CRAFT = 0, OBJECT = 10 };
    void SetUp() override
    {
        World::SetUp();
        memset(&g_yardContext, 0, sizeof g_yardContext);
        g_yardAdvancedCourseTubeFirstObjIdx = g_yardAdvancedCourseTubeLastObjIdx = g_yardAccelRingCullAnchorObjIdx =
            0xFFFF;
        place(CRAFT, 1, 0, 0, 0, 0);
        give_mobile(CRAFT)->containingObject = 0xFFFF;
        fly(CRAFT);
        saved_mode = g_yardChallengeMode;
        saved_lod[0] = g_gameConfig.yard_lod[0], saved_lod[1] = g_gameConfig.yard_lod[1];
    }
    void TearDown() override
    {
        g_yardChallengeMode = saved_mode;
        g_gameConfig.yard_lod[0] = saved_lod[0], g_gameConfig.yard_lod[1] = saved_lod[1];
        memset(&g_yardContext, 0, sizeof g_yardContext);
        World::TearDown();
    }
    void Course(int32_t mode, int32_t stage, uint8_t detail)
    {
        g_yardChallengeMode = mode;
        g_yardContext.players[0].stage = stage;
        g_gameConfig.yard_lod[0] = detail;
    }
    int32_t Shown(uint16_t type, int32_t x = 1000, int32_t slot = OBJECT)
    {
        place(slot, type, 18, x, 0, 0);
        return Yard_ShouldRenderChallengeObject(slot);
    }
    int32_t saved_mode = 0;
    uint8_t saved_lod[2] = {};
};

TEST_F(YardDrawing, TheStageTableOfTheAdvancedCourse)
{
    struct Case {
        int32_t mode, stage;
        uint8_t detail;
        uint16_t type;
        int32_t shown;
    };
    const Case cases[] = {
        {4, 0, 15, 376, 1},                       // the chute mouth before the course
        {4, 0, 15, 379, 0},                       // the compactor is not yet shown
        {4, 3, 10, 389, 0},                       // the return-side ring needs detail 11 on the side-1 rings
        {4, 3, 11, 389, 1},  {4, 6, 2, 384, 0},   // tubes bending up need detail 3 in the centrifuge
        {4, 6, 3, 384, 1},   {4, 9, 20, 380, 0},  // the crossings of the loop show no course object
        {4, 11, 20, 380, 0}, {4, 9, 20, 50, 1},   // objects that are not course structures always show
        {2, 0, 15, 388, 1},                       // the ring courses show every stage's objects
        {7, 8, 10, 391, 0},  {7, 8, 11, 391, 1},
    };
    for (const Case &c : cases) {
        Course(c.mode, c.stage, c.detail);
        EXPECT_EQ(Shown(c.type), c.shown) << "mode " << c.mode << " stage " << c.stage << " type " << c.type;
    }
}

// Rings and junk thin out with distance below full detail; other structures never do.
TEST_F(YardDrawing, RingsAndJunkVanishBeyondTheDetailRange)
{
    struct Case {
        uint8_t detail;
        uint16_t type;
        int32_t x, shown;
    };
    const Case cases[] = {
        {0, 380, 32768, 1},       {0, 380, 32769, 0},       {0, 389, 40000, 0},    {0, 400, 40000, 0},
        {1, 380, 53248, 1},       {1, 380, 53249, 0},       {0, 382, 10000000, 1}, {20, 380, 10000000, 1},
        {20, 405, 2000000000, 1}, {19, 381, 2000000000, 0},
    };
    for (const Case &c : cases) {
        Course(1, 0, c.detail);
        EXPECT_EQ(Shown(c.type, c.x), c.shown) << "detail " << +c.detail << " type " << c.type << " at " << c.x;
    }
    // The far pair's distance saturates instead of wrapping back into range.
    Course(1, 0, 0);
    table[CRAFT].worldX = -2147483548;
    EXPECT_EQ(Shown(380, 2147483548), 0);
}

// The multiplayer detail decides once two players fly.
TEST_F(YardDrawing, MultiplayerFlightsUseTheirOwnDetail)
{
    Course(1, 0, 20);
    g_gameConfig.yard_lod[1] = 0;
    EXPECT_EQ(Shown(380, 100000), 1);
    g_flightPlayerCount = 2;
    EXPECT_EQ(Shown(380, 100000), 0);
}

TEST_F(YardDrawing, StageRefinementsBySlot)
{
    MobileObject *craft = table[CRAFT].mobileObject;
    // Stage 0: the salvage room only above detail 9.
    Course(4, 0, 9);
    EXPECT_EQ(Shown(378), 0);
    Course(4, 0, 10);
    EXPECT_EQ(Shown(378), 1);
    // Stage 1: the compactor is hidden while the craft is still in the chute.
    Course(4, 1, 15);
    place(20, 377, 18, 0, 0, 0);
    craft->containingObject = 20;
    EXPECT_EQ(Shown(379), 0);
    place(20, 378, 18, 0, 0, 0);
    EXPECT_EQ(Shown(379), 1);
    // Stage 5: tubes near the craft's own tube only, fewer at low detail.
    g_yardAdvancedCourseTubeFirstObjIdx = 12, g_yardAdvancedCourseTubeLastObjIdx = 40;
    place(25, 383, 18, 0, 0, 0);
    craft->containingObject = 25;
    Course(4, 5, 15);
    EXPECT_EQ(Shown(383, 1000, 33), 1);
    EXPECT_EQ(Shown(383, 1000, 34), 0);
    EXPECT_EQ(Shown(383, 1000, 16), 0);
    Course(4, 5, 9);  // at most 9 / 3 + 4 = 7 slots away
    EXPECT_EQ(Shown(383, 1000, 32), 1);
    EXPECT_EQ(Shown(383, 1000, 33), 0);
    EXPECT_EQ(Shown(382), 0) << "the smelting room once the craft is past the first tubes";
    craft->containingObject = 16;
    place(16, 383, 18, 0, 0, 0);
    EXPECT_EQ(Shown(382), 1);
    EXPECT_EQ(Shown(388), 0) << "the centrifuge before the last tubes";
    craft->containingObject = 36;
    place(36, 383, 18, 0, 0, 0);
    EXPECT_EQ(Shown(388), 1);
    // Stages 4 and 6: the first and the last tubes.
    Course(4, 4, 15);
    EXPECT_EQ(Shown(383, 1000, 16), 1);
    EXPECT_EQ(Shown(383, 1000, 17), 0);
    Course(4, 6, 15);
    EXPECT_EQ(Shown(383, 1000, 36), 1);
    EXPECT_EQ(Shown(383, 1000, 35), 0);
}

// Crossing between the sides of the loop, rings near the anchor asteroid are hidden.
TEST_F(YardDrawing, CrossingRingsNearTheAnchorAreHidden)
{
    Course(2, 9, 20);
    EXPECT_EQ(Shown(380, 1000), 1) << "without an anchor";
    place(30, 393, 18, 0, 0, 0);
    g_yardAccelRingCullAnchorObjIdx = 30;
    EXPECT_EQ(Shown(380, 46079), 0);
    EXPECT_EQ(Shown(381, 46080), 1);
    EXPECT_EQ(Shown(394, 1000), 1) << "junk is not a ring";
    Course(2, 10, 20);
    EXPECT_EQ(Shown(389, 1000), 0);
}

}  // namespace
