// In-flight messages over tiny template sets: expansion, routing into the three panes and the
// ready queue, the pane timers, and the radio-call log with its text files.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/player.h"
#include "platform/vfs.h"
#include "support/test_support.h"

namespace {

// Templates as the string file holds them: a pane-code byte, then text with codes.
const char kRadio1[] =
    "\x01"
    "Call *";
const char kRadio2[] =
    "\x02"
    "Radio";
const char kSystem3[] =
    "\x03"
    "System three";
const char kSystem4[] =
    "\x04"
    "System four";
const char kSystem7[] =
    "\x07"
    "System seven";
const char kGroup8[] =
    "\x08"
    "Group";
const char kReady6[] =
    "\x06"
    "Notice";
// The leading zero byte makes this an empty string to strlen and similar calls, so its pane code
// can only be had by reading the first byte. An empty template gives the same code 0.
const char kReady0[] =
    "\x00"
    "zero";

// Indexes into g_strInFlightMessages. The first nine run on from 10, so M_PLAIN is 18. M_494 has a
// fixed number because the message with that id is shown even while system messages are turned
// off.
enum { M_RADIO1 = 10, M_RADIO2, M_SYS3, M_SYS4, M_SYS7, M_GROUP8, M_READY6, M_READY0, M_PLAIN, M_494 = 494 };

// Replaces the global template table and HUD state with a small known set, with player 0 as the
// local player. The state is global, so whatever a test changes beyond this setup has to be put
// back by that test or by its derived fixture.
class HudMessageTest : public ::testing::Test {
   protected:
    // Holds only the pointers, not the texts. Its size must match the global table, since both
    // memcpy calls use sizeof saved.
    const char *saved[IN_FLIGHT_MESSAGE_COUNT];
    void SetUp() override
    {
        memcpy(saved, g_strInFlightMessages, sizeof saved);
        // Ids without a test template become null, which the argument test relies on when it
        // inserts id 110 and expects no text.
        memset(g_strInFlightMessages, 0, sizeof saved);
        g_strInFlightMessages[M_RADIO1] = kRadio1;
        g_strInFlightMessages[M_RADIO2] = kRadio2;
        g_strInFlightMessages[M_SYS3] = kSystem3;
        g_strInFlightMessages[M_SYS4] = kSystem4;
        g_strInFlightMessages[M_SYS7] = kSystem7;
        g_strInFlightMessages[M_GROUP8] = kGroup8;
        g_strInFlightMessages[M_READY6] = kReady6;
        g_strInFlightMessages[M_READY0] = kReady0;
        g_strInFlightMessages[M_PLAIN] = "plain";
        g_strInFlightMessages[M_494] =
            "\x03"
            "Messages off";
        g_localPlayer = 0;
        g_flightSimSideEffectsSuppressed = 0;
        g_replayViewMode = 0;
        g_missionTimeLimitActive = 0;
        // A zero clock is what makes the log file tests see 0:0:0 as the time of each line.
        memset(&g_missionElapsedClock, 0, sizeof g_missionElapsedClock);
        g_flightSystemMessagesEnabled = 1;
        memset(g_playerFlightTransientTimers, 0, sizeof g_playerFlightTransientTimers);
        memset(g_msgArgTable, 0, sizeof g_msgArgTable);
        g_players[0].target = -1;
        g_flightMessagePanesForceExpire = 0;
        Hud_ResetFlightMessagePanes(0);
        // Each test gets its own zeroed log block, because emitting a shown message also logs it.
        // TearDown frees it under the same tag.
        g_messageLogHandle = Memory_AllocHandleZeroed("MESSAGELOG", FEDISKIO_MESSAGE_LOG_BYTES);
        g_messageLogWrapped = 0;
    }
    void TearDown() override
    {
        memcpy(g_strInFlightMessages, saved, sizeof saved);
        Memory_FreeHandle("MESSAGELOG", g_messageLogHandle);
        g_messageLogHandle = 0;
        File_SetVfs(nullptr);
    }
    // Counter 0 belongs to the ready pane. The system pane uses counter 3 and the group pane
    // counter 4, which are the numbers to pass to Expire.
    static uint16_t ReadyTimer() { return g_playerFlightTransientTimers[0][0]; }
    // Runs a pane's counter out without stepping through the ticks. The update call is needed
    // because it is what notices the zero and then hides the pane or brings up the next waiting
    // call.
    static void Expire(int32_t counter)
    {
        g_playerFlightTransientTimers[0][counter] = 0;
        Hud_UpdateFlightMessagePanes();
    }
    static std::string Expand(const char *tmpl)
    {
        char out[FLIGHT_MESSAGE_TEXT_BYTES];
        // Filling with X first means that text left without a terminator shows up as extra
        // characters in the comparison.
        memset(out, 'X', sizeof out);
        msg_expandTemplate(tmpl, out);
        return out;
    }
};

// With n = 0 the string holds a NUL after the ampersand, so through c_str() the template ends
// there and the code has no count byte at all.
std::string NumberTemplate(int n) { return std::string("&") + (char)n; }

TEST_F(HudMessageTest, ExpandsNumbersByTheirCountByte)
{
    // The count is the number of digits. Leading zeros are left out, but a plain 0 still prints. A
    // value too large for its count keeps its low digits while the top one stops at 9: 150 in two
    // digits has 15 tens, giving 90, and 123 gives 93. In one digit, 42 gives 9.
    struct Case {
        int n;
        uint16_t value;
        const char *text;
    } cases[] = {
        {2, 7, "7"},         {2, 0, "0"},  {2, 150, "90"}, {2, 123, "93"},      {3, 123, "123"},
        {5, 65535, "65535"}, {1, 42, "9"}, {0, 42, ""},    {9, 65535, "65535"},  // a count above 5 counts as 5
    };
    for (const Case &c : cases) {
        g_msgArgTable[0] = c.value;
        EXPECT_EQ(Expand(NumberTemplate(c.n).c_str()), c.text) << "n " << c.n << " value " << c.value;
    }
}

TEST_F(HudMessageTest, ArgumentsAreConsumedInOrderByBothCodes)
{
    // The number code and the star code draw on one shared argument position. Here the number
    // takes slot 0, the first star slot 1 and the second star slot 2.
    msg_addMessagePtr(1, "Red");
    g_msgArgTable[0] = 5;
    g_msgArgTable[2] = M_PLAIN;  // another message's template, inserted unchanged
    EXPECT_EQ(Expand((NumberTemplate(1) + "|*|*").c_str()), "5|Red|plain");
    // Words that lead to no text leave the star empty and the rest of the template intact. The
    // last one is id 110, whose table entry SetUp left null.
    struct Case {
        uint16_t word;
        const char *text;
    } inserts_nothing[] = {{0x8004, ""}, {0xFFFF, ""}, {540, ""}, {600, ""}, {M_RADIO1 + 100, ""}};
    for (const Case &c : inserts_nothing) {
        g_msgArgTable[0] = c.word;
        EXPECT_EQ(Expand("<*>"), std::string("<") + c.text + ">") << c.word;
    }
    // Past the sixteenth argument nothing is inserted.
    for (int i = 0; i < MSG_ARGUMENTS; ++i) g_msgArgTable[i] = 1;
    // Eighteen one-digit codes with every argument set to 1 give sixteen ones. The last two codes
    // vanish instead of reading beyond the argument table.
    std::string many;
    for (int i = 0; i < 18; ++i) many += NumberTemplate(1);
    EXPECT_EQ(Expand(many.c_str()), std::string(16, '1'));
    g_msgArgTable[0] = 3;
    EXPECT_EQ(Expand("end&"), "end");  // a count byte that is the terminator
}

TEST_F(HudMessageTest, TextIsCutAtSixtyNineCharacters)
{
    const std::string long_text(100, 'a');
    msg_addMessagePtr(0, long_text.c_str());
    // Eight spare bytes after the record's text size act as a guard that an overrun would change.
    char out[FLIGHT_MESSAGE_TEXT_BYTES + 8];
    memset(out, 'Z', sizeof out);
    msg_expandTemplate("xx*", out);
    // Two literal characters plus the first 67 of the 100 inserted ones. The limit applies to the
    // whole expanded text, not to each argument.
    EXPECT_EQ(strlen(out), 69u);
    EXPECT_EQ(out[FLIGHT_MESSAGE_TEXT_BYTES], 'Z');  // nothing written past the record's text
    // The code byte is found even behind a pair of braces. Text without a code counts as 6, the
    // ready pane, while an empty template gives 0.
    EXPECT_EQ(msg_templatePaneCode("{}\x04text"), 4);
    EXPECT_EQ(msg_templatePaneCode("text"), 6);
    EXPECT_EQ(msg_templatePaneCode(""), 0);
}

// The test record keeps, per emission, the text the message shows as its pane holds it; nothing
// for a message that is not expanded (another player's, or while steps are re-simulated).
TEST_F(HudMessageTest, TheRecordKeepsTheShownTextOfEachEmission)
{
    msg_resetEmittedMessages();
    msg_addMessagePtr(0, "Red");
    // All four emissions are counted and logged by id. The second goes to another player and the
    // third is suppressed, so both have an empty text.
    msg_emitInFlightMessage(M_RADIO1, 0);
    msg_emitInFlightMessage(M_RADIO1, 1);
    g_flightSimSideEffectsSuppressed = 1;
    msg_emitInFlightMessage(M_RADIO1, 0);
    g_flightSimSideEffectsSuppressed = 0;
    // Changing the argument afterwards must not alter the first entry, which still reads Call Red.
    // The log therefore has to keep expanded text rather than the template and its arguments.
    msg_addMessagePtr(0, "Blue");
    msg_emitInFlightMessage(M_RADIO1, 0);
    ASSERT_EQ(g_hudEmittedMessages.count, 4);
    const char *want[] = {
        "\x01"
        "Call Red",
        "", "",
        "\x01"
        "Call Blue"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_hudEmittedMessages.log[i], M_RADIO1);
        EXPECT_STREQ(g_hudEmittedMessages.shownLog[i], want[i]) << "emission " << i;
    }
    EXPECT_STREQ(g_hudEmittedMessages.shown,
                 "\x01"
                 "Call Blue");
    EXPECT_EQ(g_hudEmittedMessages.player, 0);
    msg_resetEmittedMessages();
    EXPECT_EQ(g_hudEmittedMessages.count, 0);
    EXPECT_STREQ(g_hudEmittedMessages.shown, "");
}

TEST_F(HudMessageTest, RadioCallsWaitBehindAShownCall)
{
    msg_emitInFlightMessage(M_RADIO1, 0);
    EXPECT_EQ(ReadyTimer(), 944);  // alone
    EXPECT_EQ(g_readyMessagePaneVisible, 1);
    msg_emitInFlightMessage(M_RADIO2, 0);
    // The count covers waiting calls only. The shown call sits at index 0 of the same array and is
    // not included.
    EXPECT_EQ(g_readyMessageQueueCount, 1);
    EXPECT_EQ(+g_readyMessagePaneQueue[0].id, M_RADIO1);
    // The waiting call comes up at once when the first expires, 590 ticks with one waiting.
    msg_emitInFlightMessage(M_RADIO1, 0);
    Expire(0);
    EXPECT_EQ(+g_readyMessagePaneQueue[0].id, M_RADIO2);
    // One call still waits, so the time is shorter than the 944 of a call alone. This call has
    // pane code 2 and gets 354 ticks; a code 1 call in the same position gets 590.
    EXPECT_EQ(ReadyTimer(), 354);
    Expire(0);
    EXPECT_EQ(+g_readyMessagePaneQueue[0].id, M_RADIO1);
    EXPECT_EQ(ReadyTimer(), 944);
    Expire(0);
    EXPECT_EQ(g_readyMessagePaneVisible, 0);
    EXPECT_EQ(+g_readyMessagePaneQueue[0].id, FLIGHT_MESSAGE_EMPTY);
}

TEST_F(HudMessageTest, AFreshCallGivesWayToANonRadioMessage)
{
    msg_emitInFlightMessage(M_RADIO1, 0);
    // No timer step has run since the call appeared, so it still counts as fresh. It moves back to
    // index 1 to be shown later, and the notice takes the head.
    msg_emitInFlightMessage(M_READY6, 0);
    EXPECT_EQ(+g_readyMessagePaneQueue[0].id, M_READY6);
    EXPECT_EQ(g_readyMessageQueueCount, 1);
    EXPECT_EQ(+g_readyMessagePaneQueue[1].id, M_RADIO1);
    EXPECT_EQ(ReadyTimer(), 1652);
    // An aged call is replaced instead.
    Hud_ResetFlightMessagePanes(0);
    msg_emitInFlightMessage(M_RADIO1, 0);
    // A single timer step is enough to age the call. The notice then overwrites it, and nothing is
    // left waiting.
    Hud_AdvanceFlightMessagePaneTimers();
    msg_emitInFlightMessage(M_READY6, 0);
    EXPECT_EQ(g_readyMessageQueueCount, 0);
    // Code 0 is dropped on an empty pane; nothing else enters behind a code-0 head.
    Hud_ResetFlightMessagePanes(0);
    msg_emitInFlightMessage(M_READY0, 0);
    EXPECT_EQ(+g_readyMessagePaneQueue[0].id, FLIGHT_MESSAGE_EMPTY);
}

TEST_F(HudMessageTest, ACallWithOneWaitingStays590Ticks)
{
    // One call is shown and two wait. Expiring the first leaves the second on the pane with one
    // behind it.
    for (int i = 0; i < 3; ++i) msg_emitInFlightMessage(M_RADIO1, 0);
    Expire(0);
    EXPECT_EQ(ReadyTimer(), 590);
}

TEST_F(HudMessageTest, TheQueueHoldsNineWaiting)
{
    // Of twelve calls one is shown and nine wait; the other two are dropped.
    for (int i = 0; i < 12; ++i) msg_emitInFlightMessage(M_RADIO1, 0);
    EXPECT_EQ(g_readyMessageQueueCount, READY_QUEUE_WAITING);
}

TEST_F(HudMessageTest, SystemPaneRules)
{
    msg_emitInFlightMessage(M_SYS4, 0);
    // The state is 1 while a message is shown and FLIGHT_MESSAGE_EMPTY otherwise. It is not the
    // message id, which would be 13 here.
    EXPECT_EQ(Hud_GetSystemMessagePaneState(), 1);
    EXPECT_EQ(g_playerFlightTransientTimers[0][3], 1888);
    msg_emitInFlightMessage(M_SYS3, 0);  // waits behind code 4: dropped
    EXPECT_EQ(+g_systemMessagePane.paneCode, 4);
    msg_emitInFlightMessage(M_SYS7, 0);  // code 7 replaces it
    EXPECT_EQ(+g_systemMessagePane.paneCode, 7);
    EXPECT_EQ(g_playerFlightTransientTimers[0][3], 472);
    // No system message was kept waiting, so the pane goes empty when its counter runs out.
    Expire(3);
    EXPECT_EQ(Hud_GetSystemMessagePaneState(), FLIGHT_MESSAGE_EMPTY);
    EXPECT_EQ(g_systemMessagePaneVisible, 0);

    g_flightSystemMessagesEnabled = 0;
    msg_emitInFlightMessage(M_SYS3, 0);
    EXPECT_EQ(Hud_GetSystemMessagePaneState(), FLIGHT_MESSAGE_EMPTY);
    // This template has pane code 3 just like the one refused above, so it is the id and not the
    // code that lets it through.
    msg_emitInFlightMessage(M_494, 0);
    EXPECT_EQ(Hud_GetSystemMessagePaneState(), 1);

    // System messages are still turned off here, yet the group pane shows its text. It also has
    // its own counter, so it does not disturb the system pane.
    msg_emitInFlightMessage(M_GROUP8, 0);
    EXPECT_EQ(+g_flightGroupMessagePane.id, 1);
    EXPECT_EQ(g_playerFlightTransientTimers[0][4], 1888);
}

TEST_F(HudMessageTest, OnlyTheLocalPlayerOutsideReSimulationSeesMessages)
{
    msg_emitInFlightMessage(M_RADIO1, 1);
    g_flightSimSideEffectsSuppressed = 1;
    msg_emitInFlightMessage(M_RADIO1, 0);
    g_flightSimSideEffectsSuppressed = 0;
    // The ids just below and just above the valid range are ignored without touching the template
    // table.
    msg_emitInFlightMessage(-1, 0);
    msg_emitInFlightMessage(MSG_TEMPLATES, 0);
    EXPECT_EQ(+g_readyMessagePaneQueue[0].id, FLIGHT_MESSAGE_EMPTY);
    // An index of 0xFFFF means nothing has been logged yet. Messages that are not shown must stay
    // out of the log as well.
    EXPECT_EQ(g_messageLogWriteIndex, 0xFFFF);
}

TEST_F(HudMessageTest, ForcedExpiryAndClearingTheQueue)
{
    msg_emitInFlightMessage(M_RADIO1, 0);
    msg_emitInFlightMessage(M_RADIO1, 0);
    Hud_ClearReadyMessageQueue();
    EXPECT_EQ(g_readyMessageQueueCount, 0);
    EXPECT_EQ(g_readyMessagePaneVisible, 1);  // the last text stays until replaced or expired
    msg_emitInFlightMessage(M_SYS3, 0);
    // Both panes still have time left, so only the flag can hide them. A single update handles
    // them together and clears the flag, which keeps the next message from being expired too.
    g_flightMessagePanesForceExpire = 1;
    Hud_UpdateFlightMessagePanes();
    EXPECT_EQ(g_readyMessagePaneVisible, 0);
    EXPECT_EQ(g_systemMessagePaneVisible, 0);
    EXPECT_EQ(g_flightMessagePanesForceExpire, 0);
}

TEST_F(HudMessageTest, LogLines)
{
    // After pane code 1 a leading 2 is dropped from the line, but a 5 is kept, and so is a 3 after
    // code 2. The literals are split because a hex escape takes in every hex digit that follows,
    // so \x012 would be read as one character.
    struct Case {
        const char *text;
        const char *line;
    } cases[] = {
        {"\x01"
         "2Red two, go",
         "Red two, go\t1:2:3\n"},
        {"\x01"
         "5keeps",
         "5keeps\t1:2:3\n"},
        {"\x02"
         "3keeps",
         "3keeps\t1:2:3\n"},
        {"plain", "plain\t1:2:3\n"},
    };
    for (const Case &c : cases) {
        FlightMessage m = {};
        snprintf(m.text, sizeof m.text, "%s", c.text);
        m.hours = 1, m.minutes = 2, m.seconds = 3;
        char line[MESSAGE_LOG_LINE_BYTES];
        msg_formatLogLine(&m, line);
        EXPECT_STREQ(line, c.line);
    }
}

// Adds a temporary directory behind the file layer, so that log files are really written and can
// be read back.
class HudMessageLogFileTest : public HudMessageTest {
   protected:
    velmora_test::TempDir dir;
    KelvoVfs *vfs = nullptr;
    void SetUp() override
    {
        HudMessageTest::SetUp();
        KelvoVfsDesc desc = {};
        // All three roots are the same directory, so a file is found by Read whichever root the
        // log writer uses.
        desc.asset_root = desc.resource_root = desc.user_root = dir.path().c_str();
        vfs = KelvoVfs_Create(&desc);
        ASSERT_TRUE(vfs);
        File_SetVfs(vfs);
    }
    void TearDown() override
    {
        // The base teardown detaches the file layer from vfs, so it has to run before vfs is
        // destroyed.
        HudMessageTest::TearDown();
        KelvoVfs_Destroy(vfs);
    }
    // A missing file and an empty one both give an empty string.
    std::string Read(const char *name)
    {
        std::string text;
        FILE *f = fopen(dir.Join(name).c_str(), "rb");
        if (!f) return text;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        fclose(f);
        return text;
    }
    static int Lines(const std::string &text)
    {
        int n = 0;
        for (char c : text) n += c == '\n';
        return n;
    }
};

TEST_F(HudMessageLogFileTest, The301stCallWritesTheFileAndWraps)
{
    msg_addMessagePtr(0, "x");
    msg_emitInFlightMessage(M_RADIO1, 0);
    g_messageLogFileWriteRequested = 1;
    // Starts at 1 because one call was already emitted. The log is then exactly full, with its
    // index on the last record and no file written yet.
    for (int i = 1; i < MESSAGE_LOG_RECORDS; ++i) msg_emitInFlightMessage(M_RADIO1, 0);
    EXPECT_EQ(g_messageLogWriteIndex, MESSAGE_LOG_RECORDS - 1);
    EXPECT_EQ(Read("msglog0.txt"), "");
    msg_addMessagePtr(0, "last");
    // With no record free, this call first writes the full log to a file and then takes record 0.
    // The file therefore has MESSAGE_LOG_RECORDS lines, while the total count is one higher.
    msg_emitInFlightMessage(M_RADIO1, 0);
    EXPECT_EQ(Lines(Read("msglog0.txt")), MESSAGE_LOG_RECORDS);
    EXPECT_EQ(g_messageLogWriteIndex, 0);
    EXPECT_EQ(g_messageLogWrapped, 1);
    EXPECT_EQ(g_messageLogTotalCount, MESSAGE_LOG_RECORDS + 1);
    EXPECT_STREQ(g_messageLogRecords[0].text,
                 "\x01"
                 "Call last");
    // The end-of-flight write goes to the next free file and holds record 0 alone.
    msg_writeMessageLogFile();
    EXPECT_EQ(Read("msglog1.txt"), "Call last\t0:0:0\n");
}

TEST_F(HudMessageLogFileTest, WithAllHundredFilesPresentLinesGoToTheLast)
{
    // Takes every file name the log writer can choose, leaving it no free one.
    for (int n = 0; n < MESSAGE_LOG_FILES; ++n) {
        char name[16];
        snprintf(name, sizeof name, "msglog%d.txt", n);
        FILE *f = fopen(dir.Join(name).c_str(), "wb");
        ASSERT_TRUE(f);
        fputs("old\n", f);
        fclose(f);
    }
    msg_writeMessageLogFile();  // nothing logged: nothing written
    EXPECT_EQ(Read("msglog99.txt"), "old\n");
    msg_emitInFlightMessage(M_RADIO2, 0);
    msg_writeMessageLogFile();
    // The old line is still there, so the new one was appended and the file was not replaced.
    EXPECT_EQ(Read("msglog99.txt"), "old\nRadio\t0:0:0\n");
    EXPECT_EQ(Read("msglog0.txt"), "old\n");
}

// The line drawer over a recording character callback on the hardware path.
class HudMessageLineTest : public HudMessageTest {
   protected:
    // Static because the draw callback is a plain function pointer and cannot reach the fixture
    // object. The contents outlast a test, so SetUp clears them.
    static inline std::string drawn;
    static inline std::vector<uint8_t> colours;
    int32_t (*savedDraw)(uint8_t) = nullptr;
    int32_t savedHardware = 0;
    // Notes the colour in force at each character, so colours[i] belongs to drawn[i]. Brackets and
    // escapes never arrive here, which is how the tests see that they are not drawn.
    static int32_t Record(uint8_t c)
    {
        drawn += (char)c;
        colours.push_back(g_flightTextColorIndex);
        return 1;
    }
    void SetUp() override
    {
        HudMessageTest::SetUp();
        savedDraw = g_flightDrawCharFn, savedHardware = g_useHardware3D;
        g_flightDrawCharFn = Record;
        g_useHardware3D = 1;
        drawn.clear(), colours.clear();
    }
    void TearDown() override
    {
        g_flightDrawCharFn = savedDraw, g_useHardware3D = savedHardware;
        // One test turns this on, and a flag left set would add a newline to a later test's first
        // line.
        FlightText_SetClearLineBackground(0);
        HudMessageTest::TearDown();
    }
    static std::string Line(const std::string &text)
    {
        drawn.clear(), colours.clear();
        Hud_DrawHudMessageTextPane(nullptr, 420, 47, text.c_str(), 6);
        return drawn;
    }
};

TEST_F(HudMessageLineTest, APeriodEndsALineUnlessItEndsInAStop)
{
    // A question mark, exclamation mark, period or colon counts as a stop, and so does a colon
    // followed by a space. An empty text still draws a lone period.
    const struct {
        const char *text, *drawn;
    } cases[] = {
        {"\x06Ready?", "Ready?"},
        {"\x06Go", "Go."},
        {"\x06", "."},
        {"", "."},
        {"\x06Wait!", "Wait!"},
        {"\x06Hm.", "Hm."},
        {"\x06"
         "A: ",
         "A: "},
        {"\x06Left:", "Left:"},
        {"Plain", "Plain."},  // no pane code: the whole text
    };
    for (const auto &k : cases) EXPECT_EQ(Line(k.text), k.drawn) << k.text;
    // The pending newline comes after the added period. Drawing it clears the flag, so the
    // following line gets none.
    FlightText_SetClearLineBackground(1);
    EXPECT_EQ(Line("\x06Go"), "Go.\n") << "the pending newline, once";
    EXPECT_EQ(g_flightClearLineBgEnabled, 0);
}

TEST_F(HudMessageLineTest, BracketsStepTheColourAndEscapesAreSkipped)
{
    // Side 5 colours a radio call 86, whose index is the highlight 212: '[' turns it to 211 and
    // ']' back to 212; elsewhere they step the index by one.
    ASSERT_EQ(FlightText_ColorIndexForCode(86), 212);
    g_readyMessagePaneQueue[0].senderSide = 5;
    EXPECT_EQ(Line("\x02"
                   "a[b]c]d"),
              "abcd.");
    // The colour goes 212 for a, 211 for b and 212 for c. The second closing bracket has no
    // opening one and takes d to 211 again.
    const std::vector<uint8_t> highlight = {212, 211, 212, 211};
    // Only four entries are compared, since the added period puts a fifth one in the list.
    EXPECT_EQ(std::vector<uint8_t>(colours.begin(), colours.begin() + 4), highlight);
    const uint8_t base = FlightText_ColorIndexForCode(66);
    EXPECT_EQ(Line("\x06"
                   "a[b[c]]d"),
              "abcd.");
    // Two opening brackets raise the index by two, and the two closing ones before d bring it back
    // to where it began.
    const std::vector<uint8_t> steps = {base, (uint8_t)(base + 1), (uint8_t)(base + 2), base};
    EXPECT_EQ(std::vector<uint8_t>(colours.begin(), colours.begin() + 4), steps);
    EXPECT_EQ(Line("\x06"
                   "a\xFE"
                   "Eb"),
              "ab.")
        << "an escape pair draws nothing";
    // The escape byte has no partner here. The drawer must stop at the terminator instead of
    // skipping over it, and the period is still added.
    EXPECT_EQ(Line("\x06"
                   "a\xFE"),
              "a.")
        << "an escape at the end";
    // The period is not part of the 70, so a cut line draws 71 characters.
    EXPECT_EQ(Line(std::string(100, 'x')), std::string(70, 'x') + ".") << "at most 70 characters";
}

TEST_F(HudMessageLineTest, ColourByPaneCodeAndSender)
{
    // Only pane codes 1 and 2 are tried with different sides. Sides 0, 2 and 5 have colours of
    // their own, while 6 and 999 get 66, the same as a ready message.
    const struct {
        const char *text;
        uint16_t side;
        int32_t code;
    } cases[] = {
        {"\x03S", 0, 78}, {"\x08G", 0, 74}, {"\x06R", 0, 66}, {"\x05R", 0, 69}, {"XR", 0, 66},
        {"\x01R", 0, 82}, {"\x01R", 2, 70}, {"\x02R", 5, 86}, {"\x01R", 6, 66}, {"\x02R", 999, 66},
    };
    for (const auto &k : cases) {
        // The drawer takes the side from the head of the ready queue and not from its arguments,
        // so it has to be set before each line.
        g_readyMessagePaneQueue[0].senderSide = k.side;
        Line(k.text);
        ASSERT_FALSE(colours.empty());
        EXPECT_EQ(colours[0], FlightText_ColorIndexForCode(k.code)) << k.text << " side " << k.side;
    }
}

TEST_F(HudMessageLineTest, MeasuringLeavesOutThePaneCodeAndBrackets)
{
    uint8_t saved[3][256];
    memcpy(saved[0], g_font0Widths, 256), memcpy(saved[1], g_font1Widths, 256), memcpy(saved[2], g_font2Widths, 256);
    // Giving every character the same width makes the results independent of any loaded font. The
    // real tables are copied back at the end.
    memset(g_font0Widths, 3, 256), memset(g_font1Widths, 3, 256), memset(g_font2Widths, 3, 256);
    FlightText_SetFontTier(1);
    snprintf(g_readyMessagePaneQueue[0].text, sizeof g_readyMessagePaneQueue[0].text, "\x01[Red] four");
    snprintf(g_systemMessagePane.text, sizeof g_systemMessagePane.text,
             "\x03"
             "abc");
    snprintf(g_flightGroupMessagePane.text, sizeof g_flightGroupMessagePane.text, "%s", "");
    EXPECT_EQ(Hud_MeasureFlightMessagePaneText(1), FlightText_MeasureStringWidth("Red four"));
    // Codes 1 and 6 both measure the ready pane, 4 measures the system pane and 8 the group pane.
    EXPECT_EQ(Hud_MeasureFlightMessagePaneText(6), FlightText_MeasureStringWidth("Red four"));
    EXPECT_EQ(Hud_MeasureFlightMessagePaneText(4), FlightText_MeasureStringWidth("abc"));
    EXPECT_EQ(Hud_MeasureFlightMessagePaneText(8), 0);
    // Without this check the comparisons above would also hold if every width came out as 0.
    EXPECT_GT(FlightText_MeasureStringWidth("abc"), 0);
    memcpy(g_font0Widths, saved[0], 256), memcpy(g_font1Widths, saved[1], 256), memcpy(g_font2Widths, saved[2], 256);
}

TEST_F(HudMessageLineTest, ShowingAMessageDrawsItsPaneOnce)
{
    msg_addMessagePtr(0, "Red");
    msg_emitInFlightMessage(M_RADIO1, 0);
    // Emitting a message draws it straight away, without an update call. Drawing it twice would
    // leave the text in the recording twice and fail the comparison.
    EXPECT_EQ(drawn, "Call Red.");
    drawn.clear();
    msg_emitInFlightMessage(M_SYS3, 0);
    EXPECT_EQ(drawn, "System three.");
    drawn.clear();
    msg_emitInFlightMessage(M_GROUP8, 0);
    EXPECT_EQ(drawn, "Group.");
}

}  // namespace
