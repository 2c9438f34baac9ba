// The datapad's credits, read from the game data's "credits.txt" and scrolled up the screen, and
// the cutscene viewer, a list of the intro and of the story movies the pilot has reached.
#include <string.h>

#include "audio/music.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_draw.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "gamedata/cutscene.h"
#include "gamedata/linez.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/cd_audio.h"
#include "host/movie.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "options/game_config.h"
#include "options/options_datapad.h"
#include "platform/kelvo.h"

// Owned here from Config_LoadCreditsText until free_credits; null while no credits are loaded.
// Only entries below g_configCreditsLineCount hold text.
char (*g_configCreditsLineBuffer)[CONFIG_CREDITS_LINE_BYTES];
int32_t g_configCreditsLineCount;
int32_t g_configCreditsScrollTopY;
// Includes the intro, so it is at least 1 once the viewer has been entered.
int32_t g_cutsceneViewerPlayableRowCount;
int32_t g_cutsceneViewerSelectedRow;
int32_t g_cutsceneViewerScrollRow;
// 0 while nothing plays, 1 for the intro sequence, k + 2 for entry k of g_cutsceneTable.
int32_t g_configCutscenePlaybackRow;
// For the intro, the next position in INTRO_MOVIE_NAMES; for a table entry merely a flag, 0 before
// its single movie is handed over and 1 after.
int32_t g_configCutscenePlaybackIndex;

enum {
    CREDITS_MUSIC_STATE = 1150,
    CREDITS_FILE_LINE_BYTES = 256,
    CREDITS_TEXT_SIZE = 12,
    CREDITS_START_Y = 435,
    CREDITS_TOP_Y = 25,
    CREDITS_LAST_BOTTOM = 450,
    CREDITS_SKIP_BOTTOM = 24,
    CREDITS_FRAME_RATE = 60,
    FRONTEND_FRAME_RATE = 24,
    MAIN_CREDITS_ROW = 6,
    MAIN_CUTSCENES_ROW = 7,
    VIEWER_PAGE_ROWS = 5,
    VIEWER_SCROLL_ID = 11,
    INTRO_BUTTON = 29,
    FIRST_CUTSCENE_BUTTON = 32,
    BACK_BUTTON = 20,
    STRING_INTRO = 979,
    STRING_BACK = 739,
    INTRO_MOVIES = 3,
};

static const char *const INTRO_MOVIE_NAMES[INTRO_MOVIES] = {"logofinal", "wpintro", "intro_final"};

// While this holds, the credits neither resume nor pause the music.
static int in_flight(void) { return g_configRestrictedOptionsModalActive != 0; }

// Only records the request; the calling screen still runs on to its own return.
static void go_to(int32_t screen, int32_t row)
{
    g_pendingMenuScreen = screen;
    g_menuCursorRow = row;
}

static void free_credits(void)
{
    if (g_configCreditsLineBuffer) Mem_Free(g_configCreditsLineBuffer);
    g_configCreditsLineBuffer = nullptr;
    g_configCreditsLineCount = 0;
}

void Config_ResetCreditsAndCutscenes(void)
{
    free_credits();
    g_configCreditsScrollTopY = 0;
    g_cutsceneViewerPlayableRowCount = g_cutsceneViewerSelectedRow = g_cutsceneViewerScrollRow = 0;
    g_configCutscenePlaybackRow = g_configCutscenePlaybackIndex = 0;
}

// ---- Credits -----------------------------------------------------------------------------------

int32_t Config_LoadCreditsText(void)
{
    // Releasing first leaves the buffer null and the count 0, so both failing returns below report
    // no credits and a repeated load does not leak.
    free_credits();
    KelvoVfsFile *file = File_Open(0, "credits.txt", "r");
    if (!file) return 0;
    char line[CREDITS_FILE_LINE_BYTES];
    // The file is read twice: this pass only counts lines to size one allocation, and the pass
    // after the seek stores them.
    int32_t lines = 0;
    while (File_ReadLine(file, line, sizeof line)) lines++;
    if (lines > 0)
        g_configCreditsLineBuffer =
            (char(*)[CONFIG_CREDITS_LINE_BYTES])Mem_Alloc((size_t)lines * CONFIG_CREDITS_LINE_BYTES);
    // Catches an empty file as well as a failed allocation, since with no lines the pointer is
    // still null from free_credits.
    if (!g_configCreditsLineBuffer) {
        File_Close(file);
        return 0;
    }
    File_Seek(file, 0, 0);
    // Only as many lines as were counted: a file that grew since cannot run past the buffer.
    int32_t read = 0;
    while (read < lines && File_ReadLine(file, line, sizeof line)) {
        size_t n = strlen(line);
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
        // The line ending must be gone before the text is resolved, or it would be part of the
        // string looked up.
        Kelvo_CopyString(g_configCreditsLineBuffer[read++], CONFIG_CREDITS_LINE_BYTES, Linez_ResolveString(line));
    }
    File_Close(file);
    g_configCreditsLineCount = read;
    return 1;
}

// Turns the scroll position into the lines to draw, and also rewinds g_configCreditsScrollTopY
// itself once the text has run out. Tops grow with i, so the visible lines form one unbroken run.
int32_t Config_LayoutCreditsLines(ConfigCreditsLine *out, int32_t capacity)
{
    int32_t shown = 0;
    uint32_t colour = g_colorLightBlue;
    const int32_t count = g_configCreditsLineCount;
    for (int32_t i = 0; i < count; i++) {
        // Once the whole text has gone above the screen it starts again from the bottom.
        if (g_configCreditsScrollTopY < CREDITS_TOP_Y - CONFIG_CREDITS_LINE_STEP * count)
            g_configCreditsScrollTopY = CREDITS_START_Y;
        const int32_t top = g_configCreditsScrollTopY + CONFIG_CREDITS_LINE_STEP * i;
        // A line is kept when its bottom lies from 25 to 450. A bottom of 24 is passed over, while
        // 451 ends the loop because later lines lie lower still.
        if (top + CONFIG_CREDITS_LINE_STEP > CREDITS_LAST_BOTTOM) break;
        if (top + CONFIG_CREDITS_LINE_STEP <= CREDITS_SKIP_BOTTOM) continue;
        // The count goes on past capacity but the return clamps it, so the caller never reads an
        // entry that was not written.
        if (shown < capacity) out[shown] = {i, top, colour};
        shown++;
        // The line after an empty one is a heading.
        colour = g_configCreditsLineBuffer[i][0] ? g_colorPaleBlue : g_colorLightBlue;
    }
    return shown < capacity ? shown : capacity;
}

// Shared by the failed load and the normal exit. The pause uses the same condition as the resume
// on the first frame, so the two stay paired.
static void leave_credits(int32_t row)
{
    free_credits();
    go_to(DATAPAD_SCREEN_MAIN, row);
    if (!in_flight() && g_gameConfig.datapad_music) Music_PauseIfInitialized();
}

// Called once per frame. g_configAuxScreenFrameCount must be 0 on entry, because only that frame
// loads the text and sets the start position, cursor and frame rate.
int32_t Config_CreditsScreen(void)
{
    if (g_configAuxScreenFrameCount == 0) {
        if (!in_flight() && g_gameConfig.datapad_music) {
            Music_ResumeIfInitialized();
            Music_SetState(CREDITS_MUSIC_STATE);
        }
        // This exit comes before the cursor is hidden and the frame rate changed, so neither has
        // to be restored here.
        if (!Config_LoadCreditsText() || g_configCreditsLineCount == 0) {
            leave_credits(0);
            return 0;
        }
        g_configCreditsScrollTopY = CREDITS_START_Y;
        FrontendCursor_Hide();
        FrontendDisplay_SetFrameRate(CREDITS_FRAME_RATE);
    }
    // The layout admits bottoms down to 450 while drawing is clipped to 25 through 435, so lines
    // slide in and out at the edges instead of popping.
    const FrontendRect clip = {0, CREDITS_TOP_Y, 640, CREDITS_START_Y};
    FrontendDisplay_SetScreenClipRect640x480(&clip);
    // At most 30 lines fit between y 24 and 450.
    ConfigCreditsLine lines[32];
    const int32_t shown = Config_LayoutCreditsLines(lines, 32);
    for (int32_t i = 0; i < shown; i++) {
        const FrontendRect band = {0, lines[i].top, 640, lines[i].top + CONFIG_CREDITS_LINE_STEP};
        FrontendText_DrawCentered(CREDITS_TEXT_SIZE, g_configCreditsLineBuffer[lines[i].line], &band, lines[i].colour);
    }
    // One pixel per frame, after drawing, so the first frame shows the text at 435.
    g_configCreditsScrollTopY -= 1;
    FrontendDisplay_ResetScreenClipRect();
    const int32_t key = Config_GetMenuNavKey();
    const int clicked = FrontendMouse_GetLeftClick() || FrontendMouse_GetRightClick();
    if (key == NAV_KEY_ESCAPE || key == NAV_KEY_ENTER || key == NAV_KEY_SPACE || clicked) {
        // Undoes the first-frame set-up, and drops queued characters so that the key closing the
        // credits does not act on the main screen too.
        Keyboard_FlushCharBuffer();
        FrontendCursor_Show();
        FrontendDisplay_SetFrameRate(FRONTEND_FRAME_RATE);
        leave_credits(MAIN_CREDITS_ROW);
        return 0;
    }
    g_configAuxScreenFrameCount++;
    return 0;
}

// ---- Cutscene viewer ---------------------------------------------------------------------------

int32_t Config_CutsceneIsListed(int32_t entry)
{
    // The result is exactly 0 or 1, which the viewer relies on when it sums the calls to count its
    // rows.
    if (!g_cutsceneTable || entry < 0 || entry >= g_cutsceneCount) return 0;
    const int32_t mission = g_cutsceneTable[entry].mission;
    if (!Pilot_MissionProgressRecord(&g_pilotData, mission)) return 0;
    // Addresses an int by byte offset in the pilot data: start of the records, plus whole records
    // up to this mission, plus the status field within the record.
    return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_MISSION_RECORDS + PILOT_MISSION_RECORD_BYTES * mission +
                                          PILOT_MISSION_RECORD_STATUS) != 0;
}

// Hands over the next movie and returns 1, or returns 0 when none is left or Movie_Play fails. For
// the intro, successive calls use index 0, 1 and 2, and the call that finds 3 returns 0; a skip
// request drops the remaining ones.
int32_t Config_ContinueCutscenePlayback(void)
{
    if (g_configCutscenePlaybackRow == 1) {
        if (g_movieSkipRequested || g_configCutscenePlaybackIndex < 0 || g_configCutscenePlaybackIndex >= INTRO_MOVIES)
            return 0;
        return Movie_Play(INTRO_MOVIE_NAMES[g_configCutscenePlaybackIndex++], 0) ? 1 : 0;
    }
    // Reverses the viewer's + 2, so row 5 is table entry 3. An entry has one movie, hence an index
    // other than 0 means it is done.
    const int32_t entry = g_configCutscenePlaybackRow - 2;
    if (g_configCutscenePlaybackIndex != 0 || !g_cutsceneTable || entry < 0 || entry >= g_cutsceneCount) return 0;
    g_configCutscenePlaybackIndex = 1;
    return Movie_Play(g_cutsceneTable[entry].movie_name, 0) ? 1 : 0;
}

// The viewer drawn anew once nothing (more) plays.
static void end_playback(void)
{
    // Row 0 makes the next frame show the list instead of asking for another movie.
    g_configCutscenePlaybackRow = g_configCutscenePlaybackIndex = 0;
    FrontendDisplay_ResetScreenClipRect();
    Config_DrawBackgroundToScreens();
    CDAudio_RequestResumePlayback();
}

// One picture of the list centred on x 320 at y, with its outline: 1 when clicked, or for Enter on
// the selected row.
static int picture_row(const char *image, const char *title, int32_t y, int selected, uint32_t hover_colour,
                       int32_t button, int32_t key)
{
    const FrontendRect band = {65, y, 575, y + 14};
    FrontendText_DrawCentered(CREDITS_TEXT_SIZE, title, &band, FrontendDisplay_PackRGB(255, 255, 255));
    FrontendRect source;
    FrontImage_GetResourceRect(image, &source);
    // Rectangles include their last pixel, hence + 1 here and - 1 below: a picture 200 wide runs
    // from x 220 to 419.
    const int32_t w = source.x1 - source.x0 + 1, h = source.y1 - source.y0 + 1;
    FrontendRect at;
    FrontendDraw_RectAssign(&at, 320 - w / 2, y + 18, 320 - w / 2 + w - 1, y + 18 + h - 1);
    const int chosen = FrontendButton_DrawSpriteHitTest(&at, image, image, nullptr, 0, 0, button, "jewelsound") != 0;
    int32_t mx, my;
    FrontendCursor_GetPos(&mx, &my);
    FrontendRect outline = at;
    FrontendDraw_RectInsetXY(&outline, -1, -1);
    if (FrontendDraw_PointInRect(&at, mx, my)) FrontendDraw_RectOutline(&outline, 0, 0, hover_colour);
    // Drawn after the hover outline on the same rectangle, so green wins when the selected row is
    // also under the mouse.
    if (selected) FrontendDraw_RectOutline(&outline, 0, 0, g_colorGreen);
    return chosen || (selected && key == NAV_KEY_ENTER);
}

// Each frame either continues playback or draws the list. When playback ends, the list is drawn in
// that same frame, with selection and scroll position as they were.
int32_t Config_CutsceneViewerScreen(void)
{
    if (g_configCutscenePlaybackRow != 0) {
        if (Config_ContinueCutscenePlayback()) return 0;
        end_playback();
    }
    const int32_t key = Config_GetMenuNavKey();
    // Runs once per visit, so the row count is not refreshed while the viewer stays open.
    if (g_configAuxScreenFrameCount == 0) {
        g_cutsceneViewerScrollRow = g_cutsceneViewerSelectedRow = 0;
        g_cutsceneViewerPlayableRowCount = 1;
        for (int32_t i = 0; i < g_cutsceneCount; i++) g_cutsceneViewerPlayableRowCount += Config_CutsceneIsListed(i);
        g_configAuxScreenFrameCount = 1;
    }
    const int32_t rows = g_cutsceneViewerPlayableRowCount;
    if (key == NAV_KEY_UP || key == NAV_KEY_DOWN) {
        Config_PlayInterfaceSound("configsound");
        Keyboard_FlushCharBuffer();
        if (key == NAV_KEY_UP && g_cutsceneViewerSelectedRow > 0) g_cutsceneViewerSelectedRow--;
        if (key == NAV_KEY_DOWN && g_cutsceneViewerSelectedRow < rows - 1) g_cutsceneViewerSelectedRow++;
    }
    if (rows > VIEWER_PAGE_ROWS) {
        const FrontendRect bar = {31, 50, 50, 430};
        g_cutsceneViewerScrollRow = FrontendScrollbar_Draw(&bar, g_cutsceneViewerScrollRow, rows, 0, VIEWER_PAGE_ROWS,
                                                           g_colorNavy, VIEWER_SCROLL_ID);
    }
    const FrontendRect list = {40, 50, 600, 430};
    FrontendDisplay_SetScreenClipRect640x480(&list);
    FrontendRect intro_rect;
    FrontImage_GetResourceRect("cutintro", &intro_rect);
    // Every row takes its height from the intro picture. At 60 pixels high a row is 81: the
    // picture covers y + 18 to y + 77, leaving 3 pixels before the next title.
    const int32_t row_height = intro_rect.y1 - intro_rect.y0 + 1 + 21;
    int32_t y = 50 - row_height * g_cutsceneViewerScrollRow;
    int32_t chosen = -1;  // 0 the intro, k + 2 table entry k
    if (picture_row("cutintro", FrontendString_Get(STRING_INTRO), y, g_cutsceneViewerSelectedRow == 0, g_colorYellow,
                    INTRO_BUTTON, key))
        chosen = 1;
    int32_t listed = 0;
    for (int32_t i = 0; i < g_cutsceneCount && y < 480; i++) {
        if (!Config_CutsceneIsListed(i)) continue;
        // Selection counts listed rows, while button ids and playback use the table index. If only
        // entries 0 and 2 are listed, entry 2 is row 2, with button 34 and playback row 4.
        listed++;
        y += row_height;
        const CutsceneEntry &e = g_cutsceneTable[i];
        // picture_row stands first in the condition because it also draws; testing chosen first
        // would leave later rows blank for a frame.
        if (picture_row(e.second_name, e.title, y, g_cutsceneViewerSelectedRow == listed, g_colorGreen,
                        FIRST_CUTSCENE_BUTTON + i, key) &&
            chosen < 0)
            chosen = i + 2;
    }
    FrontendDisplay_ResetScreenClipRect();
    if (chosen > 0) {
        CDAudio_SuspendPlayback();
        Keyboard_FlushCharBuffer();
        FrontendMouse_ClearClicks();
        g_configCutscenePlaybackRow = chosen;
        g_configCutscenePlaybackIndex = 0;
        // A skip left over from an earlier movie would end the intro sequence before its first
        // movie.
        if (chosen == 1) g_movieSkipRequested = 0;
        // Playback starts within this frame. If it fails, the CD audio is resumed and the viewer
        // carries on.
        if (Config_ContinueCutscenePlayback()) return 0;
        end_playback();
    }
    const char *back = FrontendString_Get(STRING_BACK);
    // Subtracting the measured width keeps the right edge at x 595 whatever the text: a label 60
    // wide starts at 535.
    const int clicked = FrontendButton_DrawMenuButton(595 - FrontendText_MeasureWidth(back, 20), 400, back, 20,
                                                      g_colorPaleBlue, BACK_BUTTON, 0, "settingsound") != 0;
    if (clicked || key == NAV_KEY_ESCAPE) {
        Keyboard_FlushCharBuffer();
        go_to(DATAPAD_SCREEN_MAIN, MAIN_CUTSCENES_ROW);
    }
    return 0;
}
