// The action keys: throttle and speed matching, what the map view and a rider's seat leave
// working, fire modes, target searches, wingman orders, the command menu and Space's offers.
#include <string.h>

#include "ai/pai.h"
#include "ai/pai_plan.h"
#include "flight/flight_actions.h"
#include "host/runtime/math2.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

// Drives the flight action keys one press at a time and reads the result back from global game
// state. The fixture builds a world with one player in a fully working craft. A test then changes
// a few fields, calls press, which runs Flight_ProcessPlayerActions once, and checks the craft,
// the player record or the logs. The message and sound logs keep growing until SetUp or clear_logs
// empties them, so a test that counts entries over several cases must reset them between cases.
// The enum values are slots in the craft table, and player 0 flies the one in OWN.
enum { OWN = 1, OTHER = 2, THIRD = 3 };

class FlightActions : public World {
   protected:
    PlayerRecord *p = nullptr;
    CraftRecord *c = nullptr;
    // World::SetUp must run first, since the craft and the player are placed in the world it
    // prepares. The logs are emptied last, so nothing logged during setup is counted. Some tests
    // call this again for each case; it fetches p and c anew, so both stay usable afterwards.
    void SetUp() override
    {
        World::SetUp();
        c = own_craft(OWN);
        p = fly(OWN);
        table[OWN].ownerPlayer = 0;
        p->hud.hudOn = 1;
        p->camera.camObject = OWN;
        // With a count of 1 Return does not open the chat line; tests that want it raise the count
        // themselves.
        g_activeFlightPlayerCount = 1;
        sounds_played_count = 0;
        g_hudMessageLogCount = 0;
    }
    void TearDown() override
    {
        // The plan table is global and the G and H tests write names into it, so it is emptied
        // before the world goes.
        memset(g_planTable, 0, sizeof g_planTable);
        World::TearDown();
    }
    static CraftRecord *own_craft(int32_t slot)
    {
        CraftRecord *k = craft_with_def(slot, 10);
        // Every system bit starts as working, so a test breaks one system by clearing its bit and
        // knows that no other fault is reported.
        k->systemFlagsWorking = 0xFFFF;
        k->equipmentFlags = 0xFFFF;
        return k;
    }
    // The key travels in a global rather than as an argument, and player says whose action it is.
    // The action is handled before the call returns, so results can be checked at once.
    void press(uint16_t code, int32_t player = 0)
    {
        g_currentActionKey = code;
        Flight_ProcessPlayerActions(player);
    }
    static int messages(int32_t m)
    {
        int n = 0;
        // The count may grow beyond the array, so the loop also stops at its capacity; entries
        // beyond that are not counted.
        for (int i = 0; i < g_hudMessageLogCount && i < HUD_MESSAGE_LOG; i++) n += g_hudMessageLog[i].message == m;
        return n;
    }
    static int sounds(int32_t s)
    {
        int n = 0;
        for (int i = 0; i < sounds_played_count && i < SOUNDS_LOGGED; i++) n += sounds_played[i] == s;
        return n;
    }
    // Message 93 naming the system (its argument words).
    static int missing(uint16_t system, uint16_t state = 94)
    {
        int n = 0;
        for (int i = 0; i < g_hudMessageLogCount && i < HUD_MESSAGE_LOG; i++) {
            const HudMessageRecord *r = &g_hudMessageLog[i];
            // One message number serves for all systems, so the argument words must match too. In
            // these tests 108 goes with bit 0x200 of systemFlagsWorking, the radio, and 103 with
            // bit 0x4, reception.
            n += r->message == 93 && r->arg[0] == system && r->arg[1] == state;
        }
        return n;
    }
    void clear_logs() { sounds_played_count = 0, g_hudMessageLogCount = 0; }
    // A second craft in the slot, with a craft record and the speed.
    CraftRecord *other_craft(int32_t slot, uint16_t speed)
    {
        CraftRecord *k = own_craft(slot);
        // The speed is held by the mobile object, not by the craft record that is returned.
        table[slot].mobileObject->speed = speed;
        return k;
    }
};

TEST_F(FlightActions, ThrottleStepsAndDetentsStayInRange)
{
    // A step is 2048 and saturates: 0xF800 plus 2048 would wrap a 16-bit throttle to 0, but full
    // throttle is expected, and 2047 less 2048 gives 0. The detents 21845 and 43690 are one and
    // two thirds of 0xFFFF. The codes from 0xDB to 0xE7 set multiples of 4096, yet not one step
    // per code: 0xDF is four codes after 0xDB but five steps higher.
    const struct {
        uint16_t from, code, to;
    } cases[] = {
        {0xF7FF, 0x3D, 0xFFFF}, {0xF800, 0x3D, 0xFFFF}, {0xF000, 0x2B, 0xF800}, {2047, 0x2D, 0},
        {2048, 0xBF, 0},        {5000, 0x5C, 0},        {0, 0x08, 0xFFFF},      {0, 0x5B, 21845},
        {0, 0x5D, 43690},       {0, 0xDB, 4096},        {0, 0xDF, 6 * 4096},    {0, 0xE7, 15 * 4096},
    };
    for (const auto &k : cases) {
        c->throttle = k.from;
        press(k.code);
        EXPECT_EQ(+c->throttle, k.to) << std::hex << k.from << " with " << k.code;
    }
}

TEST_F(FlightActions, ReturnMatchesTheTargetBySpeedThatPowerCorrects)
{
    // Each of the three rates moves the top speed by an eighth of maxSpeed for every step away
    // from 2. With 4, 4, 4 that is six eighths of 800, so 800 - 600 = 200 and a target at 100
    // needs half throttle. With 0, 0, 0 the top speed is 800 + 600 = 1400. A target that needs the
    // whole top speed gives 0xFFFF and message 367 instead of 366.
    const struct {
        uint8_t rate;
        uint16_t target_speed;
        uint32_t throttle;
        int32_t message;
    } cases[] = {
        {2, 400, MATH2_divide(400, 800), 366},   // 2, 2, 2 keep the base top speed
        {4, 100, MATH2_divide(100, 200), 366},   // 4, 4, 4 lower it by six eighths
        {4, 200, 0xFFFF, 367},                   // as fast as the lowered top speed
        {0, 700, MATH2_divide(700, 1400), 366},  // 0, 0, 0 raise it by six eighths
    };
    for (const auto &k : cases) {
        // A fresh world for each case also empties the logs, which the counts of exactly 1 below
        // depend on.
        SetUp();
        c->maxSpeed = 800;
        c->laserRate = c->shieldRate = c->beamRate = k.rate;
        other_craft(OTHER, k.target_speed);
        p->target = OTHER;
        press(0x0D);
        EXPECT_EQ(+c->throttle, k.throttle) << "rates " << +k.rate;
        EXPECT_EQ(messages(k.message), 1) << "rates " << +k.rate;
        EXPECT_EQ(sounds(68), 1);
    }
}

TEST_F(FlightActions, ReturnWithABrokenRadioReportsItAfterTheSpeedMatch)
{
    c->maxSpeed = 800;
    other_craft(OTHER, 400);
    p->target = OTHER;
    // Only the radio bit is cleared. The speed match does not need it, so message 366 still comes,
    // and the radio is reported although just one player is flying.
    c->systemFlagsWorking &= (uint16_t)~0x200;
    press(0x0D);
    EXPECT_EQ(messages(366), 1);
    EXPECT_EQ(missing(108), 1);
    EXPECT_EQ(+p->chatMode, 0);
}

TEST_F(FlightActions, ReturnOpensTheChatLineOnlyWithOthersStillFlying)
{
    press(0x0D);
    EXPECT_EQ(+p->chatMode, 0) << "one player flying: no chat line";
    g_activeFlightPlayerCount = 2;
    press(0x0D);
    EXPECT_EQ(+p->chatMode, 1);
    EXPECT_STREQ(p->chatText, "_");
    // The log is not cleared between the two presses, so a 469 from the refused first press would
    // be counted here as well.
    EXPECT_EQ(messages(469), 1);
}

TEST_F(FlightActions, TheMapViewAndARiderSeatLeaveOnlyTheirKeys)
{
    for (int rider = 0; rider < 2; rider++) {
        SetUp();
        // SetUp has just put the count back to 1, and with that Return would not open the chat
        // line further down.
        g_activeFlightPlayerCount = 2;
        if (rider)
            p->sharesCraft = 1;
        else
            p->mapViewMode = 0xFF;
        // 1234 is no detent, and the keys below would move it if they worked: 0x5C to 0, 0x08 to
        // 0xFFFF, 0xDB to 4096. One check after the whole series is therefore enough.
        c->throttle = 1234;
        c->laserRate = 2;
        const uint8_t select = p->weaponSelect;
        for (uint16_t code : {0x5C, 0x08, 0x3D, 0xDB, 0xCB, 0xCC, 0x77, 0x22, 0x3B}) press(code);
        EXPECT_EQ(+c->throttle, 1234) << (rider ? "rider" : "map view");
        EXPECT_EQ(+c->laserRate, 2);
        EXPECT_EQ(+p->weaponSelect, +select);
        other_craft(OTHER, 0);
        p->target = OTHER;
        press(0x82);  // the common keys still work: the target is cleared
        EXPECT_EQ(+p->target, -1);
        press(0x0D);
        EXPECT_EQ(+p->chatMode, 1) << "Return opens the chat line";
        p->chatMode = 0;
        press(0x09);
        EXPECT_EQ(+p->hud.leftMfdShown, 1) << "Tab opens the command menu";
        // Index 1 of mfdPageBySide is the left display, and page 6 is the command menu.
        EXPECT_EQ(+p->hud.mfdPageBySide[1], 6);
    }
    // The last pass left the player as a rider, so the seat is given back before the map view is
    // tried. Space flips bit 0x80 of the mode: 0xFF becomes 0x7F.
    p->sharesCraft = 0, p->mapViewMode = 0xFF;
    press(0x20);
    EXPECT_EQ(+p->mapViewMode, 0x7F) << "Space works in the map view";
}

TEST_F(FlightActions, XCyclesFireModesAndAOneRackSystemKeepsItsMode)
{
    ModelDef *d = &g_modelDefs[c->modelDefIndex];
    // With one system of one rack there is no other mode to go to, so the key leaves it at 1.
    c->laserGroups = 1;
    d->group_count[0] = 1;
    c->fireLink[0] = 1;
    press(0x78);
    EXPECT_EQ(+c->fireLink[0], 1);
    EXPECT_EQ(sounds(133), 1) << "the mode key still sounds";

    // Two systems of two racks: 1, (2 skipped), 3, 4 linked, and back to 1 with the other at 1.
    c->laserGroups = 2;
    d->group_count[0] = d->group_count[1] = 2;
    // A first hardpoint other than 0 shows that the rack position is set from the model and is not
    // merely zero.
    d->group_first[0] = 5;
    // Any value but 1 will do here; it lets the check after the loop see that the wrap has reset
    // the other system.
    c->fireLink[1] = 3;
    const uint8_t expected[] = {3, 4, 1, 3};
    for (uint8_t e : expected) {
        press(0x78);
        EXPECT_EQ(+c->fireLink[0], e);
    }
    EXPECT_EQ(+c->fireLink[1], 1) << "the wrap sets the other system to 1";
    EXPECT_EQ(+c->groupFirstHardpoint[0], 5) << "the next rack starts again at the first";
    // From mode 1 two racks skipped mode 2 and went to 3; four racks can fire in pairs, so the
    // same press now stops at 2.
    d->group_count[0] = 4;
    c->fireLink[0] = 1;
    press(0x78);
    EXPECT_EQ(+c->fireLink[0], 2) << "four racks fire in pairs";
}

TEST_F(FlightActions, WWithEmptyLaunchersCyclesOnlyTheLasers)
{
    c->laserGroups = 2;
    c->launcherGroups = 1;
    // With no warheads the key alternates between the two laser systems, so three presses go 1, 0,
    // 1 and end on the last one.
    for (int round = 0; round < 3; round++) press(0x77);
    EXPECT_EQ(+p->warheadMode, 0);
    EXPECT_EQ(+p->weaponSelect, 1);
    // The ammunition belongs to a hardpoint, and the model definition says which one is the
    // launcher group's first. With the last laser system selected, the next press can now move on
    // to the warheads.
    c->weapon[g_modelDefs[c->modelDefIndex].launcher_first[0]].ammunition = 2;
    press(0x77);
    EXPECT_EQ(+p->weaponSelect, 0);
    EXPECT_EQ(+p->warheadMode, 1) << "past the last laser system with warheads left";
}

TEST_F(FlightActions, ShieldTransfersBeepWhenFullAndStillAddTheBalanceStep)
{
    g_modelDefs[c->modelDefIndex].shield_strength = 100;  // 200 a side
    c->weaponCount = 2;
    c->shieldMode = 0;
    // Both banks are at their limit of 200, so neither the transfer nor the balance step may add
    // anything.
    c->shieldBank[0] = c->shieldBank[1] = 200;
    press(0x22);
    EXPECT_EQ(sounds(68), 1);
    EXPECT_EQ(+c->shieldBank[0], 200) << "full shields only beep";

    clear_logs();
    c->shieldBank[0] = c->shieldBank[1] = 0;
    press(0x22);
    EXPECT_EQ(sounds(68), 1) << "empty lasers beep";
    EXPECT_EQ(+c->shieldBank[0], 4) << "and still add one step to the front";
    EXPECT_EQ(+c->shieldBank[1], 0);

    c->shieldBank[0] = c->shieldBank[1] = 0;
    // Three units of laser charge become 6 points in each bank. The balance step of 4 then goes to
    // the rear because shieldMode is 2, where mode 0 above sent it to the front: 6 and 10.
    c->weapon[0].byte4 = 3;
    c->shieldMode = 2;
    press(0x22);
    EXPECT_EQ(+c->weapon[0].byte4, 0);
    EXPECT_EQ(+c->shieldBank[0], 6);
    EXPECT_EQ(+c->shieldBank[1], 6 + 4);
}

TEST_F(FlightActions, NClearsATargetThatIsTheOnlyOneOfItsKind)
{
    g_modelTypeTable[10].type_flags = 4;
    other_craft(OTHER, 0);
    // The own craft gets another type, so the flag set on type 10 leaves OTHER as the only craft
    // the search can find.
    table[OWN].objectType = 11;
    p->target = OTHER;
    press(0x6E);
    EXPECT_EQ(+p->target, -1);
    press(0x6E);
    EXPECT_EQ(+p->target, OTHER) << "from no target the search finds it";
}

TEST_F(FlightActions, EFindsAHumanAttackerForFourWholeSecondsAfterItsHit)
{
    other_craft(OTHER, 0);
    table[OTHER].ownerPlayer = 1;
    g_players[1].team = 1;
    g_missionElapsedClock.minutes = 2;  // 120 seconds
    // The limit is inclusive: a hit at second 116 is 4 seconds old at 120 and still counts, one at
    // 115 does not.
    const struct {
        int32_t seconds_ago;
        int16_t target;
    } cases[] = {{0, OTHER}, {4, OTHER}, {5, -1}, {9, -1}};
    for (const auto &k : cases) {
        c->lastAttacker = OTHER;
        c->lastHitSecond = (uint16_t)(120 - k.seconds_ago);
        p->target = -1;
        press(0x65);
        EXPECT_EQ(+p->target, k.target) << k.seconds_ago << " seconds after the hit";
    }
    // The last case left a hit 9 seconds old and no target, so only the second way of finding a
    // player can succeed here: a hostile team and a target that is the own craft.
    g_missionTeams[1].relation[0] = 0;
    g_players[1].target = OWN;
    press(0x65);
    EXPECT_EQ(+p->target, OTHER) << "a hostile player targeting the own craft";
}

TEST_F(FlightActions, GDoesNotResumeAStarshipThatWParked)
{
    // The place of a name in this list is its plan id, so 1 and 2 are the two waiting plans and 3
    // is the patrol that W interrupts.
    const char *names[] = {"", "craftwaitforgopln", "starshipwaitforgopln", "patrolpln"};
    for (int i = 1; i < 4; i++) strcpy(g_planTable[i].name, names[i]);
    mission_group(0, 1, 0);
    g_missionFlightGroups[0].radioChannel = 1;
    for (int genus : {0, 4}) {
        CraftRecord *k = other_craft(OTHER, 0);
        table[OTHER].genus = (uint8_t)genus;
        table[OTHER].flightGroup = 0;
        k->ai.planId = 3;
        p->target = OTHER;
        press(0x57);
        EXPECT_EQ(+k->ai.planId, genus == 4 ? 2 : 1) << "genus " << genus;
        // W keeps the interrupted plan here for both kinds of craft. G puts it back for genus 0
        // but leaves genus 4 waiting, although its saved plan is there too.
        EXPECT_EQ(+k->ai.savedPlanId, 3);
        press(0x47);
        EXPECT_EQ(+k->ai.planId, genus == 4 ? 2 : 3) << "genus " << genus;
    }
}

// H sends a commandable craft home: its group counts it once, however often H is pressed, and
// a craft of the group's latest wave marks the group.
TEST_F(FlightActions, HCountsACraftSentHomeOnceAndMarksTheLatestWave)
{
    const char *names[] = {"", "flyhomeevadepln", "starshipintohyperpln", "patrolpln"};
    for (int i = 1; i < 4; i++) strcpy(g_planTable[i].name, names[i]);
    mission_group(0, 1, 0);
    FlightGroup *g = &g_missionFlightGroups[0];
    g->radioChannel = 1;
    // The third case is the one without a flag: a craft of wave 1 when the last wave is 2 is
    // counted but does not mark the group.
    const struct {
        uint8_t wave, last_wave;
        int presses;
        uint16_t count;
        uint8_t flag;
    } cases[] = {{1, 1, 1, 1, 1}, {1, 1, 2, 1, 1}, {1, 2, 2, 1, 0}, {3, 3, 3, 1, 1}};
    for (const auto &k : cases) {
        CraftRecord *o = other_craft(OTHER, 0);
        table[OTHER].flightGroup = 0;
        o->ai.planId = 3;
        // The mark on the craft, not its plan, has to prevent a second count, because the plan is
        // set back to 3 between presses. Left at 1 from the case before, it would keep the count
        // at 0.
        o->waveNumber = k.wave, o->sentHome = 0;  // a craft never sent home
        g->lastWave = k.last_wave;
        g->sentHomeCount = 0, g->sentHomeFlag = 0;
        p->target = OTHER;
        for (int i = 0; i < k.presses; i++) {
            if (i) o->ai.planId = 3;  // turned back from going home: still counted once
            press(0x48);
        }
        EXPECT_EQ(+o->ai.planId, 1) << "flies home";
        EXPECT_EQ(+o->sentHome, 1);
        EXPECT_EQ(+g->sentHomeCount, +k.count) << k.presses << " presses";
        EXPECT_EQ(+g->sentHomeFlag, +k.flag) << "wave " << +k.wave << " of " << +k.last_wave;
    }
}

// S finds reinforcements only in a group that can still arrive.
TEST_F(FlightActions, SAsksOnlyAGroupThatCanStillArrive)
{
    mission_group(0, 1, 0);
    FlightGroup *g = mission_group(1, 1, 0);
    g->arrivalTriggers12[0].kind = 20;  // the reinforcements of a team
    g->arrivalTriggers12[0].parameter = (uint8_t)p->team;
    for (uint8_t can : {0, 1}) {
        g_missionFgStats[1] = {};
        g_missionFgStats[1].canArrive = can;
        g_missionFgStats[1].arrived = 0;  // not yet come, but with nothing left to bring when 0
        p->pendingAction = 0;
        clear_logs();
        press(0x53);
        // The request is not carried out at once; it becomes a pending action that waits for
        // Space. A group that cannot arrive gives message 295 and no pending action.
        EXPECT_EQ(p->pendingAction != 0, can == 1) << +can;
        EXPECT_EQ(messages(295), can ? 0 : 1) << +can;
    }
}

TEST_F(FlightActions, TabOpensAndClosesTheCommandMenu)
{
    // If either open display is on page 6, Tab closes the displays showing the menu and leaves the
    // other as it was: with 6 on the left and 2 on the right, only the right stays open.
    const struct {
        uint8_t left, right, left_page, right_page;
        uint8_t left_after, right_after;
    } cases[] = {
        {0, 0, 1, 2, 1, 0},  // both closed: the left opens on the menu
        {1, 1, 6, 6, 0, 0},  // both on the menu: both close
        {1, 1, 6, 2, 0, 1}, {1, 1, 1, 6, 1, 0}, {1, 0, 6, 2, 0, 0}, {0, 1, 1, 6, 0, 0},
    };
    for (const auto &k : cases) {
        p->hud.leftMfdShown = k.left, p->hud.rightMfdShown = k.right;
        p->hud.mfdPageBySide[1] = k.left_page, p->hud.mfdPageBySide[2] = k.right_page;
        press(0x09);
        EXPECT_EQ(+p->hud.leftMfdShown, k.left_after) << +k.left << +k.right << +k.left_page << +k.right_page;
        EXPECT_EQ(+p->hud.rightMfdShown, k.right_after) << +k.left << +k.right << +k.left_page << +k.right_page;
    }
    p->hud.hudOn = 0;
    p->hud.leftMfdShown = p->hud.rightMfdShown = 0;
    press(0x09);
    EXPECT_EQ(+p->hud.leftMfdShown, 0) << "the menu needs the HUD";
}

TEST_F(FlightActions, SpaceWithNoOfferMovesOnlyTheMapCamera)
{
    press(0x20);
    EXPECT_EQ(+p->mapViewMode, 0) << "outside the map view nothing";
    p->mapViewMode = 1;
    // Each press flips bit 0x80 and keeps the rest of the mode, so 1 goes to 0x81 and back.
    for (uint8_t expected : {0x81, 0x01, 0x81}) {
        press(0x20);
        EXPECT_EQ(+p->mapViewMode, expected);
    }
}

TEST_F(FlightActions, OffersEndWithSpaceWhetherOrNotTheyAreCarriedOut)
{
    other_craft(OTHER, 0);
    // The working value 0xFFFB lacks only bit 0x4, reception, which both kinds of order need. Only
    // the attack order that is received changes the target. A message of -1 means that no
    // particular message is looked for.
    const struct {
        const char *what;
        uint8_t code;
        uint16_t working;
        uint8_t rider;
        int16_t target, arg;
        int32_t message;
    } cases[] = {
        {"an attack order", 1, 0xFFFF, 0, OTHER, OTHER, 329},
        {"an order with broken reception", 1, 0xFFFB, 0, -1, OTHER, 93},
        {"an ignore order with broken reception", 4, 0xFFFB, 0, -1, OTHER, 93},
        {"a rider's hangar offer", 2, 0xFFFF, 1, -1, OTHER, -1},
        {"an unknown code", 12, 0xFFFF, 0, -1, OTHER, -1},
    };
    for (const auto &k : cases) {
        clear_logs();
        c->systemFlagsWorking = k.working;
        p->sharesCraft = k.rider;
        p->target = -1;
        // The offer is written straight into the record as if player 1 had sent it, so codes that
        // no key produces can be tried too.
        p->pendingAction = k.code, p->pendingActionArg = k.arg, p->pendingActionFrom = 1;
        g_inHangarReady = 0;
        press(0x20);
        EXPECT_EQ(+p->pendingAction, 0) << k.what;
        EXPECT_EQ(+p->target, k.target) << k.what;
        if (k.message >= 0) {
            EXPECT_EQ(messages(k.message), 1) << k.what;
        }
        if (k.message == 93) {
            EXPECT_EQ(missing(103), 1) << k.what;
        }
        if (k.rider) {
            EXPECT_EQ(g_hudMessageLogCount, 0) << k.what;
        }
    }
}

TEST_F(FlightActions, ARiderConfirmingAHangarOfferDoesNothing)
{
    other_craft(OTHER, 0);
    // The overlay serves as the sign of entry: it is switched on again in each pass, stays on for
    // the rider and goes off for the pilot.
    for (uint8_t rider : {1, 0}) {
        p->sharesCraft = rider;
        g_filmPlaybackMode = 2, g_filmOverlayActive = 1;  // entering the hangar closes a film overlay first
        p->pendingAction = 2, p->pendingActionArg = OTHER;
        press(0x20);
        EXPECT_EQ(+p->pendingAction, 0);
        EXPECT_EQ(+g_filmOverlayActive, rider) << (rider ? "the rider stays" : "the pilot enters");
    }
    g_filmPlaybackMode = 0, g_filmOverlayActive = 0;
}

TEST_F(FlightActions, LeavingAndEndingTheFlightAreOfferedThenConfirmed)
{
    press(0x68);
    EXPECT_EQ(+p->pendingAction, 11);
    EXPECT_EQ(+p->pendingActionTimeout, 1416);
    g_filmPlaybackMode = 2;
    press(0x20);
    EXPECT_EQ(g_flightExitRequest, 0) << "no end during film playback";
    g_filmPlaybackMode = 0;
    // Space used up the first offer even though the flight did not end, so it has to be asked for
    // again.
    press(0x68);
    press(0x20);
    EXPECT_EQ(g_flightExitRequest, 2);

    g_flightExitRequest = 0;
    // The two ways out differ in the request they leave: the offer with code 11 ends in 2, this
    // one with code 2 ends in 1.
    press(0x71);
    EXPECT_EQ(+p->pendingAction, 2);
    EXPECT_EQ(+p->pendingActionTimeout, 1888);
    EXPECT_EQ(messages(280), 1);
    press(0x20);
    EXPECT_EQ(g_flightExitRequest, 1);
    EXPECT_EQ(+p->pendingAction, 0);
}

TEST_F(FlightActions, OrdersToAnotherPlayerWaitForItsSpace)
{
    g_flightPlayerCount = 2;
    CraftRecord *k = other_craft(THIRD, 0);
    table[THIRD].ownerPlayer = 1;
    // An order to a human's craft lands in that player's record as a pending action. The target is
    // taken over only when player 1 presses Space, which is why the press below names that player.
    PlayerRecord *q = &g_players[1];
    q->craftSlot = THIRD, q->participation = 1;
    other_craft(OTHER, 0);
    p->target = OTHER;
    press(0x41);
    EXPECT_EQ(+q->pendingAction, 1);
    EXPECT_EQ(+q->pendingActionArg, OTHER);
    EXPECT_EQ(+q->pendingActionFrom, 0);
    EXPECT_EQ(+q->pendingActionTimeout, 1416);
    k->throttle = 0;
    press(0x20, 1);
    EXPECT_EQ(+q->target, OTHER);
    EXPECT_EQ(+q->pendingAction, 0);
    // Cleared by hand so that the zeros checked next can only mean that no new order came.
    q->target = -1;
    q->pendingAction = 0;
    // This breaks the sender's radio; the receiving craft is untouched.
    c->systemFlagsWorking &= (uint16_t)~0x200;
    press(0x41);
    EXPECT_EQ(+q->pendingAction, 0) << "no order without the radio";
    EXPECT_EQ(missing(108), 1);
}

TEST_F(FlightActions, ARiderStillOrdersOtherPlayersByRadio)
{
    g_flightPlayerCount = 2;
    other_craft(THIRD, 0);
    PlayerRecord *q = &g_players[1];
    q->craftSlot = THIRD, q->participation = 1;
    other_craft(OTHER, 0);
    p->target = OTHER;
    // The rider's seat blocks the throttle, weapon and shield keys, but not orders over the radio.
    p->sharesCraft = 1;
    press(0x41);
    EXPECT_EQ(+q->pendingAction, 1);
    EXPECT_EQ(messages(357), 0) << "the request is shown to the other player only";
}

TEST_F(FlightActions, TauntsAreReadWithinTheirFieldAndTerminated)
{
    g_flightPlayerCount = 2;
    g_players[1].participation = 1;
    // No text has a terminator now, so a reader that did not stop at the field's end would run on
    // through the texts behind it. The copy below restores just the second text, with its
    // terminator as the seventh byte.
    memset(g_playerTauntText, 'x', sizeof g_playerTauntText);
    memcpy(&g_playerTauntText[0][FLIGHT_TAUNT_BYTES], "second", 7);
    press(0x24);  // the last text fills its whole field and runs on into the next player's
    ASSERT_GE(g_hudMessageLogCount, 1);
    EXPECT_EQ(g_hudMessageLog[0].message, 468);
    // One byte of the field goes to the terminator, so the longest text that can be shown is one
    // shorter than the field.
    EXPECT_EQ(strlen(g_msgPtrs[1]), (size_t)FLIGHT_TAUNT_BYTES - 1);
    EXPECT_EQ(messages(472), 1);
    press(0x40);
    EXPECT_STREQ(g_msgPtrs[1], "second");
}

TEST_F(FlightActions, TargetMemoriesKeepWhatTheyHeldWithoutATarget)
{
    other_craft(OTHER, 0);
    p->targetMemory[1] = OTHER;
    // 0xD4 stores into memory 1 and 0xC8 recalls from it. With nothing targeted the store only
    // beeps, and the slot kept from before is what the recall then finds.
    press(0xD4);
    EXPECT_EQ(+p->targetMemory[1], OTHER);
    EXPECT_EQ(sounds(68), 1);
    press(0xC8);
    EXPECT_EQ(+p->target, OTHER);
    p->targetMemory[2] = 40;  // an empty slot is not recalled
    press(0xC9);
    EXPECT_EQ(+p->target, OTHER);
}

TEST_F(FlightActions, FStopsOnlyARunningPlaybackWhileFilmsAreOn)
{
    // Mode 2 is a running playback and 3 is what the key turns it into. Modes 1 and 3 stay as they
    // are, and with the feature off so does 2.
    const struct {
        int32_t feature, mode, after;
    } cases[] = {{1, 2, 3}, {1, 1, 1}, {1, 3, 3}, {0, 2, 2}};
    for (const auto &k : cases) {
        g_filmFeatureEnabled = k.feature;
        g_filmPlaybackMode = k.mode;
        press(0x46);
        EXPECT_EQ(g_filmPlaybackMode, k.after) << "feature " << k.feature << " mode " << k.mode;
    }
    // These are globals, so they are put back for the tests that run afterwards.
    g_filmFeatureEnabled = 1;
    g_filmPlaybackMode = 0;
}

TEST_F(FlightActions, AJumpingPlayerOnlyAdvancesTheJump)
{
    p->hyperspaceState = 2;
    c->throttle = 100;
    // This key would normally cut the throttle to 0, so the 100 that remains shows it was ignored.
    press(0x5C);
    EXPECT_EQ(+c->throttle, 100);
}

}  // namespace
