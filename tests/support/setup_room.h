// The combat-simulator set-up room run frame by frame on scripted input over the demo data: a
// single player's pilot, the demo's craft, two skirmish teams and no entry movie unless a test
// writes one; helpers that open the room, click and leave it.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <string>

#include "combat_sim/mission_setup.h"
#include "formats/file_tree.h"
#include "formats/tiny_movie_writer.h"
#include "frontend/frontend_screen_support.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/sprite_resource.h"
#include "host/movie_task.h"
#include "options/game_config.h"
#include "platform/vfs.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_mission_list.h"
#include "rooms/frontend_sidebar.h"
#include "support/craft_figures.h"

namespace velmora_test {

class SetupRoomTest : public DemoScreenTest {
   protected:
    enum { SINGLE = 2, BATTLE = 4, FIRST_TOUR_ID = 7 };
    void SetUp() override
    {
        DemoScreenTest::SetUp();
        kept_config_ = g_gameConfig;
        g_gameConfig.number_of_teams = 2;
        g_gameConfig.sfx_datapad = 0;
        Pilot_ResetRecord();
        ShipList_Free();
        ASSERT_EQ(ShipList_Load(), 1) << "the demo's craft";
        g_frontendMissionSessionMode = SINGLE;
        g_skipFrontendEntryMovie = 0;
        g_missionSetupSkirmishSeedInitialized = 0;
        g_combatSimSkirmishFileName[0] = 0;
        memset(g_combatSimSlots, 0, sizeof g_combatSimSlots);
        const char *root = KelvoVfs_GetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA);
        saved_root_ = root ? root : "";
        // The movie player reads through the program's own file system.
        ASSERT_EQ(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir_.Join("game").c_str()), 1);
    }
    void TearDown() override
    {
        if (g_screenStates[0].exit) g_screenStates[0].exit(0);
        FrontendScreen_SetCallbacks(nullptr, nullptr);
        QorMovieTask_Shutdown();
        SpriteResource_SetSnapshotHooks(nullptr);
        MissionSetup_LoadMissionList(-1);
        ShipList_Free();
        g_frontendMissionSessionMode = 0;
        g_skipFrontendEntryMovie = 0;
        g_frontendQuickStartLaunchFlag = 0;
        g_missionSetupActivePanel = g_missionSetupSubpanelMode = 0;
        g_combatSimSkirmishFileName[0] = 0;
        memset(g_combatSimSlots, 0, sizeof g_combatSimSlots);
        g_gameConfig = kept_config_;
        Pilot_ResetRecord();
        if (!saved_root_.empty()) KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, saved_root_.c_str());
        DemoScreenTest::TearDown();
    }
    // The stored set-up block the room restores: its type, and its remembered ids.
    static void StoreBlock(int32_t block, int32_t type)
    {
        const int32_t at = PILOT_OFFSET_SESSION_CONTEXTS + block * PILOT_SESSION_CONTEXT_BYTES;
        Pilot_SetInt(&g_pilotData, at + PILOT_CONTEXT_MODE, type);
        Pilot_SetInt(&g_pilotData, at + PILOT_CONTEXT_MISSION_IDS + 4 * BATTLE, FIRST_TOUR_ID);
    }
    static void CompleteMission(int32_t id)
    {
        Pilot_SetInt(&g_pilotData,
                     PILOT_OFFSET_MISSION_RECORDS + PILOT_MISSION_RECORD_BYTES * id + PILOT_MISSION_RECORD_STATUS, 1);
    }
    void WritePodMovie()
    {
        formats::TinyMovieDesc desc;
        desc.frames = 2;
        ASSERT_TRUE(formats::WriteFile(dir_.Join("game"), "MOVIES/pod.SNM", {}));
        ASSERT_EQ(formats::WriteTinyMovie((dir_.Join("game") + "/MOVIES/pod.SNM").c_str(), desc), 1);
    }
    static void Install()
    {
        FrontendScreen_SetCallbacks(MissionSetup_Update, MissionSetup_Exit);
        g_screenCallbacksDirty = 0;
        g_frameCounter = 0;
    }
    static FrontendScreenUpdateFn Top() { return g_screenStates[g_screenStackTop].update; }
    // Opens the room and runs it until both bars are open.
    void Open()
    {
        Install();
        for (int i = 0; i < 60; i++) {
            Frame(At(300, 300));
            if (g_frontendLeftBarAnimState == SIDEBAR_OPEN && g_frontendRightBarAnimState == SIDEBAR_OPEN) {
                Frame(At(300, 300));  // a switch of the right bar's panel starts once it is open
                for (int k = 0; k < 40 && g_frontendRightBarAnimState != SIDEBAR_OPEN; k++) Frame(At(300, 300));
                return;
            }
        }
        FAIL() << "the side bars never opened: " << g_frontendLeftBarAnimState << " " << g_frontendRightBarAnimState;
    }
    // A left click with the hot spot at (x, y): the press, then the release.
    void ClickAt(int32_t x, int32_t y)
    {
        Frame(At(x, y, MOUSE_LEFT));
        Frame(At(x, y, 0, MOUSE_LEFT));
    }
    void Click(int rect)
    {
        const FrontendRect &r = g_frontendSidebarButtonRects[rect];
        ClickAt((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    }
    bool UserFile(const std::string &path) { return std::ifstream(dir_.path() + "/" + path).good(); }
    // The craft figures "spec.rci" in the user folder; the room reads them at its entry.
    void WriteCraftFigures(const std::vector<CraftTechStats> &figures)
    {
        ASSERT_TRUE(velmora_test::WriteCraftFigures(dir_.path(), figures));
    }
    // Runs frames until the top screen is no longer the room; false when it stays.
    bool LeaveRoom()
    {
        for (int i = 0; i < 60 && Top() == MissionSetup_Update; i++) Frame(At(300, 300));
        return Top() != MissionSetup_Update;
    }
    GameConfig kept_config_;
    std::string saved_root_;
};

}  // namespace velmora_test
