/*
 * Places objects in a small flight world, captures a tick and checks the map section of the
 * snapshot: which objects are mapped, and their labels, categories, distances, highlights and the
 * target's destination. Map entries refer to flight objects by index, so the helpers go from an
 * entry to its object to find a slot. The section is filled only while the player's map view is
 * open, which the fixture arranges. Changing a global or an object has no effect on a snapshot
 * already taken, so tests capture again after each change.
 */
#include "host/capture/snapshot_flight_map.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "gamedata/string_table.h"
#include "support/flight_world.h"

namespace {

using namespace flight_world;

// Group 0 is named too, because objects placed without a group of their own show up as Alpha.
class Map : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        g_players[0].mapViewMode = 1;
        strcpy(g_missionFlightGroups[0].name, "Alpha");
        strcpy(g_missionFlightGroups[2].name, "Mu");
        // The trailing space is part of the string: the label puts the numbers directly behind it.
        g_strPanelStrings[28] = "Unknown ";
    }
    void TearDown() override
    {
        g_strPanelStrings[28] = nullptr;
        World::TearDown();
    }
};

// Compares the slot of the object behind each entry, as the entry itself holds an index into
// flight_objects. Null means that the slot is not on the map.
const QorSnapshotMapEntry *entry_for(const QorSnapshot *s, int32_t slot)
{
    for (uint16_t i = 0; i < s->flight_map.entry_count; i++) {
        const QorSnapshotMapEntry *e = &s->flight_map.entries[i];
        if (s->flight_objects[e->object_index].slot == slot) return e;
    }
    return nullptr;
}

std::string label_of(const QorSnapshot *s, int32_t slot)
{
    const QorSnapshotMapEntry *e = entry_for(s, slot);
    if (!e || e->label_offset == 0xFFFF) return "<none>";
    return &s->flight_map.labels[e->label_offset];
}

TEST_F(Map, AClosedMapLeavesTheSectionEmpty)
{
    g_players[0].mapViewMode = 0;
    place(3, 4, 2, 0, 0, 0);
    // Even a chosen target must leave no trace in the section while the map is closed.
    g_players[0].target = 3;
    const QorSnapshot *s = capture_tick();
    EXPECT_EQ(s->flight_map.active, 0);
    EXPECT_EQ(s->flight_map.entry_count, 0);
    EXPECT_EQ(s->flight_map.target_slot, 0);
    EXPECT_EQ(s->flight_map.label_bytes_used, 0);
}

TEST_F(Map, LabelsNameGroupsNumbersAndUnidentifiedCraft)
{
    // The local craft flies for team 0.
    g_players[0].craftSlot = 1;
    place(1, 4, 2, 0, 0, 0);
    give_craft(1);
    // Unidentified craft of group index 2 at position byte 4.
    place(2, 4, 2, 0, 0, 0)->flightGroup = 2;
    give_mobile(2)->iff = 2;
    CraftRecord *unknown = give_craft(2);
    // Marks the craft as not identified by team 0, the local craft's team, so the label uses the
    // Unknown string instead of the group's name.
    unknown->teamInspection[0] = -1;
    // Both numbers are shown counting from 1: group index 2 and craft number 4 become 3-5.
    unknown->craftNumber = 4;
    // Identified craft numbered 0, and one numbered 7.
    place(3, 4, 2, 0, 0, 0);
    give_craft(3)->displayNumber = 0;
    place(4, 4, 2, 0, 0, 0);
    give_craft(4)->displayNumber = 7;
    // An unidentified craft of group index 149.
    place(5, 4, 2, 0, 0, 0)->flightGroup = 149;
    CraftRecord *far = give_craft(5);
    far->teamInspection[0] = -1;
    // A mobile object with no craft record, and an unnumbered group.
    place(6, 4, 2, 0, 0, 0);
    // Without a craft record there is no name to show, and the label is just the colour code for
    // IFF 1.
    give_mobile(6)->iff = 1;
    place(7, 4, 2, 0, 0, 0)->flightGroup = 2;
    // The number 3 must not appear, because the group below has a single craft.
    give_craft(7)->displayNumber = 3;
    g_missionFlightGroups[2].craftCount = 1;  // a group of one craft
    // A fixed object takes its group's IFF; a fixed object of genus 8 gets no label.
    place(8, 4, 2, 0, 0, 0)->flightGroup = 0;
    // The object in slot 8 has no mobile part, so both its entry's IFF and its colour codes come
    // from here.
    g_missionFlightGroups[0].iff = 5;
    place(50, 4, 8, 0, 0, 0);
    g_objScanStart = 50;

    const QorSnapshot *s = capture_tick();
    // The literal is split because E and F are hex digits and would otherwise be read as part of
    // the \xFE escape.
    EXPECT_EQ(label_of(s, 2),
              "\xFE"
              "E\xFE"
              "FUnknown 3-5");
    EXPECT_EQ(label_of(s, 3), "\xFEQ\xFERAlpha");
    EXPECT_EQ(label_of(s, 4), "\xFEQ\xFERAlpha 7");
    EXPECT_EQ(label_of(s, 5), "\xFEQ\xFERUnknown 150-1");
    EXPECT_EQ(label_of(s, 6), "\xFEI");
    EXPECT_EQ(label_of(s, 7), "\xFEQ\xFERMu");
    EXPECT_EQ(label_of(s, 8), "\xFEV\xFEVAlpha");
    EXPECT_EQ(entry_for(s, 8)->iff, 5);
    ASSERT_NE(entry_for(s, 50), nullptr);
    // The flag is set although there is no text, so a reader has to check the label offset too.
    EXPECT_EQ(entry_for(s, 50)->labelled, 1);
    EXPECT_EQ(label_of(s, 50), "<none>");
    EXPECT_EQ(entry_for(s, 50)->category, 2);
}

TEST_F(Map, CategoriesFollowGenusAndSlotRange)
{
    // The columns after slot and genus say whether the object is mapped, then its category and
    // marker. Genus 8 appears twice, since it is left out at slot 7 but mapped at slot 50.
    struct Case {
        int32_t slot;
        uint8_t genus;
        int mapped;
        uint8_t category, marker;
    } cases[] = {
        {1, 0, 1, 0, 0}, {2, 19, 1, 0, 0}, {3, 11, 1, 2, 1}, {4, 13, 1, 2, 1}, {5, 6, 1, 1, 1},   {6, 7, 1, 1, 1},
        {7, 8, 0, 0, 0}, {8, 20, 0, 0, 0}, {9, 10, 0, 0, 0}, {50, 8, 1, 2, 0}, {51, 15, 1, 2, 0}, {52, 2, 0, 0, 0},
    };
    g_modelTypeTable[4].value = 321;
    // The objects share type 4, so icon and size stay the same while genus and slot vary.
    for (const Case &c : cases) place(c.slot, 4, c.genus, 0, 0, 0);
    const QorSnapshot *s = capture_tick();
    for (const Case &c : cases) {
        const QorSnapshotMapEntry *e = entry_for(s, c.slot);
        // Checks both directions: a missing entry and an unwanted one fail alike.
        ASSERT_EQ(e != nullptr, c.mapped != 0) << "slot " << c.slot;
        if (!e) continue;
        EXPECT_EQ(e->category, c.category) << "slot " << c.slot;
        EXPECT_EQ(e->active_range_marker, c.marker) << "slot " << c.slot;
        EXPECT_EQ(e->icon, 400);
        EXPECT_EQ(e->size, 321u);
    }
}

TEST_F(Map, NearAndTheMapDistance)
{
    // 1000 x the square root of 2 is 1414.2, cut to 1414.
    EXPECT_EQ(QorSnapshotFlightMap_Near(1000, 1000), 1414u);
    EXPECT_EQ(QorSnapshotFlightMap_Near(1000, 0), 1000u);
    EXPECT_EQ(QorSnapshotFlightMap_Near(0, 1000), 1000u);
    EXPECT_EQ(QorSnapshotFlightMap_Near(0, 0), 0u);
    // A 3-4-5 triangle with large sides; the result is an approximation, so one percent is
    // allowed.
    EXPECT_NEAR((double)QorSnapshotFlightMap_Near(30000000, 40000000), 50000000.0, 50000000.0 * 0.01);

    // Distances are measured from the camera's object, which is why slot 1 itself reads 0.
    g_players[0].camera.camObject = 1;
    place(1, 4, 2, 0, 0, 0);
    place(2, 4, 2, 100000, 0, 0);                // 100,000 x 161 >> 16 = 245
    // 4,100,000 x 161 = 660,100,000. The limit is just below 10,000 x 65,536, so the distance
    // stays at 9999 and fits four digits.
    place(3, 4, 2, 4100000, 0, 0);               // product above 655,359,999
    place(4, 4, 2, -2000000000, 2000000000, 0);  // far enough to wrap a 32-bit product
    place(5, 4, 6, 100000, 0, 0);                // genus 6: no distance
    const QorSnapshot *s = capture_tick();
    EXPECT_EQ(entry_for(s, 1)->distance, 0);
    EXPECT_EQ(entry_for(s, 2)->distance, 245);
    EXPECT_EQ(entry_for(s, 3)->distance, 9999);
    EXPECT_EQ(entry_for(s, 4)->distance, 9999);
    EXPECT_EQ(entry_for(s, 5)->distance, 0);
}

TEST_F(Map, HighlightsMarkFocusTargetAndPlayers)
{
    PlayerRecord *p = &g_players[0];
    // Switches the highlights on; the colours tell the reasons apart: 47 for the focus, 59 for the
    // target, 51 for another player's craft.
    p->hud.mapHighlight = 1;
    p->camera.camObject = 1;
    p->target = 2;
    place(1, 4, 2, 0, 0, 0);
    place(2, 4, 2, 0, 0, 0);
    place(3, 4, 2, 0, 0, 0)->ownerPlayer = 1;
    give_craft(3);
    table[3].mobileObject->iff = 2;
    // An owner alone is not enough here: the craft is on another team and not inspected, so it
    // stays plain until locating players is enabled.
    place(4, 4, 2, 0, 0, 0)->ownerPlayer = 2;
    give_craft(4)->teamInspection[0] = 0;
    table[4].mobileObject->team = 1;  // hostile, unidentified, locate players off
    place(5, 4, 2, 0, 0, 0);
    give_craft(5);  // computer-flown
    table[5].mobileObject->moveDir[0] = 1200, table[5].mobileObject->moveDir[1] = -700;
    const QorSnapshot *s = capture_tick();
    EXPECT_EQ(entry_for(s, 5)->heading[0], 1200) << "the heading line follows the direction of travel";
    EXPECT_EQ(entry_for(s, 5)->heading[1], -700);
    EXPECT_EQ(entry_for(s, 1)->highlight_colour, 47);
    EXPECT_EQ(entry_for(s, 2)->highlight_colour, 59);
    EXPECT_EQ(entry_for(s, 3)->highlighted, 1);
    EXPECT_EQ(entry_for(s, 3)->highlight_colour, 51);
    EXPECT_EQ(entry_for(s, 4)->highlighted, 0);
    EXPECT_EQ(entry_for(s, 5)->highlighted, 0);
    g_flightLocatePlayersEnabled = 1;
    EXPECT_EQ(entry_for(capture_tick(), 4)->highlighted, 1);
    // The replay view suppresses even the highlight of the focused object.
    g_replayViewMode = 1;
    EXPECT_EQ(entry_for(capture_tick(), 1)->highlighted, 0);
}

TEST_F(Map, TheDestinationOfTheTarget)
{
    PlayerRecord *p = &g_players[0];
    // Slot 40 takes its destination from its own craft record, so the loop below can drive it
    // through ai.target.
    place(40, 4, 2, 0, 0, 0)->flightGroup = 3;  // outside the craft range: its own code
    CraftRecord *c = give_craft(40);
    FlightGroup *g = &g_missionFlightGroups[3];
    // Code 0x8000 leads to this point because the group's current point is 0x8002. Coordinates are
    // scaled by 256 and y changes sign, so 1, 2, 3 becomes 256, -512, 768.
    g->startPoints[2].x = 1, g->startPoints[2].y = 2, g->startPoints[2].z = 3;
    g->orders[0][0].waypoints[1].x = 10;  // code 0x8005
    g_missionFgStats[3].currentPoint = 0x8002;
    // A plain number such as 20 is a slot, and that object's position is used unscaled. Slot 21 is
    // empty, so code 21 gives no destination.
    place(20, 4, 2, 7, 8, 9);
    p->target = 40;

    struct Case {
        uint16_t code;
        uint8_t valid;
        int32_t x, y, z;
    } cases[] = {
        {0x8000, 1, 256, -512, 768}, {0x8005, 1, 2560, 0, 0}, {20, 1, 7, 8, 9}, {0xFFFF, 0, 0, 0, 0}, {21, 0, 0, 0, 0},
    };
    for (const Case &k : cases) {
        c->ai.target = k.code;
        const QorSnapshot *s = capture_tick();
        EXPECT_EQ(s->flight_map.target_slot, 40);
        // The signature is 0x100 plus the slot: 40 is 0x28.
        EXPECT_EQ(s->flight_map.target_signature, 0x128);
        EXPECT_EQ(s->flight_map.destination_valid, k.valid) << std::hex << k.code;
        if (!k.valid) continue;
        EXPECT_EQ(s->flight_map.destination[0], k.x) << std::hex << k.code;
        EXPECT_EQ(s->flight_map.destination[1], k.y) << std::hex << k.code;
        EXPECT_EQ(s->flight_map.destination[2], k.z) << std::hex << k.code;
    }

    // Inside the craft range the controlling object's AI decides, while its link holds.
    place(10, 4, 2, 0, 0, 0);
    CraftRecord *led = give_craft(10);
    // The craft's own target is none, so a valid destination can come only through the controlling
    // object.
    led->ai.target = 0xFFFF;
    place(11, 4, 2, 0, 0, 0);
    // A local record that the mobile object points to, so it must outlive the captures that use
    // it.
    MobileObjectCharData pilot = {};
    pilot.ai.target = 20;
    give_mobile(11)->charData = &pilot;
    led->controllingObject = &table[11];
    // The link holds while this copy equals the signature of the object now in the slot.
    led->controllerLinkSignature = (int16_t)table[11].signature;
    p->target = 10;
    EXPECT_EQ(capture_tick()->flight_map.destination_valid, 1);
    table[11].signature++;  // the slot holds another object now
    EXPECT_EQ(capture_tick()->flight_map.destination_valid, 0);
    table[11].signature--;
    table[11].objectType = 0;  // the controlling object is gone
    EXPECT_EQ(capture_tick()->flight_map.destination_valid, 0);
    table[11].objectType = 4;
    // A chain of crafts that controls itself ends at the craft's own controller.
    give_mobile(11)->charData = nullptr;
    CraftRecord *boss = give_craft(11);
    // Slot 10 is controlled by 11 and 11 by 10. The walk must stop at 11, whose target 20 is
    // valid, rather than return to 10, which has none.
    boss->controllingObject = &table[10];
    boss->controllerLinkSignature = (int16_t)table[10].signature;
    boss->ai.target = 20;
    EXPECT_EQ(capture_tick()->flight_map.destination_valid, 1);
}

TEST_F(Map, AFullFlightMapsEveryKeptObject)
{
    open_world(SLOTS);
    g_explosionObjectSlotEnd = SLOTS;
    g_players[0].mapViewMode = 1;
    // Two objects more than the map can hold, to show that the excess is counted as dropped and
    // does not overrun the list.
    for (int32_t i = 0; i < QOR_SNAPSHOT_MAX_MAP_ENTRIES + 2; i++) place(i, 4, 2, 0, 0, 0);
    const QorSnapshot *s = capture_tick();
    EXPECT_EQ(s->flight_map.entry_count, QOR_SNAPSHOT_MAX_MAP_ENTRIES);
    EXPECT_EQ(s->dropped, 2u);  // the two objects beyond the list; they have no object index to map
    EXPECT_GT(s->flight_map.label_bytes_used, 0);
}

}  // namespace
