/*
 * Checks that the texts of a loaded mission are replaced by dictionary entries whose keys are
 * built from the mission's file name, the kind of text and its number. Each test loads a mission
 * with known texts and then reads the global mission tables, where a text without a matching entry
 * must keep its wording. The dictionary has to be in place before the load, because the lookup
 * runs inside it, but the lookup can also be run again by hand on the mission already in memory.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "formats/game_text_writer.h"
#include "mission/mission_file_support.h"

namespace mission_test {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

class MissionStrings : public MissionFiles {
   protected:
    void Dictionary(const Entries &entries)
    {
        const std::string text = formats::DictText(entries);
        // A failing ASSERT_EQ leaves only this helper, so the calling test would still go on to
        // load its mission.
        ASSERT_EQ(Linez_LoadDictFromMemory(text.data(), text.size()), 1);
    }
    // A mission whose every text says where it is, so a text that keeps its wording shows it.
    static formats::MissionFile Labelled(void)
    {
        formats::MissionFile m = Basic(18);
        m.messages.clear();
        for (int slot : {6, 11}) {
            std::vector<uint8_t> message = formats::MissionMessageRecord(m);
            // Slots count from 0 but texts and keys from 1: slot 6 says "message 7" and is looked
            // up under number 7.
            formats::PutText(message, 0, "message " + std::to_string(slot + 1));
            m.messages.push_back({(int16_t)slot, message});
        }
        // Byte 34 + 64 * 5 = 354 starts the sixth 64-byte text of a team record, which is read
        // back as goalTexts[5].
        for (int t = 0; t < 10; t++) formats::PutText(m.teams[t], 34 + 64 * 5, "team text 6");
        formats::PutText(m.header, 18, "mission name");
        formats::PutText(m.groups[0], 0, "name");
        formats::PutText(m.groups[0], 40, "text40");
        formats::PutText(m.groups[0], 60, "text60");
        // Records are 87 bytes long with the short name 66 bytes in, so index 4 starts at 2866 +
        // 348 = 3214. The second table, at 5650, starts 32 records after the first.
        formats::PutText(m.header, 2866 + 87 * 4, "table one 5");
        formats::PutText(m.header, 2866 + 87 * 4 + 66, "short one 5");
        formats::PutText(m.header, 5650 + 87 * 4, "table two 5");
        formats::PutText(m.header, 5650 + 87 * 4 + 66, "short two 5");
        m.goalTexts = {"goal 1"};
        m.globalGoalTexts.assign(84 * 2, "");
        // The list is flat with 84 texts per team: index 84 + 83 = 167 is the last text of the
        // second team and comes back as handle [1][83].
        m.globalGoalTexts[84 + 83] = "team 2 goal 84";
        m.orderTexts.assign(16, "");
        m.orderTexts[15] = "order 16";
        return m;
    }
};

TEST_F(MissionStrings, WithoutADictionaryNothingChanges)
{
    ASSERT_EQ(Load(Labelled(), "B1M1.VYX"), 1);
    EXPECT_EQ(Mission_ApplyStringLocalization("B1M1.VYX"), 0);
    EXPECT_STREQ(g_missionMessages[6].text, "message 7");
    EXPECT_STREQ(g_missionFlightGroups[0].name, "name");
    EXPECT_EQ(Text(g_missionFgOverrideStringHandles[0][0]), "goal 1");
}

TEST_F(MissionStrings, TheLoaderLooksUpEveryKindOfText)
{
    // Numbers in the keys count from 1, so G3 lands in g_missionTeams[2] and A1_16 in order handle
    // [0][15]. F1_2 is present so that text40 reading key 2 instead of 3 would show.
    Dictionary({
        {"R_T1M1_7", "seventh"},
        {"M_T1M1_6", "same for every team"},
        {"T1M1_G3", "Third team"},
        {"T1M1_F1_1", "Group name"},
        {"T1M1_F1_2", "never used"},
        {"T1M1_F1_4", "Scale"},
        {"T1M1_S5", "shared by both tables"},
        {"T1M1_Q5", "second short"},
        {"T1M1_O1_1", "a much longer goal text than the file had"},
        {"T1M1_C2_84", "team 2, slot 84"},
        {"T1M1_A1_16", "order sixteen"},
        {"T1M1_N1", "a name far longer than its twenty bytes"},
    });
    ASSERT_EQ(Load(Labelled()), 1);
    struct Case {
        // The cut texts keep 19 characters and a terminator, which fills their twenty bytes.
        const char *what, *text, *expected;
    } cases[] = {
        {"message 7", g_missionMessages[6].text, "seventh"},
        {"message 12 keeps its text", g_missionMessages[11].text, "message 12"},
        {"team 3 name, empty in the file", g_missionTeams[2].name, "Third team"},
        {"team 1 name without an entry", g_missionTeams[0].name, ""},
        {"group name", g_missionFlightGroups[0].name, "Group name"},
        {"text40 takes key 3, not 2", g_missionFlightGroups[0].text40, "text40"},
        {"text60", g_missionFlightGroups[0].text60, "Scale"},
        {"header name cut to its field", g_missionHeader.names[0], "a name far longer t"},
        {"first table text", (const char *)g_missionHeader.nameTable1[4], "shared by both tables"},
        {"first table short name", (const char *)g_missionHeader.nameTable1[4] + 66, "shared by both tabl"},
        {"second table text", (const char *)g_missionHeader.nameTable2[4], "shared by both tables"},
        {"second table short name", (const char *)g_missionHeader.nameTable2[4] + 66, "second short"},
    };
    for (const Case &c : cases) EXPECT_STREQ(c.text, c.expected) << c.what;
    for (int t = 0; t < 10; t++) EXPECT_STREQ(g_missionTeams[t].goalTexts[5], "same for every team") << t;

    const MemHandle goal = g_missionFgOverrideStringHandles[0][0];
    EXPECT_EQ(Text(goal), "a much longer goal text than the file had");
    // The text grows from 6 to 41 characters, so the handle must end up 42 bytes long, terminator
    // included.
    EXPECT_EQ(Memory_GetHandleSize(goal), (int32_t)strlen("a much longer goal text than the file had") + 1);
    EXPECT_EQ(Text(g_globalGoalOverrideStringHandles[1][83]), "team 2, slot 84");
    EXPECT_EQ(Text(g_missionOrderStringHandles[0][15]), "order sixteen");
    EXPECT_EQ(g_missionOrderStringHandles[0][0], 0);  // empty slots stay empty
}

TEST_F(MissionStrings, TheBattleFormNumbersMessagesAndTeamTexts)
{
    // 1B2M3 gives battle 02, mission 03 and a two-digit text number, hence R020307 for message 7.
    // The digit before the B does not enter the key, and the letter case of the file name makes no
    // difference.
    Dictionary({{"R020307", "seventh"},
                {"R020312", "twelfth"},
                {"M020306", "battle team text"},
                {"R_1B2M3_7", "not the battle key"}});
    for (const char *name : {"1B2M3.VYX", "1b2M3.vyx"}) {
        ASSERT_EQ(Load(Labelled(), name), 1) << name;
        EXPECT_STREQ(g_missionMessages[6].text, "seventh") << name;
        EXPECT_STREQ(g_missionMessages[11].text, "twelfth") << name;
        EXPECT_STREQ(g_missionTeams[9].goalTexts[5], "battle team text") << name;
    }
}

TEST_F(MissionStrings, ANameWithoutADotIsTheWholeKeyName)
{
    Dictionary({{"R_PLAIN_7", "from the plain name"}, {"R_PLAIN.X_7", "wrong"}});
    ASSERT_EQ(Load(Labelled()), 1);
    EXPECT_STREQ(g_missionMessages[6].text, "message 7");
    // The load above matched nothing, since no key carries its mission name. This second pass
    // works on the texts already in the globals and returns 1, where the pass without a dictionary
    // returned 0.
    EXPECT_EQ(Mission_ApplyStringLocalization("PLAIN"), 1);
    EXPECT_STREQ(g_missionMessages[6].text, "from the plain name");
}

}  // namespace
}  // namespace mission_test
