// The crew's service of a landed craft, step by step, on the hangar test world: the warhead loads
// by type, status and craft, the shields by status, the one repair a step with its message, and
// the radio lines.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "flight/flight_actions.h"
#include "flight/flight_input.h"
#include "gamedata/model/model_def.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "host/runtime/random.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

// The one row of g_modelDefs that Open assigns to whatever craft type it is given. A capacity or
// shield strength set by a test lands in this row alone, and the next Open zeroes it.
enum { DEF_ROW = 30 };

// The fixture lets a test call single service steps on player 0's craft without flying a landing
// first. The order is Open, then Def and Launchers, then the step, because Open wipes the model
// row and builds the craft anew. Tests with a table of cases call Open for each case so that the
// loads and shields of one do not reach the next.
class HangarService : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        Open(4);
    }
    void TearDown() override
    {
        close_hangar_world();
        World::TearDown();
    }
    void Open(uint16_t type)
    {
        open_hangar_world(type);
        g_modelTypeTable[type].model_def = DEF_ROW;
        // Zeroed after the type points at the row, so a step sees only the capacities and
        // strengths that the test sets afterwards.
        memset(Def(), 0, sizeof *Def());
        GameRand_Reset();
    }
    static ModelDef *Def() { return &g_modelDefs[DEF_ROW]; }
    // Looked up on every call, not kept, because entering the hangar and launching from it move
    // the player's craft to another object slot.
    static CraftRecord *Craft() { return Object_LiveCraft(g_players[0].craftSlot); }
    // Launchers 2 and 3 of the first system, of the capacity, carrying warhead type 1.
    static void Launchers(int32_t capacity, int32_t loaded)
    {
        // First and last are both part of the range, so 2 and 3 cover weapon[2] and weapon[3].
        Def()->launcher_first[0] = 2, Def()->launcher_last[0] = 3;
        Def()->launcher_capacity[0] = (uint8_t)capacity;
        // Object type 293 is warhead type 1 in the mapping that Hangar_WarheadTypeOfObjectType
        // gives.
        Craft()->warheadTypes[0] = 293;
        Craft()->weapon[2].ammunition = Craft()->weapon[3].ammunition = (uint8_t)loaded;
    }
    // Counts the sound in the log from its start, so a test that wants the sounds of one step sets
    // sounds_played_count to 0 before it.
    static int32_t Played(int32_t sound)
    {
        return (int32_t)std::count(sounds_played, sounds_played + sounds_played_count, sound);
    }
};

TEST_F(HangarService, TheFullLoadFollowsTypeStatusAndCraft)
{
    // The arithmetic is in whole numbers. Ten over four gives 2, and status 1 doubles it to 4. A
    // capacity of 2 gives 0, is raised to 1 and is then halved to 0 by status 2, so the minimum of
    // one comes before the status. The 78 for craft type 12 shows that the cap of nine does not
    // hold for that craft.
    struct Case {
        const char *what;
        int32_t capacity, warhead_type;
        uint8_t status;
        int32_t craft_type, full;
    } cases[] = {
        {"a quarter of ten", 10, 1, 0, 4, 2},
        {"doubled on status 1", 10, 1, 1, 4, 4},
        {"halved on status 2: one becomes none", 4, 1, 2, 4, 0},
        {"at least one before the halving", 2, 1, 2, 4, 0},
        {"capped at nine", 40, 3, 0, 4, 9},
        {"type 12 keeps its load", 40, 3, 1, 12, 78},
        {"a type outside the table loads one", 40, 11, 0, 4, 1},
    };
    for (const Case &c : cases) {
        g_missionFlightGroups[0].status = c.status;
        EXPECT_EQ(Hangar_WarheadFullLoad(c.capacity, c.warhead_type, &g_missionFlightGroups[0], c.craft_type), c.full)
            << c.what;
    }
    // The types do not follow the order of the object types: 286 gives 4 and 287 gives 3. No
    // warhead gives 0, and an object type with no entry, such as 300, gives 11, which the table
    // above loads as one.
    struct Mapping {
        int32_t object_type, type;
    } map[] = {{293, 1}, {294, 2}, {287, 3}, {286, 4}, {292, 5}, {291, 6}, {295, 7}, {296, 8}, {0, 0}, {300, 11}};
    for (const Mapping &m : map) EXPECT_EQ(Hangar_WarheadTypeOfObjectType(m.object_type), m.type) << m.object_type;
}

// One warhead more a step until the load is full; a load halved to none still fills an empty
// launcher and leaves one warhead where it stands.
TEST_F(HangarService, EachStepLoadsOneWarheadPerLauncherUntilFull)
{
    // One sound is played for each warhead put on a launcher. With counts 1, 2, 2 the first two
    // steps load both launchers, which makes 4 sounds, and the third step adds none.
    struct Case {
        const char *what;
        int32_t capacity;
        uint8_t status;
        int32_t loaded;
        std::vector<int32_t> after;  // launcher 2's count after each step
        int32_t sounds;              // of sound 137 over the steps
    } cases[] = {
        {"capacity 10, type 1", 10, 0, 0, {1, 2, 2}, 4},
        {"status 1 doubles", 10, 1, 0, {1, 2, 3, 4, 4}, 8},
        {"halved to none: an empty launcher takes one", 4, 2, 0, {1, 1}, 2},
        {"halved to none: one stays", 4, 2, 1, {1, 1}, 0},
        {"full already", 10, 0, 2, {2}, 0},
    };
    for (const Case &c : cases) {
        // The world is opened anew before Launchers, since Open would clear the capacity that
        // Launchers sets.
        Open(4);
        Launchers(c.capacity, c.loaded);
        g_missionFlightGroups[0].status = c.status;
        sounds_played_count = 0;
        for (size_t k = 0; k < c.after.size(); k++) {
            Hangar_ServiceCraftStep();
            // The unary plus turns a small integer field into an int, so a failed check prints a
            // number and not a character.
            EXPECT_EQ(+Craft()->weapon[2].ammunition, c.after[k]) << c.what << ", step " << k;
            EXPECT_EQ(+Craft()->weapon[3].ammunition, c.after[k]) << c.what << ", step " << k;
            EXPECT_EQ(+Craft()->weapon[3].byte4, 127) << "every launcher is charged";
        }
        EXPECT_EQ(Played(137), c.sounds) << c.what;
        // The cooldown is set by every step, also by one that found nothing to load.
        EXPECT_EQ(g_hangarServiceCooldown, 236);
    }
}

TEST_F(HangarService, AHardpointRangePastSixteenStopsThere)
{
    // A range of 14 to 200 runs far beyond the sixteen hardpoints of the craft record. Without a
    // stop at index 15 the step would write warheads over the fields that follow them.
    Def()->launcher_first[0] = 14, Def()->launcher_last[0] = 200;
    Def()->launcher_capacity[0] = 10;
    Craft()->warheadTypes[0] = 293;
    // A copy of the whole record from just before the step, against which the fields behind the
    // hardpoints are compared.
    const CraftRecord before = *Craft();
    Hangar_ServiceCraftStep();
    EXPECT_EQ(+Craft()->weapon[15].ammunition, 1);
    EXPECT_EQ(+Craft()->controllerLinkSignature, +before.controllerLinkSignature) << "nothing after the hardpoints";
    EXPECT_EQ(memcmp(Craft()->beamLoad, before.beamLoad, sizeof before.beamLoad), 0);
}

TEST_F(HangarService, ShieldsFollowTheFirstMatchingStatusRule)
{
    // With a strength of 400 the results are 0, half (200), full (400) or double (800), and some
    // rules also clear the shield bit. The rows with two statuses fix the order: 18 with 3 gives
    // the result of 3, and 4 with 12 gives that of 4, so the order of the rules decides and not
    // which field holds the status.
    struct Case {
        uint8_t status, status2;
        int32_t shields;
        uint16_t shield_bit;
    } cases[] = {
        {0, 0, 400, 1},  {3, 0, 0, 0},    {0, 4, 200, 0}, {7, 0, 0, 1},    {13, 0, 200, 1},
        {0, 19, 200, 1}, {12, 0, 800, 1}, {18, 3, 0, 0},  {4, 12, 200, 0}, {0, 18, 800, 1},
    };
    for (const Case &c : cases) {
        Open(4);
        Def()->shield_strength = 400;
        Craft()->systemFlags = 0x1;
        // Two different values that no rule produces, so a bank the step failed to write is
        // noticed.
        Craft()->shieldBank[0] = 5, Craft()->shieldBank[1] = 6;
        g_missionFlightGroups[0].status = c.status, g_missionFlightGroups[0].status2 = c.status2;
        Hangar_ServiceCraftStep();
        EXPECT_EQ(+Craft()->shieldBank[0], c.shields) << (int)c.status << "/" << (int)c.status2;
        EXPECT_EQ(+Craft()->shieldBank[1], c.shields);
        EXPECT_EQ(Craft()->systemFlags & 1, c.shield_bit);
    }
    // Without a shield system the shields stay as they were.
    Open(4);
    Def()->shield_strength = 400;
    Craft()->shieldBank[0] = 5;
    Hangar_ServiceCraftStep();
    EXPECT_EQ(+Craft()->shieldBank[0], 5);
}

TEST_F(HangarService, HullLasersBeamAndCountermeasuresAreRefilled)
{
    CraftRecord *c = Craft();
    c->hullDamage = 70, c->ionLevel = 9;
    c->weaponCount = 3;
    c->weapon[0].kind = 1, c->weapon[1].kind = 2, c->weapon[2].kind = 4, c->weapon[3].kind = 1;
    c->systemFlags = c->systemFlagsWorking = 0x102;
    // Full health in every system leaves no repair for the step, so no repair message mixes with
    // the countermeasures' line.
    for (int32_t s = 0; s < CRAFT_DAMAGE_SYSTEMS; s++) c->systemHealth[s] = 100;
    c->countermeasureType = 1, c->countermeasureCount = 2;
    Def()->countermeasure_capacity = 12;
    Hangar_ServiceCraftStep();
    EXPECT_EQ(+c->hullDamage, 0);
    EXPECT_EQ(+c->ionLevel, 0);
    EXPECT_EQ(+c->weapon[0].byte4, 127);
    EXPECT_EQ(+c->weapon[1].byte4, 127);
    EXPECT_EQ(+c->weapon[2].byte4, 0) << "a turret is no laser";
    EXPECT_EQ(+c->weapon[3].byte4, 0) << "past the hardpoint count";
    EXPECT_EQ(+c->beamEnergy, 9999);
    EXPECT_EQ(+c->countermeasureCount, 12);
    EXPECT_EQ(Played(2634), 1) << "the countermeasures' line";
    // Only the beam's bit 0x100 goes. The energy of 9999 from the step before must then fall to 0
    // and not merely stay as it was.
    c->systemFlags = 0x2;
    Hangar_ServiceCraftStep();
    EXPECT_EQ(+c->beamEnergy, 0) << "no beam installed";
}

// The beam the tour's Kestrel takes in the hangar (the group's alternatives, fitted through the
// beam row) is used up in flight and refilled by the crew after the landing at the mission's end.
TEST_F(HangarService, ABeamFittedInTheHangarIsRefilledAfterTheLanding)
{
    Open(1);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG, 1);  // the group's lists
    g_missionFlightGroups[0].altBeamTypes[0] = 1, g_missionFlightGroups[0].altBeamTypes[1] = 2;
    Hangar_SetupReadyScene();
    ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
    ASSERT_EQ(g_hangarBeamListCount, 3) << "none, the tractor and the jamming beam";
    // Row 5 is the beam row, and entry 1 of the list none, 1, 2 is beam type 1. The menu is built
    // between the two cursor settings because the second column depends on the row chosen in the
    // first.
    g_hangarMenuCursor[0] = 5;
    Hangar_BuildMenu(0);
    g_hangarMenuCursor[1] = 1;
    Hangar_ApplyMenuChoice();
    EXPECT_EQ(+Craft()->beamKind, 1);
    g_launchTriggered = 1;
    // The bound of 600 frames makes a launch that never ends fail at the next check and not hang
    // the test.
    for (int32_t k = 0; k < 600 && g_inHangarReady; k++) Hangar_UpdateLaunch(32);
    ASSERT_EQ(g_inHangarReady, 0);
    ASSERT_EQ(+Craft()->beamKind, 1) << "the beam flies";
    // The beam key switches the fitted beam on and off in flight.
    g_currentActionKey = 0x62;
    Flight_ProcessPlayerActions(g_localPlayer);
    EXPECT_EQ(+Craft()->beamActive, 1) << "the beam chosen in the hangar can be switched on";
    Flight_ProcessPlayerActions(g_localPlayer);
    EXPECT_EQ(+Craft()->beamActive, 0);
    g_currentActionKey = 0;
    Craft()->beamEnergy = 125;  // nearly used up
    g_flightMissionEndPending = 1;
    ASSERT_EQ(Hangar_BeginEnterCraft(-1), 0);
    for (int32_t k = 0; k < 600 && g_launchSeqPhase != 8; k++) Hangar_UpdateLaunch(32);
    ASSERT_EQ(g_launchSeqPhase, 8);
    // Forty frames of 8 motion units are 320, more than the 236 of the cooldown, so at least one
    // service step runs.
    for (int32_t frame = 0; frame < 40; frame++) Hangar_UpdateLaunch(32);
    EXPECT_EQ(+Craft()->beamEnergy, 9999);
    // The flag lives in the global pilot data and would change the choice lists of a later test.
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG, 0);
}

// Three broken systems take three steps, each with message 93 naming the system; once every
// working bit is set the last step may speak 2629.
TEST_F(HangarService, OneBrokenSystemIsRepairedAStep)
{
    CraftRecord *c = Craft();
    c->systemFlags = 0x3FF;
    // The cleared bits are systems 2, 4 and 9. System 1 keeps its working bit but gets no health
    // below, so there are four repairs in all, done in rising order of the system's number.
    c->systemFlagsWorking = 0x3FF & ~(0x004 | 0x010 | 0x200);
    for (int32_t s = 0; s < CRAFT_DAMAGE_SYSTEMS; s++) c->systemHealth[s] = 100;
    c->systemHealth[1] = 0;  // installed and working, but at no health
    c->systemHealth[2] = c->systemHealth[4] = c->systemHealth[9] = 0;
    const int32_t order[4] = {1, 2, 4, 9};
    for (int32_t k = 0; k < 4; k++) {
        sounds_played_count = 0;
        // Cleared before each step, so the two message arguments checked below come from this
        // step's repair.
        g_msgArgTable[0] = g_msgArgTable[1] = 0;
        Hangar_ServiceCraftStep();
        const int32_t s = order[k];
        EXPECT_EQ(+c->systemHealth[s], 100) << "step " << k;
        EXPECT_NE(c->systemFlagsWorking & (1 << s), 0);
        EXPECT_EQ(g_msgArgTable[0], g_subsystemMessageArgById[s]);
        EXPECT_EQ(g_msgArgTable[1], 95);
        EXPECT_EQ(Played(125), 1);
        EXPECT_EQ(Played(2629), k == 3 ? 1 : 0) << "all repaired alone speaks 2629, step " << k;
    }
    sounds_played_count = 0;
    Hangar_ServiceCraftStep();
    EXPECT_EQ(Played(125), 0) << "nothing left to repair";
}

TEST_F(HangarService, TheRadioLineTable)
{
    struct Case {
        int32_t repaired, r, c, a;
        std::vector<int32_t> lines;  // the possible lines
    } cases[] = {
        {0, 1, 1, 0, {2634, 2632}},       {0, 1, 0, 0, {2632}},       {0, 0, 1, 0, {2634}},       {0, 0, 0, 1, {0}},
        {1, 1, 1, 1, {2629, 2632, 2634}}, {1, 1, 0, 1, {2629, 2632}}, {1, 1, 1, 0, {2634, 2632}}, {1, 1, 0, 0, {2632}},
        {1, 0, 1, 1, {2629, 2634}},       {1, 0, 0, 1, {2629}},       {1, 0, 1, 0, {2634}},       {1, 0, 0, 0, {0}},
    };
    for (const Case &c : cases) {
        std::vector<int32_t> seen;
        // The line is picked at random among those allowed, so one call proves little. Forty calls
        // collect the different answers, and both lists are sorted because the order in which they
        // turn up does not matter. 2629 is possible only in rows with repaired set, and a list of
        // 0 alone means that no line is spoken.
        for (int k = 0; k < 40; k++) {
            const int32_t line = Hangar_ServiceRadioLine(c.repaired, c.r, c.c, c.a);
            if (std::find(seen.begin(), seen.end(), line) == seen.end()) seen.push_back(line);
        }
        std::sort(seen.begin(), seen.end());
        std::vector<int32_t> want = c.lines;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(seen, want) << c.repaired << c.r << c.c << c.a;
    }
}

TEST_F(HangarService, TheCooldownFallsByMotionUnitsBeforeAStep)
{
    Launchers(10, 0);
    // The 10 falls to 6 with 4 units and to 0, not to -2, with 8 more. The call that brings it to
    // 0 does not service the craft yet. The next call finds 0, takes the step and starts the
    // cooldown at 236.
    g_hangarServiceCooldown = 10;
    Hangar_ServicePlayerCraft(4);
    EXPECT_EQ(g_hangarServiceCooldown, 6);
    Hangar_ServicePlayerCraft(8);
    EXPECT_EQ(g_hangarServiceCooldown, 0) << "not below 0";
    EXPECT_EQ(+Craft()->weapon[2].ammunition, 0) << "no step while the cooldown ran";
    Hangar_ServicePlayerCraft(8);
    EXPECT_EQ(+Craft()->weapon[2].ammunition, 1);
    EXPECT_EQ(g_hangarServiceCooldown, 236);
}

// The seam: a craft that lands at the mission's end is serviced by the hangar frames themselves,
// one step each time 236 motion units have passed, until the launch is triggered.
TEST_F(HangarService, AfterALandingTheHangarFramesServiceTheCraft)
{
    Hangar_SetupReadyScene();
    g_flightMissionEndPending = 1;
    ASSERT_EQ(Hangar_BeginEnterCraft(-1), 0);
    for (int32_t k = 0; k < 600 && g_launchSeqPhase != 8; k++) Hangar_UpdateLaunch(32);
    ASSERT_EQ(g_launchSeqPhase, 8);
    // Set after the landing, so that all loading seen below is done by the hangar frames counted
    // here. A capacity of 10 makes the full load 2.
    Launchers(10, 0);
    Craft()->hullDamage = 40;
    std::vector<int32_t> loads;
    for (int32_t frame = 0; frame < 100; frame++) {
        Hangar_UpdateLaunch(32);  // 8 motion units a frame
        // Only changes are noted, so the list shows the order of the loads, whatever frame they
        // fall in.
        if (loads.empty() || loads.back() != Craft()->weapon[2].ammunition)
            loads.push_back(Craft()->weapon[2].ammunition);
    }
    EXPECT_EQ(+Craft()->hullDamage, 0);
    EXPECT_EQ(loads, (std::vector<int32_t>{0, 1, 2})) << "one warhead a step, 30 frames apart";
    g_launchTriggered = 1;
    Hangar_UpdateLaunch(32);
    Craft()->hullDamage = 40;
    // Sixty frames are 480 motion units, twice the cooldown and more, so a service still running
    // would have mended the hull by then.
    for (int32_t frame = 0; frame < 60; frame++) Hangar_UpdateLaunch(32);
    EXPECT_EQ(+Craft()->hullDamage, 40) << "no service once the launch began";
}

}  // namespace
