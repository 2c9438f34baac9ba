// The battle station's laser: the scripted and automatic target choice and the beam it fires.
#include <gtest/gtest.h>

#include "classic_render/glow_mark.h"
#include "classic_render/render_state.h"
#include "mission/player.h"
#include "mission/station_laser_fixture.h"

namespace {

using namespace flight_world;

// Gives the cases one call that makes a fresh choice on the fixture's station and reports it as a
// slot number, or -1 when nothing was chosen.
class LaserTarget : public StationLaser {
   protected:
    int32_t choose()
    {
        // A running shot blocks a new choice, so the flag is cleared first; after the call it
        // tells whether a target was found. The stored target alone can't tell, since a failed
        // choice leaves the old value in place.
        laser->firing = 0;
        Tarnhold_SelectLaserTarget(OBJECT_SLOT_NONE);
        return laser->firing ? laser->target : -1;
    }
};

// The list position moves past skipped entries too: group 7 is passed over, group 5 gives slot 6,
// and the position ends at 2, equal to the count, so the second choice is automatic.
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
    // The rival TARGET has size 500, so slot 2 wins at 600 and at 500 but loses at 499. Genus 4
    // and side 1 lose even at 600, which shows that both are checked apart from size.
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
    // 900 beats TARGET's 500, so by size alone slot 2 would be chosen; only the covered line can
    // rule it out.
    g_modelTypeTable[12].value = 900;
    // Side points along +y, forward along -x and up along +z, which lays the hull's 5,000 on the
    // line between the dish and the craft at y 20,000.
    mobiles[2].axes[OBJECT_AXIS_SIDE][0] = 0, mobiles[2].axes[OBJECT_AXIS_SIDE][1] = 32767;
    mobiles[2].axes[OBJECT_AXIS_FORWARD][2] = 0, mobiles[2].axes[OBJECT_AXIS_FORWARD][0] = -32767;
    mobiles[2].axes[OBJECT_AXIS_UP][1] = 0, mobiles[2].axes[OBJECT_AXIS_UP][2] = 32767;
    EXPECT_EQ(choose(), TARGET);

    // A zero object type empties a slot, so no candidate is left for the automatic choice.
    for (int32_t s : {2, (int32_t)TARGET, (int32_t)CROSSER, (int32_t)ASIDE}) table[s].objectType = 0;
    laser->target = 4095;
    EXPECT_EQ(choose(), -1);
    EXPECT_EQ(laser->target, 4095) << "the reset value stays";
    Tarnhold_FireLaserAtTarget();
    EXPECT_EQ(laser->fired, 0) << "no target: no beam";
}

TEST_F(LaserTarget, TheBeamLeavesTheDishTowardTheTarget)
{
    // Camera 1,000 plus the stored -1,000 puts the dish at world x 0, where the beam must start.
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
    // The aim point is 19,500, while the beam distance below keeps the full 20,000 to the target's
    // centre.
    EXPECT_EQ(laser->aimPoint[0], 20000 - 500) << "short of the target by its size";
    EXPECT_FLOAT_EQ(laser->beamDistance, 20000.0f);
    EXPECT_EQ(Tarnhold_LaserBeam(laser), b);
    // With the flag set, even a slot passed in by the caller must not replace the running shot's
    // target.
    laser->firing = 1;
    Tarnhold_SelectLaserTarget(ASIDE);
    EXPECT_EQ(laser->target, TARGET) << "nothing changes while a shot runs";
}

// The station's internal beam segments burn what they strike but leave no glow mark on it; a
// laser striking the same craft does. The craft's shields are up, so every strike that may mark
// it queues its shield flash.
TEST_F(StationLaser, AnInternalBeamSegmentLeavesNoGlowMarkOnThePlayersCraft)
{
    const int32_t saved_hardware = g_useHardware3D;
    const uint8_t saved_effects = g_hitEffectsEnabled, saved_side_effects = g_flightSideEffectsEnabled;
    g_useHardware3D = 1, g_hitEffectsEnabled = 1, g_flightSideEffectsEnabled = 1;
    g_flightCollisionsEnabled = 1;
    g_elapsedTicks = 8;
    g_localPlayer = 0;
    g_players[0].craftSlot = CROSSER;
    table[CROSSER].ownerPlayer = 0;
    // A long countdown keeps the proximity lists from being refreshed during the step, so the one
    // filled by hand below stands.
    for (int32_t s : {(int32_t)TARGET, (int32_t)CROSSER, (int32_t)ASIDE}) mobiles[s].proximity.refreshCountdown = 30000;
    struct Case {
        uint16_t type;
        int16_t strength;
        int requests;
    } cases[] = {{550, 1, 0}, {280, 0, 1}};
    for (const Case &k : cases) {
        GlowMark_ClearPendingRequests();
        crafts[CROSSER].shieldBank[0] = crafts[CROSSER].shieldBank[1] = 500;
        // Shields count negatively, so the figure rises whether a strike drains a shield bank or
        // reaches the hull.
        const int32_t before = damage(CROSSER) - 1000;  // damage less shields
        // From 800 short of the craft to its centre in this step.
        ObjectSlot *o = place(33, k.type, 7, 10000, 0, 0);
        o->strength = k.strength;
        MobileObject *m = give_mobile(33);
        m->prevWorldPos[0] = 10000 - 800;
        m->strength = 50;
        m->motionClass = 1;
        m->link = 0;
        m->ownerSlot = OBJECT_SLOT_NONE;
        // The craft is entered as the object's one neighbour by hand, as the collision step looks
        // for what it may strike in this list.
        m->proximity.count = 1, m->proximity.slots[0] = CROSSER, m->proximity.contactTicks[0] = 0;
        m->proximity.refreshCountdown = 30000;
        collide_collisions();
        EXPECT_GT(damage(CROSSER) - crafts[CROSSER].shieldBank[0] - crafts[CROSSER].shieldBank[1], before)
            << k.type << ": the strike lands";
        int requests = 0;
        // The list is walked as well as the counter read, so a counter that disagrees with the
        // queued requests shows up.
        for (const GlowMarkRequest *r = states[CROSSER].glowMarkRequests; r; r = r->next) ++requests;
        EXPECT_EQ(requests, k.requests) << k.type;
        EXPECT_EQ(states[CROSSER].glowMarkRequestsPending, k.requests) << k.type;
    }
    GlowMark_ClearPendingRequests();
    g_useHardware3D = saved_hardware;
    g_hitEffectsEnabled = saved_effects, g_flightSideEffectsEnabled = saved_side_effects;
}

}  // namespace
