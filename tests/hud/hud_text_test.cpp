// The cockpit text boxes and the target-box readout on the hardware path: what each box shows
// under the craft's state, the obstacle course's status box, and where the readout puts each
// figure around the box. Characters are caught at the draw callback with their place.
#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <string>
#include <utility>

#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_view.h"
#include "hangar/yard.h"
#include "support/flight_world.h"

namespace {

using namespace flight_world;

// The slot differs from the player's index 0, so code that mixes up the two fails here.
enum { OWN = 1 };

// Text drawn, by the render offset plus cursor where each character went.
std::map<std::pair<int, int>, std::string> g_drawn;
// Stands in for the character drawing. It does not move the cursor, so the characters of one
// string gather under the place where the string began, and At can look up a whole text by its
// start.
int32_t Record(uint8_t c)
{
    g_drawn[{g_flightTextRenderOffsetX + g_flightCursorX, g_flightTextRenderOffsetY + g_flightCursorY}] += (char)c;
    return 1;
}

class HudTextTest : public ::testing::Test {
   protected:
    // The lengths set how much sizeof copies in both directions, so they must not exceed the
    // global tables.
    const char *savedOverlay[42];
    const char *savedMisc[46];
    int32_t (*savedDraw)(uint8_t);
    int16_t savedWidth, savedHeight;
    void SetUp() override
    {
        open_world();
        savedWidth = g_screenWidth, savedHeight = g_screenHeight;
        g_screenWidth = 640, g_screenHeight = 480;
        memcpy(savedOverlay, g_strOverlayStrings, sizeof savedOverlay);
        memcpy(savedMisc, g_strHangarMiscStrings, sizeof savedMisc);
        g_strOverlayStrings[1] = "SPD", g_strOverlayStrings[3] = "THR", g_strOverlayStrings[4] = "TIME";
        g_strHangarMiscStrings[35] = "Start in";
        g_strHangarMiscStrings[33] = "Gates ";
        g_strHangarMiscStrings[34] = " of ";
        // Saved before the replacement below; the other way round TearDown would install Record
        // for good.
        savedDraw = g_flightDrawCharFn;
        g_flightDrawCharFn = Record;
        g_useHardware3D = 1;
        g_drawn.clear();
        // Each box gets a place of its own, since the place is the only thing that tells the
        // caught texts apart. The warhead box has two, 100 for one system and 90 for the wider
        // text of two.
        g_hudSpeedTextX = 10, g_hudSpeedTextY = 1, g_hudThrottleTextX = 10, g_hudThrottleTextY = 12;
        g_hudCraftNameTextX = 200, g_hudCraftNameTextY = 1, g_hudMissionClockTextX = 300, g_hudMissionClockTextY = 1;
        g_hudWarheadCountTextX = 100, g_hudDualWarheadCountTextX = 90, g_hudWarheadCountTextY = 12;
        g_hudCountermeasureCountTextX = 150, g_hudCountermeasureCountTextY = 12;
        g_hudObstacleCourseStatusTextX = 400, g_hudObstacleCourseStatusTextY = 12;
        FlightGroup *g = mission_group(0, 1, 1);
        memcpy(g->name, "Gold", 5);
        CraftRecord *c = group_craft(OWN, 0);
        c->modelDefIndex = 1;
        g_modelDefs[1].short_name = "Dart";
        g_modelDefs[1].launcher_capacity[0] = 4;
        // The first system uses launchers 2 and 3 and the second 4 and 5, so ammunition of 4, 3, 2
        // and 1 reads " 4: 3" and then " 2: 1".
        g_modelDefs[1].launcher_first[0] = 2, g_modelDefs[1].launcher_last[0] = 3;
        g_modelDefs[1].launcher_first[1] = 4, g_modelDefs[1].launcher_last[1] = 5;
        c->weapon[2].ammunition = 4, c->weapon[3].ammunition = 3, c->weapon[4].ammunition = 2,
        c->weapon[5].ammunition = 1;
        c->launcherGroups = 1;
        c->countermeasureCount = 9;
        // This bit is what the throttle readout needs; the row that clears it gets an empty text
        // there.
        c->componentFlagsWorking = 0x40;
        // Half of the 16-bit range, shown as 50 percent, or 100 percent when the boost doubles it.
        c->throttle = 32768;
        mobiles[OWN].speed = 100;  // 44 shown
        mobiles[OWN].iff = 1;
        fly(OWN);
        // The two clocks hold different times, so the text shows whether the elapsed time or the
        // countdown was picked.
        g_missionElapsedClock.minutes = 1, g_missionElapsedClock.seconds = 5;
        g_missionCountdownClock.minutes = 12, g_missionCountdownClock.seconds = 0;
    }
    void TearDown() override
    {
        memcpy(g_strOverlayStrings, savedOverlay, sizeof savedOverlay);
        memcpy(g_strHangarMiscStrings, savedMisc, sizeof savedMisc);
        g_flightDrawCharFn = savedDraw;
        g_screenWidth = savedWidth, g_screenHeight = savedHeight;
        // The course's context and its two settings are put back to zero so that a later test does
        // not find a course under way.
        memset(&g_yardContext, 0, sizeof g_yardContext);
        g_yardChallengeLapCount = 0;
        g_yardChallengeMode = 0;
        reset_globals();
    }
    static std::string At(int x, int y)
    {
        // Looks up with find because indexing would insert an empty entry, and the tests check
        // g_drawn for being empty. A place where nothing was drawn gives an empty string.
        const auto it = g_drawn.find({x, y});
        return it == g_drawn.end() ? "" : it->second;
    }
};

TEST_F(HudTextTest, BoxesFollowTheCraftsState)
{
    CraftRecord *c = &crafts[OWN];
    struct Case {
        const char *what;
        void (*setup)(CraftRecord *);
        const char *speed, *throttle, *clock, *warheads;
        int warheadX;
    } cases[] = {
        {"a craft in flight", [](CraftRecord *) {}, "SPD 44", "THR 50%", "TIME 1:05", " 4: 3", 100},
        {"the boost doubles the throttle", [](CraftRecord *k) { k->speedBoost = 1; }, "SPD 44", "THR100%", "TIME 1:05",
         " 4: 3", 100},
        {"no throttle readout without its feature", [](CraftRecord *k) { k->componentFlagsWorking = 0; }, "SPD 44", "",
         "TIME 1:05", " 4: 3", 100},
        {"in the jump", [](CraftRecord *) { g_players[0].hyperspaceState = 4; }, "SPD999+", "THR 50%", "TIME 1:05",
         " 4: 3", 100},
        {"a time limit counts down", [](CraftRecord *) { g_missionTimeLimitActive = 1; }, "SPD 44", "THR 50%",
         "TIME12:00", " 4: 3", 100},
        {"two warhead systems", [](CraftRecord *k) { k->launcherGroups = 2; }, "SPD 44", "THR 50%", "TIME 1:05",
         " 4: 3 2: 1", 90},
        {"three systems show none", [](CraftRecord *k) { k->launcherGroups = 3; }, "SPD 44", "THR 50%", "TIME 1:05", "",
         100},
        {"a model without launchers", [](CraftRecord *) { g_modelDefs[1].launcher_capacity[0] = 0; }, "SPD 44",
         "THR 50%", "TIME 1:05", "", 100},
    };
    for (const Case &k : cases) {
        // Undoes what the rows' setups change, so that each row differs from the plain craft by
        // its own change alone.
        c->speedBoost = 0, c->componentFlagsWorking = 0x40, c->launcherGroups = 1;
        g_modelDefs[1].launcher_capacity[0] = 4;
        g_players[0].hyperspaceState = 0;
        g_missionTimeLimitActive = 0;
        k.setup(c);
        // Record appends, so without the clearing the second round would read "SPD 44SPD 44".
        g_drawn.clear();
        Hud_UpdateHUDText();
        EXPECT_EQ(At(10, 1), k.speed) << k.what;
        EXPECT_EQ(At(10, 12), k.throttle) << k.what;
        EXPECT_EQ(At(200, 1), "Dart: Gold") << k.what;
        EXPECT_EQ(At(300, 1), k.clock) << k.what;
        // For rows without counts this checks the usual place, 100, and finds it empty.
        EXPECT_EQ(At(k.warheadX, 12), k.warheads) << k.what;
        EXPECT_EQ(At(150, 12), " 9") << k.what;
    }
}

TEST_F(HudTextTest, TheObstacleCourseShowsItsStatusInsteadOfTheCounts)
{
    g_obstacleCourseModeActive = 1;
    // The course's own record: the countdown before the start, then the checkpoints of the laps.
    YardPlayerProgress *r = &g_yardContext.players[0];
    // With one lap the course has 60 checkpoints in all; 57 remaining means 3 passed, shown as "
    // 3 of  60".
    g_yardChallengeLapCount = 1;
    struct Case {
        const char *what;
        int32_t countdown, finished, mode, remaining;
        const char *shown;
    } cases[] = {
        {"before the start", 5, 0, 1, 60, "Start in:     5"},
        {"gates to pass", 0, 0, 1, 57, "Gates   3 of  60"},
    };
    for (const Case &k : cases) {
        // A countdown other than 0 takes the place of the gate count, even though the remaining
        // checkpoints are set too.
        g_yardContext.startCountdown = k.countdown, r->finished = k.finished;
        r->checkpointsRemaining = k.remaining;
        g_yardChallengeMode = k.mode;
        g_drawn.clear();
        Hud_UpdateHUDText();
        EXPECT_EQ(At(400, 12), k.shown) << k.what;
        EXPECT_EQ(At(100, 12), "") << "no warhead counts in the course";
        EXPECT_EQ(At(150, 12), "") << "no countermeasures in the course";
        EXPECT_EQ(At(300, 1), "TIME 1:05") << "the clock still shows";
    }
}

TEST_F(HudTextTest, NothingWithoutACraft)
{
    // No craft slot at all. The second half gives the slot back but takes the craft record away,
    // so both lookups have to be checked before use.
    g_players[0].craftSlot = 0xFFFF;
    Hud_UpdateHUDText();
    EXPECT_TRUE(g_drawn.empty());
    g_players[0].craftSlot = OWN;
    mobiles[OWN].craft = nullptr;
    Hud_UpdateHUDText();
    EXPECT_TRUE(g_drawn.empty());
}

TEST_F(HudTextTest, TheReadoutPutsEachFigureAroundTheBox)
{
    // Nothing is placed in slot 3: the readout takes its figures from the cached globals filled in
    // below, not from the object.
    g_players[0].target = 3;
    snprintf(g_hudTargetNameText, sizeof g_hudTargetNameText, "Dart: Red 2");
    snprintf(g_hudTargetStatusText, sizeof g_hudTargetStatusText, "Cargo");
    g_hudTargetHullDisplayPct = 75, g_hudTargetShieldDisplayPct = 200, g_hudTargetSystemDisplayPct = 40;
    g_hudTargetDistanceWhole = 12, g_hudTargetDistanceFrac = 5;
    g_drawn.clear();
    // The box has its corner at (100, 50), is 20 wide and 30 high, so its middle is x 110, its
    // right edge 120 and its bottom 80.
    Hud_DrawTargetBoxReadout(100, 50, 20, 30);
    // The figures on the last line sit one line height above the bottom, moved down by 2; those at
    // the top sit 2 above the box, at 48.
    const int line = g_flightFontLineHeight, last = 50 + 30 - line + 2;
    EXPECT_EQ(At(110, 50 - line), "Dart: Red 2") << "the name one line above";
    EXPECT_EQ(At(100, last), " 75") << "the hull on the box's last line";
    EXPECT_EQ(At(100, 48), "200") << "the shield at the top";
    EXPECT_EQ(At(123, 48), "40") << "the system beside the top right corner";
    EXPECT_EQ(At(120, last), "12");
    EXPECT_EQ(At(130, last), ".");
    // The distance is drawn in three pieces from the right edge: whole part at 120, point at 130,
    // hundredths at 133. A hundredths value of 5 must read "05", as "12.5" would be a different
    // distance.
    EXPECT_EQ(At(133, last), "05") << "hundredths zero-padded";
    EXPECT_EQ(At(110, 80), "Cargo") << "the status under the box";
    // The cached texts and figures are still filled, so the empty result comes from the target
    // check alone.
    g_players[0].target = -1;
    g_drawn.clear();
    Hud_DrawTargetBoxReadout(100, 50, 20, 30);
    EXPECT_TRUE(g_drawn.empty()) << "no target, no readout";
}

}  // namespace
