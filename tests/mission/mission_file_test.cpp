/*
 * Builds mission files in memory, loads them through Mission_LoadFile and compares the global
 * mission records with the bytes that went in. A test usually takes a mission from Basic, patches
 * raw record bytes at known offsets and calls the fixture's Load, which writes the file into a
 * temporary folder first. Formats 12 to 15 are checked for being moved into the newer layout,
 * formats below 18 for their time conversion, and format 18 for being kept as written. Refused
 * files must leave neither half a mission nor old texts behind. The last part swaps the source of
 * the bytes, first for a disc that delivers too little and then for an open film.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include <SDL3/SDL_iostream.h>

#include "flight/fe_disk_io.h"
#include "flight/film.h"
#include "host/runtime/file_io.h"
#include "mission/mission_file_support.h"
#include "mission/object.h"
#include "platform/vfs_iso9660.h"
#include "support/test_support.h"

namespace mission_test {
namespace {

using formats::Put16;
using formats::Put8;

const uint8_t *Bytes(const void *record) { return (const uint8_t *)record; }

// Old group bytes and where the conversion puts them (times and upper-cased bytes left out).
struct Probe {
    // Byte offsets: now in the loaded record, old in the record of the file.
    int now, old;
};
// The offsets agree up to byte 79 and drift apart where the newer layout has gained bytes.
// Repeated parts follow their strides: {350, 244} is the second order, 202 + 148 and 162 + 82, and
// {3386, 1047} is the eighth goal, 2826 + 7 * 80 and 501 + 7 * 78.
const Probe kGroupProbes[] = {
    {0, 0},       {19, 19},     {40, 40},     {79, 79},     {105, 80},   {120, 95},   {122, 97},    {130, 105},
    {135, 109},   {139, 113},   {142, 114},   {145, 117},   {150, 120},  {152, 121},  {155, 124},   {158, 125},
    {161, 128},   {166, 131},   {168, 132},   {175, 139},   {178, 140},  {181, 143},  {186, 146},   {188, 147},
    {193, 152},   {194, 154},   {201, 161},   {2618, 490},  {2621, 493}, {2624, 494}, {2627, 497},  {2632, 500},
    {3524, 1312}, {3530, 1318}, {3531, 1327}, {3580, 1376}, {202, 162},  {203, 163},  {212, 172},   {214, 174},
    {218, 178},   {220, 180},   {350, 244},   {646, 408},   {2826, 501}, {2839, 514}, {3386, 1047}, {3399, 1060},
};
// Bytes that the conversion leaves 0 although the old record has something there.
const int kGroupZeros[] = {20, 121, 131, 146, 147, 151, 2617, 2622, 2623, 2633, 3523};

TEST_F(MissionFiles, OldGroupsAreConvertedByteForByte)
{
    for (int16_t format : {12, 14, 15}) {
        formats::MissionFile m = Basic(format);
        std::vector<uint8_t> &old = m.groups[0];
        // Each byte gets its top bit set, so none is 0 and a zero in the loaded record must come
        // from the conversion. The step of 7 repeats only after 128 bytes, so a byte taken from a
        // nearby offset shows up as wrong.
        for (size_t i = 0; i < old.size(); i++) old[i] = (uint8_t)(0x80 | (i * 7 & 0x7F));
        // Points: x, y, z and enabled as arrays of 22 words; point i holds 100·i + axis.
        for (int i = 0; i < 22; i++)
            for (int axis = 0; axis < 4; axis++) Put16(old, 1126 + 44 * axis + 2 * i, 100 * i + axis);
        for (int j = 0; j < 4; j++) Put8(old, 162 + 82 * j, 70 + j);  // order codes without times
        ASSERT_EQ(Load(m), 1) << format;
        const FlightGroup *fg = &g_missionFlightGroups[0];
        for (const Probe &p : kGroupProbes)
            EXPECT_EQ(Bytes(fg)[p.now], old[p.old]) << "format " << format << " byte " << p.now;
        for (int z : kGroupZeros) EXPECT_EQ(Bytes(fg)[z], 0) << "format " << format << " byte " << z;
        for (int j = 0; j < 4; j++) {
            EXPECT_EQ(fg->orders[0][j].code, 70 + j);
            EXPECT_EQ(fg->orders[0][j].waypoints[7].x, 1100) << j;  // old point 11
            // 403 is 100 * 4 + 3, so waypoint 0 comes from old point 4, just as waypoint 7 comes
            // from point 11. The old file has one list of points, and each of the four orders gets
            // the same copy.
            EXPECT_EQ(fg->orders[0][j].waypoints[0].enabled, 403) << j;
            // Old groups carry a single set of orders, which goes to the first index; the next set
            // stays empty.
            EXPECT_EQ(fg->orders[1][j].code, 0);
        }
        // The start points are not consecutive in the old list: 0 and 1 come before the waypoints,
        // and 12 and 13 after them.
        const int start_from[4] = {0, 1, 12, 13};
        for (int s = 0; s < 4; s++) {
            EXPECT_EQ(fg->startPoints[s].x, 100 * start_from[s]);
            EXPECT_EQ(fg->startPoints[s].z, 100 * start_from[s] + 2);
        }
        EXPECT_EQ((int32_t)fg->boundPlayer, -1);  // a packed field: compare a copy
        EXPECT_EQ(g_missionFormatVersion, format);
        // No escape pod group is set after loading a group filled like this one.
        EXPECT_EQ(g_escapePodPilotFlightGroupIdx, -1);
    }
}

TEST_F(MissionFiles, OldHeaderMessagesGoalsAndTeamsAreConverted)
{
    formats::MissionFile m = Basic(14);
    // Every byte is nonzero, so the gaps checked below can only be zero through the conversion.
    for (int i = 0; i < 162; i++) m.header[i] = (uint8_t)(0x80 | i);
    std::vector<uint8_t> &message = m.messages[0].second;
    for (size_t i = 0; i < message.size(); i++) message[i] = (uint8_t)(0x40 + i % 60);
    message[112] = 2;  // the delay, in 5-second units
    std::vector<uint8_t> &goal = m.goals[3][0];
    for (size_t i = 0; i < goal.size(); i++) goal[i] = (uint8_t)(0x90 + i);
    goal[0] = 1, goal[4] = 2, goal[11] = 3, goal[15] = 4;  // four used triggers: no fix-up
    goal[40] = 100;
    // One of the team's time bytes. Like the goal time above, it is expected to come back as a
    // time code: 100 as 116 and 200 as 206.
    m.teams[2][418] = 200;
    ASSERT_EQ(Load(m), 1);
    const uint8_t *h = Bytes(&g_missionHeader);
    const Probe header[] = {{4, 4},   {29, 29}, {38, 38},   {49, 49},   {58, 58},   {69, 69},
                            {78, 78}, {89, 89}, {9130, 98}, {9131, 99}, {9132, 100}};
    for (const Probe &p : header) EXPECT_EQ(h[p.now], m.header[p.old]) << p.now;
    for (int z : {30, 37, 50, 57, 90, 97, 9133, 9137}) EXPECT_EQ(h[z], 0) << z;
    // Both counts follow from the lists that Basic fills, one group and one message, not from the
    // bytes put into m.header above.
    EXPECT_EQ(g_missionHeader.flightGroupCount, 1);
    EXPECT_EQ(g_missionHeader.messageCount, 1);

    const uint8_t *msg = Bytes(&g_missionMessages[0]);
    const Probe messages[] = {{0, 0},    {63, 63},  {80, 64},  {93, 77},  {96, 78},   {99, 81},   {104, 84}, {106, 85},
                              {109, 88}, {112, 89}, {115, 92}, {120, 95}, {130, 104}, {137, 111}, {139, 113}};
    for (const Probe &p : messages) EXPECT_EQ(msg[p.now], message[p.old]) << p.now;
    for (int z : {64, 79, 94, 95, 100, 105, 116, 140, 159}) EXPECT_EQ(msg[z], 0) << z;
    EXPECT_EQ(g_missionMessages[0].delay, 10);

    // The loaded goals form one flat array with seven slots per team, so 7 * 3 is the first goal
    // of team 3.
    const uint8_t *gg = Bytes(&g_missionGlobalGoals[7 * 3]);
    const Probe goals[] = {{0, 0},   {3, 3},   {6, 4},   {9, 7},   {14, 10}, {16, 11}, {19, 14},
                           {22, 15}, {25, 18}, {30, 21}, {32, 22}, {49, 39}, {51, 41}};
    for (const Probe &p : goals) EXPECT_EQ(gg[p.now], goal[p.old]) << p.now;
    for (int z : {4, 5, 10, 12, 20, 52, 121}) EXPECT_EQ(gg[z], 0) << z;
    EXPECT_EQ(g_missionGlobalGoals[7 * 3].time, 116);
    EXPECT_EQ(g_missionTeams[2].times[0], 206);
}

TEST_F(MissionFiles, NewGroupsAreReadAsTheyStand)
{
    formats::MissionFile m = Basic(18);
    std::vector<uint8_t> &g = m.groups[0];
    // Bytes from 0x80 up contain no lower-case letters, so the upper-casing of the name bytes
    // changes nothing and the whole record can be compared at once.
    for (size_t i = 0; i < g.size(); i++) g[i] = (uint8_t)(0x80 | (i * 5 & 0x7F));
    ASSERT_EQ(Load(m), 1);
    EXPECT_EQ(memcmp(&g_missionFlightGroups[0], g.data(), g.size()), 0);
    // boundPlayer is not in the file, so the loader has to supply it. It is -1 in the last of the
    // 192 records too, although only one group was loaded.
    EXPECT_EQ((int32_t)g_missionFlightGroups[0].boundPlayer, -1);
    EXPECT_EQ((int32_t)g_missionFlightGroups[191].boundPlayer, -1);
    EXPECT_EQ(g_missionFormatVersion, 18);
}

TEST_F(MissionFiles, TimesOfFormatsTwelveToSeventeenBecomeOrderTimeCodes)
{
    // Stored times count 5-second units. Up to 20 seconds the code is the seconds, so 3 gives 15.
    // After that each code spans 5 seconds, so 100 gives 100 + 16 = 116 and 179 gives 195. From
    // 900 seconds (180, code 196) each code spans 10, so 200 gives 196 + 10 = 206 and 255 gives
    // 196 + 37 = 233, with the odd half dropped. Format 18 already holds codes and keeps its 100.
    struct Case {
        int16_t format;
        uint8_t stored, read;
    } cases[] = {
        {16, 100, 116}, {18, 100, 100}, {16, 200, 206}, {16, 2, 10},    {17, 3, 15},
        {17, 179, 195}, {17, 180, 196}, {15, 0, 0},     {12, 255, 233},
    };
    for (const Case &c : cases) {
        formats::MissionFile m = Basic(c.format);
        // Formats below 16 use the smaller records, so every offset below has an old and a new
        // form except the team's, which is the same in both.
        const bool old = c.format < 16;
        m.messages[0].second[old ? 112 : 138] = c.stored;
        m.goals[9][2][old ? 40 : 50] = c.stored;
        m.teams[9][420] = c.stored;
        // The time limit is byte 14 of a goal, here of the eighth and last: 501 + 546 + 14 = 1061
        // in the old layout and 2826 + 560 + 14 = 3400 in the new one.
        m.groups[0][old ? 501 + 78 * 7 + 14 : 2826 + 80 * 7 + 14] = c.stored;
        ASSERT_EQ(Load(m), 1);
        const std::string at = "format " + std::to_string(c.format) + " value " + std::to_string(c.stored);
        EXPECT_EQ(g_missionMessages[0].delay, c.read) << at;
        EXPECT_EQ(g_missionGlobalGoals[7 * 9 + 2].time, c.read) << at;
        EXPECT_EQ(g_missionTeams[9].times[2], c.read) << at;
        EXPECT_EQ(g_missionFlightGroups[0].goals[7].timeLimit, c.read) << at;
    }
}

TEST_F(MissionFiles, OrderTimesDependOnTheOrderCode)
{
    // The order code decides which variables are times: the first and third for code 16, the
    // second for 42, the first for 1 and 61, and none for 62 and 2. The other variables keep their
    // number, and format 18 converts nothing. In the row for code 61, 4 units make 20 seconds,
    // which is code 20.
    struct Case {
        int16_t format;
        uint8_t code;
        uint8_t vars[3], read[3];
    } cases[] = {
        {14, 16, {100, 101, 102}, {116, 101, 118}},
        {16, 16, {100, 101, 102}, {116, 101, 118}},
        {18, 16, {100, 101, 102}, {100, 101, 102}},
        {16, 42, {100, 101, 102}, {100, 117, 102}},
        {16, 1, {100, 101, 102}, {116, 101, 102}},
        {16, 61, {4, 4, 4}, {20, 4, 4}},
        {16, 62, {4, 4, 4}, {4, 4, 4}},
        {16, 2, {4, 4, 4}, {4, 4, 4}},
    };
    for (const Case &c : cases) {
        formats::MissionFile m = Basic(c.format);
        // The third order of the first set. Its code is its first byte and the variables start at
        // byte 2. Testing an order other than the first also checks the stride, 82 in the old
        // layout and 148 in the new.
        const int at = c.format < 16 ? 162 + 82 * 2 : 202 + 148 * 2;
        Put8(m.groups[0], at, c.code);
        for (int v = 0; v < 3; v++) Put8(m.groups[0], at + 2 + v, c.vars[v]);
        ASSERT_EQ(Load(m), 1);
        for (int v = 0; v < 3; v++)
            EXPECT_EQ(g_missionFlightGroups[0].orders[0][2].variables[v], c.read[v])
                << "format " << c.format << " code " << (int)c.code << " variable " << v;
    }
}

TEST_F(MissionFiles, TheGoalFixUpClearsUnusedTriggersAndTheirCombiners)
{
    // Kind 10 marks an unused trigger, and the fix-up turns it into 0. It acts only when the used
    // triggers come first without a gap: {5, 10, 7, 10} stays as it is, and so does a goal with no
    // used trigger at all. A combiner is cleared once nothing is left for it to join, so with
    // three used triggers the second pair's goes but the one between the pairs remains.
    struct Case {
        uint8_t kinds[4], after[4];
        uint8_t b14, b30, b49;
    } cases[] = {
        {{5, 10, 10, 10}, {5, 0, 0, 0}, 0, 0, 0},  {{5, 6, 10, 10}, {5, 6, 0, 0}, 1, 0, 0},
        {{5, 6, 7, 10}, {5, 6, 7, 0}, 1, 0, 1},    {{10, 10, 10, 10}, {10, 10, 10, 10}, 1, 1, 1},
        {{5, 10, 7, 10}, {5, 10, 7, 10}, 1, 1, 1}, {{5, 6, 7, 8}, {5, 6, 7, 8}, 1, 1, 1},
    };
    for (const Case &c : cases) {
        formats::MissionFile m = Basic(18);
        std::vector<uint8_t> &goal = m.goals[4][1];
        // The offsets of the four trigger kinds in a format-18 goal; the byte after each kind gets
        // 9 as a filler.
        const int at[4] = {0, 6, 16, 22};
        for (int k = 0; k < 4; k++) Put8(goal, at[k], c.kinds[k]), Put8(goal, at[k] + 1, 9);
        Put8(goal, 14, 1), Put8(goal, 30, 1), Put8(goal, 49, 1);
        // Copying an element of the vector into the vector itself is allowed even if it
        // reallocates, but the goal reference may dangle afterwards and must not be used again.
        m.goals[4].push_back(goal);  // the fourth goal is not fixed up
        ASSERT_EQ(Load(m), 1);
        const GlobalGoal *g = &g_missionGlobalGoals[7 * 4 + 1];
        const TriggerCondition *t[4] = {&g->trigger1, &g->trigger2, &g->trigger3, &g->trigger4};
        const std::string kinds = std::to_string(c.kinds[0]) + std::to_string(c.kinds[1]) + std::to_string(c.kinds[2]) +
                                  std::to_string(c.kinds[3]);
        for (int k = 0; k < 4; k++) EXPECT_EQ(t[k]->kind, c.after[k]) << kinds << " trigger " << k;
        EXPECT_EQ(g->pair1Or, c.b14) << kinds;
        EXPECT_EQ(g->pair2Or, c.b30) << kinds;
        EXPECT_EQ(g->pairsOr, c.b49) << kinds;
        // Index 7 * 4 + 3 is the fourth goal, whose second trigger keeps its kind, 10 included.
        EXPECT_EQ(g_missionGlobalGoals[7 * 4 + 3].trigger2.kind, c.kinds[1]) << kinds;
    }
}

TEST_F(MissionFiles, SectionsAfterTheRecordsAreFound)
{
    // A format-18 file without groups or messages still reads its 840 global-goal texts, past
    // briefings of either script size.
    for (uint8_t briefing : {(uint8_t)'b', (uint8_t)'x'}) {
        formats::MissionFile m = formats::MissionEmpty(18);
        // This header byte selects the briefing script size, and with it where the sections behind
        // the briefings begin.
        m.header[9137] = briefing;
        m.briefingStrings[0] = {"tag", "", "a longer briefing text"};
        m.briefingStrings[1] = {"", "x"};
        // 840 texts are 84 for each of the ten teams. Every odd one is empty, so the loader must
        // still step over it to keep the later texts in place.
        for (int i = 0; i < 840; i++) m.globalGoalTexts.push_back(i % 2 ? "" : "goal " + std::to_string(i));
        m.globalGoalTexts[838] = std::string(64, 'Z');
        ASSERT_EQ(Load(m), 1) << briefing;
        EXPECT_EQ(Text(g_globalGoalOverrideStringHandles[0][0]), "goal 0");
        // An empty text gets no handle at all instead of one holding an empty string.
        EXPECT_EQ(g_globalGoalOverrideStringHandles[0][1], 0);
        // Text 838 is 9 * 84 + 82. Lying almost at the end, it is right only if all the texts and
        // briefings before it were measured correctly.
        EXPECT_EQ(Text(g_globalGoalOverrideStringHandles[9][82]), std::string(64, 'Z'));
        // 64 characters and the terminating zero.
        EXPECT_EQ(Memory_GetHandleSize(g_globalGoalOverrideStringHandles[9][82]), 65);
        // 422 is 5 * 84 + 2.
        EXPECT_EQ(Text(g_globalGoalOverrideStringHandles[5][2]), "goal 422");
        EXPECT_EQ(g_missionHeader.flightGroupCount, 0);
    }
    // Group goal and order texts of a format-16 file, and plain fields in an old one.
    for (int16_t format : {16, 14}) {
        formats::MissionFile m = Basic(format);
        m.groups.push_back(formats::MissionGroupRecord(m));
        // 24 goal texts and 16 order texts per group, for two groups. Goal text 47 is thus the
        // last of the second group, and order text 17 is the second group's entry 1.
        m.goalTexts.assign(48, "");
        m.goalTexts[47] = "last goal text";
        m.orderTexts.assign(32, "");
        m.orderTexts[17] = "second group order";
        ASSERT_EQ(Load(m), 1) << format;
        EXPECT_EQ(Text(g_missionFgOverrideStringHandles[1][23]), "last goal text");
        // Order texts are taken from format 16 but not from format 14, where the handle stays
        // empty.
        EXPECT_EQ(Text(g_missionOrderStringHandles[1][1]), format == 16 ? "second group order" : "");
    }
}

TEST_F(MissionFiles, MessagesGoToTheSlotTheirWordNames)
{
    formats::MissionFile m = Basic(18);
    std::vector<uint8_t> first = formats::MissionMessageRecord(m), second = first;
    formats::PutText(first, 0, "first");
    formats::PutText(second, 0, "second");
    // Slot 12 is named twice and the later message wins. The order in the file decides nothing
    // else: slot 0 stays empty although three messages were read.
    m.messages = {{12, first}, {63, first}, {12, second}};
    ASSERT_EQ(Load(m), 1);
    EXPECT_STREQ(g_missionMessages[12].text, "second");
    EXPECT_STREQ(g_missionMessages[63].text, "first");
    EXPECT_EQ(g_missionMessages[0].text[0], 0);
}

TEST_F(MissionFiles, TheNameBytesAreUpperCasedAndTeamsAlliedToThemselves)
{
    struct Case {
        int zero_at;  // -1 none
        const char *expected;
    } cases[] = {{-1, "ABCDEFGHIJKLMNOP"}, {30, "ABC"}, {27, ""}};
    for (const Case &c : cases) {
        formats::MissionFile m = Basic(18);
        std::vector<uint8_t> &g = m.groups[0];
        // The letters run so that byte 27 is 'a' and byte 42 is 'p', the first and last of the 16
        // bytes that are upper-cased.
        for (int i = 0; i < 80; i++) g[i] = (uint8_t)('a' + (i - 27 + 26) % 26);
        if (c.zero_at >= 0) g[c.zero_at] = 0;
        // The relations start at byte 24 of a team record, one byte per team. The loader has to
        // override this 0, because a team always counts as allied to itself.
        m.teams[3][24 + 3] = 0;  // the file calls team 3 hostile to itself
        ASSERT_EQ(Load(m), 1);
        const uint8_t *bytes = Bytes(&g_missionFlightGroups[0]);
        // The length is capped at 16 because a name that fills its bytes has no terminating zero
        // of its own.
        const std::string upper((const char *)bytes + 27, strnlen((const char *)bytes + 27, 16));
        EXPECT_EQ(upper.substr(0, strlen(c.expected)), c.expected) << c.zero_at;
        for (int i = 0; i < 80; i++) {
            if (i >= 27 && i <= 42) continue;
            EXPECT_EQ(bytes[i], g[i]) << "byte " << i << " stays as written";
        }
        if (c.zero_at < 0) {
            EXPECT_EQ(bytes[42], 'P');
        }
        // The upper-casing stops at the first zero: with byte 30 cleared, the 'e' in byte 31 stays
        // lower case although it lies inside the range.
        if (c.zero_at == 30) {
            EXPECT_EQ(bytes[31], 'e');
        }
        for (int t = 0; t < 10; t++) EXPECT_EQ(g_missionTeams[t].relation[t], 1) << t;
    }
}

TEST_F(MissionFiles, BadFilesAreRefusedAndLeaveNoHalfMission)
{
    formats::MissionFile partial = Basic(18);
    formats::PutText(partial.groups[0], 0, "Partial");
    const std::vector<uint8_t> good = formats::MissionBytes(partial);
    // 65 messages that all fit slot 0: only the count refuses them.
    formats::MissionFile many = Basic(18);
    many.messages.assign(65, many.messages[0]);
    const std::vector<uint8_t> too_many = formats::MissionBytes(many);
    // The offsets add up the parts of the file: 2 for the format word, 9198 for the header and
    // 3646 for the one group lead to the message's slot word, and 162 more, that word and its
    // record, to the first team's goal count. Seven goals per team, 64 message slots and 192
    // groups are the limits just exceeded.
    struct Case {
        const char *what;
        int16_t format;
        int offset;  // where to write `value` (-1 none; -2 the file of 65 messages)
        int value;
        size_t cut;  // keep this many bytes (0 all)
    } cases[] = {
        {"format -1", -1, 0, -1, 0},
        {"format 13", 13, 0, 13, 0},
        {"format 19", 19, 0, 19, 0},
        {"193 groups", 18, 2, 193, 0},
        {"negative group count", 18, 2, -1, 0},
        {"65 messages", 18, -2, 0, 0},
        {"slot word 64", 18, 2 + 9198 + 3646, 64, 0},
        {"slot word -1", 18, 2 + 9198 + 3646, -1, 0},
        {"eight goals", 18, 2 + 9198 + 3646 + 162, 8, 0},
        {"no format word", 18, -1, 0, 1},
        {"cut in the header", 18, -1, 0, 500},
        {"cut in the groups", 18, -1, 0, 2 + 9198 + 100},
        {"cut in the briefings", 18, -1, 0, good.size() - 32768 - 900},
        {"cut in the texts", 18, -1, 0, good.size() - 3},
    };
    for (const Case &c : cases) {
        // A loaded mission first: a refused file must not leave it in place.
        formats::MissionFile previous = Basic(18);
        formats::PutText(previous.groups[0], 0, "Previous");
        previous.globalGoalTexts = {"previous text"};
        ASSERT_EQ(Load(previous, "PREV.VYX"), 1);
        std::vector<uint8_t> bytes = c.offset == -2 ? too_many : good;
        if (c.offset >= 0) Put16(bytes, (size_t)c.offset, c.value);
        // Rows with offset 0 have already written the format word as their value. For the rest
        // this writes the 18 that is there anyway.
        if (c.offset != 0) Put16(bytes, 0, c.format);
        // Cutting comes last, after the patches. Keeping a single byte leaves half a format word.
        if (c.cut) bytes.resize(c.cut);
        // Capturing starts after the previous mission was loaded, so the count below covers the
        // refused file alone: one line that names it.
        velmora_test::LogCapture log;
        EXPECT_EQ(Load(bytes), 0) << c.what;
        EXPECT_EQ(log.Count("T1M1"), 1) << c.what;
        // The old texts are gone in every row, even in those where the old records stay.
        EXPECT_EQ(g_globalGoalOverrideStringHandles[0][0], 0) << c.what;
        // A missing or unknown format word is refused before anything is read: the records
        // stay as they were; any later refusal leaves them cleared.
        const bool refused_before_reading = c.format != 18 || c.cut == 1;
        EXPECT_EQ(strcmp(g_missionFlightGroups[0].name, "Previous") == 0, refused_before_reading) << c.what;
        // Some cuts come after the group was read, so its name had already arrived; it must not
        // survive the refusal.
        EXPECT_NE(strcmp(g_missionFlightGroups[0].name, "Partial"), 0) << c.what;
        // The number is 18 in every row, left by the previous mission where the format word itself
        // was refused.
        EXPECT_EQ(g_missionFormatVersion, 18) << c.what;
    }
    // A missing file and a null name both fail with 0 and need no file to be there.
    EXPECT_EQ(Mission_LoadFile("MISSIONS\\NONE.VYX"), 0);
    EXPECT_EQ(Mission_LoadFile(nullptr), 0);
}

TEST_F(MissionFiles, LoadingAgainFreesThePreviousTexts)
{
    formats::MissionFile m = Basic(18);
    m.goalTexts = {"a", "b"};
    m.globalGoalTexts = {"c"};
    m.orderTexts = {"d"};
    ASSERT_EQ(Load(m), 1);
    const int32_t after_first = g_memHandleStats.live;
    // Four texts, four handles. The second load below must end at the same number, which it can
    // only do by freeing the first set.
    EXPECT_EQ(after_first, live_handles + 4);
    ASSERT_EQ(Load(m), 1);
    EXPECT_EQ(g_memHandleStats.live, after_first);
    EXPECT_EQ(Mission_FreeOverrideStringHandles(), 1);
    EXPECT_EQ(g_memHandleStats.live, live_handles);
    // The handles are set back to 0 as well, so a second call finds nothing to free twice.
    EXPECT_EQ(g_missionFgOverrideStringHandles[0][0], 0);
}

// A mission file on a disc that stalls: the first read that reaches byte `cut` stops there and
// the next reads there bring nothing until `stalls` reads have come up short; then it reads on.
struct StallingDisc {
    std::vector<uint8_t> bytes;
    size_t cut;
    int32_t stalls;
    size_t at;
    SDL_IOStream *io;
    // reads counts all reads, reads_on_shared_stream those made while the disk service's g_stream
    // was this very stream.
    int32_t reads, reads_on_shared_stream;
};
StallingDisc g_stallingDisc;
// Only a token for the file system to hand back. The functions below ignore it and work on
// g_stallingDisc directly.
KelvoDiscImage *const kStallingImage = reinterpret_cast<KelvoDiscImage *>(&g_stallingDisc);

size_t SDLCALL stalling_read(void *user, void *ptr, size_t size, SDL_IOStatus *status)
{
    StallingDisc *d = (StallingDisc *)user;
    d->reads++;
    if (g_stream && g_stream->stream == d->io) d->reads_on_shared_stream++;
    size_t end = d->at + size < d->bytes.size() ? d->at + size : d->bytes.size();
    // A read that would cross the cut ends there and uses up one stall. With cut 100 and two
    // stalls, a read of 500 from the start brings 100 bytes, the next one none, and the third
    // reads on past the cut.
    if (d->stalls > 0 && d->at <= d->cut && end > d->cut) end = d->cut, d->stalls--;
    memcpy(ptr, d->bytes.data() + d->at, end - d->at);
    const size_t n = end - d->at;
    d->at = end;
    // A short read reports why: not ready while bytes remain, end of file once they are used up.
    // The stall can thus be told apart from a file that is really too short.
    if (n < size) *status = d->at < d->bytes.size() ? SDL_IO_STATUS_NOT_READY : SDL_IO_STATUS_EOF;
    return n;
}
Sint64 SDLCALL stalling_size(void *user) { return (Sint64)((StallingDisc *)user)->bytes.size(); }
// A target before the start or past the end is refused with -1, and the position stays where it
// was.
Sint64 SDLCALL stalling_seek(void *user, Sint64 offset, SDL_IOWhence whence)
{
    StallingDisc *d = (StallingDisc *)user;
    const Sint64 base = whence == SDL_IO_SEEK_SET ? 0 : whence == SDL_IO_SEEK_CUR ? (Sint64)d->at : stalling_size(d);
    if (base + offset < 0 || base + offset > stalling_size(d)) return -1;
    d->at = (size_t)(base + offset);
    return (Sint64)d->at;
}
// Clearing io is how the tests see that the stream was closed, and it lets the next open succeed.
bool SDLCALL stalling_close(void *user)
{
    ((StallingDisc *)user)->io = nullptr;
    return true;
}
KelvoDiscImage *stalling_open_image(const char *) { return kStallingImage; }
void stalling_destroy_image(KelvoDiscImage *) {}
SDL_IOStream *stalling_open_file(KelvoDiscImage *, const char *, int)
{
    if (g_stallingDisc.io) return nullptr;  // one reader at a time
    SDL_IOStreamInterface iface;
    // SDL copies the interface in SDL_OpenIO, so a local one is enough. The initializer also
    // zeroes the entries not set here, such as write.
    SDL_INIT_INTERFACE(&iface);
    iface.size = stalling_size, iface.seek = stalling_seek, iface.read = stalling_read, iface.close = stalling_close;
    // Every open starts at byte 0, but stalls keeps its count, so opening the file again does not
    // renew the stalls.
    g_stallingDisc.at = 0;
    g_stallingDisc.io = SDL_OpenIO(&iface, &g_stallingDisc);
    return g_stallingDisc.io;
}
const KelvoVfsDiscOps kStallingDiscOps = {stalling_open_image, stalling_destroy_image, stalling_open_file, nullptr,
                                          nullptr};

class StallingMissionDisc : public MissionFiles {
   protected:
    void SetUp() override
    {
        // The base sets up the file system that the next two calls change, and the stalling
        // functions go in before the disc root that is meant to use them.
        MissionFiles::SetUp();
        KelvoVfs_SetDiscOps(&kStallingDiscOps);
        ASSERT_EQ(KelvoVfs_SetDiscRoot(&vfs, KELVO_VFS_ROOT_GAME_DATA, "stalling.iso"), 1);
    }
    void TearDown() override
    {
        // The root goes back to the folder while the stalling functions are still installed, so
        // their token never reaches the real disc reader. The base comes last because it takes the
        // file system down.
        KelvoVfs_SetRoot(&vfs, KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str());
        KelvoVfs_SetDiscOps(&g_kelvoIso9660DiscOps);
        g_stallingDisc = StallingDisc{};
        MissionFiles::TearDown();
    }
};

TEST_F(StallingMissionDisc, AReadThatComesUpShortIsTriedAgainQuietly)
{
    formats::MissionFile m = Basic(18);
    formats::PutText(m.groups[0], 0, "Stalled");
    m.globalGoalTexts = {"goal text"};
    const std::vector<uint8_t> bytes = formats::MissionBytes(m);
    // 2 + 9198 + 50 lies 50 bytes into the first group. Each short read costs one attempt, so one
    // stall fewer than FEDISKIO_READ_ATTEMPTS still loads and the full number fails.
    struct Case {
        const char *what;
        size_t cut;
        int32_t stalls;
        int32_t loads;
    } cases[] = {
        {"once in the header", 100, 1, 1},
        {"once in a group", 2 + 9198 + 50, 1, 1},
        {"once in the texts", bytes.size() - 70, 1, 1},
        {"every quiet attempt but the last", 2 + 9198 + 50, FEDISKIO_READ_ATTEMPTS - 1, 1},
        {"every quiet attempt", 2 + 9198 + 50, FEDISKIO_READ_ATTEMPTS, 0},
        {"for good", 2 + 9198 + 50, 1 << 30, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_stallingDisc.bytes = bytes;
        g_stallingDisc.cut = c.cut;
        // Set again for every row, since the reads of the row before have used the stalls up.
        g_stallingDisc.stalls = c.stalls;
        g_stallingDisc.reads = g_stallingDisc.reads_on_shared_stream = 0;
        const int32_t open_files = g_fileState.open_count;
        EXPECT_EQ(Mission_LoadFile("MISSIONS\\T1M1.VYX"), c.loads);
        // After the rows that load, the failing ones must also get rid of the name the earlier row
        // left behind.
        EXPECT_EQ(strcmp(g_missionFlightGroups[0].name, "Stalled") == 0, c.loads == 1);
        EXPECT_EQ(Text(g_globalGoalOverrideStringHandles[0][0]), c.loads ? "goal text" : "");
        if (!c.loads) {
            EXPECT_EQ(g_missionHeader.flightGroupCount, 0) << "the records are cleared";
        }
        EXPECT_FALSE(FeDiskIo_RetryPromptActive()) << "start-up cannot wait for the prompt";
        EXPECT_GT(g_stallingDisc.reads, 0);
        // Equal counts mean that not one read went past the disk service, which is what makes the
        // retries possible.
        EXPECT_EQ(g_stallingDisc.reads_on_shared_stream, g_stallingDisc.reads) << "read as the shared stream";
        EXPECT_EQ(g_stream, nullptr) << "the service forgets the closed stream";
        EXPECT_EQ(g_stallingDisc.io, nullptr) << "closed";
        // Compared with the number at the start of the row, so that a failed load is seen to close
        // its file too.
        EXPECT_EQ(g_fileState.open_count, open_files);
        EXPECT_EQ(File_HasFatalError(), 0);
    }
}

// A played-back film brings its mission in its own stream, behind the film's header and the
// mission's length: read through the film's reader, never shared with the disk service nor
// closed by the loader; a film cut short gets no retries.
TEST_F(MissionFiles, AFilmsMissionIsReadFromTheFilm)
{
    formats::MissionFile m = Basic(18);
    formats::PutText(m.groups[0], 0, "Filmed");
    const std::vector<uint8_t> bytes = formats::MissionBytes(m);
    for (size_t keep : {bytes.size(), bytes.size() / 2}) {
        SCOPED_TRACE(keep);
        // A version 5 header, the mission's length, its bytes; the film goes on after its mission.
        const size_t at = FILM_HEADER_BYTES_V4 + 2 + 4;
        // One byte more than the mission part, with a value that the end of the test looks for.
        std::vector<uint8_t> film(at + keep + 1, 0x5A);
        std::fill(film.begin(), film.begin() + (long)at, 0);
        film[2] = FILM_VERSION;
        // The length is that of the full mission in both rounds. In the short one it promises more
        // than the film holds, which makes the read fail.
        const uint32_t length = (uint32_t)bytes.size();
        memcpy(film.data() + at - 4, &length, 4);
        memcpy(film.data() + at, bytes.data(), keep);
        ASSERT_TRUE(formats::WriteFile(dir.path(), "FILM.FLM", film));
        // The film is opened before playback is switched on, so the loader finds a stream that
        // stands at its start.
        g_filmFile = File_Open(0, "FILM.FLM", "rb");
        ASSERT_NE(g_filmFile, nullptr);
        g_filmPlaybackMode = 1;
        g_filmVersion = FILM_VERSION;
        const int whole = keep == bytes.size();
        EXPECT_EQ(Mission_LoadFile("MISSIONS\\T1M1.VYX"), whole ? 1 : 0);
        EXPECT_EQ(strcmp(g_missionFlightGroups[0].name, "Filmed") == 0, whole);
        EXPECT_EQ(g_filmPlaybackMode, whole ? 1 : 3) << "a short film read switches playback to its error mode";
        EXPECT_EQ(g_stream, nullptr);
        uint8_t next = 0;
        if (whole) {
            EXPECT_EQ(File_ReadCount(g_filmFile, &next, 1), 1) << "the film stays open where its mission ends";
            // Finding this byte next proves that the loader read exactly the mission's length and
            // left the film right behind it.
            EXPECT_EQ(next, 0x5A);
        }
        // The loader leaves the film open, so the test closes it, and it resets the mode so that
        // the next round opens its film outside playback.
        File_Close(g_filmFile);
        g_filmFile = nullptr;
        g_filmPlaybackMode = 0;
    }
}

TEST_F(MissionFiles, TheDemoMissionLoads)
{
    ASSERT_EQ(Load(formats::MissionDemo()), 1);
    EXPECT_EQ(g_missionHeader.flightGroupCount, 2);
    EXPECT_STREQ(g_missionFlightGroups[1].name, "Raider");
    EXPECT_STREQ(g_missionMessages[0].text, "Raiders inbound");
    EXPECT_EQ(g_missionFlightGroups[1].arrivalDelaySeconds, 10);
    EXPECT_EQ(g_missionMessages[0].trigger1.kind, 1);
    EXPECT_EQ(g_missionGlobalGoals[0].trigger1.variable, 1);
    EXPECT_EQ(g_missionGlobalGoals[0].trigger2.kind, 0) << "the unused triggers hold";
    // Relation 0 is hostile: the first team is the enemy of the second.
    EXPECT_EQ(g_missionTeams[0].relation[1], 0);
    EXPECT_EQ(Text(g_missionOrderStringHandles[0][0]), "Patrol");
}

}  // namespace
}  // namespace mission_test
