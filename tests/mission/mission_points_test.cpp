// Mission points, formation places and order times.
#include <gtest/gtest.h>
#include <string.h>

#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "support/flight_world.h"

namespace {

using flight_world::give_mobile;
using flight_world::mission_group;
using flight_world::place;
using flight_world::World;

// Checks how missions turn stored codes into times and world positions: order-time codes, point
// codes that name an object slot, start point or waypoint, and the places of a formation or static
// grid. The resolving functions return their position through the globals worldlocx, worldlocy and
// worldlocz, which Expect compares. Many rows end at start point 0 of the group, the fallback when
// a code, region, order or place does not exist.
TEST(OrderTime, CodesDecodeInThreeSteps)
{
    // Codes up to 20 are seconds, the next ones add 5 seconds each and those above 196 add 10. So
    // 195 gives 20 + 175 × 5 = 895, and 255 gives 900 + 59 × 10 = 1490.
    const int32_t cases[][2] = {{0, 0}, {19, 19}, {20, 20}, {21, 25}, {195, 895}, {196, 900}, {255, 1490}};
    for (const auto &c : cases) EXPECT_EQ(Mission_DecodeOrderTime((uint8_t)c[0]), c[1]) << c[0];
    // 1 × 3600 + 2 × 60 + 3 = 3723.
    EXPECT_EQ(Mission_GameTimeToSeconds(1, 2, 3), 3723);
}

class Points : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        g = mission_group(0, 1, 0);
        // A file unit is 256 world units and y changes sign, so this point lies at (256, -512,
        // 768). The last value marks the point as present.
        g->startPoints[0] = {1, 2, 3, 1};
        g->startPoints[2] = {10, 20, 30, 1};
        // The first index is the region and the second the order; the lookup needs both to reach
        // this waypoint.
        g->orders[1][2].waypoints[1] = {-4, 5, -6, 1};
        g->orders[0][0].waypoints[3] = {7, 8, 9, 1};
    }
    static void Expect(int32_t x, int32_t y, int32_t z, const char *what)
    {
        EXPECT_EQ(worldlocx, x) << what;
        EXPECT_EQ(worldlocy, y) << what;
        EXPECT_EQ(worldlocz, z) << what;
    }
    FlightGroup *g = nullptr;
};

TEST_F(Points, CodesNameSlotsStartPointsAndWaypoints)
{
    // An object's position is already in world units, so it comes back unscaled.
    place(6, 5, 2, 111, 222, 333);
    // A code without the top bit is an object slot. From 0x8000, codes 0 to 3 are start points and
    // 4 onwards waypoints, so 0x8005 is waypoint 1 and 0x800C would be waypoint 8. Code 0x8000
    // itself follows the group's current point.
    struct Case {
        uint16_t code, current;
        int32_t region, order;
        int32_t x, y, z;
    } cases[] = {
        {6, 0x8000, 0, 0, 111, 222, 333},
        {0x8002, 0x8000, 0, 0, 2560, -5120, 7680},
        {0x8000, 0x8002, 0, 0, 2560, -5120, 7680},
        {0x8000, 0x8005, 1, 2, -1024, -1280, -1536},  // the current point is waypoint 1
        {0x8005, 0x8000, 1, 2, -1024, -1280, -1536},
        {0x8005, 0x8000, 4, 2, 256, -512, 768},  // no such region: start point 0
        {0x8005, 0x8000, 1, 4, 256, -512, 768},  // no such order
        {0x800C, 0x8000, 1, 2, 256, -512, 768},  // waypoint 8 does not exist
        {0x8000, 0x0007, 0, 0, 256, -512, 768},  // a current point that is no point code
    };
    for (const Case &c : cases) {
        g_missionFgStats[0].currentPoint = c.current;
        // -1 is no expected coordinate, so a call that leaves the globals unwritten fails.
        worldlocx = worldlocy = worldlocz = -1;
        Mission_ResolveObjectOrMissionPointWorldLoc(c.code, 0, c.region, c.order);
        // The row's index is the label, which tells the failing row in the output.
        Expect(c.x, c.y, c.z, testing::PrintToString(&c - cases).c_str());
    }
}

TEST_F(Points, FormationPlacesBesideARestingLeader)
{
    const int32_t type = 40;
    // The extents are found through a chain: craft type 1 of the group to object type 40, then to
    // model definition 7.
    g_objectTypeTables[1] = type;
    g_modelTypeTable[type].model_def = 7;
    // Index 0 is the extent across, 1 up and 2 along the flight direction.
    g_modelDefs[7].scaledSize[0] = 100, g_modelDefs[7].scaledSize[1] = 50, g_modelDefs[7].scaledSize[2] = 200;
    place(3, type, 2, 0, 0, 0);
    MobileObject *leader = give_mobile(3);
    memset(leader->axes, 0, sizeof leader->axes);  // flying along +y, up +z
    // 32767 is the largest 16-bit value and stands for 1.0, so the axes are the plain world axes.
    leader->axes[OBJECT_AXIS_SIDE][0] = 32767;
    leader->axes[OBJECT_AXIS_FORWARD][1] = 32767;
    leader->axes[OBJECT_AXIS_UP][2] = 32767;
    g->formationSpacing = 1;
    // With spacing 1 a place is worth twice the extent. Place 1 of formation 0 lies 200 across and
    // 400 back, at (456, -912, 768).
    struct Case {
        uint8_t formation, place;
        uint16_t speed;
        int32_t x, y, z;  // offset from start point 0 (256, -512, 768)
    } cases[] = {
        {0, 1, 0, 1 * 100 * 2, -1 * 200 * 2, 0},  // across and back
        {1, 2, 0, -2 * 100 * 2, 1 * 200 * 2, -1 * 50 * 2},
        {0, 1, 5, 0, 0, 0},    // a moving leader: the plain point
        {200, 1, 0, 0, 0, 0},  // no such formation
        {0, 6, 0, 0, 0, 0},    // no such place
    };
    for (const Case &c : cases) {
        g->formation = c.formation;
        leader->speed = c.speed;
        Mission_ResolveFormationSlotWorldLoc(0, c.place, 3);
        Expect(256 + c.x, -512 + c.y, 768 + c.z, testing::PrintToString(&c - cases).c_str());
    }
    Mission_ResolveFormationSlotWorldLoc(0, 1, OBJECT_SLOT_NONE);
    Expect(256, -512, 768, "no leader");
    // Spacing 0 adds half the extents across and up and a quarter along.
    g->formation = 0, g->formationSpacing = 0, leader->speed = 0;
    Mission_ResolveFormationSlotWorldLoc(0, 1, 3);
    Expect(256 + 100 + 50, -512 - 200 - 50, 768, "spacing 0");
    g_objectTypeTables[1] = 0;
}

// The group's status picks the plane of the grid: 0 spreads over x and y, 1 over y and z, 2 over x
// and z, and 3 does not spread. Neighbours are 64 file units apart. Place 5 of a grid of 3 is row
// 1, column 2, so under status 0 it moves 64 along x and stays level in y.
TEST_F(Points, StaticGridsSpreadFromStartPointZero)
{
    const int32_t type = 41;
    g_objectTypeTables[1] = type;
    g_modelTypeTable[type].type_flags = 0x80;
    g_modelTypeTable[type].type_class = 8;
    g->craftCount = 3;  // 3 × 3 places, centred on the point
    struct Case {
        uint8_t status;
        int32_t place;
        int32_t x, y, z;
    } cases[] = {
        {0, 0, 1 - 64, -2 - 64, 3}, {0, 5, 1 + 64, -2 + 0, 3}, {1, 5, 1, -2 + 0, 3 + 64},
        {2, 7, 1 + 0, -2, 3 + 64},  {3, 8, 1, -2, 3},          {0, 9, 1, -2, 3},  // beyond the grid: the group's point
    };
    for (const Case &c : cases) {
        g->status = c.status;
        Mission_ResolveFormationSlotWorldLoc(0, c.place, OBJECT_SLOT_NONE);
        Expect(c.x * 256, c.y * 256, c.z * 256, testing::PrintToString(&c - cases).c_str());
    }
    // The spread depends on the type class: in class 9 even place 4 of the same group gets the
    // plain point.
    g_modelTypeTable[type].type_class = 9;
    Mission_ResolveFormationSlotWorldLoc(0, 4, OBJECT_SLOT_NONE);
    Expect(256, -512, 768, "class 9");
    g_objectTypeTables[1] = 0;
}

}  // namespace
