// The four dialogs over the demo data, run frame by frame with scripted input as a room would
// poll them.
#include "frontend/frontend_dialog.h"

#include <stdlib.h>

#include <algorithm>

#include "combat_sim/mission_setup.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen_support.h"
#include "frontend/frontend_text.h"
#include "gamedata/string_table.h"
#include "host/snapshot/snapshot.h"
#include "net/net_transport.h"
#include "support/net_world.h"

namespace {

using velmora_test::At;
using velmora_test::DemoScreenTest;
using velmora_test::FeedInput;
using velmora_test::InputFrame;

// Stands in for a room's update. It does nothing and returns 0, so what a frame draws or closes
// comes from the dialog and not from the room below it.
int idle_room(int32_t) { return 0; }

// Runs a dialog on top of an idle room with the demo fonts and pictures loaded. Tests open a
// dialog, step it with Frame and then poll it for its answer, so each step of a dialog's life can
// be checked between frames.
class FrontendDialog : public DemoScreenTest {
   protected:
    void SetUp() override
    {
        DemoScreenTest::SetUp();
        g_screenStates[0].update = idle_room;
        g_offscreenRestoreEnabled = 1;
        g_activeTextFieldId = 0;
    }
    void TearDown() override
    {
        // The network goes before the screen fixture. The reset also runs after tests that
        // installed no network, so a test that stops at a failed assertion leaves no loopback
        // behind for the next one.
        net_world::reset();
        DemoScreenTest::TearDown();
    }
    // The rows at which glyphs of the font were drawn in the last frame, top first.
    static std::vector<int> GlyphRows(int font, uint32_t colour)
    {
        const QorSnapshot *s = QorSnapshot_Current();
        std::vector<int> rows;
        for (uint32_t i = 0; i < s->glyph_count; i++) {
            const QorSnapshotGlyph &g = s->glyphs[i];
            if (g.font != font || g.colour != colour) continue;
            // The letters of one line share a y, so a line counts once however many glyphs it has.
            // Two lines at the same height would also count as one.
            if (std::find(rows.begin(), rows.end(), g.y) == rows.end()) rows.push_back(g.y);
        }
        // Callers compare the rows with a list written from the top down, so the order in which
        // the glyphs were recorded must not matter.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Where a centred line in a 20-row box at top y puts its glyphs.
    static int CentredRow(int top, int font) { return top + 10 - FrontendText_GetFontHeight(font) / 2; }
};

// ---- Confirmation ----

TEST_F(FrontendDialog, ConfirmationCentresTheLinesPresent)
{
    // The tops are those of the 20-row line boxes. One line sits at 226, two at 216 and 236, three
    // at 206, 226 and 246. A missing first or last line closes up, but a missing middle line keeps
    // its place: "ONE" and "THREE" alone stay at 206 and 246.
    struct Case {
        const char *a, *b, *c;
        std::vector<int> tops;
    } cases[] = {
        {"LINE ONE", nullptr, nullptr, {226}}, {"LINE ONE", "LINE TWO", nullptr, {216, 236}},
        {nullptr, "TWO", "THREE", {216, 236}}, {nullptr, nullptr, "THREE", {226}},
        {"ONE", nullptr, "THREE", {206, 246}}, {"ONE", "TWO", "THREE", {206, 226, 246}},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(FrontendDialog_BeginConfirmDialog(c.a, c.b, c.c, "Yes", "No"), 1);
        // While a dialog is open, a second one is refused with 0 and the first keeps its lines, as
        // the rows checked below show.
        EXPECT_EQ(FrontendDialog_BeginConfirmDialog("again", nullptr, nullptr, "Yes", "No"), 0);
        Frame();  // frame 0 draws the box into the background
        Frame();
        std::vector<int> expected;
        for (int top : c.tops) expected.push_back(CentredRow(top, 15));
        EXPECT_EQ(GlyphRows(15, 0xFFFF), expected) << (c.a ? c.a : "-") << (c.b ? c.b : "-");
        // Escape closes the dialog with the answer 0. The answer has to be taken before the next
        // case, which opens a dialog of its own.
        Frame(InputFrame(), "\x1b");
        int32_t result = -1;
        ASSERT_EQ(FrontendDialog_TakeConfirmDialogResult(&result), 1);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(FrontendDialog_TakeConfirmDialogResult(&result), 0) << "handed out once";
    }
}

TEST_F(FrontendDialog, ConfirmationAnswersEnterEscapeAndDropsOtherCharacters)
{
    // Enter answers 1 and Escape 0, but a key whose button is missing does nothing: with "Yes"
    // alone Escape leaves the dialog open. With neither label Enter still closes it, so a dialog
    // cannot be left without a way out.
    struct Case {
        const char *ok, *cancel;
        std::string typed;
        int closes;
        int32_t result;
    } cases[] = {
        {"Yes", "No", "\r", 1, 1},    {"Yes", "No", "\x1b", 1, 0},    {"Yes", "No", "xyz", 0, 0},
        {"Yes", nullptr, "\r", 1, 1}, {"Yes", nullptr, "\x1b", 0, 0}, {nullptr, "No", "\x1b", 1, 0},
        {nullptr, "No", "\r", 0, 0},  {nullptr, nullptr, "\r", 1, 1},
    };
    for (const Case &c : cases) {
        // The cursor is hidden beforehand so the test can see both changes: the dialog shows it
        // while open and puts the earlier state back when it closes.
        FrontendCursor_Hide();
        ASSERT_EQ(FrontendDialog_BeginConfirmDialog("Sure?", nullptr, nullptr, c.ok, c.cancel), 1);
        EXPECT_EQ(g_cursorVisible, 1);
        Frame();
        // One character leaves the ring each frame, so the answer waits behind the others.
        for (size_t i = 0; i < c.typed.size(); i++) Frame(InputFrame(), c.typed.substr(i, 1));
        int32_t result = -1;
        EXPECT_EQ(FrontendDialog_TakeConfirmDialogResult(&result), c.closes) << c.typed;
        if (c.closes) {
            EXPECT_EQ(result, c.result) << c.typed;
            EXPECT_EQ(g_cursorVisible, 0) << "the hidden cursor is hidden again";
            EXPECT_EQ(FrontendScreen_IsModalActive(), 0);
        } else {
            EXPECT_EQ(FrontendScreen_IsModalActive(), 1) << c.typed;
            // A refused character is taken out of the ring and not left there, or it would reach
            // the room once the dialog has closed.
            EXPECT_EQ(Keyboard_PeekChar(), 0) << "dropped";
            // Closes the dialog from outside and discards whatever answer that leaves, so the next
            // case can open its own and does not pick up this one's.
            FrontendScreen_EndModal();
            FrontendDialog_TakeConfirmDialogResult(nullptr);
        }
    }
}

TEST_F(FrontendDialog, ConfirmationClosesOnAClickAndOnADismissingPacket)
{
    // This form is made for a room that calls it on each pass: the first call opens the dialog and
    // returns 0, and a later one returns the answer once there is one.
    ASSERT_EQ(FrontendDialog_ShowConfirmDialog("Quit?", nullptr, nullptr, "Yes", "No"), 0);
    Frame();
    FrontendRect yes;
    // The click is placed from the button's loaded picture, so it follows the artwork sideways;
    // the row is fixed.
    FrontImage_GetResourceRect("yesbutton", &yes);
    int32_t x = yes.x0 + 62 + 5, y = 236;
    // Press and release come in separate frames, as they would from a real mouse. The dialog is
    // checked for having closed after the release.
    Frame(At(x, y, velmora_test::MOUSE_LEFT));
    Frame(At(x, y, 0, velmora_test::MOUSE_LEFT));
    EXPECT_EQ(FrontendScreen_IsModalActive(), 0);
    // This call hands over the waiting 1 and uses it up. It must not open a new dialog in the same
    // call, or the room would ask again right after being answered.
    EXPECT_EQ(FrontendDialog_ShowConfirmDialog("Quit?", nullptr, nullptr, "Yes", "No"), 1);
    EXPECT_EQ(FrontendScreen_IsModalActive(), 0) << "the answer does not open it again";

    ASSERT_EQ(FrontendDialog_BeginConfirmDialog("Join?", nullptr, nullptr, "Yes", "No"), 1);
    Frame();
    Frame();
    EXPECT_EQ(FrontendScreen_IsModalActive(), 1);
    // Asked before the loopback is installed, so the query has to cope with there being no network
    // interface at all.
    EXPECT_EQ(FrontendDialog_HasNetworkDismissPacket(), 0) << "without a network interface nothing waits";
    net_world::install_loopback(0);
    const uint32_t game_over = 69;
    ASSERT_EQ(Net_QueueTransportPacket(7, 1, 0, 0, &game_over, 4), 1);
    // Asking only looks at the queue. The packet is still there for the next frame, in which the
    // dialog finds it and closes with 0, the same answer as Escape.
    EXPECT_EQ(FrontendDialog_HasNetworkDismissPacket(), 1);
    Frame();
    int32_t result = -1;
    ASSERT_EQ(FrontendDialog_TakeConfirmDialogResult(&result), 1);
    EXPECT_EQ(result, 0);
}

// A notice has the OK button alone, and its closing leaves no answer behind: the next room that
// asks a question gets its own dialog, not the notice's Enter for a yes.
TEST_F(FrontendDialog, ANoticeClosesOnEnterAndLeavesNoAnswerWaiting)
{
    ASSERT_EQ(FrontendDialog_BeginNotice("The mission could not be loaded:", "tour\\m1.vyx", "Damaged."), 1);
    EXPECT_EQ(FrontendDialog_BeginNotice("again", nullptr, nullptr), 0) << "one at a time";
    EXPECT_STREQ(g_frontDialogText1, "tour\\m1.vyx");
    EXPECT_EQ(g_frontDialogCancelLabel[0], 0) << "no second button";
    Frame();
    Frame();
    // Three separate rows in the 15 font show that the title, the file name and the reason each
    // got a line of their own.
    EXPECT_EQ(GlyphRows(15, 0xFFFF).size(), 3u) << "its three lines are drawn";
    Frame(InputFrame(), "\r");
    EXPECT_EQ(FrontendScreen_IsModalActive(), 0);
    EXPECT_EQ(FrontendDialog_TakeConfirmDialogResult(nullptr), 0) << "no answer waits";
    // Had the notice left its Enter behind, this call would have returned 1 at once without
    // asking. The 0 together with the open dialog shows that the question starts afresh.
    EXPECT_EQ(FrontendDialog_ShowConfirmDialog("Retry?", nullptr, nullptr, "Yes", "No"), 0);
    EXPECT_EQ(FrontendScreen_IsModalActive(), 1) << "the next question opens its own dialog";
    Frame(InputFrame(), "\x1b");
}

// ---- Pilot name ----

TEST_F(FrontendDialog, NamePromptTakesTwelveCharactersAndRefusesBadNames)
{
    char out[FRONTEND_DIALOG_NAME_BYTES];
    // The prompt is polled: 0 means it has just opened or is still open, 1 that it has closed and
    // the name has been written. The call that returns 1 also frees the background picture.
    ASSERT_EQ(FrontendDialog_PromptForPilotName(out), 0);
    Frame();
    EXPECT_EQ(FrontImage_ResourceExists("backname"), 1);
    // Enter on an empty name keeps it open; so does a name of dots only.
    Frame(InputFrame(), "\r");
    EXPECT_EQ(FrontendDialog_PromptForPilotName(out), 0);
    // Two dots are accepted as typed characters but refused as a whole name, so Enter keeps the
    // prompt open. The two backspaces below then empty the field for the next part.
    for (char c : std::string("..")) Frame(InputFrame(), std::string(1, c));
    Frame(InputFrame(), "\r");
    EXPECT_EQ(FrontendScreen_IsModalActive(), 1);
    Frame(InputFrame(), "\b");
    Frame(InputFrame(), "\b");
    // The seven characters / : ? < > | and the quote are dropped as they are typed, and the
    // letters that remain stop at twelve. "Ab/c:d" therefore becomes "Abcd", and m to q no longer
    // fit.
    for (char c : std::string("Ab/c:d?e<f>g|h\"ijklmnopq")) Frame(InputFrame(), std::string(1, c));
    EXPECT_STREQ(g_frontDialogText0, "Abcdefghijkl");
    Frame(InputFrame(), "\r");
    EXPECT_EQ(FrontendScreen_IsModalActive(), 0);
    // Filling the buffer first shows that the bytes behind the name are written too: twelve
    // letters and four zeros make the sixteen bytes compared below.
    memset(out, 'x', sizeof out);
    ASSERT_EQ(FrontendDialog_PromptForPilotName(out), 1);
    EXPECT_EQ(memcmp(out, "Abcdefghijkl\0\0\0\0", 16), 0);
    EXPECT_EQ(FrontImage_ResourceExists("backname"), 0);

    // Escape cancels with an empty name.
    ASSERT_EQ(FrontendDialog_PromptForPilotName(out), 0);
    Frame();
    Frame(InputFrame(), "A");
    Frame(InputFrame(), "\x1b");
    ASSERT_EQ(FrontendDialog_PromptForPilotName(out), 1);
    EXPECT_STREQ(out, "");

    // Closed from outside with a name it would not take: cancelled too.
    ASSERT_EQ(FrontendDialog_PromptForPilotName(out), 0);
    Frame();
    // A single dot is a name that Enter would refuse. Ending the dialog from outside must not let
    // it through, so the caller gets an empty name as after Escape.
    Frame(InputFrame(), ".");
    FrontendScreen_EndModal();
    ASSERT_EQ(FrontendDialog_PromptForPilotName(out), 1);
    EXPECT_STREQ(out, "");
}

TEST_F(FrontendDialog, PilotNamesThatCannotNameAFileAreRefused)
{
    // A dot is accepted between other characters, but a name made of dots alone is refused.
    // Control characters such as tab and 0x7F are refused as well, while a single space passes.
    struct Case {
        const char *name;
        int valid;
    } cases[] = {
        {"Keyan", 1}, {"A.B", 1}, {"", 0},     {".", 0},    {"...", 0},   {"a\\b", 0},
        {"a*b", 0},   {"a$b", 0}, {"a/b", 0},  {"a:b", 0},  {"a?b", 0},   {"a<b", 0},
        {"a>b", 0},   {"a|b", 0}, {"a\"b", 0}, {"a\tb", 0}, {"a\x7f", 0}, {" ", 1},
    };
    for (const Case &c : cases) EXPECT_EQ(FrontendDialog_IsValidPilotName(c.name), c.valid) << c.name;
    // A null name is answered with 0 like an empty one, so callers need not test for it first.
    EXPECT_EQ(FrontendDialog_IsValidPilotName(nullptr), 0);
}

// ---- Text editor ----

TEST_F(FrontendDialog, EditorWritesMaximumBytesAndAZero)
{
    // The maximum counts a closing zero, so 8 keeps seven characters. One more zero follows at the
    // maximum itself, so the caller's buffer needs maximum + 1 bytes: with 8, bytes 7 and 8 are
    // zero. A maximum of 1000 is cut to 255, which keeps 254 characters and zeros bytes 254 and
    // 255.
    struct Case {
        int32_t maximum;
        size_t buffer_bytes;
        std::string typed;
        std::string kept;
        const char *close;
    } cases[] = {
        {8, 8 + 1, "ABCDEFGHIJ", "ABCDEFG", "\r"},
        {8, 8 + 1, "AB", "AB", "\x1b"},  // Escape hands back what was typed
        // A maximum past the edit buffer counts as 255: nothing beyond byte 255 is written.
        {1000, 255 + 1, std::string(300, 'Q'), std::string(254, 'Q'), "\r"},
    };
    for (const Case &c : cases) {
        // Sixteen marked bytes follow the space the editor may write to, so that a write past the
        // end shows. The first byte is zero because the editor takes the buffer's text as its
        // starting text.
        std::vector<char> buffer(c.buffer_bytes + 16, '#');
        buffer[0] = 0;
        ASSERT_EQ(FrontendDialog_EditText(buffer.data(), c.maximum, "Caption"), 0);
        Frame();
        for (char ch : c.typed) Frame(InputFrame(), std::string(1, ch));
        EXPECT_EQ(FrontendDialog_EditText(buffer.data(), c.maximum, "Caption"), 0) << "still open";
        Frame(InputFrame(), c.close);
        ASSERT_EQ(FrontendDialog_EditText(buffer.data(), c.maximum, "Caption"), 1) << c.maximum;
        EXPECT_EQ(std::string(buffer.data()), c.kept);
        size_t end = c.buffer_bytes - 1;
        EXPECT_EQ(buffer[end], 0);
        // The unused part of the buffer is cleared up to the closing zero, so for "AB" bytes 2 to
        // 7 are checked here and byte 8 above. The marks behind it must be untouched.
        for (size_t i = c.kept.size(); i < end; i++) EXPECT_EQ(buffer[i], 0) << i;
        for (size_t i = end + 1; i < buffer.size(); i++) EXPECT_EQ(buffer[i], '#') << i;
    }
}

TEST_F(FrontendDialog, EditorStartsFromTheCallersTextAndRestoresTheGradient)
{
    // A value set beforehand lets the last check tell a restored gradient background from one that
    // was left at the editor's own.
    FrontendText_SetGlyphGradientBg(0x1234);
    char buffer[17] = "Pilot";
    ASSERT_EQ(FrontendDialog_EditText(buffer, 16, nullptr), 0);
    EXPECT_EQ(FrontendButton_IsOverlayTextEnabled(), 0);
    Frame();
    Frame(InputFrame(), "s");
    // Tab closes the editor too, and the text is handed back as with Enter: "Pilot" with the typed
    // s added.
    Frame(InputFrame(), "\t");
    ASSERT_EQ(FrontendDialog_EditText(buffer, 16, nullptr), 1);
    EXPECT_STREQ(buffer, "Pilots");
    EXPECT_EQ(FrontendText_GetGlyphGradientBg(), 0x1234u);
}

// ---- Tour outcome ----

class TourOutcome : public FrontendDialog {
   protected:
    void SetUp() override
    {
        FrontendDialog::SetUp();
        // The real list and its count are kept aside, because the list put in their place belongs
        // to the fixture and is gone once the test ends.
        kept_list_ = g_missionList;
        kept_count_ = g_missionCount;
        g_missionCount = 60;
        // Made to its full size before any pointer to it is handed out. Growing it later could
        // move the entries and leave g_missionList pointing at freed memory.
        list_.assign((size_t)g_missionCount, MissionListEntry{});
        for (int32_t i = 0; i < g_missionCount; i++)
            snprintf(list_[(size_t)i].title, sizeof list_[(size_t)i].title, "MISSION %d", i);
        g_missionList = list_.data();
    }
    void TearDown() override
    {
        // The globals are put back before the base fixture takes the screen down, so nothing that
        // runs after this can read the fixture's own list.
        g_missionList = kept_list_;
        g_missionCount = kept_count_;
        g_selectedMissionListIndex = 0;
        FrontendDialog::TearDown();
    }
    std::vector<MissionListEntry> list_;
    MissionListEntry *kept_list_ = nullptr;
    int32_t kept_count_ = 0;
};

TEST_F(TourOutcome, ListsTheEarlierToursAndPicksTheMissionsPicture)
{
    // The picture's number is the selected index less 48: 48 shows tarnhold0 and 50 shows
    // tarnhold2. The first tour has nothing before it to list, while 50 lists two earlier ones, in
    // line boxes at 380 and 400.
    struct Case {
        int32_t selected;
        const char *picture;
        std::vector<int> list_tops;
    } cases[] = {
        {48, "frontres\\tour\\tarnhold0.bmp", {}},
        {50, "frontres\\tour\\tarnhold2.bmp", {380, 400}},
    };
    for (const Case &c : cases) {
        g_selectedMissionListIndex = c.selected;
        // -1 means that no choice has been made. The room calls the same function again on later
        // frames, and it neither opens a second dialog nor loses the first.
        ASSERT_EQ(FrontendDialog_ShowTarnholdTourOutcome(), -1);
        EXPECT_STREQ(g_frontDialogText0, c.picture);
        EXPECT_EQ(FrontImage_ResourceExists("tarnback"), 1) << c.picture;
        Frame();
        Frame();
        std::vector<int> expected;
        for (int top : c.list_tops) expected.push_back(CentredRow(top, 15));
        EXPECT_EQ(GlyphRows(15, g_colorGreen), expected) << c.selected;
        EXPECT_EQ(FrontendDialog_ShowTarnholdTourOutcome(), -1);
        Frame(InputFrame(), "");
        FrontendScreen_EndModal();
        // Ending the modal does not free the pictures by itself; the next call notices the closed
        // dialog and cleans up. Without it "tarnback" would still be loaded for the next case.
        FrontendDialog_ShowTarnholdTourOutcome();
        EXPECT_EQ(FrontImage_ResourceExists("tarnback"), 0);
    }
}

TEST_F(TourOutcome, ArrowsCycleAndEachChoiceClosesWithItsValue)
{
    g_selectedMissionListIndex = 49;
    ASSERT_EQ(FrontendDialog_ShowTarnholdTourOutcome(), -1);
    Frame();
    // Each picture is held for four frames and the cycle is 32 frames long. Frames 16 to 19 show
    // picture 4, frame 20 goes back to 3, and frame 32 starts again at 0.
    const int32_t expected[] = {0, 1, 2, 3, 4, 3, 2, 1};
    // Frame 0 has already run above, so counting starts at 1. Going on to 69 covers the wrap at 32
    // and again at 64.
    for (int32_t frame = 1; frame < 70; frame++) {
        Frame();
        int32_t want = expected[(frame % 32) / 4];
        EXPECT_EQ(FrontImage_GetSpriteFrame("lsettingleftu"), want) << frame;
        EXPECT_EQ(FrontImage_GetSpriteFrame("lsettingrightu"), want) << frame;
    }
    FrontendScreen_EndModal();
    FrontendDialog_ShowTarnholdTourOutcome();

    const char *menu = FrontendString_Get(591);
    // The menu text is centred on 320, so its left edge follows from its width. The 3 added moves
    // the click from that edge into the text, whatever the string's length.
    int32_t menu_x = 320 - FrontendText_MeasureWidth(menu, 15) / 2 + 3;
    struct Case {
        int32_t x, y;
        int32_t result;
    } cases[] = {
        {545, 240, 1},  // the vertical "fly" text
        {85, 240, 0},   // the vertical text on the left
        {menu_x, 465, 2},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(FrontendDialog_ShowTarnholdTourOutcome(), -1);
        Frame();
        InputFrame click = At(c.x, c.y);
        click.released = velmora_test::MOUSE_LEFT;
        Frame(At(c.x, c.y, velmora_test::MOUSE_LEFT));
        Frame(click);
        // A choice may need one more frame after the release before the dialog closes. The extra
        // frame runs only if it is still open, so the click cannot reach the idle room.
        if (FrontendScreen_IsModalActive()) Frame(click);
        EXPECT_EQ(FrontendScreen_IsModalActive(), 0) << c.result;
        // The call after closing returns the choice in place of -1: 1 for flying, 0 for the text
        // on the left and 2 for the menu.
        EXPECT_EQ(FrontendDialog_ShowTarnholdTourOutcome(), c.result);
    }
}

}  // namespace
