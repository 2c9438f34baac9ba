// The mission list's question when "mission.lst" is missing and the skirmish save dialog, run as
// front-end frames over the demo data.
#include <gtest/gtest.h>
#include <stdio.h>

#include <fstream>
#include <string>

#include "combat_sim/mission_setup.h"
#include "formats/file_tree.h"
#include "frontend/frontend_screen_support.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "host/snapshot/snapshot.h"

namespace {

using velmora_test::InputFrame;

// Stands in for the update of screen state 0, so that slot does no work of its own while the tests
// run frames.
int idle_room(int32_t) { return 0; }

class MissionListScreens : public velmora_test::DemoScreenTest {
   protected:
    void SetUp() override
    {
        DemoScreenTest::SetUp();
        g_screenStates[0].update = idle_room;
        Pilot_ResetRecord();
        g_activeTextFieldId = 0;
        g_missionSetupSubpanelMode = 0;
        g_frontendMissionSessionMode = 2;
    }
    // The globals outlive the fixture object, so they are put back here, before the base class
    // tears down what it set up.
    void TearDown() override
    {
        MissionSetup_LoadMissionList(-1);
        g_missionSetupSubpanelMode = g_missionSetupActivePanel = 0;
        g_combatSimSkirmishFileName[0] = 0;
        g_frontendMissionSessionMode = 0;
        g_activeTextFieldId = 0;
        DemoScreenTest::TearDown();
    }
    // One frame of the save dialog with a character typed before it.
    static void Dialog(char typed)
    {
        // The character is queued before the tick opens, so the dialog update between begin and
        // commit finds it as this frame's input. Each call is one whole frame with one key.
        Keyboard_EnqueueChar((uint8_t)typed);
        QorSnapshot_BeginTick();
        EXPECT_EQ(MissionSetup_UpdateSaveSkirmishDialog(), 1);
        QorSnapshot_Commit();
    }
    // Takes a path relative to the test directory itself, not its "game" folder, and tells only
    // whether the file opens for reading, not what it holds.
    bool UserFile(const std::string &path) { return std::ifstream(dir_.path() + "/" + path).good(); }
};

TEST_F(MissionListScreens, AMissingListAsksToTryAgainAndNoLeavesItEmpty)
{
    enum { COMBAT = 2 };  // the one list folder the demo data leaves without a list
    MissionSetup_LoadMissionList(COMBAT);
    EXPECT_EQ(g_missionCount, 0);
    ASSERT_EQ(FrontendScreen_IsModalActive(), 1) << "the question";
    Frame();
    // Enter closes the question but loads nothing by itself. The answer takes effect at the next
    // load call, which is why the file can still be written in between.
    Frame(InputFrame(), "\r");
    ASSERT_EQ(FrontendScreen_IsModalActive(), 0);
    ASSERT_TRUE(formats::WriteText(dir_.Join("game"), "combat/mission.lst", "3\nc.vyx\nC\n"));
    MissionSetup_LoadMissionList(COMBAT);
    EXPECT_EQ(g_missionCount, 1) << "yes tries the file again";
    EXPECT_EQ(FrontendScreen_IsModalActive(), 0);

    // The list must be gone again, or the next load would find it and never ask.
    ASSERT_EQ(remove(dir_.Join("game/combat/mission.lst").c_str()), 0);
    MissionSetup_LoadMissionList(COMBAT);
    ASSERT_EQ(FrontendScreen_IsModalActive(), 1);
    Frame();
    Frame(InputFrame(), "\x1b");
    ASSERT_EQ(FrontendScreen_IsModalActive(), 0);
    // The file is still missing here, so only the remembered Escape keeps this load from raising
    // the question again.
    MissionSetup_LoadMissionList(COMBAT);
    EXPECT_EQ(g_missionCount, 0) << "no: an empty list";
    EXPECT_EQ(g_missionList, nullptr);
    EXPECT_EQ(FrontendScreen_IsModalActive(), 0) << "the answer does not ask again";
}

TEST_F(MissionListScreens, TheSaveDialogRefusesFullStopsAndSlashesAndAsksBeforeOverwriting)
{
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, COMBAT_SIM_TYPE_SKIRMISH);
    g_missionSetupSaveNameBuffer[0] = 0;
    g_missionSetupActivePanel = 3;
    // Five keys go in over five frames; the full stop and the slash are dropped, leaving "abc".
    for (char c : std::string("a.b/c")) Dialog(c);
    EXPECT_STREQ(g_missionSetupSaveNameBuffer, "abc");
    Dialog('\r');
    EXPECT_TRUE(UserFile("skirmish/abc.skm"));
    EXPECT_STREQ(g_combatSimSkirmishFileName, "abc");
    EXPECT_EQ(g_missionSetupActivePanel, 1);
    EXPECT_EQ(g_activeTextFieldId, 0) << "the field is released";
    ASSERT_GE(g_missionCount, 2) << "the list reloaded with the new file";

    // The same name again: the question first, then Enter writes.
    g_missionSetupActivePanel = 3;
    // The name buffer still holds "abc" and skirmish/abc.skm now exists, so this Enter raises the
    // question instead of closing the dialog.
    Dialog('\r');
    EXPECT_EQ(g_missionSetupSubpanelMode, 1);
    EXPECT_EQ(g_missionSetupActivePanel, 3) << "the dialog stays to ask";
    Dialog('x');
    EXPECT_STREQ(g_missionSetupSaveNameBuffer, "abc") << "the name is not edited while it asks";
    Dialog('\r');
    EXPECT_EQ(g_missionSetupSubpanelMode, 0);
    EXPECT_EQ(g_missionSetupActivePanel, 1);
}

}  // namespace
