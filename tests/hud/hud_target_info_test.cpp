// Display names and the target information cache over a tiny world: name parts and numbering,
// the unidentified form, concealment, player names, and the shield, system, hull and distance
// figures with their caps.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "flight/flight_text.h"
#include "support/flight_world.h"

namespace {

using namespace flight_world;

// The name text carries its colours inline as an escape byte followed by one letter, so the tests
// compare those bytes too. In the object names here the letter before the type gives the side's
// colour and 'J' comes before the group name.
std::string Esc(char letter) { return std::string(1, (char)FLIGHT_TEXT_COLOR_ESCAPE) + letter; }

// Every test here begins from a freshly opened world with known strings and no network session.
// The string tables are program globals, so the fixture keeps their old pointers and puts them
// back afterwards.
class HudTargetInfoTest : public ::testing::Test {
   protected:
    // The array lengths drive the copies in SetUp and TearDown through sizeof. An array longer
    // than its global table would make those copies run past the table.
    const char *savedPanel[32];
    const char *savedComponents[34];
    const char *savedWaypoints[15];
    const char *savedUnknown;
    void SetUp() override
    {
        open_world();
        // The copies have to be taken before the assignments below. Taken later, they would hold
        // the test strings, and TearDown would leave those in the tables.
        memcpy(savedPanel, g_strPanelStrings, sizeof savedPanel);
        memcpy(savedComponents, g_strComponentStrings, sizeof savedComponents);
        memcpy(savedWaypoints, g_strWaypointStrings, sizeof savedWaypoints);
        savedUnknown = g_strWarheadUnknown;
        g_strPanelStrings[15] = "No cargo";
        g_strPanelStrings[28] = "Unknown ";
        g_strComponentStrings[32] = "Object";
        g_strWaypointStrings[1] = "Start";
        g_strWarheadUnknown = "Unknown";
        g_modelDefs[1].short_name = "Dart";
        g_modelDefs[1].long_name = "Dart fighter";
        // The figures test leans on these two strengths: shield banks of 400 and 400 read as 100
        // percent, and ion damage of 50 against the system strength of 100 leaves 50 percent.
        g_modelDefs[1].shield_strength = 400;
        g_modelDefs[1].systemStrength = 100;
        // Starts without a session, because the player name test first checks the name of a
        // player's craft when no session can supply a pilot.
        NetSession_Shutdown();
    }
    void TearDown() override
    {
        memcpy(g_strPanelStrings, savedPanel, sizeof savedPanel);
        memcpy(g_strComponentStrings, savedComponents, sizeof savedComponents);
        memcpy(g_strWaypointStrings, savedWaypoints, sizeof savedWaypoints);
        g_strWarheadUnknown = savedUnknown;
        NetSession_Shutdown();
        reset_globals();
    }
    // An identified craft of group `fg` named "Red" in slot 3, side 1, model definition row 1.
    static CraftRecord *Craft(int32_t fg = 11, int32_t number = 2)
    {
        FlightGroup *g = mission_group(fg, 1, 0);
        memcpy(g->name, "Red", 4);
        // A group of three craft is enough for the number to be shown. The numbering cases lower
        // this to 1 to reach the forms without a number.
        g->craftCount = 3;
        CraftRecord *c = group_craft(3, (uint8_t)fg);
        table[3].genus = 3;
        mobiles[3].iff = 1;
        mobiles[3].team = 1;
        c->modelDefIndex = 1;
        // The display number and the formation position are both 2 but end up in different texts:
        // the identified name shows "Red 2", while the unidentified one counts the position from 1
        // and shows 3.
        c->displayNumber = number;
        c->craftNumber = 2;  // the formation position
        c->hullStrength = 200;
        // With no bit set here the system figure drops to 0 whatever the ion damage, so the other
        // system cases need some system working.
        c->systemFlagsWorking = 0x3FF;
        return c;
    }
    static std::string Name(int32_t slot, int32_t flags)
    {
        // The buffer is not cleared first, yet back-to-back calls must each yield one whole name,
        // so the function has to start the text anew. Returning a std::string copies the result
        // before the next call overwrites it.
        Hud_AppendObjectDisplayName(slot, flags);
        return g_flightTextScratchBuffer;
    }
    // Sub-target -1 means that no component is picked, so the cache describes the whole craft.
    static void Target(int32_t slot) { g_players[0].target = (int16_t)slot, g_players[0].subTarget = -1; }
};

// Flag 1 asks for the type and flag 2 for the group name. With both, a colon and a space join
// them; flag 4 adds the colon after a type that stands alone.
TEST_F(HudTargetInfoTest, DisplayNamePartsAndNumbering)
{
    CraftRecord *c = Craft();
    EXPECT_EQ(Name(3, 3), Esc('I') + "Dart: " + Esc('J') + "Red 2");
    EXPECT_EQ(Name(3, 1), Esc('I') + "Dart");
    EXPECT_EQ(Name(3, 5), Esc('I') + "Dart:");
    // The side's colour code comes out even when the type is left out, so two escapes stand in a
    // row before the group name.
    EXPECT_EQ(Name(3, 2), Esc('I') + Esc('J') + "Red 2");
    struct Case {
        uint8_t count, waves, numberOff, singleNumbered;
        int32_t number;
        const char *shown;
        const char *what;
    } cases[] = {
        {3, 0, 0, 0, 2, "Red 2", "a numbered group"},
        {1, 0, 0, 0, 2, "Red", "one craft without extra waves"},
        {1, 1, 0, 0, 2, "Red 2", "one craft with extra waves"},
        {1, 0, 0, 1, 2, "Red 2", "one craft with the single-craft byte"},
        {3, 0, 1, 0, 2, "Red", "numbering off"},
        {3, 0, 0, 0, 0, "Red", "number 0"},
        {3, 0, 0, 0, 1500, "Red 999", "numbers above 999"},
    };
    // The same craft and group serve all rows, so each round sets every field that a row can
    // change and nothing carries over from the row before.
    for (const Case &k : cases) {
        FlightGroup *g = &g_missionFlightGroups[11];
        g->craftCount = k.count, g->waveCount = k.waves, g->numberFromName = k.numberOff;
        g->unitTag = k.singleNumbered;
        c->displayNumber = k.number;
        EXPECT_EQ(Name(3, 2), Esc('I') + Esc('J') + k.shown) << k.what;
        const int32_t number = k.number;
        // The function returns 0 where the name has no number. It does not apply the cap of the
        // text: for 1500 it returns 1500 while the name shows "Red 999".
        EXPECT_EQ(Hud_MissionFG_GetCraftNumberIfShown(11, &number), strcmp(k.shown, "Red") ? k.number : 0) << k.what;
    }
}

TEST_F(HudTargetInfoTest, UnidentifiedCraftShowGroupAndPosition)
{
    CraftRecord *c = Craft(11);
    // The inspection value has three levels in these tests: -1 hides the group name, 0 shows the
    // name but leaves the cargo "Unknown", and 1 shows the cargo as well. The unidentified form
    // counts from 1, so group 11 and position 2 become "12-3".
    c->teamInspection[0] = -1;
    EXPECT_EQ(Name(3, 2), Esc('I') + Esc('J') + "Unknown 12-3");
    char name[MSG_OBJECT_NAME_BYTES];
    msg_formatObjectName(3, 0, name);
    EXPECT_STREQ(name, "Dart") << "the message name stops before the group";
    c->teamInspection[0] = 0;
    // Mode 1 uses the type's long name and adds the group, and mode 2 gives the group alone.
    // Unlike the display name, the message name has no colour codes.
    msg_formatObjectName(3, 1, name);
    EXPECT_STREQ(name, "Dart fighter Red 2");
    msg_formatObjectName(3, 2, name);
    EXPECT_STREQ(name, "Red 2");
}

TEST_F(HudTargetInfoTest, SideLettersAndOtherObjects)
{
    const struct {
        int32_t iff;
        char letter;
    } sides[] = {{0, 'Q'}, {1, 'I'}, {4, 'I'}, {2, 'E'}, {5, 'U'}, {3, 'M'}, {255, 'M'}};
    // Sides 1 and 4 share a letter, and 255, which is no listed side, gets the same one as side 3,
    // so an odd value still yields a usable colour.
    for (const auto &s : sides) EXPECT_EQ(Hud_IffColorLetter(s.iff), s.letter) << s.iff;
    // As a signed 16-bit number 0x8001 is negative, which marks a mission point instead of an
    // object slot. Its low part, 1, picks entry 1 of the waypoint strings.
    EXPECT_EQ(Name((int16_t)0x8001, 1), Esc('C') + "Start") << "a mission point";
    // A point has no group part, so asking for that alone gives an empty text without even a
    // colour code.
    EXPECT_EQ(Name((int16_t)0x8001, 2), "");
    EXPECT_EQ(Name(40, 3), "Object") << "a free slot";
    // The slot must be checked against the table before the object is read. Both this and a free
    // slot fall back to component string 32, without a colour.
    EXPECT_EQ(Name(5000, 3), "Object") << "a slot outside the table";
    place(5, 288, 8, 0, 0, 0);
    give_mobile(5)->iff = 2;
    // The fixture does not save the warhead names, so this entry is kept and put back here.
    // EXPECT_EQ does not end the test on a mismatch, so the restore still runs.
    const char *saved = g_strWarheadNames[2];
    g_strWarheadNames[2] = "Torpedo";
    EXPECT_EQ(Name(5, 3), Esc('E') + "Torpedo");
    g_strWarheadNames[2] = saved;
}

TEST_F(HudTargetInfoTest, FiguresOfTheTarget)
{
    CraftRecord *c = Craft();
    Target(3);
    struct Case {
        // Hull is what remains of strength 200: damage 100 gives 50, and damage of 200 or more
        // still gives 1, because 0 is left to a craft going down. Shield is the two banks over
        // twice the type strength: 800 + 800 over 800 gives 200, and 1 over 800 is raised to 1.
        int32_t hullDamage, shield0, shield1, ion;
        uint16_t stun;
        uint8_t state;
        int32_t hull, shield, system;
        const char *what;
    } cases[] = {
        {0, 400, 400, 0, 0, 0, 100, 100, 100, "whole, shields at the type strength"},
        {200, 800, 800, 0, 0, 0, 1, 200, 100, "hull damage equal to strength, doubled shields"},
        {300, 1, 0, 0, 0, 0, 1, 1, 100, "damage past strength; any shield shows at least 1"},
        {100, 0, 0, 50, 0, 0, 50, 0, 50, "half of everything"},
        {0, 400, 400, 10, 50, 0, 100, 100, 25, "stunned"},
        {0, 400, 400, 100, 0, 0, 100, 100, 0, "systems all damaged"},
        {0, 400, 400, 0, 0, 3, 0, 0, 100, "a craft going down"},
    };
    for (const Case &k : cases) {
        c->hullDamage = k.hullDamage;
        c->shieldBank[0] = k.shield0, c->shieldBank[1] = k.shield1;
        c->ionLevel = (int16_t)k.ion;
        // Ion damage of 10 by itself would leave 90 percent; with stun ticks running the figure is
        // 25.
        c->pulseDisabledTicks = k.stun;
        c->state = k.state;
        Hud_UpdateTargetInfoCache();
        EXPECT_EQ(g_hudTargetHullDisplayPct, k.hull) << k.what;
        EXPECT_EQ(g_hudTargetShieldDisplayPct, k.shield) << k.what;
        EXPECT_EQ(g_hudTargetSystemDisplayPct, k.system) << k.what;
    }
    // The last row left the craft going down, which forces hull and shield to 0. Without this
    // reset the check of a type without shields would pass for the wrong reason.
    c->state = 0;
    c->systemFlagsWorking = 0;
    Hud_UpdateTargetInfoCache();
    EXPECT_EQ(g_hudTargetSystemDisplayPct, 0) << "no system working";
    // Both banks still hold 400, so the 0 has to come from the type's strength, which must not be
    // used as a divisor here.
    g_modelDefs[1].shield_strength = 0;
    Hud_UpdateTargetInfoCache();
    EXPECT_EQ(g_hudTargetShieldDisplayPct, 0) << "a type without shields";
    g_players[0].target = -1;
    Hud_UpdateTargetInfoCache();
    EXPECT_STREQ(g_hudTargetNameText, "") << "no target clears the cache";
    EXPECT_EQ(g_hudTargetHullDisplayPct, 0);
}

TEST_F(HudTargetInfoTest, DistanceIsCappedBeforeAnyCut)
{
    struct Case {
        // The distance is unsigned: 0xFFFFFFFF is the farthest value, and read as signed it would
        // be -1.
        uint32_t distance;
        uint16_t whole, frac;
    } cases[] = {
        {0, 0, 0},
        {40705, 0, 99},
        {40706, 1, 0},
        {407060, 10, 0},
        {4070559, 99, 99},
        {4070560, 99, 99},  // the last is just above the cap
        {26676, 0, 65},
        {0x7FFFFFFFu, 99, 99},  // in 32 bits the product would wrap to a near figure
        {0xFFFFFFFFu, 99, 99},
        {26717522, 99, 99},  // in 32 bits 26,717,522 x 161 wraps to 6,553,746: "1.00"
    };
    for (const Case &k : cases) {
        // The figures fit hundredths computed as distance x 161 / 65,536, rounded down. For 40,705
        // that is 6,553,505 / 65,536 = 99, shown as 0.99; 40,706 gives 6,553,666 and so 100, shown
        // as 1.00. At 4,070,560 the result reaches 10,000 and is held at 99.99.
        Hud_SetTargetDistance(k.distance);
        EXPECT_EQ(g_hudTargetDistanceWhole, k.whole) << k.distance;
        EXPECT_EQ(g_hudTargetDistanceFrac, k.frac) << k.distance;
    }
}

TEST_F(HudTargetInfoTest, StatusText)
{
    CraftRecord *c = Craft();
    Target(3);
    struct Case {
        int8_t identified;
        // Index 255 means the craft's own cargo text, and an empty one reads "No cargo". Index 2
        // takes the mission's shared cargo name instead.
        uint8_t cargoIndex;
        const char *cargoText;
        const char *status;
    } cases[] = {
        {0, 0, "", "Unknown"},
        {1, 255, "Spice", "Spice"},
        {1, 255, "", "No cargo"},
        {1, 2, "", "Medicine"},
    };
    memcpy(g_missionHeader.globalCargo[2], "Medicine", 9);
    for (const Case &k : cases) {
        c->teamInspection[0] = k.identified;
        c->cargoIndex = k.cargoIndex;
        // The copy below leaves out the terminator. Clearing the field supplies it and removes
        // what a longer text of the row before would leave behind.
        memset(c->cargoText, 0, sizeof c->cargoText);
        memcpy(c->cargoText, k.cargoText, strlen(k.cargoText));
        Hud_UpdateTargetInfoCache();
        EXPECT_STREQ(g_hudTargetStatusText, k.status);
    }
    // A carried craft: own cargo, the carried type and its cargo.
    CraftRecord *carried = group_craft(4, 11);
    carried->modelDefIndex = 1;
    memcpy(carried->cargoText, "Crates", 7);
    c->carriedObject = 4;
    // The last row left index 2, which would show "Medicine" in place of the craft's own text.
    c->cargoIndex = 255;
    memcpy(c->cargoText, "Spice", 6);
    Hud_UpdateTargetInfoCache();
    EXPECT_STREQ(g_hudTargetStatusText, "Spice, Dart : Crates");
    table[3].genus = 0;
    Hud_UpdateTargetInfoCache();
    EXPECT_STREQ(g_hudTargetStatusText, "") << "genus 0 shows no status";
}

TEST_F(HudTargetInfoTest, PlayerNamesAndConcealment)
{
    Craft();
    Target(3);
    table[3].ownerPlayer = 1;
    Hud_UpdateTargetInfoCache();
    EXPECT_EQ(std::string(g_hudTargetNameText), Esc('I') + "Dart: " + Esc('J') + "Red 2 ()") << "no session: no name";
    // The table below keeps a pointer into this string, so it must outlive the loop.
    const std::string overlong(300, 'A');
    const struct {
        const char *pilot;
        const char *expected;
    } names[] = {{"Ace", "Red 2 (Ace)"}, {"", "Red 2 ()"}, {overlong.c_str(), "Red 2 (AAAAAAAAAAAA"}};
    for (const auto &n : names) {
        NetSession_InitGameSession("s", n.pilot, 0, "g", nullptr, 1);
        Hud_UpdateTargetInfoCache();
        const std::string shown = g_hudTargetNameText;
        EXPECT_LE(shown.size(), (size_t)HUD_TARGET_TEXT_BYTES - 1);
        // Skips the escape and its letter to compare from the group name on. The colours, the type
        // and "Red 2 (" take 17 characters before the pilot name, so the overlong name loses its
        // tail and the closing parenthesis.
        EXPECT_EQ(shown.substr(shown.find(Esc('J')) + 2), n.expected) << "the name is cut to the cache";
        // Ends the session so that the next round opens its own with another pilot name.
        NetSession_Shutdown();
    }
    // An enemy in a multiplayer game of kind 2: its type alone, no pilot name.
    NetSession_InitGameSession("s", "Ace", 0, "g", nullptr, 1);
    // The concealment is set up from three things together: the mission kind, more than one
    // player, and the group's own flag.
    g_missionHeader.missionKind = 2;
    g_flightPlayerCount = 2;
    g_missionFlightGroups[11].concealedFromEnemies = 1;
    Hud_UpdateTargetInfoCache();
    EXPECT_EQ(std::string(g_hudTargetNameText), Esc('I') + "Dart");
    // This overrides the concealment: the group flag is still set, yet the full name and the pilot
    // return.
    g_flightLocatePlayersEnabled = 1;
    Hud_UpdateTargetInfoCache();
    EXPECT_EQ(std::string(g_hudTargetNameText), Esc('I') + "Dart: " + Esc('J') + "Red 2 (Ace)") << "players located";
}

}  // namespace

namespace {

TEST(HudCmdText, ComponentPercentages)
{
    static CraftRecord c;
    memset(&c, 0, sizeof c);
    c.modelDefIndex = 2;
    ModelDef &d = g_modelDefs[2];
    // The whole model definition is copied and put back at the end, since the rows and the setup
    // write into a shared table.
    const ModelDef saved = d;
    d.engineGlowCount = 17;  // one past the sixteen the model keeps
    // Glows that are not set below point at mesh 30, which no row asks for, so they cannot match
    // by accident.
    memset(d.engineGlowMesh, 30, sizeof d.engineGlowMesh);
    d.engineGlowMesh[0] = 5, d.engineGlowMesh[1] = 6, d.engineGlowMesh[2] = 7, d.engineGlowMesh[15] = 8;
    d.engineEmitterStrength = 255;
    memset(c.emitterHealth, 255, sizeof c.emitterHealth);
    // A component is an engine when a glow names its mesh, and the glow's index picks the emitter.
    // Component 8 is glow 15, so emitter 15 counts: 200 x 100 / 255 = 78.
    c.emitterHealth[0] = 128, c.emitterHealth[1] = 255, c.emitterHealth[2] = 0, c.emitterHealth[15] = 200;
    c.componentHp[1] = 12, c.componentHp[2] = 8, c.componentHp[3] = 255;
    struct Case {
        int32_t type, component, mesh, damageable;
        uint8_t strength;
        int32_t percent, name;
        const char *what;
    } cases[] = {
        {10, 5, 6, 1, 255, 50, 6, "emitter health 128 of strength 255"},
        {10, 6, 6, 1, 255, -1, 6, "an emitter of health 255 is not tracked"},
        {10, 7, 6, 1, 255, 0, 6, "a third engine knocked out"},
        {10, 8, 6, 1, 255, 78, 6, "the sixteenth engine: 200 of 255"},
        {10, 17, 6, 1, 255, -1, 6, "a 17th glow is past the sixteen the model keeps"},
        {10, 4, 6, 1, 255, -1, 6, "no engine glow on the mesh"},
        {10, 5, 6, 1, 0, -1, 6, "an engine strength of 0 shows nothing"},
        {10, 1, 4, 1, 255, 50, 4, "12 of 24"},
        {10, 1, 4, 0, 255, -1, 4, "not damageable"},
        {10, 1, 2, 1, 255, -1, 2, "mesh types 1-3 show none"},
        {10, 1, 18, 1, 255, -1, 18, "mesh type 18 shows none"},
        {58, 2, 7, 1, 255, 50, 26, "type 58's mesh 7 counts as 26: 8 of 16"},
        {59, 2, 7, 0, 255, -1, 26, "type 59 without damage"},
        {10, 1, 40, 1, 255, -1, 32, "a type past the tables"},
        {10, 60, 4, 1, 255, -1, 4, "a component past the health table"},
    };
    for (const Case &k : cases) {
        // The strength is the divisor of the engine figure, so the row with 0 checks that it
        // yields -1, no figure, instead of a division.
        d.engineEmitterStrength = k.strength;
        // The start value is no valid name index, so a call that leaves the output unset fails.
        // The name must come back even when the percentage is -1.
        int32_t name = -1;
        EXPECT_EQ(Hud_ComponentPercentOf(&c, k.type, k.component, k.mesh, k.damageable, &name), k.percent) << k.what;
        EXPECT_EQ(name, k.name) << k.what;
    }
    d = saved;
}

TEST(HudCmdText, OrderLineDistanceIsCapped)
{
    const struct {
        uint32_t polar;
        const char *shown;
    } cases[] = {{0, "0.00"}, {40706, "1.00"}, {2033000, "49.94"}, {5000000, "99.99"}, {0xFFFFFFFFu, "99.99"}};
    // The scale is that of the target distance: 2,033,000 x 161 / 65,536 = 4994 hundredths, shown
    // as 49.94.
    for (const auto &k : cases) {
        char text[16];
        Hud_FormatCmdDistance(k.polar, text, sizeof text);
        EXPECT_STREQ(text, k.shown) << k.polar;
    }
}

}  // namespace
