/*
 * Writes small mail, medal and dictionary data, loads it through the game's own loaders and
 * compares the resulting globals, icons and pilot bytes with fixed expectations. A message is
 * known by its position in the mail file, which stays with its entry however the list is sorted.
 * Sort mode and read status live in the pilot's bytes rather than in the list, so a test can set
 * them before a load, which then sorts by them. The inbox test also runs frames with fed mouse
 * input and checks the selection, the sort mode and the draws that follow.
 */
#include "rooms/frontend_email.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/file_tree.h"
#include "formats/game_text_writer.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen_support.h"
#include "frontend/frontend_scrollbar.h"
#include "gamedata/linez.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/snapshot/snapshot.h"
#include "rooms/rooms.h"

namespace {

using velmora_test::At;

// A message of the file: availability, sender, subject, body lines, then the '*' line.
std::string Message(int availability, const std::string &sender, const std::string &subject,
                    const std::vector<std::string> &body = {})
{
    std::string s = std::to_string(availability) + "\r\n" + sender + "\r\n" + subject + "\r\n";
    for (const std::string &line : body) s += line + "\r\n";
    return s + "*\r\n";
}

class FrontendEmail : public velmora_test::DemoScreenTest {
   protected:
    void SetUp() override
    {
        DemoScreenTest::SetUp();
        // Zeroed pilot bytes mean sort mode 0 and status 0 for the messages, which the inbox test
        // relies on at its start.
        memset(&g_pilotData, 0, sizeof g_pilotData);
        g_frontendMissionLoaded = 0;
        g_currentMissionId = 0;
        g_frontendFamilyPageResetPending = 0;
    }
    void TearDown() override
    {
        // The mail list and the dictionary are globals that outlive the fixture object, so they
        // are released here or the next test would start with them.
        FrontendEmail_FreeList();
        Linez_FreeDict();
        g_frontendMissionLoaded = 0;
        g_currentMissionId = 0;
        DemoScreenTest::TearDown();
    }
    void Write(const std::string &path, const std::string &text)
    {
        ASSERT_TRUE(formats::WriteText(dir_.Join("game"), path, text));
    }
    void Mail(const std::string &text) { Write("MISSIONS/EMAIL.TXT", text); }
    // Gives the file positions in the list's present order, so one vector comparison checks a
    // whole sort.
    static std::vector<int32_t> Indexes()
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < g_frontendEmailCount; i++) out.push_back(g_frontendEmailEntries[i].index);
        return out;
    }
    static void Mode(int32_t mode) { g_pilotData.bytes[PILOT_OFFSET_EMAIL_SORT_MODE] = (uint8_t)mode; }
    static int32_t Mode() { return g_pilotData.bytes[PILOT_OFFSET_EMAIL_SORT_MODE]; }
    static int Frame(const velmora_test::InputFrame &in)
    {
        // Input goes in before the frame runs, so that this same frame reacts to it.
        velmora_test::FeedInput(in);
        FrontendScreen_RunFrame();
        return 0;
    }
};

TEST_F(FrontendEmail, TheMedalTableTakesAtMostTwentyValues)
{
    // The values run from 101 to 125, so slot 0 must hold 101 and slot 19 must hold 120.
    std::string lines;
    for (int i = 1; i <= 25; i++) lines += std::to_string(100 + i) + "\r\n";
    struct {
        const char *what;
        std::string text;
        int write;
        // The result is 0 even for a missing file; the count alone tells an empty table. A line
        // without a leading number still takes a slot, with the value 0.
        int32_t count, first, result;
    } cases[] = {
        {"25 lines", lines, 1, 20, 101, 0},
        {"a line without a number", "x7\r\n12\r\n", 1, 2, 0, 0},
        {"no final line end", "5", 1, 1, 5, 0},
        {"no file", "", 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        if (c.write)
            Write("FRONTRES/MEDALS/MEDALS.TXT", c.text);
        else
            std::remove(dir_.Join("game/FRONTRES/MEDALS/MEDALS.TXT").c_str());
        EXPECT_EQ(FrontendMedals_LoadTable(), c.result) << c.what;
        EXPECT_EQ(g_medalCount, c.count) << c.what;
        if (c.count) {
            EXPECT_EQ(g_medalValues[0], c.first) << c.what;
        }
    }
    // Checked after the shorter loads and the missing file: they reset the count but leave slot 19
    // as the first load wrote it.
    EXPECT_EQ(g_medalValues[19], 120) << "the twentieth of the 25";
}

TEST_F(FrontendEmail, TheListIsReadUpToTheTourMission)
{
    const std::vector<uint8_t> dict = formats::DictScrambled(formats::DictText({{"THANKS", "Thank you kindly."}}));
    ASSERT_EQ(Linez_LoadDictFromMemory(dict.data(), dict.size()), 1);
    const std::string long_line(1500, 'L');
    // Six messages with availabilities 1, 3, 3, 3, 5 and 9. The second has its star where the
    // subject belongs, and the last ends without a star or a line end. At mission 3 those for 5
    // and 9 stay out, which leaves four.
    Mail("// the tour's mail\r\n" + Message(1, "Command", "Welcome", {"Line one", "// skipped", "Line two"}) +
         "3\r\n!THANKS!Thanks\r\n*\r\n" + "3\r\nQuartermaster\r\n*\r\n" + Message(3, "Long", "Body", {long_line}) +
         Message(5, "Later", "Not yet") + "9\r\nCut\r\nOff\r\nlast line");
    struct {
        const char *what;
        int32_t mission;  // 0: none loaded
        int32_t count;
    } cases[] = {{"no mission: every message", 0, 6}, {"mission 3: up to the one from 5", 3, 4}};
    for (const auto &c : cases) {
        g_frontendMissionLoaded = c.mission != 0;
        g_currentMissionId = c.mission;
        Mode(9);  // the order as read
        EXPECT_EQ(FrontendEmail_LoadList(), 0);
        ASSERT_EQ(g_frontendEmailCount, c.count) << c.what;
        const FrontendEmailEntry *e = g_frontendEmailEntries;
        // Body lines are joined into one string with '$' between them.
        EXPECT_STREQ(e[0].body, "Line one$Line two") << "comments between body lines are skipped";
        EXPECT_STREQ(e[1].sender, "Thank you kindly.") << "dictionary keys are resolved";
        EXPECT_STREQ(e[1].subject, "") << "a '*' line in the subject's place";
        EXPECT_STREQ(e[1].body, "");
        EXPECT_STREQ(e[2].sender, "Quartermaster");
        EXPECT_EQ(e[3].body[1022], 'L');
        EXPECT_EQ(strlen(e[3].body), 1023u) << "a body over 1,023 characters is cut";
        for (int32_t i = 0; i < c.count; i++) EXPECT_EQ(e[i].index, i);
        if (c.count == 6) {
            EXPECT_EQ(e[5].availability, 9);
            EXPECT_STREQ(e[5].body, "last line") << "the cut-off entry keeps what it read";
        }
    }
    // Loading without the file must also drop the list of the loop above: count zero and a null
    // pointer, which the sort then has to accept.
    std::remove(dir_.Join("game/MISSIONS/EMAIL.TXT").c_str());
    EXPECT_EQ(FrontendEmail_LoadList(), 0);
    EXPECT_EQ(g_frontendEmailCount, 0);
    EXPECT_EQ(g_frontendEmailEntries, nullptr);
    EXPECT_EQ(FrontendEmail_SortEntries(), 0) << "no list";
}

TEST_F(FrontendEmail, SortModesAndTheirExactReverses)
{
    // Index 0 Bea/Zed, 1 Abe/Mid, 2 Bea/Ant, 3 Cal/Mid; 1 and 2 read.
    Mail(Message(1, "Bea", "Zed") + Message(1, "Abe", "Mid") + Message(1, "Bea", "Ant") + Message(1, "Cal", "Mid"));
    struct {
        // Even modes and the odd mode after them are exact mirrors, ties included. In mode 2 the
        // two Bea messages come as 2, 0 and in mode 3 as 0, 2; in mode 6 the two Mid subjects come
        // as 3, 1. Modes 4 and 5 put the unread 3 and 0 before or after the read 2 and 1.
        int32_t mode;
        std::vector<int32_t> order;
    } cases[] = {
        {0, {3, 2, 1, 0}}, {1, {0, 1, 2, 3}}, {2, {1, 2, 0, 3}}, {3, {3, 0, 2, 1}}, {4, {3, 0, 2, 1}},
        {5, {1, 2, 0, 3}}, {6, {2, 3, 1, 0}}, {7, {0, 1, 3, 2}}, {9, {0, 1, 2, 3}},
    };
    // Status is stored by message index in the pilot's bytes, so it can be set before a list
    // exists.
    FrontendEmail_SetStatus(1, 2);
    FrontendEmail_SetStatus(2, 2);
    for (const auto &c : cases) {
        Mode(c.mode);
        EXPECT_EQ(FrontendEmail_LoadList(), 0);  // read in file order, then sorted
        EXPECT_EQ(Indexes(), c.order) << "mode " << c.mode;
    }
    // Mode 9 came last and left file order, so these are messages 0 and 1; swapping the arguments
    // must flip the sign.
    const FrontendEmailEntry &a = g_frontendEmailEntries[0], &b = g_frontendEmailEntries[1];
    EXPECT_EQ(FrontendEmail_CompareByIndex(&a, &b), -FrontendEmail_CompareByIndex(&b, &a));
}

TEST_F(FrontendEmail, StatusBytesStopAtTheHundredthMessage)
{
    // The mode is 6 and the status written is 2, so a write for index 100 that spilled over would
    // show as a changed mode.
    g_pilotData.bytes[PILOT_OFFSET_EMAIL_SORT_MODE] = 6;
    for (int32_t index : {0, 99, 100, 150, -1}) FrontendEmail_SetStatus(index, 2);
    EXPECT_EQ(FrontendEmail_GetStatus(0), 2);
    EXPECT_EQ(FrontendEmail_GetStatus(99), 2);
    EXPECT_EQ(FrontendEmail_GetStatus(100), 0);
    EXPECT_EQ(+g_pilotData.bytes[PILOT_OFFSET_EMAIL_SORT_MODE], 6) << "the sort mode after the bytes";
    EXPECT_EQ(+g_pilotData.bytes[PILOT_OFFSET_TOUR_FLAG], 0);
}

TEST_F(FrontendEmail, TheInboxSortsByItsHeadingsAndMarksWhatIsRead)
{
    std::string mail;
    for (int i = 0; i < 11; i++) mail += Message(1, i % 2 ? "Abe" : "Bea", "Note " + std::to_string(i), {"Body"});
    Mail(mail);
    FrontendEmail_LoadList();
    FrontendScreen_SetCallbacks([](int32_t) { return FrontendEmail_DrawInbox(); }, nullptr);
    g_screenCallbacksDirty = 0;
    // This point lies off the headings and rows, so the frame draws the inbox without clicking
    // anything.
    Frame(At(5, 470));
    EXPECT_EQ(g_frontendEmailSelectedRow, 0);
    // Sort mode 0 lists the last message first, so the top row is not message 0 and its index has
    // to be looked up.
    const int32_t first = g_frontendEmailEntries[0].index;
    EXPECT_EQ(FrontendEmail_GetStatus(first), 2) << "the shown message is read";
    int bar = 0;
    for (int32_t i = 0; i < g_scrollableControlCount; i++) bar |= g_scrollableControlIds[i] == 5;
    EXPECT_EQ(bar, 1) << "11 messages bring the scroll bar";

    struct {
        int32_t x, y;
        // A click on another heading picks its even mode, and a click on the heading in force
        // flips between its two: sender goes 0 to 2, then 3, then 2 again.
        int32_t before, after;
    } clicks[] = {
        {80, 68, 0, 2},  {80, 68, 2, 3},  {80, 68, 3, 2},   // sender
        {510, 68, 0, 1}, {510, 68, 1, 0}, {510, 68, 6, 0},  // date
        {260, 68, 0, 6}, {260, 68, 6, 7},                   // subject
    };
    for (const auto &c : clicks) {
        Mode(c.before);
        // Press and release take a frame each, and the mode is read after both.
        Frame(At(c.x, c.y, velmora_test::MOUSE_LEFT));
        Frame(At(c.x, c.y, 0, velmora_test::MOUSE_LEFT));
        EXPECT_EQ(Mode(), c.after) << c.x << " from mode " << c.before;
        Frame(At(5, 470));
    }
    // Setting the mode byte alone does not reorder a loaded list; the sort call applies it.
    Mode(3);
    FrontendEmail_SortEntries();
    EXPECT_STREQ(g_frontendEmailEntries[0].sender, "Bea") << "mode 3: senders descending";

    // A row pressed becomes the selection; once shown, it is read and drawn with the read icon.
    const int32_t second = g_frontendEmailEntries[1].index;
    EXPECT_EQ(FrontendEmail_GetStatus(second), 0);
    Frame(At(100, 100, velmora_test::MOUSE_LEFT));
    EXPECT_EQ(g_frontendEmailSelectedRow, 1);
    Frame(At(5, 470));
    EXPECT_EQ(FrontendEmail_GetStatus(second), 2);
    // The snapshot encloses a single frame, so the icon counts below belong to that frame.
    QorSnapshot_BeginTick();
    Frame(At(5, 470));
    QorSnapshot_Commit();
    int read_rows = 0;
    // The heading clicks re-sorted the list and may have shown other messages, so the read rows
    // are counted from the status. With 3 of 10 read, 3 read icons and 1 + 7 new ones are
    // expected.
    for (int32_t r = 0; r < 10; r++) read_rows += FrontendEmail_GetStatus(g_frontendEmailEntries[r].index) == 2;
    EXPECT_GE(read_rows, 2);
    EXPECT_EQ(DrawsOf("emailread"), read_rows) << "each read message shown with the read icon";
    EXPECT_EQ(DrawsOf("emailnew"), 1 + 10 - read_rows) << "the heading's and the unread ones'";

    g_frontendFamilyPageResetPending = 1;
    Frame(At(5, 470));
    EXPECT_EQ(g_frontendEmailSelectedRow, 0) << "a page reset starts at the top";
    g_frontendFamilyPageResetPending = 0;
    // The callbacks are global and would go on drawing the inbox in later frames.
    FrontendScreen_SetCallbacks(nullptr, nullptr);
}

}  // namespace
