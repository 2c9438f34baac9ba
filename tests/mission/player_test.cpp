// The flight players: binding to craft, radio commands, seats and views, participation.
#include <string.h>

#include "ai/pai_plan.h"
#include "hangar/yard.h"
#include "mission/targeting.h"
#include "net/flight_net.h"
#include "net/net_session.h"
#include "support/flight_world.h"
#include "support/game_strings.h"

using namespace flight_world;

namespace {

// Prepares a mission world for player tests. Craft of flight group 0 are open to player 0 because
// that group is bound to him. craft() and player() build the two sides, and the counting helpers
// read the message log and the recorded sounds.
class Players : public World {
   protected:
    // Many tests call this again inside their case loops to start each case afresh, so it has to
    // work when run repeatedly without a TearDown between.
    void SetUp() override
    {
        World::SetUp();
        open_mission_world(3, 2);
        mission_group(0, 1, 0)->boundPlayer = 0;
        g_modelDefs[1].shield_strength = 100;  // banks of at most 200
        memset(g_planTable, 0, sizeof g_planTable);
    }
    void TearDown() override
    {
        // The plan table is global and some tests write names into it, so it is emptied on the way
        // out as well.
        memset(g_planTable, 0, sizeof g_planTable);
        World::TearDown();
    }
    // Slot k of region r's craft slots.
    static int32_t in_region(int32_t region, int32_t k) { return region * g_objectSlotsPerRegion + k; }
    // A craft of the flight group in the slot with model definition row 1.
    static CraftRecord *craft(int32_t slot, uint8_t flight_group = 0, uint16_t type = 10)
    {
        // Clearing first gives a second call for the same slot a fresh record. Tests also rely on
        // the zeros, for example when they expect state 0 or an untouched playerTarget of 0.
        memset(&crafts[slot], 0, sizeof crafts[slot]);
        CraftRecord *c = group_craft(slot, flight_group, type);
        c->modelDefIndex = 1;
        // Everything works at the start, so a test about a broken system only has to take bits
        // away.
        c->systemFlags = c->systemFlagsWorking = 0xFFFF;
        return c;
    }
    // Puts a player into the flight and, when a slot is given, ties both sides together: the
    // player remembers slot and signature, and the slot names the player as owner. The craft
    // should exist by then, because its signature is read here. Two players given the same slot
    // leave the later one as owner.
    static PlayerRecord *player(int32_t i, int32_t slot = PLAYER_NO_CRAFT)
    {
        PlayerRecord *p = &g_players[i];
        p->participation = 1;
        p->craftSlot = slot;
        if (slot != PLAYER_NO_CRAFT) {
            p->craftSignature = table[slot].signature;
            table[slot].ownerPlayer = i;
        }
        return p;
    }
    static int shown(int32_t message)
    {
        int n = 0;
        for (int32_t i = 0; i < g_hudMessageLogCount; i++) n += g_hudMessageLog[i].message == message;
        return n;
    }
    static int32_t last_message()
    {
        // An empty log gives 0, which keeps the index from becoming -1.
        return g_hudMessageLogCount ? g_hudMessageLog[g_hudMessageLogCount - 1].message : 0;
    }
    static int heard(int32_t sound)
    {
        int n = 0;
        for (int32_t i = 0; i < sounds_played_count; i++) n += sounds_played[i] == sound;
        return n;
    }
    static void name_plan(uint8_t id, const char *name)
    {
        // snprintf cuts a long name to the size of the field and still ends it with a zero.
        snprintf(g_planTable[id].name, PAI_PLAN_NAME_CHARS, "%s", name);
    }
};

// ---- Binding

TEST_F(Players, SignatureBindingNeedsMoreThanOneRegionAndFindsThatCraft)
{
    const struct {
        int32_t regions;
        int32_t result;
    } cases[] = {{1, 1}, {3, 0}};
    for (const auto &k : cases) {
        // SetUp opens three regions; the one-region case then replaces that world and binds group
        // 0 to player 0 again.
        SetUp();
        if (k.regions == 1) {
            open_world();
            mission_group(0, 1, 0)->boundPlayer = 0;
        }
        craft(3);
        craft(7);
        player(0);
        const int32_t previous = regionIdx;
        // The result is 0 for success and 1 for failure. 0xFFFF stands for no start slot, and the
        // signature picks craft 7 although craft 3 comes earlier.
        EXPECT_EQ(Player_BindToAvailableCraft(0, 0xFFFF, table[7].signature, 0), k.result) << k.regions;
        EXPECT_EQ(regionIdx, previous) << "the sweep leaves the region it found current";
        if (k.regions == 1) {
            EXPECT_EQ(Player_BindToAvailableCraft(0, 0xFFFF, 0, 0), 1) << "and no jump to another craft either";
            EXPECT_EQ(+g_players[0].craftSlot, PLAYER_NO_CRAFT);
        } else {
            EXPECT_EQ(+g_players[0].craftSlot, 7) << "the craft with that signature, not the first one";
            EXPECT_EQ(+table[7].ownerPlayer, 0);
        }
    }
}

// The search begins after the start slot, wraps round within the region and tries the start slot
// last. With 2, 4 and 9 owned and a start of 9, nothing follows 9, so it wraps to 2.
TEST_F(Players, WithAStartSlotTheCurrentCraftComesLast)
{
    const struct {
        int32_t owned[3];
        int32_t start, bound;
    } cases[] = {
        {{4, -1, -1}, 4, 4},       // one owned craft: the same one again
        {{4, 9, -1}, 4, 9},        // the next one after it
        {{2, 4, 9}, 9, 2},         // wrapping within the region
        {{2, 4, 9}, 0xFFFF, 2},    // no start slot: the first one
        {{4, -1, -1}, 0xFFFF, 4},  // and skips nothing
    };
    for (const auto &k : cases) {
        SetUp();
        // -1 fills the unused places in the list. The craft count as owned because craft() puts
        // them into group 0.
        for (int32_t s : k.owned)
            if (s >= 0) craft(s);
        player(0);
        EXPECT_EQ(Player_BindToAvailableCraft(0, k.start, 0, 0), 0);
        EXPECT_EQ(+g_players[0].craftSlot, k.bound) << "start " << k.start;
    }
}

TEST_F(Players, SearchSkipsDyingCraftAndGoesOnInTheNextRegion)
{
    // State 3 is a dying craft, so region 0 has nothing to offer and the search has to move on to
    // region 1.
    craft(3)->state = 3;
    craft(in_region(1, 5));
    craft(in_region(2, 1));  // the hangar region is never searched
    player(0);
    EXPECT_EQ(Player_BindToAvailableCraft(0, 0xFFFF, 0, 1), 0);
    EXPECT_EQ(+g_players[0].craftSlot, in_region(1, 5));
    EXPECT_EQ(+g_players[0].region, 1);
    EXPECT_EQ(+g_players[0].target, -1) << "a region change drops the target";
    EXPECT_EQ(+g_players[0].camera.camObject, in_region(1, 5));
    EXPECT_EQ(+g_players[0].camera.camDistance, 1024);
    // 19 is the cockpit view, where the external view uses 18.
    EXPECT_EQ(+g_players[0].camera.hudViewState, 19);
    EXPECT_EQ(heard(17), 1) << "the local player hears the binding";
}

// The split works from the front bank alone, with 200 as the limit of a bank. 260 and 40 in mode 0
// give 200 and 60, not 200 and 100, and 150 and 10 in mode 2 give 0 and 150. This goes together
// with unbinding, which merges the rear bank into the front when the AI gets a craft back.
TEST_F(Players, BindingRestoresTheSavedSettingsWithTheShieldSplitByMode)
{
    const struct {
        uint8_t mode;
        int32_t front, rear;  // before
        int32_t want_front, want_rear;
    } cases[] = {
        {0, 150, 40, 150, 40},  // within the maximum: both stay
        {0, 260, 40, 200, 60},  // the excess goes to the rear
        {1, 151, 0, 75, 75},    // even: half each, rounded down
        {2, 150, 10, 0, 150},   // rear: all of it
        {2, 260, 10, 60, 200},  // rear full, the rest stays in front
    };
    for (const auto &k : cases) {
        SetUp();
        CraftRecord *c = craft(5);
        c->shieldBank[0] = k.front, c->shieldBank[1] = k.rear;
        // 0x83 has bit 7 and the low two bits set. The saved value 2 replaces the low bits and
        // gives 0x82.
        c->weaponSet[0] = 0x83;
        PlayerRecord *p = player(0);
        p->savedShieldMode = k.mode;
        p->savedLaserRate = 3, p->savedShieldRate = 1, p->savedBeamRate = 4;
        p->savedFireLink[0] = 2, p->savedFireLink[1] = 3;
        p->savedWeaponSet[0] = 2;
        ASSERT_EQ(Player_BindToAvailableCraft(0, 0xFFFF, 0, 0), 0);
        EXPECT_EQ(+c->shieldBank[0], +k.want_front) << "mode " << +k.mode << " front " << k.front;
        EXPECT_EQ(+c->shieldBank[1], k.want_rear);
        EXPECT_EQ(+c->laserRate, 3);
        EXPECT_EQ(+c->shieldRate, 1);
        EXPECT_EQ(+c->beamRate, 4);
        EXPECT_EQ(+c->fireLink[0], 2);
        // The test saves links 0 and 1 only, and link 2 is expected to be 1 all the same.
        EXPECT_EQ(+c->fireLink[2], 1);
        EXPECT_EQ(+c->weaponSet[0], 0x82) << "bit 7 stays";
    }
}

TEST_F(Players, CoOccupantRidesAlongAndTakesOverWhenThePilotLeaves)
{
    CraftRecord *c = craft(6);
    c->shieldBank[0] = 50, c->shieldBank[1] = 20;
    player(0);
    PlayerRecord *rider = player(1);
    // The rider has no craft of his own yet; the flag makes him follow the pilot into whatever
    // craft the pilot binds.
    rider->sharesCraft = 1;
    g_flightPlayerCount = 2;
    // Each change of owner is counted: the AI keeps a list of the owned slots through a step.
    uint32_t owner_writes = g_objectLinkOrOwnerWrites;
    ASSERT_EQ(Player_BindToAvailableCraft(0, 0xFFFF, 0, 1), 0);
    EXPECT_EQ(+rider->craftSlot, 6) << "the rider comes along";
    EXPECT_EQ(+rider->seat, 1);
    EXPECT_EQ(+table[6].ownerPlayer, 0) << "the pilot owns the craft";
    EXPECT_NE(g_objectLinkOrOwnerWrites, owner_writes) << "the new owner went uncounted";
    // The counter is read again so that the second check sees the change of owner made by the
    // unbinding, not the one made by the binding.
    owner_writes = g_objectLinkOrOwnerWrites;
    EXPECT_EQ(Player_UnbindFromCurrentCraft(0, 0, 1), 1);
    EXPECT_EQ(+g_players[0].craftSlot, PLAYER_NO_CRAFT);
    EXPECT_EQ(+table[6].ownerPlayer, 1) << "the rider becomes the pilot";
    EXPECT_NE(g_objectLinkOrOwnerWrites, owner_writes) << "the rider's ownership went uncounted";
    EXPECT_EQ(+rider->sharesCraft, 0);
    // The banks are merged only when a craft goes to the AI. Here the rider takes over, so the
    // rear bank stays at 20.
    EXPECT_EQ(+c->shieldBank[1], 20) << "a craft staying with a player keeps its banks";
}

// 120 in front and 70 behind become 190 in front, which is within the limit of 200, and the shield
// mode returns to 0. The low bits of the weapon sets return to 1, so 0x83 becomes 0x81 and 0x02
// becomes 0x01.
TEST_F(Players, HandingACraftBackToTheAiMergesTheRearBank)
{
    const struct {
        int32_t restore_plan;
        uint16_t throttle;
    } cases[] = {{0, 0x9000}, {1, 0}};
    for (const auto &k : cases) {
        SetUp();
        CraftRecord *c = craft(6);
        c->shieldBank[0] = 120, c->shieldBank[1] = 70;
        c->shieldMode = 2;
        c->weaponSet[0] = 0x83, c->weaponSet[1] = 0x02;
        c->throttle = 0x9000;
        c->laserRate = 3;
        player(0, 6);
        EXPECT_EQ(Player_UnbindFromCurrentCraft(0, 0, k.restore_plan), 1);
        EXPECT_EQ(+c->shieldBank[0], 190);
        EXPECT_EQ(+c->shieldBank[1], 0);
        EXPECT_EQ(+c->shieldMode, 0);
        EXPECT_EQ(+c->weaponSet[0], 0x81);
        EXPECT_EQ(+c->weaponSet[1], 0x01);
        EXPECT_EQ(+table[6].ownerPlayer, -1);
        // The player's settings must be saved before the craft is reset, or the saved values would
        // be the reset ones and lost for the next binding.
        EXPECT_EQ(+g_players[0].savedLaserRate, 3) << "the settings were kept first";
        // The saved throttle is a signed 16-bit field, so 0x9000 is kept as -28672 and the
        // expected value needs the same cast.
        EXPECT_EQ(+g_players[0].savedThrottle, (int16_t)0x9000);
        EXPECT_EQ(+c->throttle, k.throttle) << "the group's stationary order stands still; waiting keeps it";
    }
}

TEST_F(Players, UnbindingWithoutASecondCraftOrWithoutACraftDoesNothing)
{
    craft(6);
    player(0, 6);
    // The second argument of 1 demands another owned craft to move to. With craft 6 alone the call
    // is refused; once craft 8 exists the same call succeeds.
    EXPECT_EQ(Player_UnbindFromCurrentCraft(0, 1, 0), 0) << "one owned craft is not enough";
    EXPECT_EQ(+g_players[0].craftSlot, 6);
    craft(8);
    EXPECT_EQ(Player_UnbindFromCurrentCraft(0, 1, 0), 1);
    EXPECT_EQ(Player_UnbindFromCurrentCraft(0, 0, 0), 0) << "no craft left to leave";
}

// The amount moved is the smaller of what the source holds and the room left up to 200. From 180
// and 50 only 20 can move, which leaves 200 and 30; from 30 and 190 only 10 can go to the rear,
// which leaves 20 and 200.
TEST_F(Players, ShieldTransferNeverOverfillsNorTakesMoreThanHeld)
{
    const struct {
        int32_t front, rear, target, source;
        int32_t want_front, want_rear;
    } cases[] = {
        {100, 50, 0, 1, 150, 0},   // all the source has
        {180, 50, 0, 1, 200, 30},  // only the room left
        {200, 50, 0, 1, 200, 50},  // no room
        {0, 50, 1, 0, 0, 50},      // an empty source
        {30, 190, 1, 0, 20, 200},  // the other way
    };
    for (const auto &k : cases) {
        SetUp();
        CraftRecord *c = craft(6);
        c->shieldBank[0] = k.front, c->shieldBank[1] = k.rear;
        player(0, 6);
        // The target bank comes first, then the source, then the player.
        Player_TransferShieldBankEnergy(k.target, k.source, 0);
        EXPECT_EQ(+c->shieldBank[0], k.want_front) << k.front << "/" << k.rear;
        EXPECT_EQ(+c->shieldBank[1], k.want_rear);
    }
}

TEST_F(Players, SavingSettingsWithoutACraftKeepsTheOldOnes)
{
    PlayerRecord *p = player(0);
    p->savedLaserRate = 4;
    Player_SaveCraftSettings(0);
    EXPECT_EQ(+p->savedLaserRate, 4);
    CraftRecord *c = craft(6);
    c->laserRate = 1, c->weaponSet[1] = 0xFE;
    // In the map view the player has no craftSlot, so the settings are read from the craft in
    // commandCraftSlot.
    p->mapViewMode = 255;
    p->commandCraftSlot = 6;
    Player_SaveCraftSettings(0);
    EXPECT_EQ(+p->savedLaserRate, 1) << "in the map view: the craft left for it";
    EXPECT_EQ(+p->savedWeaponSet[1], 2) << "the low two bits";
}

// ---- Radio

TEST_F(Players, OrdersAgainstFriendsAndOrdersRefusedByPlanGetNoAnswer)
{
    mission_group(1, 1, 0);  // the player's own team
    mission_group(2, 1, 1);  // an enemy
    // Relation 0 makes team 1 hostile to the player's team 0.
    g_missionTeams[0].relation[1] = 0;
    CraftRecord *wingman = craft(4);
    // -1 is no target, so a dropped or refused order can be told from one that was taken.
    wingman->ai.playerTarget = -1;
    craft(20, 1);
    craft(21, 2);
    // The team is set on the craft as well as on its group, because a moving object is judged by
    // the team in its mobile object.
    table[21].mobileObject->team = 1;
    player(0, 3);
    craft(3);
    // The owner is set here by hand, since craft(3) has filled the slot after player() named its
    // owner.
    table[3].ownerPlayer = 0;
    Player_IssueAiWingmanTargetOrder(20, 4, PLAYER_ORDER_ATTACK, 6, 0);
    EXPECT_EQ(g_hudRadioLogCount, 0) << "an own-team target: dropped";
    EXPECT_EQ(+wingman->ai.playerTarget, -1);
    wingman->ai.planId = 9;
    // Whether an order is refused depends on the name of the wingman's plan. Under this one he
    // rejects an attack yet still accepts an order to ignore a target.
    name_plan(9, "formldr1pln");
    Player_IssueAiWingmanTargetOrder(21, 4, PLAYER_ORDER_ATTACK, 6, 0);
    EXPECT_EQ(g_hudRadioLogCount, 0) << "refused for its plan: no answer";
    EXPECT_EQ(+wingman->ai.playerTarget, -1);
    Player_IssueAiWingmanTargetOrder(21, 4, PLAYER_ORDER_IGNORE, 7, 0);
    EXPECT_EQ(+wingman->ignoredTarget, 21) << "ignoring is never refused";
    name_plan(9, "fighterpln");
    Player_IssueAiWingmanTargetOrder(21, 4, PLAYER_ORDER_ATTACK, 6, 0);
    EXPECT_EQ(+wingman->ai.playerTarget, 21);
    EXPECT_EQ(+wingman->ignoredTarget, -1) << "the ignored target is attacked now";
    // Two answers are logged in all, for the ignore order and for the accepted attack; the dropped
    // and the refused order added none.
    EXPECT_EQ(g_hudRadioLogCount, 2);
}

TEST_F(Players, AGroupOrderAnsweredBySeveralWingmenIsPlural)
{
    for (int wingmen : {1, 3}) {
        SetUp();
        mission_group(2, 1, 1);
        craft(3);
        player(0, 3);
        for (int i = 0; i < wingmen; i++) craft(10 + i);
        craft(30, 2);
        table[30].mobileObject->team = 1;
        // 0xFFFF in place of a wingman's slot addresses the whole group. With three wingmen in
        // slots 10 to 12 the answer comes from slot 12 and is plural.
        Player_IssueAiWingmanTargetOrder(30, 0xFFFF, PLAYER_ORDER_ATTACK, 6, 0);
        ASSERT_EQ(g_hudRadioLogCount, 1) << "one answer for the group";
        EXPECT_EQ(+g_hudRadioLog[0].slot, 10 + wingmen - 1) << "from the last of them";
        EXPECT_EQ(+g_hudRadioLog[0].plural, wingmen > 1 ? 1 : 0);
        // The player's craft belongs to the same group, so the order has to pass over it. 0 is the
        // value craft() left there.
        EXPECT_EQ(+crafts[3].ai.playerTarget, 0) << "never the player's own craft";
    }
}

TEST_F(Players, CoverMeAsksTheOtherPlayersWithOrWithoutAnAttacker)
{
    for (int attacked : {0, 1}) {
        SetUp();
        CraftRecord *mine = craft(3);
        player(0, 3);
        craft(5);
        PlayerRecord *other = player(1, 5);
        // The other player is made the local one because the message and the sound belong to the
        // player who receives the call.
        g_localPlayer = 1;
        CraftRecord *foe = craft(40);
        table[40].mobileObject->team = 1;
        // A computer pilot attacks what its controller aims at in an attack manoeuvre.
        foe->ai.target = attacked ? 3 : -1;
        // The manoeuvre stays at 12 in both cases, so the target alone decides whether slot 40
        // counts as the attacker.
        foe->ai.maneuver = 12;
        (void)mine;
        Player_HandleCoverMeCommand(0, 0xFFFF);
        EXPECT_EQ(+other->radioRequest, 5);
        EXPECT_EQ(+other->radioRequestPlayer, 0);
        EXPECT_EQ(+other->radioRequestObject, attacked ? 40 : 3) << "the attacker, else the commander's craft";
        EXPECT_EQ(+other->radioRequestTimer, 1416);
        EXPECT_EQ(last_message(), attacked ? 364 : 365);
        EXPECT_EQ(heard(127), 1);
        // The local player is a global, so it is set back before the next case and the tests that
        // follow.
        g_localPlayer = 0;
    }
}

TEST_F(Players, MissingRadioIsNamed)
{
    // With no working bit set the command stops at the radio check, and no request goes out.
    craft(3)->systemFlagsWorking = 0;
    player(0, 3);
    Player_HandleCoverMeCommand(0, 0xFFFF);
    ASSERT_EQ(last_message(), 93);
    // Message 93 also serves for a broken hyperspace drive, so its arguments have to say which
    // system is meant.
    EXPECT_EQ(+g_hudMessageLog[0].arg[0], 108);
    EXPECT_EQ(+g_hudMessageLog[0].arg[1], 94);
}

TEST_F(Players, DockOrPickupWhileAnAutopilotRunsCancelsIt)
{
    const struct {
        void (*command)(int32_t);
        int32_t message;
    } cases[] = {{Player_HandleDockBoardCommand, 351}, {Player_HandlePickupCommand, 341}};
    // A running autopilot turns both commands into a cancel before they look at a target. None is
    // set here, and there is still no refusal.
    for (const auto &k : cases) {
        SetUp();
        CraftRecord *c = craft(3);
        PlayerRecord *p = player(0, 3);
        p->autopilotMode = 2;
        c->ai.maneuver = 18, c->ai.target = 9;
        k.command(0);
        EXPECT_EQ(+p->autopilotMode, 0);
        EXPECT_EQ(+c->ai.maneuver, 0);
        // The target 9 belonged to the autopilot's job and must go with it, or the controller
        // would keep aiming at it.
        EXPECT_EQ(+c->ai.target, OBJECT_SLOT_NONE);
        EXPECT_EQ(last_message(), k.message);
        EXPECT_EQ(heard(63), 0) << "a cancel is no refusal";
    }
}

// The first case has several reasons to refuse at once, and the following ones remove the reason
// reported before. This pins the order: no target, human-flown target, already carrying, moving
// target, and then success.
TEST_F(Players, PickupRefusalsInTheirOrder)
{
    const struct {
        int target;
        int carrying, moving, human;
        int32_t message;
    } cases[] = {
        {-1, 1, 1, 0, 335},  // no target first
        {9, 1, 1, 1, 336},   // a human-flown target
        {9, 1, 1, 0, 337},   // already carrying
        {9, 0, 1, 0, 338},   // the target moves
        {9, 0, 0, 0, 334},   // taken
    };
    for (const auto &k : cases) {
        SetUp();
        CraftRecord *c = craft(3);
        PlayerRecord *p = player(0, 3);
        p->target = (int16_t)k.target;
        craft(9);
        table[9].ownerPlayer = k.human ? 1 : -1;
        table[9].mobileObject->speed = k.moving ? 10 : 0;
        c->pairSlot = k.carrying ? 12 : -1;
        Player_HandlePickupCommand(0);
        EXPECT_EQ(last_message(), k.message);
        // Sound 63 goes with every refusal and stays silent when the pickup is taken.
        EXPECT_EQ(heard(63), k.message == 334 ? 0 : 1);
        EXPECT_EQ(+p->autopilotMode, k.message == 334 ? 2 : 0);
    }
}

// The 5 is taken off only from speeds above 5: 30 gives 25, while 5 and 3 stay as they are, so the
// unsigned speed cannot wrap below 0. On the obstacle course the load is left standing at 0.
TEST_F(Players, ReleaseHandsOnTheCarriersSpeedLessFive)
{
    const struct {
        int course;
        uint16_t carrier, released;
    } cases[] = {{0, 30, 25}, {0, 5, 5}, {0, 3, 3}, {1, 30, 0}};
    for (const auto &k : cases) {
        SetUp();
        g_obstacleCourseModeActive = (uint8_t)k.course;
        CraftRecord *c = craft(3);
        player(0, 3);
        CraftRecord *load = craft(9);
        c->pairSlot = 9;
        load->pairOwnerSlot = 3;
        table[3].mobileObject->speed = k.carrier;
        Player_ReleaseCarriedObject(0);
        EXPECT_EQ(+table[9].mobileObject->speed, k.released) << "carrier " << k.carrier << " course " << k.course;
        EXPECT_EQ(+c->pairSlot, -1);
        // Both pair links are cut, but the carrier still keeps the released slot in aiLinkSlot.
        EXPECT_EQ(+c->aiLinkSlot, 9);
        EXPECT_EQ(+load->pairOwnerSlot, -1);
        EXPECT_EQ(last_message(), 353);
        EXPECT_EQ(heard(18), 1);
    }
    g_obstacleCourseModeActive = 0;
}

TEST_F(Players, HyperspaceCommandByCourseDriveAndBlockers)
{
    const struct {
        int course, working, blocker;
        uint8_t participation, state;
        int32_t message;
    } cases[] = {
        {1, 1, 0, 2, 0, 0},    // the obstacle course: the flight ends
        {0, 0, 0, 1, 0, 93},   // the drive is broken
        {0, 1, 1, 1, 0, 116},  // a hostile blocker
        {0, 1, 0, 1, 2, 113},  // the jump
    };
    for (const auto &k : cases) {
        SetUp();
        g_obstacleCourseModeActive = (uint8_t)k.course;
        CraftRecord *c = craft(3, 0, 4);
        // Bit 0x80 is the hyperspace drive; the other systems keep working so that nothing else
        // can stop the jump.
        if (!k.working) c->systemFlagsWorking &= ~0x80;
        PlayerRecord *p = player(0, 3);
        if (k.blocker) {
            // The blocker is a craft of type 137, and its iff of 1 makes it hostile to the
            // player's craft.
            craft(30, 0, 137);
            table[30].mobileObject->iff = 1;
        }
        Player_HandleHyperspaceCommand(c, 0, 1);
        EXPECT_EQ(+p->participation, k.participation) << "case " << k.message;
        EXPECT_EQ(+p->hyperspaceState, k.state);
        // On the obstacle course the command ends the flight, with participation 2 and no jump, so
        // the mission end is pending there and nowhere else.
        EXPECT_EQ(g_flightMissionEndPending, k.course ? 1 : 0);
        if (k.message) {
            EXPECT_EQ(shown(k.message), 1);
        }
        if (k.state) {
            EXPECT_EQ(+c->wingState & 3, 3) << "the jump is announced once";
        }
    }
    g_obstacleCourseModeActive = 0;
}

TEST_F(Players, AJumpOutPutsTheCameraBackOnTheCraftInTheCockpitView)
{
    // Local and remote players alike; the camera fields after the 24 view bytes stay.
    for (int32_t who : {0, 1}) {
        SetUp();
        g_flightPlayerCount = 2;
        CraftRecord *c = craft(3 + who, 0, 4);
        PlayerRecord *p = player(who, 3 + who);
        p->hyperspaceTimer = 700;
        p->camera.camObject = 40;
        p->camera.camDetached = 1, p->camera.camExternal = 1;
        p->camera.hudViewState = 18;
        // The view bytes are filled with a nonzero pattern so that the reset can be seen. The two
        // fields on the next line lie beyond those 24 bytes and check that the reset stops in
        // time.
        memset(&p->camera.camLookPitch, 0x22, 24);
        p->camera.savedCamLookPitch = 77, p->camera.camSpeed = 99;
        // The record is packed: its elements are written and read by index, not bound by reference.
        for (size_t i = 0; i < sizeof p->targetMemory / sizeof p->targetMemory[0]; ++i) p->targetMemory[i] = 12;
        // The third argument ends up in hyperspaceKind, hence the 2 expected below.
        Player_HandleHyperspaceCommand(c, who, 2);
        EXPECT_EQ(+p->hyperspaceState, 2) << who;
        EXPECT_EQ(+p->hyperspaceKind, 2);
        EXPECT_EQ(+p->hyperspaceTimer, 0);
        EXPECT_EQ(+p->camera.camObject, 3 + who) << "the camera follows the jumping craft";
        EXPECT_EQ(+p->camera.camDetached, 0);
        EXPECT_EQ(+p->camera.camExternal, 0);
        EXPECT_EQ(+p->camera.hudViewState, 19);
        const uint8_t zero[24] = {};
        EXPECT_EQ(memcmp(&p->camera.camLookPitch, zero, 24), 0) << "look, jolt and view offsets";
        EXPECT_EQ(+p->camera.savedCamLookPitch, 77);
        EXPECT_EQ(+p->camera.camSpeed, 99);
        // A jump forgets the remembered targets, since -1 stands for none.
        for (size_t i = 0; i < sizeof p->targetMemory / sizeof p->targetMemory[0]; ++i)
            EXPECT_EQ(+p->targetMemory[i], -1);
    }
}

// ---- Seats and views

TEST_F(Players, TurretToggleAimsThenReleasesEveryTurret)
{
    CraftRecord *c = craft(3, 0, 59);
    g_modelDefs[1].turret_counts[0] = 1;
    c->weaponCount = 6;
    // Weapon 0 has kind 1 and is no turret; the others have kind 4. Starting from -1 shows which
    // of them the toggle aims.
    for (int i = 0; i < 6; i++) c->weapon[i].kind = i == 0 ? 1 : 4, c->weapon[i].turretTarget = -1;
    PlayerRecord *p = player(0, 3);
    craft(30);
    table[30].mobileObject->team = 1;
    p->target = 30;
    Player_AutoGunnerToggle(0);
    EXPECT_EQ(+p->turretMode, 2);
    EXPECT_EQ(+c->weapon[0].turretTarget, -1) << "no turret";
    // The reload times are spread in four steps of 59, counted by the weapon's index, so index 4
    // starts at 0 again and index 5 at 59. Entry 0 is not compared because weapon 0 is no turret.
    const int16_t phases[6] = {0, 59, 118, 177, 0, 59};
    for (int i = 1; i < 6; i++) {
        EXPECT_EQ(+c->weapon[i].turretTarget, 30);
        EXPECT_EQ(+c->weapon[i].rackReload, phases[i]) << "record " << i;
    }
    EXPECT_EQ(last_message(), 524);
    // The second call goes from mode 2 back to 1 and must clear the turret targets, or the turrets
    // would go on tracking slot 30.
    Player_AutoGunnerToggle(0);
    EXPECT_EQ(+p->turretMode, 1);
    for (int i = 1; i < 6; i++) EXPECT_EQ(+c->weapon[i].turretTarget, -1);
    EXPECT_EQ(last_message(), 523);
    EXPECT_EQ(heard(133), 2);
}

// Type 58 has one gunner seat, so its pilot goes from 0 to 1 and back, while type 59 goes through
// 0, 1, 2 and 0 again. A rider has no way to the pilot's seat: in type 65 he changes between 1 and
// 2, and a reset puts him at 1 instead of 0.
TEST_F(Players, SeatsByCraftTypeAndCrew)
{
    const struct {
        uint16_t type;
        int rider, crewed;
        int16_t seat;
        int reset;
        int16_t want;
    } cases[] = {
        {58, 0, 0, 0, 0, 1}, {58, 0, 0, 1, 0, 0}, {58, 1, 0, 1, 0, 1},  // a type-58 gunner stays
        {59, 0, 0, 0, 0, 1}, {59, 0, 0, 1, 0, 2}, {59, 0, 0, 2, 0, 0},
        {59, 0, 0, 1, 1, 0}, {59, 0, 1, 0, 0, 0},                       // a pilot with a gunner stays
        {65, 1, 0, 1, 0, 2}, {65, 1, 0, 2, 0, 1}, {65, 1, 0, 2, 1, 1},  // a rider alternates
        {10, 0, 0, 0, 0, 0},                                            // no gunner seats
    };
    for (const auto &k : cases) {
        SetUp();
        craft(3, 0, k.type);
        PlayerRecord *p = player(0, 3);
        p->seat = k.seat;
        p->sharesCraft = (uint8_t)k.rider;
        // Player 1 rides in the same craft as its gunner, which keeps player 0 in the pilot's
        // seat.
        if (k.crewed) player(1, 3)->sharesCraft = 1;
        Player_CycleGunnerSeat(0, k.reset);
        EXPECT_EQ(+p->seat, k.want) << "type " << k.type << " seat " << k.seat << " rider " << k.rider;
        // Type 10 has no gunner seats, so the mode and the message are compared just for the other
        // types. Message 519 goes with a gunner seat and 520 with the pilot's.
        if (k.type != 10) {
            EXPECT_EQ(+p->turretMode, k.want ? 1 : 0);
        }
        if (k.type != 10) {
            EXPECT_EQ(last_message(), k.want ? 519 : 520);
        }
    }
}

TEST_F(Players, LeavingTheExternalViewWhileFollowingAnotherObjectStaysExternal)
{
    const struct {
        int32_t focus;
        int16_t external;
        uint8_t state;
    } cases[] = {{3, 0, 19}, {30, 1, 18}};
    for (const auto &k : cases) {
        SetUp();
        craft(3);
        craft(30);
        PlayerRecord *p = player(0, 3);
        p->camera.camObject = 3;
        p->camera.hudViewState = 19;
        // The first step goes from the cockpit to the external view and remembers state 19, which
        // the second step can then bring back.
        Player_StepExtView(0);
        ASSERT_EQ(+p->camera.camExternal, 1);
        EXPECT_EQ(+p->camera.hudViewState, 18);
        // Leaving is possible only while the camera follows the player's own craft. With slot 30
        // in view the second step keeps the external view and state 18.
        p->camera.camObject = k.focus;
        Player_StepExtView(0);
        EXPECT_EQ(+p->camera.camExternal, k.external) << "focus " << k.focus;
        EXPECT_EQ(+p->camera.hudViewState, k.state) << "the saved cockpit state, or the external one";
    }
}

TEST_F(Players, MapViewStepFollowsTheTarget)
{
    craft(30);
    // The camera distance of 200 is four times this value.
    g_modelTypeTable[10].value = 50;
    PlayerRecord *p = player(0);
    p->mapViewMode = 255;
    p->target = 30;
    Player_StepExtView(0);
    EXPECT_EQ(+p->camera.camObject, 30);
    EXPECT_EQ(+p->camera.camDistance, 200);
    // The step takes the map view from mode 255 to 1; it does not leave the map.
    EXPECT_EQ(+p->mapViewMode, 1);
}

// ---- Participation

TEST_F(Players, ALostCraftEndsTheFlightOrRebindsByKind)
{
    const struct {
        uint8_t kind;
        int course, reused;
        uint8_t participation;
        int rebound;
    } cases[] = {
        {0, 0, 0, 2, 0},  // the slot is free
        {0, 0, 1, 2, 0},  // the slot holds another object
        {4, 0, 1, 1, 1},  // kind 4 flies on
        {0, 1, 0, 1, 1},  // so does the obstacle course
    };
    for (const auto &k : cases) {
        SetUp();
        g_obstacleCourseModeActive = (uint8_t)k.course;
        g_missionHeader.missionKind = k.kind;
        craft(3);
        PlayerRecord *p = player(0, 3);
        p->craftLost = 1;
        // The two HUD values differ on purpose: after a rebinding the saved 1 has to replace the
        // 0.
        p->hud.hudOn = 0;  // the death camera turned it off; the player's own choice stays
        p->hud.savedHudOn = 1;
        table[3].objectType = 0;
        if (k.reused) {
            // The new object belongs to group 1, so it is no candidate for player 0, and its other
            // signature tells the player that his craft is gone although the slot is in use.
            craft(3, 1);
            table[3].signature = 0x4444;
        }
        // Craft 8 is in group 0 and is the one a rebinding can find. It exists in every case, so
        // when the flight ends it is not for lack of a craft.
        craft(8);
        memset(&g_yardContext, 0, sizeof g_yardContext);
        g_yardContext.players[0].recoveryPos[0] = 4321;
        // One word holds both angles, with pitch 0x4000 in the upper half and yaw 0x2000 in the
        // lower.
        g_yardContext.players[0].recoveryAngles = 0x40002000;
        Player_UpdateParticipationState();
        EXPECT_EQ(+p->participation, k.participation) << "kind " << +k.kind;
        EXPECT_EQ(g_hudEmittedMessages.message == 382, k.rebound) << "told about the new craft";
        if (k.rebound) {
            EXPECT_EQ(+p->craftSlot, 8);
        }
        if (k.rebound) {
            EXPECT_EQ(p->hud.hudOn, 1) << "the new craft shows the HUD again";
        }
        // A racer's new craft starts where the lost one is put back.
        EXPECT_EQ(table[8].worldX == 4321 && table[8].yaw == 0x2000 && table[8].pitch == 0x4000, k.course == 1)
            << "kind " << +k.kind;
        EXPECT_EQ(g_flightMissionEndPending, k.rebound ? 0 : 1) << "the only player: the mission ends";
    }
    // The course flag and the yard context are global and would change how later tests behave.
    g_obstacleCourseModeActive = 0;
    memset(&g_yardContext, 0, sizeof g_yardContext);
}

// The craftLost flag alone does not end a flight. Slot 3 still holds an object with the signature
// the player remembers, so he keeps flying.
TEST_F(Players, TheCraftStillFlyingIsNotLost)
{
    craft(3);
    PlayerRecord *p = player(0, 3);
    p->craftLost = 1;
    Player_UpdateParticipationState();
    EXPECT_EQ(+p->participation, 1);
}

TEST_F(Players, EarlierPlayersWatchAboveTheirTargetTheLastEndsTheMission)
{
    g_flightPlayerCount = 2;
    craft(3);
    craft(5);
    craft(30);
    table[30].worldX = 700, table[30].worldY = -900;
    g_modelTypeTable[10].value = 10;
    player(0, 3);
    PlayerRecord *first = player(1, 5);
    first->target = 30;
    // Player 0 is still flying, so player 1 only becomes a watcher: he gives up his craft and gets
    // the map view over his target at slot 30. The mission end waits until player 0 leaves too.
    Player_EndFlightParticipation(1);
    EXPECT_EQ(+first->participation, 2);
    EXPECT_EQ(+first->mapViewMode, 255);
    EXPECT_EQ(+first->camera.camX, 700);
    EXPECT_EQ(+first->camera.camY, -900);
    EXPECT_EQ(+first->camera.camZ, 262144);
    // 160 is sixteen times the model type value of 10 set above.
    EXPECT_EQ(+first->camera.camDistance, 160);
    EXPECT_EQ(+first->craftSlot, PLAYER_NO_CRAFT);
    EXPECT_EQ(+first->camera.hudViewState, 21);
    EXPECT_EQ(g_flightMissionEndPending, 0);
    Player_EndFlightParticipation(0);
    EXPECT_EQ(g_flightMissionEndPending, 1);
}

// The goal state goes from 1 to 2, which is failed, in kind 7 without an exit request. The same
// kind with an exit request keeps 1, and so does kind 0.
TEST_F(Players, TheLastFlyerOfKindSevenOrPenalisedFailsItsPrimaryGoals)
{
    const struct {
        uint8_t kind;
        int32_t exit;
        uint8_t want;
    } cases[] = {{7, 0, 2}, {7, 1, 1}, {0, 0, 1}};
    for (const auto &k : cases) {
        SetUp();
        g_missionHeader.missionKind = k.kind;
        g_flightExitRequest = k.exit;
        g_missionFlightRuntimeState.goalCategoryState[0][0] = 1;
        player(0);
        Player_EndFlightParticipation(0);
        EXPECT_EQ(+g_missionFlightRuntimeState.goalCategoryState[0][0], k.want) << "kind " << +k.kind;
    }
    g_flightExitRequest = 0;
}

TEST_F(Players, DepartedMessagesCountWhoStillFlies)
{
    const struct {
        int others;
        int32_t message;
    } cases[] = {{0, 477}, {2, 476}};
    for (const auto &k : cases) {
        SetUp();
        player(0);
        // Participation 2 marks player 1 as out of the flight, so he is not counted among those
        // still flying.
        player(1)->participation = 2;
        for (int i = 0; i < k.others; i++) player(2 + i);
        Player_EmitRemotePlayerDepartedMessages(1);
        ASSERT_EQ(g_hudMessageLogCount, 2);
        EXPECT_EQ(+g_hudMessageLog[0].message, 475);
        EXPECT_EQ(+g_hudMessageLog[1].message, k.message);
        if (k.others) {
            // The two others and the local player make 3. With nobody else left, message 477 is
            // used and there is no count to check.
            EXPECT_EQ(g_msgArgTable[0], 3) << "the count as argument";
        }
        g_hudMessageLogCount = 0;
        Player_EmitRemotePlayerDepartedMessages(0);
        EXPECT_EQ(g_hudMessageLogCount, 0) << "nothing about the local player";
    }
}

// Message 493 names the credited player, and three things must hold for it: more than one active
// player, somebody credited, and a killer craft that the credited player did not fly himself.
// Otherwise 492 names the killer.
TEST_F(Players, KillMessageNamesTheCreditedPlayerOnlyWhenAnotherOneFlew)
{
    const struct {
        int32_t active;
        int32_t credited;  // -1 none
        int32_t killer_owner;
        int32_t message;
    } cases[] = {
        {1, 2, -1, 492},   // alone: the killer's name
        {3, -1, -1, 492},  // nobody credited
        {3, 2, 2, 492},    // the credited player flew the killer
        {3, 2, -1, 493},   // another player is credited
    };
    for (const auto &k : cases) {
        SetUp();
        craft(3);
        PlayerRecord *p = player(0, 3);
        craft(20);
        table[20].ownerPlayer = k.killer_owner;
        craft(22);
        player(2, 22);
        // The count is set directly, so it need not match the number of players built here.
        g_activeFlightPlayerCount = k.active;
        Player_StartPostDestructionState(0, 20, k.credited);
        EXPECT_EQ(last_message(), k.message) << "active " << k.active << " credited " << k.credited;
        EXPECT_EQ(+p->craftLost, 1);
        EXPECT_EQ(+p->camera.camExternal, 1);
        // The camera follows no object after the destruction, so it does not depend on a slot that
        // may be freed or reused.
        EXPECT_EQ(+p->camera.camObject, PLAYER_NO_CRAFT);
        EXPECT_EQ(heard(66), 1);
    }
}

TEST_F(Players, DeathCameraStartsBehindTheCraft)
{
    craft(3);
    // The camera is placed from the previous position, not from the current one, so that is the
    // value to set.
    table[3].mobileObject->prevWorldPos[2] = 10000;
    g_modelDefs[1].scaledSize[2] = 99;
    g_modelDefs[1].scaleShift = 1;
    PlayerRecord *p = player(0, 3);
    Player_StartPostDestructionState(0, 0xFFFF, -1);
    // 199 is 99 * 2 + 1. The forward axis has length 32767, not 32768, so the shift gives 198, and
    // twice that puts the camera at 10000 - 396 = 9604.
    EXPECT_EQ(+p->camera.camZ, 10000 - 2 * ((32767 * 199) >> 15)) << "twice back along the forward axis";
    EXPECT_EQ(+p->camera.camX, 0);
}

TEST_F(Players, AbandoningFromTheMapViewRebindsThenSpinsAndExplodes)
{
    craft(3);
    table[3].mobileObject->speed = 4;
    PlayerRecord *p = player(0);
    p->mapViewMode = 255;
    p->commandCraftSlot = 3;
    // In the map view the player has no craftSlot, so the way back to his craft goes through the
    // command slot and this signature.
    p->craftSignature = table[3].signature;
    Player_HandleCraftDestruction(0);
    EXPECT_EQ(+p->craftSlot, 3) << "back in the craft first";
    EXPECT_EQ(+p->mapViewMode, 0);
    EXPECT_EQ(+p->commandCraftSlot, PLAYER_NO_CRAFT);
    EXPECT_EQ(+crafts[3].state, 3) << "then it dies";
    EXPECT_EQ(+table[3].mobileObject->lifetime, 472u);
    // The spin is partly random, so only its lower bound is checked.
    EXPECT_GE(+table[3].mobileObject->spinRate, 8192);
    EXPECT_EQ(+table[3].mobileObject->speed, 20) << "at least 20";
    EXPECT_EQ(+p->craftLost, 1);
    EXPECT_EQ(+p->camera.camExternal, 1) << "the death camera";
}

// A racer who abandons his craft leaves its recovery point and 5 more seconds of penalty, counted
// from now or from the penalty still running, whichever is later.
TEST_F(Players, AbandoningInTheCourseAddsFiveSecondsOfPenalty)
{
    // At second 30 a penalty that ran out at 10 gives 30 + 5 = 35, while one running until 40
    // gives 40 + 5 = 45.
    const struct {
        int32_t clock, penalty_before, penalty_after;
    } cases[] = {{30, 10, 35}, {30, 40, 45}};
    for (const auto &k : cases) {
        SetUp();
        g_obstacleCourseModeActive = 1;
        memset(&g_yardContext, 0, sizeof g_yardContext);
        craft(3);
        // Current and previous position are set alike, so the recovery point is 777 whichever of
        // the two is read.
        table[3].worldX = table[3].mobileObject->prevWorldPos[0] = 777;
        player(0, 3);
        g_missionElapsedClock.seconds = (uint8_t)k.clock;
        g_yardContext.players[0].penaltyUntilSeconds = k.penalty_before;
        Player_HandleCraftDestruction(0);
        EXPECT_EQ(g_yardContext.players[0].penaltyUntilSeconds, k.penalty_after) << k.penalty_before;
        EXPECT_EQ(g_yardContext.players[0].recoveryPos[0], 777);
    }
    // These globals must not reach the next test, where a course flag or a penalty left over would
    // change the result.
    g_obstacleCourseModeActive = 0;
    memset(&g_yardContext, 0, sizeof g_yardContext);
    memset(&g_missionElapsedClock, 0, sizeof g_missionElapsedClock);
}

TEST_F(Players, AbandoningWithoutACraftOrWhileJumpingSpinsNothing)
{
    player(0);
    Player_HandleCraftDestruction(0);
    // Without a craft there is nothing to lose, so the flag must stay 0 and no death camera
    // starts.
    EXPECT_EQ(+g_players[0].craftLost, 0);
    craft(3);
    PlayerRecord *p = player(0, 3);
    p->hyperspaceState = 2;
    Player_HandleCraftDestruction(0);
    // State 0 means the craft is not dying: a jump under way keeps it from being destroyed.
    EXPECT_EQ(+crafts[3].state, 0);
    EXPECT_EQ(heard(68), 1);
}

TEST_F(Players, AnAbortedPlayerLeavesItsCraftAndTheFlight)
{
    craft(3);
    PlayerRecord *p = player(0, 3);
    g_playerAbortFlags[0] = 1;
    Player_UpdateParticipationState();
    // An abort gives 0, not the 2 of a flight that ended in the usual way.
    EXPECT_EQ(+p->participation, 0);
    EXPECT_EQ(+table[3].ownerPlayer, -1) << "the AI takes the craft back";
    EXPECT_EQ(g_flightMissionEndPending, 1);
    EXPECT_EQ(shown(474), 1);
    // The pending end is cleared and the player put back into the flight, while the abort flag
    // stays set. The second call could act on it again, and only the suppression stops it.
    g_flightMissionEndPending = 0;
    g_flightSimSideEffectsSuppressed = 1;
    p->participation = 1;
    Player_UpdateParticipationState();
    EXPECT_EQ(+p->participation, 1) << "nothing while predicting";
    g_flightSimSideEffectsSuppressed = 0;
}

// ---- Message arguments

// Each message that names a player or counts players carries its own argument to its template,
// never what the message before left in the argument words and pointer slots.
TEST_F(Players, RemotePlayersMessagesCarryTheirNamesAndCounts)
{
    // In these templates the star takes a name and the & with its code takes a number. The texts
    // are short, so a wrong argument shows at once in the result.
    velmora_test::GameStrings strings({{"InFlightMessages", 475, "* left"},
                                       {"InFlightMessages", 476, "&\\02 fly on"},
                                       {"InFlightMessages", 474, "* is gone"},
                                       {"InFlightMessages", 363, "* asks for a report"},
                                       {"InFlightMessages", 120, "* jumps"}});
    ASSERT_TRUE(strings.loaded);
    void (*departed)(void) = [] {
        // Player 1 counts as gone, which leaves players 0, 2 and 3 and gives the 3 in the expected
        // text.
        g_players[1].participation = 2;
        Player_EmitRemotePlayerDepartedMessages(1);
    };
    const struct {
        const char *what;
        int32_t message;
        const char *shown;
        void (*run)(void);
    } cases[] = {
        {"a remote player left", 475, "Vega left", departed},
        {"how many still fly", 476, "3 fly on", departed},
        {"an aborted player", 474, "Vega is gone",
         [] {
             g_playerAbortFlags[1] = 1;
             Player_UpdateParticipationState();
         }},
        {"a report request to the local pilot", 363, "Vega asks for a report",
         [] {
             // A report request is shown to the pilot who receives it, so player 1 has to be the
             // local one for this case.
             g_localPlayer = 1;
             Player_HandleReportInCommand(0, 5);
         }},
        {"a remote player's jump", 120, "Vega jumps",
         [] { Player_HandleHyperspaceCommand(Object_LiveCraft(5), 1, 1); }},
    };
    for (const auto &k : cases) {
        SetUp();
        NetSession_InitGameSession("s", "Vega", 0, "g", nullptr, 1);  // one player: every name is the pilot's
        craft(3);
        player(0, 3);
        craft(5, 0, 4);
        player(1, 5);
        player(2), player(3);
        // What a message before left behind.
        msg_addMessagePtr(0, "stale");
        msg_addMessagePtr(1, "stale");
        // A message that does not set its own arguments would print the word stale or this number
        // instead of the expected text.
        g_msgArgTable[0] = 0x8000;
        k.run();
        EXPECT_EQ(shown_text(k.message), k.shown) << k.what;
        g_localPlayer = 0;
        // Every case opens its own session, so it is closed again before the next one starts.
        NetSession_Shutdown();
    }
}

}  // namespace
