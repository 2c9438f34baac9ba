// The hangar view's frame: stars through the mouth and the backdrops of the mission outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "classic_render/render_scene_core.h"
#include "classic_render/renderer.h"
#include "combat/starfield.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_map.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_mesh.h"
#include "hangar/hangar.h"
#include "hangar/hangar_internal.h"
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

namespace {

// The hangar built around the player's type-4 craft at (1000, 2000, 300), the player inside.
class HangarShots : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        open_hangar_world(4);
        saved_entries = g_renderObjectListEntries;
        g_renderObjectListEntries = entries;
        SetFlightViewport(640, 480, 1, 0);
        g_projScaleInt = 512;
        // The extents their models' loads give: 300 the props and craft, 4,000 the hangar.
        for (uint16_t t : hangar_model_types) g_modelTypeTable[t].value = t == 308 ? 4000 : 300;
        g_modelTypeTable[4].value = 300;
        g_flightExitRequest = 0;
        Math_SeedRandom(77);
        // The sizes the near-craft shot reads: the hangar 1,800 high, the type-1 craft 300 long.
        for (int32_t t : {1, 308}) {
            g_modelBoundsCached[t] = 1;
            const float half[3] = {100, t == 1 ? 150.0f : 2000.0f, t == 1 ? 40.0f : 900.0f};
            for (int k = 0; k < 3; k++) g_modelBoundsMin[t][k] = -half[k], g_modelBoundsMax[t][k] = half[k];
        }
        Hangar_SetupReadyScene();
        ASSERT_EQ(g_hangarBackdropObjectType, 308);
        ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
        ASSERT_EQ(g_inHangarReady, 1);
    }
    void TearDown() override
    {
        Hangar_SetFloorShadowObserver(nullptr);
        ModelBounds_ClearCache();
        g_renderObjectListEntries = saved_entries;
        close_hangar_world();
        World::TearDown();
    }
    RenderListEntry entries[RENDER_LIST_CAPACITY];
    void *saved_entries = nullptr;
    PlayerRecord *player() { return &g_players[0]; }
    const ObjectSlot *at(int32_t slot) { return &table[slot]; }
    const ObjectSlot *model() { return at(g_launchRefObjIdx); }
    // One hangar view from the shot's camera, as the ready screen draws it.
    void render(int32_t hardware)
    {
        Mission_SetActiveRegionObjectRanges(player()->region);
        Hangar_UpdateReadyCamera();
        g_useHardware3D = hardware;
        Hangar_RenderScene();
        g_useHardware3D = 0;
    }
    // The render list's entries of a slot.
    std::vector<RenderListEntry> listed(int32_t slot)
    {
        std::vector<RenderListEntry> out;
        for (const RenderListEntry *e = g_renderListHead; e; e = e->next)
            if ((e->object & 0xFFFF) == slot) out.push_back(*e);
        return out;
    }
};

// Every shot's camera from the hangar model R at (1000, 2800, 250); the shots that follow an object
// start at it; shot 7 stands by the craft's type and is shot 3 while the craft launches.
TEST_F(HangarShots, EveryShotPlacesTheCameraAroundTheHangarModel)
{
    const ObjectSlot *r = model();
    const ObjectSlot *robot0 = at(g_hangarSceneObjects[0].slot), *robot1 = at(g_hangarSceneObjects[1].slot);
    const ObjectSlot *crane = at(g_hangarRoofCraneState.slot), *craft = at(player()->craftSlot);
    struct Case {
        int32_t shot, phase;
        int32_t x, y, z;
        int32_t focus;
    } cases[] = {
        {1, 0, r->worldX + 1130, r->worldY - 2320, r->worldZ - 300, -1},
        {2, 0, r->worldX + 1240, r->worldY - 330, r->worldZ - 700, -1},
        {3, 0, r->worldX - 1120, r->worldY + 1360, r->worldZ - 790, -1},
        {4, 0, robot0->worldX, robot0->worldY, robot0->worldZ + 30, g_hangarSceneObjects[0].slot},
        {5, 0, robot1->worldX, robot1->worldY, robot1->worldZ + 30, g_hangarSceneObjects[1].slot},
        {6, 0, r->worldX - 1200, r->worldY - 1530, r->worldZ - 850, -1},
        {7, 0, r->worldX + 470, r->worldY - 650, r->worldZ - 770, -1},
        {7, 1, r->worldX - 1120, r->worldY + 1360, r->worldZ - 790, -1},
        {8, 0, crane->worldX, r->worldY + 1440, r->worldZ - 290, g_hangarRoofCraneState.slot},
        {9, 0, r->worldX + 1070, r->worldY + 4640, r->worldZ - 130, -1},
        {10, 0, r->worldX + 481, r->worldY + 668, r->worldZ - 562, -1},
    };
    for (const Case &c : cases) {
        g_launchSeqPhase = c.phase;
        Hangar_SetCameraShot(c.shot);
        const PlayerCameraBlock &b = player()->camera;
        EXPECT_EQ(+b.camX, c.x) << "shot " << c.shot << " phase " << c.phase;
        EXPECT_EQ(+b.camY, c.y) << "shot " << c.shot << " phase " << c.phase;
        EXPECT_EQ(+b.camZ, c.z) << "shot " << c.shot << " phase " << c.phase;
        EXPECT_EQ(g_hangarCamFocusObj, c.focus < 0 ? OBJECT_SLOT_NONE : c.focus) << "shot " << c.shot;
    }
    // A craft type without a place of its own: beside the craft, raised by half the hangar's height.
    g_launchSeqPhase = 0;
    table[player()->craftSlot].objectType = 1;
    Hangar_SetCameraShot(7);
    EXPECT_EQ(+player()->camera.camX, craft->worldX - 90);
    EXPECT_EQ(+player()->camera.camY, r->worldY + 150 + 45);
    EXPECT_EQ(+player()->camera.camZ, craft->worldZ + 900 + 80);
}

// External shots: no camera object, the external view, the exterior model, HUD view state 18 and
// the HUD off; the cockpit shot: the hangar craft's camera, state 19, the HUD on in the hangar.
// The family base has no shot 10: asking for it changes nothing.
TEST_F(HangarShots, ShotsSwitchTheViewTheOwnCraftAndTheHud)
{
    for (int32_t shot = 0; shot <= 10; shot++) {
        Hangar_SetCameraShot(shot);
        const PlayerCameraBlock &b = player()->camera;
        const int outside = shot != 0;
        EXPECT_EQ(g_hangarAutoCam, outside) << shot;
        EXPECT_EQ(+b.camExternal, outside) << shot;
        EXPECT_EQ(+b.camObject, outside ? OBJECT_SLOT_NONE : player()->craftSlot) << shot;
        EXPECT_EQ(g_drawingOwnCraft, outside) << shot;
        EXPECT_EQ(+b.hudViewState, outside ? 18 : 19) << shot;
        EXPECT_EQ(player()->hud.hudOn, !outside) << shot;
        EXPECT_EQ(+b.camPitch, 0x4000) << shot;
        EXPECT_EQ(g_hangarCameraShot, shot);
    }
    Hangar_SetCameraShot(4);
    g_hangarBackdropObjectType = 179;
    const PlayerCameraBlock before = player()->camera;
    Hangar_SetCameraShot(10);
    EXPECT_EQ(g_hangarCameraShot, 4);
    EXPECT_EQ(memcmp(&before, &player()->camera, sizeof before), 0);
}

// In the cockpit the own craft is queued once across the screen with flags 31, and only while the
// pilot's seat shows its cockpit; outside it is culled like any object.
TEST_F(HangarShots, TheCockpitIsQueuedOnceAcrossTheScreen)
{
    const int32_t craft = player()->craftSlot;
    g_screenWidth = 640;
    for (int shown : {1, 0}) {
        Hangar_SetCameraShot(0);
        player()->lookEnabled = 1, player()->lookPilotAllowed = (uint8_t)shown, player()->seat = 0;
        render(1);
        const std::vector<RenderListEntry> own = listed(craft);
        ASSERT_EQ(own.size(), (size_t)shown);
        if (shown) {
            EXPECT_EQ(own[0].clip, FLIGHT_CLIP_COCKPIT);
            EXPECT_EQ(own[0].size, 640);
        }
    }
    Hangar_SetCameraShot(9);
    render(1);
    const std::vector<RenderListEntry> outside = listed(craft);
    ASSERT_EQ(outside.size(), 1u) << "seen from the mouth";
    EXPECT_NE(outside[0].clip, FLIGHT_CLIP_COCKPIT);
}

std::vector<int32_t> g_shadowed;
void note_shadow(int32_t slot) { g_shadowed.push_back(slot); }

// The hardware path lays the listed craft once more onto the floor; the roof crane and the hangar
// model itself are listed but cast none.
TEST_F(HangarShots, TheRoofCraneAndTheHangarCastNoFloorShadow)
{
    // The crane run along into the view from the mouth, between the camera and the craft.
    const int32_t crane = g_hangarRoofCraneState.slot, hangar = g_launchRefObjIdx;
    const ObjectSlot *craft = at(player()->craftSlot);
    table[crane].worldX = craft->worldX, table[crane].worldY = craft->worldY + 1500;
    table[crane].worldZ = craft->worldZ + 200;
    Hangar_SetCameraShot(9);
    g_shadowed.clear();
    Hangar_SetFloorShadowObserver(note_shadow);
    render(1);
    ASSERT_EQ(listed(crane).size(), 1u);
    ASSERT_EQ(listed(hangar).size(), 1u);
    EXPECT_EQ(std::count(g_shadowed.begin(), g_shadowed.end(), crane), 0);
    EXPECT_EQ(std::count(g_shadowed.begin(), g_shadowed.end(), hangar), 0);
    EXPECT_EQ(std::count(g_shadowed.begin(), g_shadowed.end(), +g_hangarSceneObjects[0].slot), 1);
    EXPECT_EQ(std::count(g_shadowed.begin(), g_shadowed.end(), player()->craftSlot), 1);
    g_shadowed.clear();
    render(0);
    EXPECT_TRUE(g_shadowed.empty()) << "no shadow pass on the software path";
}

// The warm-up frames draw four times, turned about, then one and two steps back along that view,
// then in place, and leave the craft where and as it stood.
TEST_F(HangarShots, TheWarmUpFramesLeaveTheCraftAsItStood)
{
    ObjectSlot *craft = &table[player()->craftSlot];
    const ObjectSlot before = *craft;
    g_shadowed.clear();
    Hangar_SetFloorShadowObserver(note_shadow);
    g_useHardware3D = 1;
    g_flightInitialTextureCacheFlushPending = 1;
    Hangar_RenderFourStepCameraTransition();
    g_useHardware3D = 0;
    // Turned about, the cockpit looks out of the back; then, stepped back along that look and
    // turned forward again, and at its place, it sees the robot ahead of it: three of four frames.
    EXPECT_EQ(std::count(g_shadowed.begin(), g_shadowed.end(), +g_hangarSceneObjects[0].slot), 3);
    EXPECT_EQ(g_flightInitialTextureCacheFlushPending, 0);
    EXPECT_EQ(craft->worldX, before.worldX);
    EXPECT_EQ(craft->worldY, before.worldY);
    EXPECT_EQ(craft->worldZ, before.worldZ);
    EXPECT_EQ(craft->yaw, before.yaw);
}

}  // namespace
