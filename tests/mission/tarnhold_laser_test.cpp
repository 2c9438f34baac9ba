// The battle station's laser: the scripted and automatic target choice and the beam it fires.
#include <gtest/gtest.h>

#include "mission/station_laser_fixture.h"

namespace {

using namespace flight_world;

class LaserTarget : public StationLaser {
   protected:
    int32_t choose()
    {
        laser->firing = 0;
        Tarnhold_SelectLaserTarget(OBJECT_SLOT_NONE);
        return laser->firing ? laser->target : -1;
    }
};

TEST_F(LaserTarget, TheScriptedListFirstSkippingGroupsWithoutAnObject)
{
    place(6, 11, 2, 30000, 0, 0)->flightGroup = 5;
    laser->scriptedTargets[0] = 7;  // no object flies in group 7
    laser->scriptedTargets[1] = 5;
    laser->scriptedTargetCount = 2;
    EXPECT_EQ(choose(), 6);
    EXPECT_EQ(laser->nextScriptedTarget, 2);
    EXPECT_EQ(choose(), TARGET) << "after the list the automatic choice";
}

TEST_F(LaserTarget, TheBiggestVisibleCraftOfTheFirstGeneraOnAnotherSide)
{
    struct Case {
        uint8_t genus, iff;
        int32_t size;
        int chosen;
    } cases[] = {{2, 0, 600, 1}, {3, 2, 600, 1}, {4, 0, 600, 0}, {2, 1, 600, 0}, {2, 0, 500, 1}, {2, 0, 499, 0}};
    for (const Case &k : cases) {
        place(2, 12, k.genus, 0, 20000, 0)->flightGroup = 1;
        give_craft(2);
        formats::OptWriter w;
        combat_world::CubeMesh(w, 100, 0);
        Place(12, w);
        g_modelTypeTable[12].value = k.size;
        g_missionFlightGroups[1].iff = k.iff;
        EXPECT_EQ(choose(), k.chosen ? 2 : TARGET)
            << +k.genus << " " << +k.iff << " " << k.size << " (equal sizes: the lower slot)";
        EXPECT_EQ(laser->targetType, k.chosen ? 12 : 10);
    }
}

TEST_F(LaserTarget, ACraftSeenThroughItsOwnModelIsPassedOverAndNoCandidateChangesNothing)
{
    // A long hull reaching toward the dish beyond its size covers the line to it.
    formats::OptWriter w;
    combat_world::BoxMesh(w, 5000, 100, 100, 0);
    Place(12, w);
    place(2, 12, 2, 0, 20000, 0)->flightGroup = 0;
    memset(give_craft(2)->componentHp, 255, sizeof crafts[2].componentHp);
    table[2].yaw = 0;
    g_modelTypeTable[12].value = 900;
    mobiles[2].axes[OBJECT_AXIS_SIDE][0] = 0, mobiles[2].axes[OBJECT_AXIS_SIDE][1] = 32767;
    mobiles[2].axes[OBJECT_AXIS_FORWARD][2] = 0, mobiles[2].axes[OBJECT_AXIS_FORWARD][0] = -32767;
    mobiles[2].axes[OBJECT_AXIS_UP][1] = 0, mobiles[2].axes[OBJECT_AXIS_UP][2] = 32767;
    EXPECT_EQ(choose(), TARGET);

    for (int32_t s : {2, (int32_t)TARGET, (int32_t)CROSSER, (int32_t)ASIDE}) table[s].objectType = 0;
    laser->target = 4095;
    EXPECT_EQ(choose(), -1);
    EXPECT_EQ(laser->target, 4095) << "the reset value stays";
    Tarnhold_FireLaserAtTarget();
    EXPECT_EQ(laser->fired, 0) << "no target: no beam";
}

TEST_F(LaserTarget, TheBeamLeavesTheDishTowardTheTarget)
{
    g_players[0].camera.camX = 1000;  // the dish is stored relative to the camera
    laser->origin[0] = -1000;
    EXPECT_EQ(choose(), TARGET);
    Tarnhold_FireLaserAtTarget();
    ASSERT_EQ(laser->fired, 1);
    const ObjectSlot *b = &table[laser->beam];
    EXPECT_EQ(b->objectType, 306);
    EXPECT_EQ(b->genus, 7);
    EXPECT_EQ(b->worldX, 0);
    EXPECT_EQ(b->yaw, 0x4000) << "heading along +x";
    EXPECT_EQ(b->mobileObject->moveDir[0], 32767);
    EXPECT_EQ(b->mobileObject->strength, 1000000u);
    EXPECT_EQ(b->mobileObject->lifetime, 2360u);
    EXPECT_EQ(b->mobileObject->originType, 487);
    EXPECT_EQ(laser->aimPoint[0], 20000 - 500) << "short of the target by its size";
    EXPECT_FLOAT_EQ(laser->beamDistance, 20000.0f);
    EXPECT_EQ(Tarnhold_LaserBeam(laser), b);
    laser->firing = 1;
    Tarnhold_SelectLaserTarget(ASIDE);
    EXPECT_EQ(laser->target, TARGET) << "nothing changes while a shot runs";
}

}  // namespace
