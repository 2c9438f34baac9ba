// The pilot profiles screen over the demo data with a scratch user folder of pilot files, its
// dialogs answered through the front end's modal frames.
#include "options/pilot_profiles_screen.h"

#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "combat_sim/mission_setup.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_screen.h"
#include "modern_menu_fixture.h"
#include "options/options_datapad.h"
#include "support/test_support.h"

namespace {

// Drives the screen frame by frame over pilot files written into the scratch folder. Row numbers
// move with the list: for n listed pilots, rows 0 to n - 1 are the pilots, n creates, n + 1
// switches, n + 2 deletes and n + 3 returns. With three pilots the switch is row 4 and the return
// is row 6. The screen, the pilot record and the two restriction flags are global state, so they
// are reset both before and after a test.
class PilotProfiles : public ModernMenu {
   protected:
    void SetUp() override
    {
        ModernMenu::SetUp();
        QorModernPilotProfilesScreen_Leave();
        // Reading the flag also clears it, so this drops a change that an earlier test left
        // behind.
        QorModernPilotProfilesScreen_TakeActiveChanged();
        Pilot_ResetRecord();
        g_configRestrictedOptionsModalActive = 0;
        g_frontendMissionSessionMode = 0;
    }
    void TearDown() override
    {
        QorModernPilotProfilesScreen_Leave();
        QorModernPilotProfilesScreen_TakeActiveChanged();
        Pilot_ResetRecord();
        g_configRestrictedOptionsModalActive = 0;
        g_frontendMissionSessionMode = 0;
        // Written with the settings: the next start of the front end would load it again.
        memset(g_gameConfig.lastpilot, 0, sizeof g_gameConfig.lastpilot);
        ModernMenu::TearDown();
    }
    std::string User(const std::string &file) const { return dir_.path() + "/" + file; }
    // The record is zero-filled and the name copied to its start, so the zeros behind the name end
    // it. A smaller size, such as 100, gives a file that the screen rejects.
    void WritePilot(const std::string &file, const std::string &name, size_t size = PILOT_RECORD_BYTES) const
    {
        std::string bytes(size, '\0');
        memcpy(&bytes[0], name.data(), std::min(name.size(), size));
        std::ofstream(User(file), std::ios::binary) << bytes;
    }
    bool Exists(const std::string &file) const
    {
        struct stat st;
        return stat(User(file).c_str(), &st) == 0;
    }
    // The active pilot, as a pilot loaded from its file.
    void MakeActive(const std::string &file) { ASSERT_EQ(Pilot_LoadFile(file.c_str()), 1); }
    // The name sits at offset 0 of the record and runs to its first zero byte.
    static std::string ActiveName() { return std::string((const char *)g_pilotData.bytes); }
    // One frame: a dialog open takes it, else the screen runs with the cursor.
    int32_t Run(const InputFrame &in = InputFrame(), const std::string &typed = "")
    {
        // Moved before the branch, so time passes for dialogs and for the screen alike.
        QorTime_AdvanceHostClock(150000);
        if (FrontendScreen_IsModalActive()) {
            DemoScreenTest::Frame(in, typed);
            // Clicks made during a dialog frame must not reach the screen on the next one.
            FrontendMouse_ClearAllClicks();
            return 0;
        }
        for (char c : typed) Keyboard_EnqueueChar((uint8_t)c);
        return Step(QorModernPilotProfilesScreen_Update, cursor, in);
    }
    // Runs one screen function inside a fixture frame. The row goes in by pointer, so the screen
    // can move the cursor, and a result of -1 means the frame did not call the screen.
    int32_t Step(int32_t (*screen)(int32_t, int32_t *), int32_t &row, const InputFrame &in)
    {
        int32_t code = -1;
        ModernMenu::Frame(in, [&] { code = screen(kCenter, &row); });
        return code;
    }
    // Enter on a row of the screen.
    void Choose(int32_t row)
    {
        cursor = row;
        Run(Pressed(SDL_SCANCODE_RETURN));
    }
    // Answers the open dialog with the typed text, then lets the screen take the answer.
    void Answer(const std::string &typed)
    {
        // A fatal assertion in a helper leaves only the helper: the test itself goes on, so a
        // dialog that failed to open also shows up in the checks that follow.
        ASSERT_EQ(FrontendScreen_IsModalActive(), 1) << "a dialog is open";
        Run();  // its opening frame
        // One character per frame. The text has to end with a key that closes the dialog, "\r" to
        // accept or "\x1b" to refuse, or the next assertion fails.
        for (char c : typed) Run(InputFrame(), std::string(1, c));
        ASSERT_EQ(FrontendScreen_IsModalActive(), 0) << "the dialog closed";
        // The screen acts on the answer in this frame, and may open the next dialog in it, as the
        // name prompt does with its confirmation.
        Run();
    }
    int32_t cursor = 0;
};

// Six files are written and three are listed. The duplicate test ignores case, so "ALPHA" is
// marked against "Alpha" but still keeps its row.
TEST_F(PilotProfiles, ValidFilesAreListedWithActiveAndDuplicateAndShortOnesSkipped)
{
    WritePilot("Alpha0.plt", "Alpha");
    WritePilot("Bravo0.plt", "Bravo");
    WritePilot("Short0.plt", "Short", 100);
    WritePilot("alpha1.plt", "ALPHA");
    WritePilot("Empty0.plt", "");
    WritePilot("Long0.plt", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");  // no end within the name
    MakeActive("Alpha0.plt");
    // Has to exist before the first frame, since that frame reads the folder and logs the rejected
    // files.
    velmora_test::LogCapture log;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(log.Count("Ignoring invalid pilot profile 'Short0.plt'", SDL_LOG_PRIORITY_WARN), 1);
    EXPECT_EQ(log.Count("Ignoring invalid pilot profile 'Long0.plt'", SDL_LOG_PRIORITY_WARN), 1);
    EXPECT_EQ(log.Count("Ignoring invalid pilot profile 'Empty0.plt'", SDL_LOG_PRIORITY_WARN), 1);
    ASSERT_EQ(g_pilotProfilesScreen.count, 3);
    EXPECT_EQ(g_pilotProfilesScreen.selected, 0);
    EXPECT_EQ(cursor, 0) << "the cursor starts on the active entry";
    // Rows from y 75, each label centred: read across the whole row, the cursor on the return.
    cursor = 6;
    // Rows are 20 apart, so row 2 is drawn at 75 + 2 * 20 = 115.
    Run();
    EXPECT_EQ(TextAt(75, 0), "Alpha (Active)");
    EXPECT_EQ(TextAt(95, 0), "Bravo");
    EXPECT_EQ(TextAt(115, 0), "ALPHA (Duplicate)");
    EXPECT_EQ(TextAt(305, 0), "Create and Switch to New Pilot");
    EXPECT_EQ(TextAt(325, 0), "Switch to Alpha");
}

TEST_F(PilotProfiles, NamesAreTestedInOrderWithTheirReasons)
{
    // The first frame loads the list that the "already exists" case is compared with; without it
    // "ALPHA" would have nothing to clash with.
    WritePilot("Alpha0.plt", "Alpha");
    Run();
    const struct {
        const char *name;
        const char *problem;
    } cases[] = {
        {"ABCDEFGHIJKLM", "Pilot names are limited to 12 characters."},
        {" Lead", "A pilot name cannot begin or end with a space."},
        {"Trail ", "A pilot name cannot begin or end with a space."},
        {"a/b", "The pilot name contains a filename character that is not allowed."},
        {"cash$", "The pilot name contains a filename character that is not allowed."},
        {"ALPHA", "A pilot with that name already exists."},
        {"Charlie", nullptr},
    };
    // EXPECT_STREQ accepts a null pointer only against another null, so "Charlie" passes just when
    // no problem is reported.
    for (const auto &c : cases) {
        const char *got = QorModernPilotProfiles_NameProblem(c.name);
        EXPECT_STREQ(got, c.problem) << c.name;
    }
    // Through the prompt: a leading space opens the message with its reason.
    Choose(1);
    // One pilot is listed, so row 1 is the create action.
    ASSERT_EQ(g_pilotProfilesScreen.dialog, PILOT_PROFILE_DIALOG_NAME);
    Answer(" Ace\r");
    EXPECT_EQ(g_pilotProfilesScreen.dialog, PILOT_PROFILE_DIALOG_MESSAGE);
    EXPECT_STREQ(g_frontDialogText0, "The pilot name is not valid.");
    EXPECT_STREQ(g_frontDialogText1, "A pilot name cannot begin or end with a space.");
    Answer("\r");
    EXPECT_EQ(g_pilotProfilesScreen.dialog, PILOT_PROFILE_DIALOG_NONE);
    // A pilot's file is its name followed by "0.plt"; a refused name must leave none.
    EXPECT_FALSE(Exists(" Ace0.plt"));
}

TEST_F(PilotProfiles, CreateSwitchAndDeleteWorkAndTheActivePilotStays)
{
    WritePilot("Alpha0.plt", "Alpha");
    WritePilot("Bravo0.plt", "Bravo");
    MakeActive("Alpha0.plt");
    // Changed in memory only. Finding 4321 in Alpha's file later shows that creating a pilot
    // writes the old one out first.
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CAREER_SCORE, 4321);  // saved before the creation
    Run();
    // Create: the prompt, the confirmation, then the new pilot is active.
    Choose(2);
    Answer("Charlie\r");
    ASSERT_EQ(g_pilotProfilesScreen.dialog, PILOT_PROFILE_DIALOG_CREATE);
    EXPECT_STREQ(g_frontDialogText0, "Create and switch to this pilot?");
    EXPECT_STREQ(g_frontDialogText1, "Pilot: Charlie");
    Answer("\r");
    EXPECT_EQ(ActiveName(), "Charlie");
    EXPECT_TRUE(Exists("Charlie0.plt"));
    EXPECT_TRUE(Exists("config.cfg"));
    // The first call reports the change and clears it, so the second reads 0.
    EXPECT_EQ(QorModernPilotProfilesScreen_TakeActiveChanged(), 1);
    EXPECT_EQ(QorModernPilotProfilesScreen_TakeActiveChanged(), 0);
    PilotRecord alpha;
    ASSERT_EQ(QorModernPilotProfiles_Read("Alpha0.plt", &alpha), 1);
    EXPECT_EQ(Pilot_GetInt(&alpha, PILOT_OFFSET_CAREER_SCORE), 4321) << "the old pilot was saved first";
    ASSERT_EQ(g_pilotProfilesScreen.count, 3);
    EXPECT_EQ(cursor, g_pilotProfilesScreen.selected) << "the cursor on the new pilot";
    EXPECT_TRUE(g_pilotProfilesScreen.entries[cursor].active);

    // Switch to Bravo (entry 1): its titles are filled in.
    Choose(1);  // select it
    // Return on a pilot's row only selects it; the active pilot changes through the switch action
    // and its confirmation.
    EXPECT_EQ(g_pilotProfilesScreen.selected, 1);
    // Three pilots are listed now, so create is row 3, switch row 4 and delete row 5.
    Choose(3 + 1);
    ASSERT_EQ(g_pilotProfilesScreen.dialog, PILOT_PROFILE_DIALOG_SWITCH);
    EXPECT_STREQ(g_frontDialogText1, "Current: Charlie");
    EXPECT_STREQ(g_frontDialogText2OrEdit, "New: Bravo");
    Answer("\r");
    EXPECT_EQ(ActiveName(), "Bravo");
    EXPECT_EQ(strncmp((const char *)g_pilotData.bytes + PILOT_OFFSET_TITLE, "Bravo", 5), 0);
    EXPECT_STREQ((const char *)g_pilotData.bytes + PILOT_OFFSET_TITLE_COPY,
                 (const char *)g_pilotData.bytes + PILOT_OFFSET_TITLE);
    EXPECT_EQ(QorModernPilotProfilesScreen_TakeActiveChanged(), 1);

    // The active pilot cannot be deleted; another can.
    ASSERT_EQ(g_pilotProfilesScreen.selected, 1);
    // Bravo is both selected and active here, which is what disables the delete row.
    Choose(3 + 2);
    EXPECT_EQ(g_pilotProfilesScreen.dialog, PILOT_PROFILE_DIALOG_NONE) << "deleting the active pilot is disabled";
    EXPECT_TRUE(Exists("Bravo0.plt"));
    Choose(0);  // Alpha
    Choose(3 + 2);
    ASSERT_EQ(g_pilotProfilesScreen.dialog, PILOT_PROFILE_DIALOG_DELETE);
    EXPECT_STREQ(g_frontDialogText1, "Pilot: Alpha");
    Answer("\r");
    EXPECT_FALSE(Exists("Alpha0.plt"));
    EXPECT_EQ(g_pilotProfilesScreen.count, 2);
    EXPECT_EQ(QorModernPilotProfilesScreen_TakeActiveChanged(), 0) << "a deletion changes no active pilot";
    // Leaving: Escape, and the lists are freed.
    EXPECT_EQ(Run(Pressed(SDL_SCANCODE_ESCAPE)), 1);
    EXPECT_EQ(g_pilotProfilesScreen.entries, nullptr);
    EXPECT_EQ(g_pilotProfilesScreen.initialised, 0);
}

// Checks that the switch goes by the file as it is at confirmation, not by what the list
// remembers.
TEST_F(PilotProfiles, AFileChangedAfterListingOrGoneRefusesTheSwitch)
{
    WritePilot("Alpha0.plt", "Alpha");
    WritePilot("Bravo0.plt", "Bravo");
    MakeActive("Alpha0.plt");
    Run();
    Choose(1);
    // The file is still valid, but its name no longer matches the listed "Bravo". No refresh runs
    // in between, so the screen has to notice this when it loads the file.
    WritePilot("Bravo0.plt", "Zulu");
    Choose(2 + 1);
    Answer("\r");
    ASSERT_EQ(g_pilotProfilesScreen.dialog, PILOT_PROFILE_DIALOG_MESSAGE);
    EXPECT_STREQ(g_frontDialogText0, "The selected pilot could not be loaded.");
    Answer("\r");
    EXPECT_EQ(ActiveName(), "Alpha");
    // The entry vanished from the list between choosing and confirming: nothing is read past it.
    WritePilot("Bravo0.plt", "Bravo");
    // Brings the list back in line with the restored file before the second half.
    QorModernPilotProfiles_Refresh();
    g_pilotProfilesScreen.selected = 1;
    Choose(2 + 1);
    ASSERT_EQ(g_pilotProfilesScreen.dialog, PILOT_PROFILE_DIALOG_SWITCH);
    ASSERT_EQ(remove(User("Bravo0.plt").c_str()), 0);
    // The selection stays at 1 while only entry 0 remains, so using it unchecked would read beyond
    // the list.
    g_pilotProfilesScreen.count = 1;  // as a refresh between would leave it
    Answer("\r");
    EXPECT_EQ(ActiveName(), "Alpha");
}

TEST_F(PilotProfiles, FourteenPilotsShowTenAndAScrollBarAndTheActionsStayPut)
{
    // Gives the names P10 to P23 in files such as "P100.plt", so the names and the file names sort
    // alike.
    for (int i = 0; i < 14; i++) WritePilot("P" + std::to_string(10 + i) + "0.plt", "P" + std::to_string(10 + i));
    Run();
    ASSERT_EQ(g_pilotProfilesScreen.count, 14);
    // Row 14 is create and row 15 is switch.
    EXPECT_EQ(cursor, 15) << "no active entry: the cursor on the switch action";
    // Row 9 is the last of the ten visible ones, so one step down has to scroll by one. The top
    // line then shows entry 1, P11, and the line at y 235, eight rows lower, shows entry 9, P19.
    cursor = 9;
    Run(Pressed(SDL_SCANCODE_DOWN));
    EXPECT_EQ(cursor, 10);
    EXPECT_EQ(g_pilotProfilesScreen.scroll, 1);
    EXPECT_EQ(TextAt(75, 0), "P11");
    EXPECT_EQ(TextAt(235, 0), "P19");  // the cursor is on P20 below it
    EXPECT_EQ(TextAt(305, 0), "Create and Switch to New Pilot");
    EXPECT_EQ(DrawsOf("scrolltop"), 1) << "the scroll bar";
    // Ten pilots need none.
    for (int i = 0; i < 4; i++) ASSERT_EQ(remove(User("P" + std::to_string(20 + i) + "0.plt").c_str()), 0);
    // Leaving frees the list, so the next frame reads the folder again.
    QorModernPilotProfilesScreen_Leave();
    Run();
    EXPECT_EQ(g_pilotProfilesScreen.count, 10);
    EXPECT_EQ(DrawsOf("scrolltop"), 0);
}

TEST_F(PilotProfiles, TheRestrictedFormDisablesCreateAndSwitchButDeletes)
{
    WritePilot("Alpha0.plt", "Alpha");
    WritePilot("Bravo0.plt", "Bravo");
    MakeActive("Alpha0.plt");
    // Each pass sets just one of the two conditions, the session mode first and the modal flag
    // second, so each is shown to restrict without the other.
    for (int restricted = 0; restricted < 2; restricted++) {
        SCOPED_TRACE(restricted);
        QorModernPilotProfilesScreen_Leave();
        g_configRestrictedOptionsModalActive = restricted;
        g_frontendMissionSessionMode = restricted ? 0 : 2;  // a session restricts as well
        Run();
        EXPECT_EQ(TextAt(282, 0), "Return to the concourse to switch pilots or create a new one.");
        // With two pilots, row 2 is create, 3 is switch and 4 is delete.
        Choose(2);
        EXPECT_EQ(g_pilotProfilesScreen.dialog, PILOT_PROFILE_DIALOG_NONE);
        // Selects Bravo, which is not active, so the switch is refused for the restriction alone
        // and the delete stays available.
        Choose(1);
        Choose(3);
        EXPECT_EQ(g_pilotProfilesScreen.dialog, PILOT_PROFILE_DIALOG_NONE);
        Choose(4);
        EXPECT_EQ(g_pilotProfilesScreen.dialog, PILOT_PROFILE_DIALOG_DELETE);
        Answer("\x1b");
        EXPECT_TRUE(Exists("Bravo0.plt")) << "a no keeps it";
    }
}

}  // namespace
