// The camera keys as a player presses them: each key goes through the action keys and the camera
// is rebuilt after it, so what the keys write is what the cameras read. External view and back,
// the detached camera, looking back, the map and back, the camera on the target; back in the
// cockpit the keypad look and a turret still work.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "gamedata/model/model_bounds.h"
#include "support/flight_world.h"
#include "support/input_devices.h"

namespace {

using namespace flight_world;

enum { TYPE = 100, OWN = 3, TARGET = 5, SIZE = 100 };
enum { OWN_X = 1000, OWN_Y = 2000, OWN_Z = 300, TARGET_X = 1500, TARGET_Y = 9000, TARGET_Z = 700 };
enum { KEY_EXTERNAL = 0x2F, KEY_DETACH = 0x2A, KEY_LOOK_BACK = 0xB2, KEY_MAP = 0x6D, KEY_ON_TARGET = 0x94 };

class CameraKeys : public World {
   protected:
    PlayerRecord *p = nullptr;
    CraftRecord *c = nullptr;
    void SetUp() override
    {
        World::SetUp();
        ModelBounds_ClearCache();
        memset(g_modelBoundsMin, 0, sizeof g_modelBoundsMin);  // no extent: no pull-back
        memset(g_modelBoundsMax, 0, sizeof g_modelBoundsMax);
        open_mission_world(2);
        mission_group(0, 1, 0)->boundPlayer = 0;
        mission_group(1, 1, 1);
        mission_type(1, TYPE, 0);
        g_modelTypeTable[TYPE].value = SIZE;
        // The own craft, level, nose along +y; the target ahead, nose along +x.
        c = group_craft(OWN, 0, TYPE);
        table[OWN].worldX = OWN_X, table[OWN].worldY = OWN_Y, table[OWN].worldZ = OWN_Z;
        table[OWN].pitch = 0x4000;
        table[OWN].mobileObject->orientDirty = 1;
        c->modelDefIndex = 1;
        c->systemFlags = c->systemFlagsWorking = c->equipmentFlags = 0xFFFF;
        c->turnRateYaw = c->turnRatePitch = 0x4000;
        c->loadFactor = 0xFFFF;
        c->laserRate = c->shieldRate = 2;
        c->carriedObject = OBJECT_SLOT_NONE;
        group_craft(TARGET, 1, TYPE);
        table[TARGET].worldX = TARGET_X, table[TARGET].worldY = TARGET_Y, table[TARGET].worldZ = TARGET_Z;
        table[TARGET].pitch = 0x4000, table[TARGET].yaw = 0x4000;
        table[TARGET].mobileObject->orientDirty = 1;
        p = &g_players[0];
        p->participation = 1;
        p->flightGroup = 0;
        ASSERT_EQ(Player_BindToAvailableCraft(0, 0xFFFF, 0, 1), 0);
        ASSERT_EQ(+p->craftSlot, OWN);
        p->target = TARGET;
        p->lookEnabled = p->lookPilotAllowed = p->lookGunnerAllowed = 1;
        p->hud.hudOn = 1;
        g_activeFlightPlayerCount = 1;
        g_elapsedTicks = 8;
        g_simStepScale = 29;
        FlightView_UpdatePlayerCamera(0);
    }
    void TearDown() override
    {
        memset(g_modelBoundsMin, 0, sizeof g_modelBoundsMin);
        memset(g_modelBoundsMax, 0, sizeof g_modelBoundsMax);
        ModelBounds_ClearCache();
        input_devices::release_keys();
        World::TearDown();
    }
    // The key through the action keys, then the camera as the next frame builds it.
    void press(uint16_t key)
    {
        g_currentActionKey = key;
        Flight_ProcessPlayerActions(0);
        FlightView_UpdatePlayerCamera(0);
    }
    // One flight update of the local player with these input bytes, then the camera.
    void update(int8_t x, int8_t y, uint8_t mods = 0)
    {
        uint8_t *in = g_replayInputs[0];
        memset(in, 0, 8);
        in[4] = (uint8_t)x, in[5] = (uint8_t)y, in[7] = mods;
        Flight_UpdateEntity(0);
        FlightView_UpdatePlayerCamera(0);
    }
    void expect_at(int32_t x, int32_t y, int32_t z, const char *what, int32_t slack = 2) const
    {
        EXPECT_NEAR(p->camera.camX, x, slack) << what;
        EXPECT_NEAR(p->camera.camY, y, slack) << what;
        EXPECT_NEAR(p->camera.camZ, z, slack) << what;
    }
    void expect_cockpit(const char *what) const
    {
        EXPECT_EQ(+p->camera.camExternal, 0) << what;
        EXPECT_EQ(+p->camera.camDetached, 0) << what;
        EXPECT_EQ(+p->mapViewMode, 0) << what;
        EXPECT_EQ(+p->camera.camObject, OWN) << what;
        expect_at(OWN_X, OWN_Y, OWN_Z, what);
    }
    // The chase camera: behind the object along its nose (+y for the own craft) by camDistance.
    void expect_chase_behind_own(const char *what) const
    {
        EXPECT_TRUE(p->camera.camExternal || p->camera.camDetached) << what;
        expect_at(OWN_X, OWN_Y - p->camera.camDistance, OWN_Z, what);
    }
};

TEST_F(CameraKeys, ExternalViewAndBackGiveTheCockpitAgain)
{
    expect_cockpit("bound to the craft");
    EXPECT_EQ(+p->camera.camDistance, 1024);
    for (int round = 0; round < 2; ++round) {
        press(KEY_EXTERNAL);
        EXPECT_EQ(+p->camera.camExternal, 1);
        expect_chase_behind_own("external: 1,024 behind the craft");
        press(KEY_EXTERNAL);
        expect_cockpit("back in the cockpit");
    }
}

TEST_F(CameraKeys, TheDetachedCameraZoomsAndOrbitsWhileTheCraftFliesOn)
{
    press(KEY_DETACH);
    EXPECT_EQ(+p->camera.camDetached, 0) << "only the external camera detaches";
    press(KEY_EXTERNAL);
    press(KEY_DETACH);
    ASSERT_EQ(+p->camera.camDetached, 1);
    const uint16_t yaw = table[OWN].yaw;
    // Fire held moves the camera in, and fires nothing while detached.
    const int16_t shots = p->laserShotsFired;
    for (int i = 0; i < 10; ++i) update(0, 0, 1);
    EXPECT_LT(+p->camera.camDistance, 1024) << "fire zooms in";
    EXPECT_GE(+p->camera.camDistance, 80);
    EXPECT_EQ(+p->laserShotsFired, shots);
    expect_chase_behind_own("zoomed in behind the craft");
    // The stick orbits the camera around the craft instead of turning it.
    update(100, 0);
    EXPECT_EQ(+table[OWN].yaw, yaw) << "the craft keeps its heading";
    EXPECT_NE(+p->camera.camLookYaw, 0);
    const double dx = p->camera.camX - OWN_X, dy = p->camera.camY - OWN_Y, dz = p->camera.camZ - OWN_Z;
    EXPECT_NEAR(sqrt(dx * dx + dy * dy + dz * dz), +p->camera.camDistance, 3) << "at the same distance";
    EXPECT_GT(fabs(dx), 1.0) << "but to the side";
    press(KEY_DETACH);
    EXPECT_EQ(+p->camera.camDetached, 0);
    press(KEY_EXTERNAL);
    expect_cockpit("back in the cockpit");
}

TEST_F(CameraKeys, LookingBackRaisesTheChaseCameraAnEighthOfATurn)
{
    press(KEY_EXTERNAL);
    press(KEY_LOOK_BACK);
    EXPECT_EQ(+p->camera.lookFlags, 8);
    EXPECT_EQ(+p->camera.camLookPitch, 8192);
    // The forward row turned up by 45 degrees: the camera sits behind and below the craft.
    const double d = 1024 / sqrt(2.0);
    expect_at(OWN_X, OWN_Y - (int32_t)d, OWN_Z - (int32_t)d, "looking back from outside", 6);
    press(KEY_LOOK_BACK);
    EXPECT_EQ(+p->camera.camLookPitch, 0);
    expect_chase_behind_own("straight behind again");
    press(KEY_EXTERNAL);
    expect_cockpit("back in the cockpit");
    // The cockpit's HUD view state (19) is 16 or more: there looking back does nothing.
    ASSERT_EQ(+p->camera.hudViewState, 19);
    press(KEY_LOOK_BACK);
    EXPECT_EQ(+p->camera.lookFlags, 0);
    EXPECT_EQ(+p->camera.hudViewState, 19);
    expect_at(OWN_X, OWN_Y, OWN_Z, "the cockpit eye");
}

TEST_F(CameraKeys, TheMapHangsOverTheTargetAndLeavingItBindsTheCraftAgain)
{
    press(KEY_MAP);
    EXPECT_EQ(+p->mapViewMode, 0xFF);
    EXPECT_EQ(+p->camera.camObject, 0xFFFF);
    EXPECT_EQ(+p->camera.camExternal, 1);
    EXPECT_EQ(+p->camera.camDetached, 1);
    EXPECT_EQ(+p->camera.camDistance, 16 * SIZE);
    expect_at(TARGET_X, TARGET_Y, 0x40000, "over the target, high up");
    EXPECT_LT(g_camMat[2][2], -32000) << "looking straight down";
    press(KEY_MAP);
    EXPECT_EQ(+p->mapViewMode, 0);
    EXPECT_EQ(+p->craftSlot, OWN);
    expect_cockpit("the craft again");
    EXPECT_EQ(+p->camera.camDistance, 1024);
}

TEST_F(CameraKeys, TheCameraGoesToTheTargetAndBack)
{
    press(KEY_ON_TARGET);
    EXPECT_EQ(+p->camera.camObject, TARGET);
    EXPECT_EQ(+p->camera.camExternal, 1);
    EXPECT_EQ(+p->camera.camDistance, 4 * SIZE);
    // Behind the target along its nose, +x.
    expect_at(TARGET_X - 4 * SIZE, TARGET_Y, TARGET_Z, "behind the target");
    press(KEY_ON_TARGET);
    expect_cockpit("back on the own craft");
}

// After the outside views the cockpit look and a turret act again: nothing is left external.
TEST_F(CameraKeys, BackInTheCockpitTheKeypadLooksAndATurretAims)
{
    for (uint16_t key : {KEY_EXTERNAL, KEY_EXTERNAL, KEY_MAP, KEY_MAP, KEY_ON_TARGET, KEY_ON_TARGET}) press(key);
    expect_cockpit("after every outside view");
    input_devices::hold_keys({SDL_SCANCODE_KP_6});
    update(0, 0);
    input_devices::release_keys();
    EXPECT_EQ(+p->headYaw, 1200) << "keypad 6 turns the look";
    EXPECT_EQ(+p->camera.camLookYaw, 1200);
    EXPECT_GT(g_camMat[2][0], 1000) << "the view turned to the right";
    expect_at(OWN_X, OWN_Y, OWN_Z, "still at the eye");

    p->seat = 1;
    const uint16_t yaw = table[OWN].yaw;
    for (int i = 0; i < 8; ++i) update(100, 50);
    EXPECT_NE(+c->turretAngleB[0], 0) << "the stick turns the turret";
    EXPECT_NE(+c->turretAngleA[0], 0);
    EXPECT_EQ(+table[OWN].yaw, yaw) << "not the craft";
}

}  // namespace
