// Front-end modals over the flight (the film-name prompt and its save), and the alert box.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "audio/sound.h"
#include "audio/sound_device_recorder.h"
#include "flight/fe_disk_io.h"
#include "flight/film.h"
#include "flight/flight_display.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_view.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "gamedata/string_table.h"
#include "host/runtime/host_clock.h"
#include "platform/vfs.h"
#include "support/flight_world.h"
#include "support/input_devices.h"
#include "support/scratch_dir.h"

namespace {

using namespace flight_world;

// Fixture that runs the flight's modals against a 640 by 480 flight display and a scratch game
// folder with a user/film directory. A test drives the prompt either directly, through the pump
// and FlightFilm_RunNamePrompt, or through save_frame, which goes by way of the save.
class FlightModal : public ::testing::Test {
   protected:
    void SetUp() override
    {
        root = velmora_test::ScratchGameData("flight-modal", false);
        std::filesystem::create_directories(root + "/user/film");
        // The screen size is global and outlives the test, so it is kept before anything can fail.
        // gtest still runs TearDown after a failed ASSERT here, and TearDown then has the real
        // values to put back.
        saved_w = g_screenWidth, saved_h = g_screenHeight;
        g_screenWidth = 640, g_screenHeight = 480;
        ASSERT_EQ(open_flight_display(), 1);
        FlightRender_InstallCallbacks(3);
        // The prompt takes its keys from this queue; a character left by an earlier test would
        // count as one typed here.
        Keyboard_FlushCharBuffer();
    }
    void TearDown() override
    {
        close_flight_display();
        // Checked after the display is closed, so a test that leaves a modal borrowed past this
        // point fails here.
        EXPECT_EQ(FlightDisplay_IsFrontendModalActive(), 0);
        g_screenWidth = saved_w, g_screenHeight = saved_h;
    }
    void write(const std::string &name, const std::string &text)
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the code under test opens the file.
        std::ofstream(root + "/user/film/" + name, std::ios::binary) << text;
    }
    std::string read(const std::string &name)
    {
        std::ifstream f(root + "/user/film/" + name, std::ios::binary);
        // A missing file gives a marker and an empty one gives "", so the tables can tell a film
        // renamed away from a film truncated.
        if (!f.good()) return "<none>";
        return std::string((std::istreambuf_iterator<char>(f)), {});
    }
    // One flight frame of the save, a modal frame later than the last; -1 while it runs.
    int32_t save_frame()
    {
        // The modal runs a frame when its time has come. Without this step repeated calls would
        // find nothing due and the prompt would never see its keys.
        QorTime_AdvanceHostClock(FLIGHT_MODAL_FRAME_US);
        const int32_t r = FlightFilm_SaveTempRecordingWithPrompt();
        // The save returns 0 both while the prompt is up and after a cancel, and the active flag
        // separates the two: 0 with a modal gives -1, 0 without one stays 0, and 1 is passed on as
        // it is.
        return r || !FlightDisplay_IsFrontendModalActive() ? r : -1;
    }
    std::string root;
    int16_t saved_w = 0, saved_h = 0;
};

// Walks one prompt through opening, pacing, closing and collecting, then opens a second one and
// takes the display's surfaces from under it.
TEST_F(FlightModal, ModalBorrowsOverlaysPacesItsFramesAndGivesThemBack)
{
    // Starts at 1 so that both the switch to 0 while the modal is up and the return to 1
    // afterwards can be seen.
    g_sound3DEnabled = 1;
    EXPECT_EQ(FlightDisplay_PumpFrontendModal(), 1) << "no modal: the flight ticks";
    EXPECT_EQ(FlightDisplay_GetFrontendModalWakeDelayUs(), 0u);
    EXPECT_EQ(FlightFilm_RunNamePrompt(), nullptr) << "the first call opens the prompt";
    ASSERT_EQ(FlightDisplay_IsFrontendModalActive(), 1);
    EXPECT_EQ(FrontendScreen_GetModalStatus(), FRONTEND_MODAL_RUNNING);
    EXPECT_NE(g_flightOverlayOffscreenSurface, nullptr);
    EXPECT_NE(g_flightOverlayBackBufferSurface, nullptr);
    EXPECT_EQ(g_sound3DEnabled, 0) << "3D sound is off over the flight";
    EXPECT_EQ(FlightDisplay_GetFrontendModalWakeDelayUs(), (uint64_t)FLIGHT_MODAL_FRAME_US);

    // One microsecond short of the frame: the pump must run nothing and the wake delay must be
    // exactly the 1 that is left.
    QorTime_AdvanceHostClock(FLIGHT_MODAL_FRAME_US - 1);
    EXPECT_EQ(FlightDisplay_PumpFrontendModal(), 0) << "not due yet";
    EXPECT_EQ(FlightDisplay_GetFrontendModalWakeDelayUs(), 1u);
    QorTime_AdvanceHostClock(1);
    EXPECT_EQ(FlightDisplay_PumpFrontendModal(), 0) << "one modal frame ran; still open";
    // Running the frame starts a new full interval, counted from the frame that just ran.
    EXPECT_EQ(FlightDisplay_GetFrontendModalWakeDelayUs(), (uint64_t)FLIGHT_MODAL_FRAME_US);

    // Queued before the clock moves, so the next due frame finds the key.
    Keyboard_EnqueueChar(27);
    QorTime_AdvanceHostClock(FLIGHT_MODAL_FRAME_US);
    EXPECT_EQ(FlightDisplay_PumpFrontendModal(), 1) << "Esc closed it: the flight ticks again";
    EXPECT_EQ(FlightDisplay_IsFrontendModalActive(), 1) << "until the flight collects the result";
    // Closing takes two steps. The pump lets the flight tick as soon as the prompt is done, but
    // the overlays and the sound setting come back when this call collects the result. A null
    // means still running; an empty string means cancelled.
    const char *name = FlightFilm_RunNamePrompt();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "") << "Esc cancels";
    EXPECT_EQ(FlightDisplay_IsFrontendModalActive(), 0);
    EXPECT_EQ(g_flightOverlayOffscreenSurface, nullptr);
    EXPECT_EQ(g_flightOverlayBackBufferSurface, nullptr);
    EXPECT_EQ(g_sound3DEnabled, 1);
    EXPECT_EQ(g_filmNamePromptRunActive, 0);

    // Freeing the surfaces gives a running modal's overlays back too.
    EXPECT_EQ(FlightFilm_RunNamePrompt(), nullptr);
    ASSERT_EQ(FlightDisplay_IsFrontendModalActive(), 1);
    // Here nobody collects a result: freeing the surfaces must itself end the borrowing and turn
    // 3D sound on again.
    FlightDisplay_FreeSurfaces();
    EXPECT_EQ(FlightDisplay_IsFrontendModalActive(), 0);
    EXPECT_EQ(g_flightOverlayOffscreenSurface, nullptr);
    EXPECT_EQ(g_sound3DEnabled, 1);
    // The front end's modal and the prompt's run flag are ended by hand, since they are globals
    // that would carry over into the next test.
    FrontendScreen_EndModal();
    g_filmNamePromptRunActive = 0;
}

// Each row starts with "rec" in the temporary film and, where the row says so, "old" in night.flm.
// The two files afterwards show whether the rename took place.
TEST_F(FlightModal, FilmSaveRenamesTheTemporaryFilmOnlyUnderAName)
{
    // The longest row, "\r.\x1b.\x1b", reads frame by frame: Enter asks about the existing film,
    // an idle frame, Esc refuses and returns to the name, an idle frame, Esc cancels the save.
    // Both files then hold what they held before.
    const struct {
        const char *what;
        const char *name;
        int existing;
        const char *keys;  // one character a frame after the prompt is up; '.' types nothing
        int32_t result;
        const char *temp_after, *film_after;
        int rename_fails;  // a failure planted after the film's sync, before its rename
    } cases[] = {
        {"Esc cancels", "night", 0, "\x1b", 0, "rec", "<none>", 0},
        {"an empty name", "", 0, "\r", 0, "rec", "<none>", 0},
        {"a new name", "night", 0, "\r", 1, "<none>", "rec", 0},
        {"overwrite confirmed", "night", 1, "\r.\r", 1, "<none>", "rec", 0},
        {"overwrite refused, then cancelled", "night", 1, "\r.\x1b.\x1b", 0, "rec", "old", 0},
        {"overwrite confirmed, the rename fails", "night", 1, "\r.\r", 0, "rec", "old", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The row before may have renamed its film to this name. Removing a file that is not there
        // is no error.
        std::filesystem::remove(root + "/user/film/night.flm");
        write("tempfilm.tmp", "rec");
        if (c.existing) write("night.flm", "old");
        // The count is 0 in rows without a planted failure, so their replacements go through.
        KelvoVfs_FailNextReplacements(c.rename_fails);
        KelvoVfsReplaceCounts before, after;
        // The counters run on from row to row, so the checks compare the difference across one
        // save rather than the totals.
        KelvoVfs_GetReplaceCounts(&before);
        ASSERT_EQ(save_frame(), -1) << "the prompt opens";
        ASSERT_EQ(save_frame(), -1) << "its first frame";
        // By now the field holds the prompt's default name. The row's name goes in straight over
        // it, which also allows the empty name to be tried.
        snprintf(g_filmNamePromptName, sizeof g_filmNamePromptName, "%s", c.name);
        int32_t result = -1;
        // Stops at the first result, because another call to the save after that would open a new
        // prompt.
        for (const char *k = c.keys; *k && result == -1; ++k) {
            if (*k != '.') Keyboard_EnqueueChar((uint8_t)*k);
            result = save_frame();
        }
        // The result may come some frames after the last key. The limit of four keeps a prompt
        // that never closes from hanging the test; result then stays -1 and the check below fails.
        for (int i = 0; i < 4 && result == -1; ++i) result = save_frame();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(FlightDisplay_IsFrontendModalActive(), 0);
        // Withdraws a planted failure that was not used up, so it cannot hit the next row.
        KelvoVfs_FailNextReplacements(0);
        KelvoVfs_GetReplaceCounts(&after);
        EXPECT_EQ(read("tempfilm.tmp"), c.temp_after);
        EXPECT_EQ(read("night.flm"), c.film_after);
        // A rename is attempted when the save succeeds or when its failure was planted. In the
        // last row the result is 0 and rename_fails is 1, so one file sync is expected but no
        // folder sync, as no rename took effect.
        const int tried = c.result || c.rename_fails;
        EXPECT_EQ(after.file_syncs - before.file_syncs, (uint32_t)tried) << "the film is synced before its rename";
        EXPECT_EQ(after.folder_syncs - before.folder_syncs, (uint32_t)c.result) << "and its folder after it";
    }
}

// The default name is one the field would have let the player type: the game's text without
// the refused characters (the text without strings, "No text.", loses its full stop).
TEST_F(FlightModal, TheDefaultFilmNamePassesTheNameFilter)
{
    write("tempfilm.tmp", "rec");
    ASSERT_EQ(save_frame(), -1) << "the prompt opens";
    ASSERT_EQ(save_frame(), -1) << "its first frame";
    std::string expected;
    // The limit of 64 counts characters kept, not characters read, so refused ones use up no room.
    for (const char *c = FrontendString_Get(1212); *c && expected.size() < 64; ++c)
        if (!strchr("\\*$~|:<>?/\t\".", *c)) expected += *c;
    EXPECT_EQ(std::string(g_filmNamePromptName), expected);
    // Holds whatever the string table says, while the comparison above depends on its text.
    EXPECT_EQ(strpbrk(g_filmNamePromptName, "\\*$~|:<>?/\t\"."), nullptr);
    int32_t result = -1;
    // The prompt has to be closed before TearDown, which checks that no modal is left.
    Keyboard_EnqueueChar(27);
    for (int i = 0; i < 4 && result == -1; ++i) result = save_frame();
    EXPECT_EQ(result, 0) << "Esc cancels";
}

// The front end's screen stack full: no modal can open until its levels come off again.
int FillScreenStack()
{
    // The number of levels that went on before the stack refused one. The caller must pop exactly
    // as many.
    int levels = 0;
    while (FrontendScreen_PushState(nullptr, nullptr)) levels++;
    return levels;
}

// The prompt loads the front end's sound list for its buttons and lets it go again when it closes,
// and when its modal cannot open: the flight keeps its own sounds and no others.
TEST_F(FlightModal, ThePromptLetsItsSoundListGoWhenItClosesAndWhenItCannotOpen)
{
    ASSERT_EQ(sound_recorder::Install(), 1);
    const std::vector<int16_t> samples(64, 1000);
    for (const char *wav : {"sfx/click.wav", "sfx/door.wav", "sfx/engine.wav"})
        formats::WriteFile(root, wav, formats::WavPcm16(samples.data(), samples.size(), 1, 22050));
    // The list names two sounds and leaves out engine.wav, so the flight's sound can only be there
    // because the test loaded it itself.
    formats::WriteText(root, "sfx/sfx.lst", "sounds\nsfx\\click.wav buttonsound\nsfx\\door.wav door\n");
    ASSERT_EQ(FrontendSound_LoadSound("sfx\\engine.wav", "engine"), 1) << "a sound of the flight's own";
    // Taken after the engine sound is loaded, so returning to this count means the list's sounds
    // are gone and the engine's is still held.
    const int32_t before = g_frontendSoundBufferCount;
    write("tempfilm.tmp", "rec");
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "opened and closed" : "could not open");
        // The stack is filled in the second pass alone; in the first, levels is 0 and the popping
        // loop at the end does nothing.
        const int levels = opens ? 0 : FillScreenStack();
        const int32_t first = save_frame();
        if (opens) {
            ASSERT_EQ(first, -1) << "the prompt opens";
            EXPECT_EQ(g_frontendSoundBufferCount, before + 2) << "with the list's two sounds";
            EXPECT_GE(FrontendSound_FindBufferByName("buttonsound"), 0);
            ASSERT_EQ(save_frame(), -1) << "its first frame";
            Keyboard_EnqueueChar(27);
            int32_t result = -1;
            for (int i = 0; i < 4 && result == -1; ++i) result = save_frame();
            EXPECT_EQ(result, 0) << "Esc closed it";
        } else {
            // A prompt that cannot open gives the same 0 as a cancel; the modal status tells them
            // apart.
            EXPECT_EQ(first, 0);
            EXPECT_EQ(FrontendScreen_GetModalStatus(), FRONTEND_MODAL_OPEN_FAILED);
        }
        EXPECT_EQ(FlightDisplay_IsFrontendModalActive(), 0);
        EXPECT_EQ(g_frontendSoundBufferCount, before);
        // A negative index means no buffer has that name.
        EXPECT_LT(FrontendSound_FindBufferByName("buttonsound"), 0);
        EXPECT_LT(FrontendSound_FindBufferByName("door"), 0);
        EXPECT_GE(FrontendSound_FindBufferByName("engine"), 0) << "the flight's own sound stays";
        for (int i = 0; i < levels; i++) FrontendScreen_PopState();
    }
    // The sound engine and its buffers are shut down while the recorder is still in place; the
    // recorder is reset last.
    Sound_Shutdown_Sound_Engine();
    FrontendSound_ShutdownDirectSound();
    sound_recorder::Reset();
}

// Reading empties the queue: characters are taken until a 0 says there are none left.
std::string QueuedChars()
{
    std::string queued;
    while (int32_t c = Keyboard_DequeueChar()) queued += (char)c;
    return queued;
}

// The name view's keys: Esc leaves with the character typed after it, a click on cancel leaves
// what was typed ahead; Enter on a name whose film exists asks whether to replace it, and Esc on
// that question goes back to the name, the cursor at the field again.
TEST_F(FlightModal, TheNameViewsKeys)
{
    // Esc takes the rest of the queue with it, so "Esc then a" leaves "". A click cancels without
    // touching the queue, and an "a" with no click is looked at but not removed. The first string
    // is written in two pieces because a is a hex digit and would otherwise become part of the
    // \x1b escape.
    const struct {
        const char *what, *queued;
        int32_t clicked, cancelled;
        const char *left;
    } cases[] = {
        {"Esc then a",
         "\x1b"
         "a",
         0, 1, ""},
        {"a click on cancel with a queued", "a", 1, 1, "a"},
        {"Esc alone", "\x1b", 0, 1, ""},
        {"a typed, no click", "a", 0, 0, "a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Keyboard_FlushCharBuffer();
        for (const char *k = c.queued; *k; ++k) Keyboard_EnqueueChar((uint8_t)*k);
        // Called directly with no prompt open, so nothing but this call can take characters from
        // the queue.
        EXPECT_EQ(FilmNamePrompt_TakeCancel(c.clicked), c.cancelled);
        EXPECT_EQ(QueuedChars(), c.left);
    }

    write("tempfilm.tmp", "rec");
    write("night.flm", "old");
    ASSERT_EQ(save_frame(), -1) << "the prompt opens";
    ASSERT_EQ(save_frame(), -1) << "its first frame";
    snprintf(g_filmNamePromptName, sizeof g_filmNamePromptName, "%s", "night");
    int32_t x = 0, y = 0;
    FrontendCursor_GetPos(&x, &y);
    // Packs both coordinates into one number, here 90236. On a screen 480 high y stays below 1000,
    // so two positions cannot give the same value.
    EXPECT_EQ(x * 1000 + y, 90 * 1000 + 236) << "the cursor starts at the field";
    Keyboard_EnqueueChar(13);
    ASSERT_EQ(save_frame(), -1);
    EXPECT_EQ(g_filmNamePromptOverwriteConfirm, 1) << "Enter on an existing name asks to replace it";
    FrontendCursor_GetPos(&x, &y);
    EXPECT_EQ(x * 1000 + y, 556 * 1000 + 236) << "the cursor on the question's buttons";
    Keyboard_EnqueueChar(27);
    ASSERT_EQ(save_frame(), -1) << "Esc on the question keeps the prompt open";
    EXPECT_EQ(g_filmNamePromptOverwriteConfirm, 0) << "back to the name";
    EXPECT_STREQ(g_filmNamePromptName, "night");
    FrontendCursor_GetPos(&x, &y);
    EXPECT_EQ(x * 1000 + y, 90 * 1000 + 236) << "the cursor back at the field";
    Keyboard_EnqueueChar(27);
    int32_t result = -1;
    for (int i = 0; i < 4 && result == -1; ++i) result = save_frame();
    EXPECT_EQ(result, 0) << "Esc in the name view cancels";
    // Enter was pressed on an existing name, yet with the question refused neither file may
    // change.
    EXPECT_EQ(read("night.flm"), "old");
    EXPECT_EQ(read("tempfilm.tmp"), "rec");
}

// The alert box's own fills and characters, seen through the render callbacks.
struct Seen {
    // Fills are told apart by width alone: the box is half the surface wide and its rim two pixels
    // wider.
    int32_t fills, chars, rim_fills;
    uint8_t box_colour;
    int16_t first_y;
};
static Seen g_seen;
// Stands in for the fill callback and paints nothing. On a surface 640 wide, a clip width of 320
// counts as the box and 322 as the box with one pixel of rim on each side; other widths are
// ignored.
static int32_t seen_fill(void)
{
    const int32_t w = g_flightClipRight - g_flightClipLeft;
    if (w == g_surfaceWidth / 2) g_seen.fills++, g_seen.box_colour = g_flightTextBgColor;
    if (w == g_surfaceWidth / 2 + 2) g_seen.rim_fills++;
    return 0;
}
static int32_t seen_char(uint8_t)
{
    // Keeps the cursor row of the first character alone, which is enough to place the text within
    // the box.
    if (!g_seen.chars++) g_seen.first_y = g_flightCursorY;
    return 0;
}

TEST_F(FlightModal, AlertBoxPutsBackWhatItCoveredAndDrawsOnlyOverASavedBackground)
{
    int32_t (*saved_fill)(void) = g_flightFillClipRectFn;
    int32_t (*saved_char)(uint8_t) = g_flightDrawCharFn;
    g_flightFillClipRectFn = seen_fill;
    g_flightDrawCharFn = seen_char;
    // A background left from earlier would let the first draw go ahead, so it is freed and its
    // size cleared to make the "nothing saved" case real.
    if (g_flightAlertBoxSavedPixels) Memory_FreeTagged("ALERTBOXBUFFER", g_flightAlertBoxSavedPixels);
    g_flightAlertBoxSavedPixels = nullptr;
    g_flightAlertBoxSavedBytes = 0;

    g_seen = Seen{};
    FlightAlert_DrawBox(1, "A", nullptr, 48);
    EXPECT_EQ(g_seen.fills + g_seen.chars, 0) << "no saved background: nothing drawn";

    FlightText_SetFontTier(0);
    // The box is half the screen wide and five text lines high, centred on 320, 240, so it spans x
    // 160 to 479.
    const int32_t L = g_flightFontLineHeight, left = 320 - 160, top = 240 - (5 * L) / 2;
    ASSERT_EQ(FlightSurface_Lock(), 0);
    FlightSw_InitLineBuffer();
    // Addresses a 16-bit pixel through the line table, hence 2 * x. The test uses it between a
    // lock and its unlock.
    auto px = [&](int32_t x, int32_t y) -> uint16_t & {
        return *(uint16_t *)(g_flightSwFramebufferBase + g_flightLineOffsetTable[y] + 2 * x);
    };
    // A pattern over the box and its rim, and a pixel just outside it.
    for (int32_t y = top - 1; y <= top + 5 * L; ++y)
        for (int32_t x = left - 1; x <= left + 320; ++x) px(x, y) = (uint16_t)(x * 7 + y);
    // Column 158 lies one pixel beyond the rim at 159. It is not cleared later, so a restore that
    // writes too wide would change it.
    px(left - 2, top) = 0x1234;
    FlightSurface_Unlock();

    FlightAlert_SaveBoxBackground();
    // One pixel of rim on each side makes 322 columns and 5 * L + 2 rows, at two bytes a pixel.
    // With a line height of 10 that would be 322 * 52 * 2 = 33488 bytes.
    EXPECT_EQ(g_flightAlertBoxSavedBytes, (320 + 2) * (5 * L + 2) * 2);
    // first_line is how many line heights below the box's top the first character drawn must sit.
    // Of these styles, 1 is the one that draws a rim.
    const struct {
        int32_t style;
        const char *second;
        int32_t fills, rim_fills, first_line, chars;
    } cases[] = {{1, nullptr, 1, 1, 1, 2}, {3, "CD", 1, 0, 3, 4}, {0, nullptr, 1, 0, 1, 2}};
    for (const auto &c : cases) {
        g_seen = Seen{};
        FlightAlert_DrawBox(c.style, "AB", c.second, 48);
        EXPECT_EQ(g_seen.fills, c.fills) << "style " << c.style;
        EXPECT_EQ(g_seen.rim_fills, c.rim_fills) << "style " << c.style;
        EXPECT_EQ(g_seen.box_colour, 48) << "the box in the colour index, its rim in index + 2";
        EXPECT_EQ(g_seen.chars, c.chars);
        EXPECT_EQ(g_seen.first_y, top + c.first_line * L) << "style " << c.style;
    }

    // Wipes the box and rim, so the pattern found afterwards can have come from nowhere but the
    // saved background.
    ASSERT_EQ(FlightSurface_Lock(), 0);
    for (int32_t y = top - 1; y <= top + 5 * L; ++y)
        for (int32_t x = left - 1; x <= left + 320; ++x) px(x, y) = 0;
    FlightSurface_Unlock();
    FlightAlert_RestoreBoxBackground();
    ASSERT_EQ(FlightSurface_Lock(), 0);
    // Counting the wrong pixels gives one failure with a number instead of one for each pixel.
    int wrong = 0;
    for (int32_t y = top - 1; y <= top + 5 * L; ++y)
        for (int32_t x = left - 1; x <= left + 320; ++x) wrong += px(x, y) != (uint16_t)(x * 7 + y);
    EXPECT_EQ(wrong, 0) << "the box and its rim come back";
    EXPECT_EQ(px(left - 2, top), 0x1234);
    FlightSurface_Unlock();
    EXPECT_EQ(FlightSurface_GetLockCount(), 0);

    // The callbacks are globals, and the recording ones must not stay installed for later tests.
    g_flightFillClipRectFn = saved_fill;
    g_flightDrawCharFn = saved_char;
}

// The retry prompt's fills paint their rectangle so the test can see it put back; its characters
// are kept per line.
struct PromptSeen {
    // Clip edges as they stood at the fill; right and bottom are exclusive.
    struct Fill {
        int16_t left, top, right, bottom;
        uint8_t colour;
    } fills[4];
    int32_t fill_count;
    std::string lines[3];
    int16_t line_y[3];
    int32_t line_count;
};
static PromptSeen g_prompt;
static int32_t prompt_fill(void)
{
    // Recording stops after four fills, but painting goes on, so the screen still shows what was
    // drawn.
    if (g_prompt.fill_count < 4)
        g_prompt.fills[g_prompt.fill_count++] = {g_flightClipLeft, g_flightClipTop, g_flightClipRight,
                                                 g_flightClipBottom, g_flightTextBgColor};
    for (int32_t y = g_flightClipTop; y < g_flightClipBottom; ++y)
        for (int32_t x = g_flightClipLeft; x < g_flightClipRight; ++x)
            *(uint16_t *)(g_flightSwFramebufferBase + g_flightLineOffsetTable[y] + 2 * x) = g_flightTextBgColor;
    return 0;
}
static int32_t prompt_char(uint8_t c)
{
    PromptSeen *p = &g_prompt;
    // A change of cursor row starts a new line; characters on the same row are appended to it.
    // Characters that would start a fourth line are dropped, as there is room for three.
    if (!p->line_count || p->line_y[p->line_count - 1] != g_flightCursorY) {
        if (p->line_count == 3) return 0;
        p->line_y[p->line_count++] = g_flightCursorY;
    }
    p->lines[p->line_count - 1] += (char)c;
    return 0;
}

TEST_F(FlightModal, RetryPromptDrawsItsPanelTakesAKeyAndPutsTheScreenAndTextStateBack)
{
    int32_t (*saved_fill)(void) = g_flightFillClipRectFn;
    int32_t (*saved_char)(uint8_t) = g_flightDrawCharFn;
    // The texts are swapped for short known ones so the drawn lines can be compared exactly; the
    // old pointers go back at the end.
    const char *saved_texts[3] = {g_strDiskIoMessages[5], g_strDiskIoMessages[6], g_strFileErrorMessages[3]};
    g_flightFillClipRectFn = prompt_fill;
    g_flightDrawCharFn = prompt_char;
    g_strDiskIoMessages[5] = "cannot read";
    g_strDiskIoMessages[6] = "R retry F fail";
    g_strFileErrorMessages[3] = "press a key";
    snprintf(g_fileState.last_path, sizeof g_fileState.last_path, "%s", "rec.bin");
    g_flightLockBackBufferForHudDraw = 1;  // software drawing goes to the render surface
    // The vector owns the memory and the prompt merely borrows it through the global pointer.
    // Filling it with 0x40 makes any byte the prompt writes outside its band visible.
    std::vector<uint8_t> save(640 * 480 * 2, 0x40);
    g_flightRetryPromptSaveBuffer = save.data();
    g_flightRetryPromptSaveBytes = (int32_t)save.size();

    ASSERT_EQ(FlightSurface_Lock(), 0);
    FlightSw_InitLineBuffer();
    auto px = [&](int32_t x, int32_t y) -> uint16_t & {
        return *(uint16_t *)(g_flightSwFramebufferBase + g_flightLineOffsetTable[y] + 2 * x);
    };
    // The largest value is 639 * 7 + 479 * 3 = 5910, so nothing wraps in 16 bits.
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) px(x, y) = (uint16_t)(x * 7 + y * 3);
    FlightSurface_Unlock();
    FlightText_SetFontTier(0);
    // The values from here on differ from one another where they can, so a setting put back into
    // the wrong place shows up.
    FlightText_SetCursor(11, 22);
    FlightText_SetClipRect(1, 2, 300, 200);
    FlightText_SetColor(5), FlightText_SetShadowColor(6), FlightText_SetBackgroundColor(7);
    FlightText_SetShadowEnabled(1), FlightText_SetWordWrap(1), FlightText_SetClearLineBackground(1);
    g_flightFontTier = 2;  // what the prompt's own tier 1 must not leave behind

    input_devices::open_keyboard();
    g_flightConfDirectInput = 1;
    // An empty key list must return 0. The fatal-error row has to come last: its fills stay on the
    // screen, and a row after it would no longer find the pattern.
    const struct {
        bool retry;  // the retry prompt, else the fatal-error panel
        std::initializer_list<int> keys;
        int32_t key;
        const char *first, *second;
    } cases[] = {{true, {SDL_SCANCODE_R}, 'r', "rec.bin: cannot read", "R retry F fail"},
                 {true, {}, 0, "rec.bin: cannot read", "R retry F fail"},
                 {false, {SDL_SCANCODE_F}, 'f', "disk gone", "press a key"}};
    for (const auto &c : cases) {
        g_prompt = PromptSeen{};
        // Drops events left from the row before, otherwise the row without keys could pick up an
        // old R.
        DInput_DrainKeyboardEvents();
        // The key has to be waiting before the call, since the call does not return to the test
        // until it is done with the keyboard.
        if (c.keys.size()) input_devices::press_keys(c.keys);
        const int32_t key =
            c.retry ? FeDiskIo_ShowRetryFailPrompt() : FeDiskIo_ShowFatalErrorMessageAndWaitKey("disk gone");
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(FlightSurface_GetLockCount(), 0);

        // With a line of 10 the panel runs from row 220 to 260, and its two texts start at rows
        // 228 and 242.
        const int32_t L = 10;  // the software tier-1 line
        ASSERT_EQ(g_prompt.fill_count, 2);
        EXPECT_EQ(g_prompt.fills[0].left, 40);
        EXPECT_EQ(g_prompt.fills[0].top, 240 - 2 * L);
        EXPECT_EQ(g_prompt.fills[0].right, 600);
        EXPECT_EQ(g_prompt.fills[0].bottom, 240 + 2 * L);
        EXPECT_EQ(g_prompt.fills[0].colour, 249);
        // The second fill is set in by one pixel, which leaves the first fill's colour 249 as a
        // thin border around a panel of colour 0.
        EXPECT_EQ(g_prompt.fills[1].left, 41);
        EXPECT_EQ(g_prompt.fills[1].bottom, 240 + 2 * L - 1);
        EXPECT_EQ(g_prompt.fills[1].colour, 0);
        ASSERT_EQ(g_prompt.line_count, 2);
        EXPECT_EQ(g_prompt.lines[0], c.first);
        EXPECT_EQ(g_prompt.line_y[0], 240 - L - 2);
        EXPECT_EQ(g_prompt.lines[1], c.second);
        EXPECT_EQ(g_prompt.line_y[1], 240 + 2);

        ASSERT_EQ(FlightSurface_Lock(), 0);
        // Inside the panel the pattern is at least 40 * 7 + 220 * 3 = 940, which neither fill
        // colour can equal. Each painted pixel therefore counts as wrong, and the fatal-error
        // panel must give 560 * 40 = 22400.
        int wrong = 0;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x) wrong += px(x, y) != (uint16_t)(x * 7 + y * 3);
        FlightSurface_Unlock();
        // The fatal-error panel saves nothing, so its fills stay on the screen.
        if (c.retry)
            EXPECT_EQ(wrong, 0) << "the band under the prompt comes back";
        else
            EXPECT_EQ(wrong, (600 - 40) * 4 * L);

        EXPECT_EQ(g_flightFontTier, 2);
        EXPECT_EQ(g_flightCursorX, 11);
        EXPECT_EQ(g_flightCursorY, 22);
        // The four edges are compared as one sum, 503.
        EXPECT_EQ(g_flightClipLeft + g_flightClipTop + g_flightClipRight + g_flightClipBottom, 1 + 2 + 300 + 200);
        // Adding 0 turns the value into an int, so a failure prints a number even if the variable
        // is a single byte.
        EXPECT_EQ(g_flightTextColorIndex + 0, 5);
        EXPECT_EQ(g_flightTextShadowColor + 0, 6);
        EXPECT_EQ(g_flightTextBgColor + 0, 7);
        // The three flags were each set to 1, so a sum of 3 means all are on again.
        EXPECT_EQ(g_flightTextShadowEnabled + g_flightWordWrapEnabled + g_flightClearLineBgEnabled, 3);
    }
    // The band sits at the tail of the save buffer; what lies before it is untouched.
    const size_t band_at = 640u * 2 * (480 - 41);
    EXPECT_EQ(save[band_at - 1], 0x40);
    // The band's first pixel is column 0 of row 220, so it must hold 220 * 3 = 660.
    EXPECT_EQ(*(uint16_t *)&save[band_at], (uint16_t)(0 * 7 + (240 - 20) * 3));

    // The pointer is cleared before the vector goes out of scope, so no later prompt can write to
    // freed memory.
    g_flightRetryPromptSaveBuffer = nullptr;
    g_flightRetryPromptSaveBytes = 0;
    g_flightLockBackBufferForHudDraw = 0;
    g_strDiskIoMessages[5] = saved_texts[0], g_strDiskIoMessages[6] = saved_texts[1];
    g_strFileErrorMessages[3] = saved_texts[2];
    g_flightFillClipRectFn = saved_fill;
    g_flightDrawCharFn = saved_char;
}

}  // namespace
