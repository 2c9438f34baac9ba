// Messages that name craft, over a tiny template set whose templates show every argument: the
// craft, radio and report shorthands, the own-craft message, the arrival report by side, type and
// distance, and the target description's role, relation and goal words.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "ai/pai.h"
#include "audio/fsfx.h"
#include "gamedata/object_type.h"
#include "support/flight_world.h"

namespace {

using namespace flight_world;

// Slots, groups and message ids the cases share. VALUE is a message id handed to the emitters as
// an argument, so its text "hit" turns up as the last field of the shown line.
enum { OWN = 1, CRAFT = 3, LEADER = 5, VALUE = 145, OWN_MESSAGE = 150, GROUP = 2, OWN_GROUP = 0 };

// Fixture that swaps the global message table for a handful of known templates. Tests change one
// condition, emit, and read the result back with Shown(); the panes are emptied with Clear()
// wherever an earlier message could be mistaken for the new one.
class HudCraftMessagesTest : public ::testing::Test {
   protected:
    // Keeps the table's pointers, not the texts, so restoring it is a plain copy back in TearDown.
    const char *saved[IN_FLIGHT_MESSAGE_COUNT];
    const char *savedPlural;
    void SetUp() override
    {
        open_world();
        memcpy(saved, g_strInFlightMessages, sizeof saved);
        // Ids without an entry below stay null, so a test that passes another id, such as 143,
        // cannot count on its text.
        memset(g_strInFlightMessages, 0, sizeof saved);
        savedPlural = g_strSpeciesNamesPlural[1];
        g_strSpeciesNamesPlural[1] = "Darts";
        // Pane code 6: every message replaces the ready head, so the head shows the last one.
        const struct {
            int32_t id;
            // The pane code stands in a literal of its own because a hex escape takes in every hex
            // digit after it: "\x06141" would be read as one oversized character.
            const char *text;
        } templates[] = {
            {141,
             "\x06"
             "141 *|*|&\x02|*"},
            {142,
             "\x06"
             "142 *|*|*"},
            {155,
             "\x06"
             "155 *|*|&\x02|*"},
            {156,
             "\x06"
             "156 *|*|*"},
            {181,
             "\x06"
             "181 *|*|&\x02|*"},
            {182,
             "\x06"
             "182 *|*|*"},
            {356,
             "\x06"
             "356 *|*"},
            {535, "Unknown craft"},
            {VALUE, "hit"},
            {OWN_MESSAGE,
             "\x06"
             "150 *|*|&\x02"},
            {300,
             "\x06"
             "300 *|*|&\x03"},
            {301,
             "\x06"
             "301 &\x01|*|*|&\x03"},
            {122,
             "\x06"
             "122 &\x01|*|&\x03"},
            {355,
             "\x06"
             "355 *|*|&\x03"},
            {401,
             "\x06"
             "401 *|*|*|*"},
            {424, "-"},
            {425, "hostile"},
            {426, "friendly"},
            {427, "own"},
            {428, "other"},
        };
        // The pointers go to string literals, which outlive this local array.
        for (const auto &t : templates) g_strInFlightMessages[t.id] = t.text;
        // Static, since the message table keeps pointers into these buffers after SetUp returns.
        // Ids 402 to 423 fill rows 0 to 21, and "r402" with its terminator takes five of the eight
        // bytes.
        static char words[30][8];
        for (int32_t w = 402; w <= 423; ++w)
            snprintf(words[w - 402], sizeof words[0], "r%d", (int)w), g_strInFlightMessages[w] = words[w - 402];
        // Ids 431 to 442 fill exactly these twelve rows; a wider id range needs a larger array.
        static char goals[12][8];
        for (int32_t w = 431; w <= 442; ++w)
            snprintf(goals[w - 431], sizeof goals[0], "g%d", (int)w), g_strInFlightMessages[w] = goals[w - 431];
        // Two different names let the expected texts tell which one was used: "Dart" in the craft
        // shorthands, "Dart fighter" in the arrival reports.
        g_modelDefs[1].short_name = "Dart";
        g_modelDefs[1].long_name = "Dart fighter";
        // The player flies group 0 ("Gold", one craft); group 2 ("Red", three numbered craft) is on
        // its side in the same region.
        FlightGroup *own = mission_group(OWN_GROUP, 1, 1);
        memcpy(own->name, "Gold", 5);
        FlightGroup *red = mission_group(GROUP, 1, 1);
        memcpy(red->name, "Red", 4);
        // More than one craft selects the numbered templates. Cases that set this to 1 expect the
        // unnumbered ones, for example 142 in place of 141.
        red->craftCount = 3;
        CraftRecord *o = group_craft(OWN, OWN_GROUP);
        o->modelDefIndex = 1;
        mobiles[OWN].iff = 1, mobiles[OWN].team = 1;
        PlayerRecord *p = fly(OWN);
        p->team = 1, p->iff = 1, p->flightGroup = OWN_GROUP, p->target = -1;
        CraftRecord *c = group_craft(CRAFT, GROUP);
        c->modelDefIndex = 1;
        c->displayNumber = 2;
        // Side and team are held both here and in the flight group. The sender checks later make
        // the two differ to see which one a message reads.
        mobiles[CRAFT].iff = 1, mobiles[CRAFT].team = 1;
        table[CRAFT].genus = 3;
        // An empty slot range, so CRAFT is not taken for a projectile. The last description test
        // widens it to cover that slot.
        g_projectileObjectSlotStart = g_projectileObjectSlotEnd = 0;
        g_useHardware3D = 1;
        Hud_ResetFlightMessagePanes(0);
    }
    void TearDown() override
    {
        // The own pointers go back in the table so that no later test sees the templates of this
        // one.
        memcpy(g_strInFlightMessages, saved, sizeof saved);
        g_strSpeciesNamesPlural[1] = savedPlural;
        reset_globals();
    }
    // The ready head's text without its pane code, "" when nothing was shown since the reset.
    static std::string Shown()
    {
        const FlightMessage *head = &g_readyMessagePaneQueue[0];
        return head->id == FLIGHT_MESSAGE_EMPTY ? "" : head->text + 1;
    }
    // Needed before a case that expects silence: the ready head keeps its last message, and a
    // message that was rightly held back would otherwise leave the previous text to be read.
    static void Clear() { Hud_ResetFlightMessagePanes(0); }
};

// Emits one value through the craft, radio, report and own-craft calls. The shown line tells both
// which template was chosen, by its leading number, and what was put in its places.
TEST_F(HudCraftMessagesTest, ShorthandsNameTheCraftItsGroupAndNumber)
{
    CraftRecord *c = &crafts[CRAFT];
    FlightGroup *red = &g_missionFlightGroups[GROUP];
    struct Case {
        const char *what;
        // Changes one condition against the baseline set in the loop. The lambdas capture nothing,
        // which lets them convert to plain function pointers; craft and group therefore arrive as
        // arguments.
        void (*setup)(CraftRecord *, FlightGroup *);
        void (*emit)(CraftRecord *);
        // An empty text means that the message was held back.
        const char *shown;
    } cases[] = {
        {"a numbered craft", [](CraftRecord *, FlightGroup *) {},
         [](CraftRecord *) { msg_emitCraftMessage(VALUE, CRAFT); }, "141 Dart|Red|2|hit"},
        {"a single craft without a number", [](CraftRecord *, FlightGroup *g) { g->craftCount = 1; },
         [](CraftRecord *) { msg_emitCraftMessage(VALUE, CRAFT); }, "142 Dart|Red|hit"},
        {"an unidentified craft", [](CraftRecord *k, FlightGroup *) { k->teamInspection[1] = -1; },
         [](CraftRecord *) { msg_emitCraftMessage(VALUE, CRAFT); }, "141 Dart|Unknown craft|2|hit"},
        {"a craft in another region", [](CraftRecord *, FlightGroup *) { table[CRAFT].region = 1; },
         [](CraftRecord *) { msg_emitCraftMessage(VALUE, CRAFT); }, ""},
        {"the radio answer", [](CraftRecord *, FlightGroup *) {},
         [](CraftRecord *k) { msg_radioMessage(CRAFT, k, VALUE, 0, 0); }, "155 Dart|Red|2|hit"},
        {"the radio answer unnumbered", [](CraftRecord *, FlightGroup *g) { g->craftCount = 1; },
         [](CraftRecord *k) { msg_radioMessage(CRAFT, k, VALUE, 0, 0); }, "156 Dart|Red|hit"},
        {"the radio answer for the group", [](CraftRecord *, FlightGroup *) {},
         [](CraftRecord *k) { msg_radioMessage(CRAFT, k, VALUE, 0, 1); }, "356 Red|hit"},
        {"no radio from another side", [](CraftRecord *, FlightGroup *g) { g->iff = 2; },
         [](CraftRecord *k) { msg_radioMessage(CRAFT, k, VALUE, 0, 0); }, ""},
        {"no radio from another team", [](CraftRecord *, FlightGroup *g) { g->team = 2; },
         [](CraftRecord *k) { msg_radioMessage(CRAFT, k, VALUE, 0, 0); }, ""},
        {"the report", [](CraftRecord *, FlightGroup *) {}, [](CraftRecord *k) { msg_reportmessage(CRAFT, k, VALUE); },
         "181 Dart|Red|2|hit"},
        {"no report from another region", [](CraftRecord *, FlightGroup *) { table[CRAFT].region = 1; },
         [](CraftRecord *k) { msg_reportmessage(CRAFT, k, VALUE); }, ""},
        {"the own craft's message", [](CraftRecord *, FlightGroup *) {},
         [](CraftRecord *) { msg_emitLocalPlayerCraftMessage(OWN_MESSAGE); }, "150 Dart|Gold|0"},
    };
    for (const Case &k : cases) {
        Clear();
        // Undoes what earlier setups left behind, such as a craft count of 1, side 2 or region 1.
        // It must run before k.setup, or it would wipe out the case's own change.
        red->craftCount = 3, red->iff = 1, red->team = 1;
        table[CRAFT].region = 0;
        // Indexed by the player's team, 1. With -1 here the shown line has "Unknown craft" where
        // the group name stood.
        c->teamInspection[1] = 0;
        k.setup(c, red);
        k.emit(c);
        EXPECT_EQ(Shown(), k.shown) << k.what;
    }
    // The sender side: the craft's own for its messages, its group's for radio calls.
    mobiles[CRAFT].iff = 4;
    // The craft now has side 4 and its group still side 1, so the number found in senderSide shows
    // which of them was read. No Clear() is needed, as the new message replaces the head.
    msg_emitCraftMessage(VALUE, CRAFT);
    EXPECT_EQ(g_readyMessagePaneQueue[0].senderSide, 4);
    msg_radioMessage(CRAFT, c, VALUE, 0, 0);
    EXPECT_EQ(g_readyMessagePaneQueue[0].senderSide, 1);
}

// Silence needs value 143 together with genus 0. The later calls change first the value and then
// the genus, and the message comes through both times.
TEST_F(HudCraftMessagesTest, TheJumpOfAPlainObjectInTheTrainingMissionIsNotAnnounced)
{
    pilot_mode(0, 49);
    table[CRAFT].genus = 0;
    msg_emitCraftMessage(143, CRAFT);
    EXPECT_EQ(Shown(), "");
    msg_emitCraftMessage(VALUE, CRAFT);
    EXPECT_EQ(Shown(), "141 Dart|Red|2|hit") << "other values still show";
    // Without this the "141" looked for below could be left over from the previous call.
    Clear();
    table[CRAFT].genus = 3;
    msg_emitCraftMessage(143, CRAFT);
    // The fixture has no text for id 143, so only the template number is compared.
    EXPECT_EQ(Shown().substr(0, 3), "141") << "a craft of another genus still shows";
}

TEST_F(HudCraftMessagesTest, ArrivalReportsBySideTypeAndDistance)
{
    enum { ARRIVING = 4, TYPE = 12 };
    // Type 7 is what the arriving group is created with, and TYPE is the table row whose
    // list_flags the loop sets; the numbers must stay in step.
    mission_type(7, TYPE, 3);
    struct Case {
        const char *what;
        // Flag value 4 switches to template 355, which leaves out the count even for a group of
        // three.
        uint8_t iff, count, flag;
        int32_t mission;
        // Height of the group's leader. 431484 is reported as 11, while 100 is reported as 1 and
        // not as 0.
        int32_t z;
        const char *shown;
    } cases[] = {
        {"one craft of the own side", 1, 1, 0, 0, 431484, "300 Dart fighter|Blue|11"},
        {"several of the own side", 1, 2, 0, 0, 431484, "301 2|Dart fighter|Blue|11"},
        {"one of another side", 2, 1, 0, 0, 431484, "122 1|Dart fighter|11"},
        {"several of another side", 2, 3, 0, 0, 431484, "122 3|Darts|11"},
        {"a type reported by name", 2, 3, 4, 0, 431484, "355 Dart fighter|Blue|11"},
        {"close by: at least 1", 2, 1, 0, 0, 100, "122 1|Dart fighter|1"},
        {"the campaign's opening missions keep quiet about the side", 1, 1, 0, 50, 431484, ""},
        {"but not about others", 2, 1, 0, 52, 431484, "122 1|Dart fighter|11"},
    };
    for (const Case &k : cases) {
        Clear();
        pilot_mode(0, k.mission);
        FlightGroup *g = mission_group(ARRIVING, 7, 1);
        memcpy(g->name, "Blue", 5);
        g->iff = k.iff, g->craftCount = k.count;
        g->arrivesViaMother = 1;
        // Written in every round, so the 4 of the case reported by name does not reach the cases
        // after it.
        g_modelTypeTable[TYPE].list_flags = k.flag;
        group_craft(LEADER, ARRIVING);
        table[LEADER].worldZ = k.z;
        msg_reportfgcreation(ARRIVING, 1);
        EXPECT_EQ(Shown(), k.shown) << k.what;
        // A silent case leaves the head empty, so there is no sender to compare.
        if (k.shown[0]) {
            EXPECT_EQ(g_readyMessagePaneQueue[0].senderSide, k.iff) << k.what;
        }
    }
}

// A designated role gives word 401 plus its number: role 3 gives r404, role 1 gives r402. With
// role 0 the word is derived from team, genus and group instead, such as r416 for another team and
// r414 for the own one.
TEST_F(HudCraftMessagesTest, TargetDescriptionRoleAndRelation)
{
    g_missionTeams[0].relation[1] = 1;  // team 0 is allied to the player's team
    // The alliance is entered in both directions.
    g_missionTeams[1].relation[0] = 1;
    struct Case {
        const char *what;
        uint8_t role, team;
        uint8_t genus;
        const char *shown;
    } cases[] = {
        {"a designated group", 3, 1, 3, "401 Dart Red 2|own|r404|-"},
        {"a designation without the relation", 1, 1, 3, "401 Dart Red 2|-|r402|-"},
        {"another team's craft", 0, 0, 3, "401 Dart Red 2|friendly|r416|-"},
        {"another team's genus 17", 0, 0, 17, "401 Dart Red 2|friendly|r417|-"},
        {"an own-team craft", 0, 1, 3, "401 Dart Red 2|-|r414|-"},
    };
    for (const Case &k : cases) {
        Clear();
        // The first index is the player's team, the second the group being described.
        g_missionFlightRuntimeState.teamGroupRole[1][GROUP] = k.role;
        mobiles[CRAFT].team = k.team;
        table[CRAFT].genus = k.genus;
        // The third argument asks for the text to be shown, the fourth for a yes or no in place of
        // the goal word. No goal is set here, so the result is 424, the id of "-".
        EXPECT_EQ(msg_BuildTargetDescription(CRAFT, 0, 1, 0), 424) << k.what;
        EXPECT_EQ(Shown(), k.shown) << k.what;
        EXPECT_EQ(g_playerFlightTransientTimers[0][5], 1180) << k.what;
        EXPECT_EQ(g_targetDescriptionMessageId, 424) << k.what;
    }
    Clear();
    // Builds on the last case, an own-team craft without a role. Only the player's group changes,
    // which turns r414 into r415.
    g_players[0].flightGroup = GROUP;
    msg_BuildTargetDescription(CRAFT, 0, 1, 0);
    EXPECT_EQ(Shown(), "401 Dart Red 2|-|r415|-") << "a craft of the player's own group";
    // The player still belongs to the craft's group, so r423 shows that this check comes before
    // the one for the own group.
    g_players[0].commandCraftSlot = CRAFT;
    msg_BuildTargetDescription(CRAFT, 0, 1, 0);
    EXPECT_EQ(Shown(), "401 Dart Red 2|-|r423|-") << "the craft standing for the player in the map view";
    Clear();
    msg_BuildTargetDescription(CRAFT, 0, 0, 0);
    EXPECT_EQ(Shown(), "") << "asked, not shown";
    // The call still describes for player 0, who is now not the local one. The index is put back
    // before the check.
    g_localPlayer = 1;
    msg_BuildTargetDescription(CRAFT, 0, 1, 0);
    g_localPlayer = 0;
    EXPECT_EQ(Shown(), "") << "only the local player is shown it";
}

// Gives the group a single goal and asks twice about the same state: once for the word's id and
// once for the held flag. Nothing is shown, as the third argument stays 0.
TEST_F(HudCraftMessagesTest, TargetDescriptionGoalWords)
{
    FlightGroup *red = &g_missionFlightGroups[GROUP];
    mobiles[CRAFT].team = 2;  // not the player's team
    struct Case {
        const char *what;
        uint8_t kind, amount;
        int8_t inspected;
        uint16_t speed;
        uint8_t orderCode;  // of the player's craft, aimed at the group; 0 none
        // The two results can part: a capture order leaves the word at 435 and changes only held
        // to 1, and an uninspected craft counts as held with no order at all.
        int32_t word, held;
    } cases[] = {
        {"destroy", 2, 0, 0, 0, 0, 431, 0},
        {"destroy with an attack order", 2, 0, 0, 0, 7, 432, 1},
        {"inspect an uninspected craft", 5, 0, 0, 0, 0, 438, 1},
        {"an inspected craft is no longer to inspect", 5, 0, 1, 0, 0, 424, 0},
        {"disable", 8, 0, 0, 0, 0, 441, 0},
        {"disable with a disable order", 8, 0, 0, 0, 11, 442, 1},
        {"capture", 4, 0, 0, 0, 0, 435, 0},
        {"capture with a capture order", 44, 0, 0, 0, 15, 435, 1},
        {"board", 6, 0, 0, 0, 0, 439, 0},
        {"capture a moving craft: disable it first", 4, 0, 0, 10, 0, 435, 0},
        {"no goal", 0, 0, 0, 0, 0, 424, 0},
    };
    for (const Case &k : cases) {
        Clear();
        // Clearing the whole goal array leaves goals[0] as the only one that can supply a word.
        memset(red->goals, 0, sizeof red->goals);
        memset(g_missionFgStats[GROUP].goalState, 0, sizeof g_missionFgStats[GROUP].goalState);
        FlightGroupGoal *goal = &red->goals[0];
        goal->category = 0, goal->conditionKind = k.kind, goal->amount = k.amount;
        goal->enabledForTeam[1] = 1;
        // State 4 leaves the goal open for team 1; the end of the test uses state 1 for a goal
        // already met.
        g_missionFgStats[GROUP].goalState[1][0] = 4;
        crafts[CRAFT].teamInspection[1] = k.inspected;
        mobiles[CRAFT].speed = k.speed;
        // The order belongs to the player's group, not to the group that has the goal.
        FlightGroupOrder *order = &g_missionFlightGroups[OWN_GROUP].orders[0][0];
        memset(order, 0, sizeof *order);
        if (k.orderCode) {
            order->code = k.orderCode;
            order->target1Type = 1, order->target1Value = GROUP, order->targets12Or = 1;
        }
        EXPECT_EQ(msg_BuildTargetDescription(CRAFT, 0, 0, 0), k.word) << k.what;
        EXPECT_EQ(msg_BuildTargetDescription(CRAFT, 0, 0, 1), k.held) << k.what;
    }
    Clear();
    red->goals[0].enabledForTeam[1] = 0;
    // The last case left kind 0, which gives 424 by itself. With a destroy goal the answer would
    // be 431, so 424 now has to come from the team check.
    red->goals[0].conditionKind = 2;
    EXPECT_EQ(msg_BuildTargetDescription(CRAFT, 0, 0, 0), 424) << "a goal for other teams";
    // Enabled again, so that only the goal's state can account for the next 424.
    red->goals[0].enabledForTeam[1] = 1;
    g_missionFgStats[GROUP].goalState[1][0] = 1;
    EXPECT_EQ(msg_BuildTargetDescription(CRAFT, 0, 0, 0), 424) << "a goal already met";
}

// Refusal is a return of 0, unlike the 424 of a craft that can be described but has no goal word.
// Each obstacle is removed before the next is tried.
TEST_F(HudCraftMessagesTest, TargetDescriptionOfNothingDescribable)
{
    EXPECT_EQ(msg_BuildTargetDescription(OBJECT_SLOT_NONE, 0, 1, 0), 0);
    for (uint8_t genus : {14, 21}) {
        table[CRAFT].genus = genus;
        EXPECT_EQ(msg_BuildTargetDescription(CRAFT, 0, 1, 0), 0) << +genus;
    }
    table[CRAFT].genus = 3;
    table[CRAFT].flightGroup = 40;
    EXPECT_EQ(msg_BuildTargetDescription(CRAFT, 0, 1, 0), 0) << "a group outside the mission";
    table[CRAFT].flightGroup = GROUP;
    // The end is exclusive, so the range holds just this one slot.
    g_projectileObjectSlotStart = CRAFT, g_projectileObjectSlotEnd = CRAFT + 1;
    EXPECT_EQ(msg_BuildTargetDescription(CRAFT, 0, 1, 0), 0) << "a projectile slot";
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(g_playerFlightTransientTimers[0][5], 0);
}

}  // namespace

namespace {

TEST_F(HudCraftMessagesTest, RadioAnswersAreSpokenByTheirCraft)
{
    g_gameConfig.voice_pilot = 1;
    const int32_t volume = g_gameConfig.voice_volume, voices = g_flightConfVoiceEnabled;
    g_gameConfig.voice_volume = 100, g_flightConfVoiceEnabled = 1;
    g_fsfxLoadedWingmanVoiceCount = 4;
    // Hides the fixture's member of the same name, which TearDown still needs for the message
    // table.
    int32_t saved[FSFX_SLOT_COUNT];
    memcpy(saved, g_sfxIds, sizeof saved);
    for (int32_t i = 0; i < FSFX_SLOT_COUNT; i++) g_sfxIds[i] = 0;  // every slot counts as loaded
    // Starts from an empty queue, so a count above 0 can only come from the call below.
    g_fsfxVoiceQueueCount = 0;
    msg_radioMessage(CRAFT, &crafts[CRAFT], VALUE, 5, 0);
    // An EXPECT and not an ASSERT, so a failure still runs the lines that put the sound settings
    // back.
    EXPECT_GT(g_fsfxVoiceQueueCount, 0) << "the answering craft speaks its line";
    g_fsfxVoiceQueueCount = 0;
    g_missionFlightGroups[GROUP].iff = 2;
    msg_radioMessage(CRAFT, &crafts[CRAFT], VALUE, 5, 0);
    EXPECT_EQ(g_fsfxVoiceQueueCount, 0) << "a craft of another side neither shows nor speaks";
    memcpy(g_sfxIds, saved, sizeof saved);
    g_fsfxLoadedWingmanVoiceCount = 0;
    g_gameConfig.voice_pilot = 0;
    g_gameConfig.voice_volume = volume, g_flightConfVoiceEnabled = voices;
    g_fsfxVoiceQueueCount = 0;
}

}  // namespace
