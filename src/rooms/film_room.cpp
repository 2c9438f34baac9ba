/*
 * Lists the recorded films and lets the player pick one to play or delete. FilmRoom_Update sets
 * the room up once, after the entry movie if one plays, then draws the list, the strip buttons and
 * the right bar on each call. A request to play or leave does not act at once: close_right_bar
 * stores it and starts the bar closing, and later calls only step the bar until it is shut and the
 * action can run. The film list, its damage flags and the selected index share one numbering, so a
 * new list needs new flags and a reset selection. A film is handed on through g_filmFilePath,
 * which a refused film or the back button leaves empty.
 */
#include "rooms/film_room.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio/frontend_sound.h"
#include "combat_sim/mission_setup.h"
#include "flight/film.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/movie.h"
#include "host/runtime/file_io.h"
#include "options/game_config.h"
#include "platform/log.h"
#include "rooms/concourse.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/room_strings.h"

// The front-end strings this room reads by number.
enum { FILM_ROOM_STRINGS(ROOM_STRING_NAME) };

FrontendFileList *g_filmRoomFilmList;
int32_t g_filmRoomSelectedFilmIndex;
int32_t g_filmRoomListScrollOffset;
// While this is not FILM_ROOM_NO_ACTION the room draws no list, takes no clicks and skips the
// Escape handling; only the bar moves.
int32_t g_filmRoomPendingAction;
int32_t g_filmRoomEntryMoviePending;
int32_t g_filmRoomDialog;

enum {
    USER_ROOT = 1,
    FONT_LABEL = 10,
    FONT_LIST = 12,
    BUTTON_BACK = 240,
    BUTTON_PLAY = 241,
    BUTTON_LOAD = 20,
    BUTTON_DELETE = 22,
    SCROLL_ID = 8,
    SCROLL_PAGE = 5,
    // The panel number also names the sprite: bar_sprite turns 1 into "rightbar1" and 2 into
    // "rightbar2".
    PANEL_NO_FILMS = 1,
    PANEL_FILMS = 2,
};

static const char FILM_PATTERN[] = "film\\*.flm";
static const char BACKGROUND[] = "background";
static const char CHANNEL[] = "qor.frontend";
static const FrontendRect k_titleRect = {65, 60, 575, 75};
static const FrontendRect k_listArea = {72, 90, 480, 345};
static const FrontendRect k_scrollRect = {551, 90, 570, 345};
// Rows move down from here by FILM_ROOM_ROW_STEP: the 17th starts at 90 + 16 * 15 = 330 and ends
// at 344, just inside the list area's foot at 345.
static const FrontendRect k_firstRow = {80, 90, 550, 104};
static const FrontendRect k_loadRect = {220, 351, 319, 425};
static const FrontendRect k_deleteRect = {320, 351, 419, 425};

// Silent when the datapad sounds are off; otherwise the setting is scaled by 12, so a volume of 5
// plays at 60.
static void play_sound(const char *name)
{
    if (g_gameConfig.sfx_datapad) FrontendSound_PlayUISound(name, 1, 0, 255, 12 * g_gameConfig.sfx_datapad_volume, 63);
}

// A null list counts as no films, which lets the room be asked before it is set up and after it is
// left.
static int32_t film_count(void) { return g_filmRoomFilmList ? g_filmRoomFilmList->count : 0; }

// Walks the chain to the index and gives null outside the list. The name belongs to the list, so
// it must not be kept across rebuild_list.
static const char *film_name(int32_t index)
{
    if (index < 0 || index >= film_count()) return nullptr;
    const FrontendFileListNode *node = g_filmRoomFilmList->first;
    for (int32_t i = 0; node && i < index; i++) node = node->next;
    return node ? node->name : nullptr;
}

// One flag per listed film, found when the list is built: a damaged film is told apart in the
// list before the player tries it, and named in the log once per list.
static uint8_t *s_filmDamaged;

// The pointer is cleared as well as freed, because FilmRoom_IsFilmDamaged reads null as "nothing
// marked".
static void forget_damage(void)
{
    free(s_filmDamaged);
    s_filmDamaged = nullptr;
}

// A folder with a film's name is no film the list can show; the log names it, and it is left be.
static int name_folder(void *, const KelvoVfsGlobEntry *entry)
{
    if (entry->is_folder) Kelvo_LogWarn(CHANNEL, "film\\%s is a folder, not a film; it is not listed", entry->name);
    return 1;
}

// Must run right after the list is built: the flags are sized by its count and follow its order.
// With no films, or when the allocation fails, the flags stay null and no film is marked.
static void check_films(void)
{
    // This pass collects nothing; it is here so that name_folder can log the folders that match
    // the pattern.
    File_Glob(USER_ROOT, FILM_PATTERN, KELVO_VFS_GLOB_FOLDERS | KELVO_VFS_GLOB_IGNORE_CASE, name_folder, nullptr);
    forget_damage();
    const int32_t count = film_count();
    if (count <= 0 || !(s_filmDamaged = (uint8_t *)calloc((size_t)count, 1))) return;
    const FrontendFileListNode *node = g_filmRoomFilmList->first;
    for (int32_t i = 0; node && i < count; i++, node = node->next) {
        char path[FILM_FILE_PATH_BYTES], reason[96];
        // A name too long for the buffer stays unmarked; FilmRoom_SelectedFilmPath refuses the
        // same name later, so it cannot be played or deleted either.
        if (snprintf(path, sizeof path, "film\\%s", node->name) >= (int)sizeof path) continue;
        if (Film_CheckHeader(path, reason, sizeof reason)) continue;
        s_filmDamaged[i] = 1;
        Kelvo_LogWarn(CHANNEL, "film %s is damaged: %s; it is marked in the list and does not play", path, reason);
    }
}

int FilmRoom_IsFilmDamaged(int32_t index)
{
    // The null test comes first, and the bounds tests keep a stale index from reading past the
    // flags.
    return s_filmDamaged && index >= 0 && index < film_count() && s_filmDamaged[index];
}

// Selection and scroll offset are left as they are, so callers reset them: an old index may name
// another film in the new list, or none.
static void rebuild_list(void)
{
    FrontendFileList_Free(g_filmRoomFilmList);
    g_filmRoomFilmList = FrontendFileList_BuildSorted(USER_ROOT, FILM_PATTERN);
    check_films();
}

int FilmRoom_SelectedFilmPath(char *out, int32_t capacity)
{
    if (capacity <= 0) return 0;
    // Emptied before the first test that can fail, so a caller that ignores the result still holds
    // an empty path.
    out[0] = 0;
    const char *name = film_name(g_filmRoomSelectedFilmIndex);
    if (!name) return 0;
    const int n = snprintf(out, (size_t)capacity, "film\\%s", name);
    // snprintf returns the length it wanted without the terminator, so a length equal to the
    // capacity has already lost a character: "film\a.flm" is 10 long and needs 11 bytes.
    if (n < 0 || n >= capacity) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

// From the next call on, FilmRoom_Update passes control to carry_out_pending_action, which waits
// for the bar to shut.
static void close_right_bar(int32_t action)
{
    play_sound("panelarm");
    g_frontendRightBarAnimState = SIDEBAR_CLOSING;
    g_filmRoomPendingAction = action;
}

// ---- The film list

// The shown name: the file name without its last four characters (".flm").
static void shown_name(const char *name, char *out, size_t capacity)
{
    const size_t n = strlen(name);
    // "raid01.flm" has 10 characters, so 6 are printed: "raid01". A name shorter than four
    // characters gives an empty text.
    snprintf(out, capacity, "%.*s", (int)(n >= 4 ? n - 4 : 0), name);
}

int FilmRoom_DrawFilmList(void)
{
    FrontendDraw_AddDirtyRect(&k_listArea);
    const int32_t count = film_count();
    if (count > FILM_ROOM_ROWS)
        g_filmRoomListScrollOffset = FrontendScrollbar_Draw(&k_scrollRect, g_filmRoomListScrollOffset, count, 0,
                                                            SCROLL_PAGE, g_colorNavy, SCROLL_ID);
    // Brings the offset back to the top when the list has become shorter than it; with no films it
    // becomes 0 too.
    if (g_filmRoomListScrollOffset < 0 || g_filmRoomListScrollOffset >= count) g_filmRoomListScrollOffset = 0;
    int32_t cx = 0, cy = 0;
    FrontendCursor_GetPos(&cx, &cy);
    const int double_click = FrontendMouse_GetLeftDblClick() || FrontendMouse_GetRightDblClick();
    const int held = FrontendMouse_GetLeftDown() || FrontendMouse_GetRightDown();
    int picked = 0;
    FrontendRect row = k_firstRow;
    const FrontendFileListNode *node = g_filmRoomFilmList ? g_filmRoomFilmList->first : nullptr;
    for (int32_t i = 0; node && i < g_filmRoomListScrollOffset; i++) node = node->next;
    for (int32_t r = 0; node && r < FILM_ROOM_ROWS; r++, node = node->next) {
        // Position in the whole list, not on the screen: offset 3 and row 2 give film 5.
        const int32_t index = g_filmRoomListScrollOffset + r;
        const int under = FrontendDraw_PointInRect(&row, cx, cy);
        // A held button is enough to select, so dragging over the rows moves the selection along.
        // The sound plays on a change only; otherwise it would start again on each frame the
        // button stays down.
        if (under && (double_click || held)) {
            if (g_filmRoomSelectedFilmIndex != index) play_sound("jewelsound");
            g_filmRoomSelectedFilmIndex = index;
            // Counts only with the cursor on a row, so a double click elsewhere in the room starts
            // no film.
            picked |= double_click;
        }
        // Green for the selected row wins over yellow under the cursor, and both win over the red
        // of a damaged film, which therefore shows while its row is neither.
        uint32_t colour = under ? g_colorYellow : g_colorPaleBlue;
        if (index == g_filmRoomSelectedFilmIndex) colour = g_colorGreen;
        char text[FRONTEND_DIALOG_TEXT_BYTES];
        shown_name(node->name, text, sizeof text);
        if (FilmRoom_IsFilmDamaged(index)) {
            const size_t n = strlen(text);
            // Written over the terminator with the space that is left, so a very long name cuts
            // the mark short instead of overrunning the buffer.
            snprintf(text + n, sizeof text - n, " (damaged)");
            if (!under && index != g_filmRoomSelectedFilmIndex) colour = g_colorRed;
        }
        FrontendText_DrawAlignedInRect(FONT_LIST, text, &row, 0, 1, colour);
        FrontendDraw_RectOffsetXY(&row, 0, FILM_ROOM_ROW_STEP);
    }
    return picked;
}

// ---- Load and delete

static int strip_button(const FrontendRect *rect, const char *normal, const char *pressed, int32_t label, int32_t slot)
{
    const int click = FrontendButton_DrawSpriteHitTest(rect, normal, pressed, nullptr, 0, 0, slot, "settingsound") != 0;
    int32_t cx = 0, cy = 0;
    FrontendCursor_GetPos(&cx, &cy);
    // The label takes the top 12 pixels of the button, 351 to 363 for both, while the hover colour
    // follows the whole button.
    const FrontendRect top = {rect->x0, rect->y0, rect->x1, rect->y0 + 12};
    FrontendText_DrawCentered(FONT_LABEL, FrontendString_Get(label), &top,
                              FrontendDraw_PointInRect(rect, cx, cy) ? g_colorYellow : g_colorPaleBlue);
    return click;
}

// A dialog without a "no" text. The state changes only if the dialog really opened, so the room
// never waits for an answer that cannot come.
static void tell(const char *line1, const char *line2)
{
    if (FrontendDialog_BeginConfirmDialog(line1, line2, nullptr, FrontendString_Get(STRING_YES), nullptr))
        g_filmRoomDialog = FILM_ROOM_TELLING;
}

static void ask_delete(void)
{
    // The path serves as a test here; delete_selected builds it again when the answer arrives.
    char path[FILM_FILE_PATH_BYTES];
    // Nothing outside the list, and no name whose path would be cut short, is ever removed.
    if (!FilmRoom_SelectedFilmPath(path, sizeof path)) return;
    if (FrontendDialog_BeginConfirmDialog(FrontendString_Get(STRING_DELETE_1), FrontendString_Get(STRING_DELETE_2),
                                          FrontendString_Get(STRING_DELETE_3), FrontendString_Get(STRING_YES),
                                          FrontendString_Get(STRING_NO)))
        g_filmRoomDialog = FILM_ROOM_ASKING_DELETE;
}

static void delete_selected(void)
{
    char path[FILM_FILE_PATH_BYTES];
    if (!FilmRoom_SelectedFilmPath(path, sizeof path)) return;
    if (File_Remove(USER_ROOT, path) != 0) {
        // The list stays as it is: the file is still there, or the folder cannot be read.
        Kelvo_LogError(CHANNEL, "Failed to delete the film '%s'", path);
        tell("The film could not be deleted.", "It may be read-only or in use.");
        return;
    }
    // The rows behind the removed film move up by one, so the old index would select a film the
    // player did not choose.
    g_filmRoomSelectedFilmIndex = 0;
    g_filmRoomListScrollOffset = 0;
    rebuild_list();
    // With the last film gone the film panel must go too: this state runs it shut, and
    // FilmRoom_UpdateRightBarAnimation then opens the empty panel.
    if (film_count() == 0) {
        play_sound("panelarm");
        g_frontendRightBarAnimState = SIDEBAR_SWITCH_A;
    }
}

// The answer of a confirmation that closed since the last room frame.
static void collect_dialog(void)
{
    int32_t answer = 0;
    if (g_filmRoomDialog == FILM_ROOM_NO_DIALOG || !FrontendDialog_TakeConfirmDialogResult(&answer)) return;
    const int32_t dialog = g_filmRoomDialog;
    // Cleared before the deletion, not after: a failed deletion opens a message through tell,
    // whose FILM_ROOM_TELLING would otherwise be overwritten.
    g_filmRoomDialog = FILM_ROOM_NO_DIALOG;
    if (dialog == FILM_ROOM_ASKING_DELETE && answer == 1) delete_selected();
}

int FilmRoom_DrawLoadDeleteButtons(void)
{
    // Collected first, so a finished question no longer blocks the delete button drawn below. This
    // may delete a film and rebuild the list in the middle of a frame.
    collect_dialog();
    const int load = strip_button(&k_loadRect, "loadsetting", "loadsetting", STRING_LOAD, BUTTON_LOAD);
    if (strip_button(&k_deleteRect, "deletesetting", "deletesettingd", STRING_DELETE, BUTTON_DELETE) &&
        g_filmRoomDialog == FILM_ROOM_NO_DIALOG)
        ask_delete();
    return load;
}

// ---- The right bar

static void bar_sprite(char *out, size_t capacity)
{
    snprintf(out, capacity, "rightbar%d", (int)g_frontendRightBarPanelIndex);
}

int FilmRoom_UpdateRightBarAnimation(void)
{
    char sprite[16];
    bar_sprite(sprite, sizeof sprite);
    // The step changes the state through its pointer, so the old value is kept to tell a finished
    // switch from a finished opening or closing.
    const int32_t before = g_frontendRightBarAnimState;
    FrontendRect at;
    if (FrontendSidebar_GetRect(sprite, 1, &at)) FrontendDraw_AddDirtyRect(&at);
    if (!FrontendSidebar_Step(sprite, 1, &g_frontendRightBarAnimState) || before != SIDEBAR_SWITCH_A) return 1;
    // The switch has run the film panel shut: the empty panel opens in its place.
    g_frontendRightBarAnimState = SIDEBAR_OPENING;
    g_frontendRightBarPanelIndex = PANEL_NO_FILMS;
    FrontImage_SetSpriteFrame("rightbar1", 0);
    play_sound("panelarm");
    // On the empty panel "back" sits in place 9, where "connect" was, instead of place 8; the
    // cursor is put 10 pixels inside it.
    const FrontendRect &back = g_frontendSidebarButtonRects[9];
    FrontendCursor_SetPos(back.x0 + 10, back.y0 + 10);
    return 1;
}

static int bar_button(int32_t rect, const char *sprite, int32_t hover, int32_t slot)
{
    return FrontendButton_DrawSpriteWithHoverText(&g_frontendSidebarButtonRects[rect], sprite, sprite,
                                                  FrontendString_Get(hover), g_colorPaleBlue, g_colorLightBlue, slot,
                                                  "jewelsound");
}

// ---- The room

static void draw_backdrop(void)
{
    FrontImage_DrawSpriteOpaque(BACKGROUND, 0, 0);
    FrontImage_DrawSprite("settingbar", 57, 348);
}

static void set_up(void)
{
    // The skip holds for one entry: cleared here, it lets the movie play on the next visit.
    g_skipFrontendEntryMovie = 0;
    g_filmRoomEntryMoviePending = 0;
    g_filmRoomPendingAction = FILM_ROOM_NO_ACTION;
    g_filmRoomDialog = FILM_ROOM_NO_DIALOG;
    g_frontendLeftBarAnimState = SIDEBAR_CLOSED;
    g_frontendRightBarAnimState = SIDEBAR_OPENING;
    g_filmRoomListScrollOffset = 0;
    g_filmRoomSelectedFilmIndex = 0;
    // Must come before the panel is chosen, since film_count reads the new list.
    rebuild_list();
    g_frontendRightBarPanelIndex = film_count() > 0 ? PANEL_FILMS : PANEL_NO_FILMS;
    char sprite[16];
    bar_sprite(sprite, sizeof sprite);
    FrontImage_SetSpriteFrame(sprite, 0);
    FrontendText_SetGlyphGradientBg(g_colorNearBlack);
    FrontImage_RegisterResourceDefault("frontres\\combat\\multiplayer.bmp", BACKGROUND);
    draw_backdrop();
    // The off-screen surface needs the same picture, because dirty rectangles are restored from
    // it.
    if (FrontendDisplay_LockOffscreenSurface()) {
        draw_backdrop();
        FrontendDisplay_UnlockOffscreenSurface(1);
    }
    play_sound("panelarm");
}

// Roster entry 0 is the pilot, the only player of a film.
static void seat_pilot_alone(void)
{
    // The pilot record starts with the name, so its first bytes are the name field.
    memcpy(g_mpRoster[0].pilotName, g_pilotData.bytes, sizeof g_mpRoster[0].pilotName);
    g_mpRoster[0].networkPlayerId = 1;
    g_mpRoster[0].pilotRank = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_RANK);
}

static void play_selected(void)
{
    // Nothing is selected, so there is nothing to play and the room is left for the concourse.
    if (!film_name(g_filmRoomSelectedFilmIndex)) {
        g_filmFilePath[0] = 0;
        FrontendScreen_SetCallbacks(Concourse_Update, Concourse_Exit);
        return;
    }
    KelvoVfsFile *film = nullptr;
    if (FilmRoom_SelectedFilmPath(g_filmFilePath, sizeof g_filmFilePath))
        film = File_Open(USER_ROOT, g_filmFilePath, "rb");
    if (!film) {
        // Gone since the list was read (or unnameable): back to the list. The path goes too, so
        // that no later flight takes itself for this film's playback.
        g_filmFilePath[0] = 0;
        g_frontendRightBarAnimState = SIDEBAR_OPENING;
        g_filmRoomPendingAction = FILM_ROOM_NO_ACTION;
        play_sound("panelarm");
        return;
    }
    // Opening was only a probe that the file is still there; the flight gets the path, not this
    // handle.
    File_Close(film);
    if (FilmRoom_IsFilmDamaged(g_filmRoomSelectedFilmIndex)) {
        // Its header already told that it cannot play: the player hears why, and stays here.
        char shown[FRONTEND_DIALOG_TEXT_BYTES];
        shown_name(film_name(g_filmRoomSelectedFilmIndex), shown, sizeof shown);
        g_filmFilePath[0] = 0;
        g_frontendRightBarAnimState = SIDEBAR_OPENING;
        g_filmRoomPendingAction = FILM_ROOM_NO_ACTION;
        play_sound("panelarm");
        tell("This film is damaged and cannot be played:", shown);
        return;
    }
    seat_pilot_alone();
    // The snapshot taken at launch holds this 0 too, so a film that ends with result 2 is not
    // debriefed as a tour mission.
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG, 0);
    g_frontendMissionSessionMode = SESSION_SINGLE;
    FrontendScreen_SetCallbacks(FlightLoading_GetReadyScreen, nullptr);
}

static void carry_out_pending_action(void)
{
    FilmRoom_UpdateRightBarAnimation();
    // The action waits here, call after call, until both bars are shut. play_selected may refuse
    // the film, and then it reopens the bar and clears the action.
    if (g_frontendLeftBarAnimState != SIDEBAR_CLOSED || g_frontendRightBarAnimState != SIDEBAR_CLOSED) return;
    if (g_filmRoomPendingAction == FILM_ROOM_LEAVE) {
        g_filmFilePath[0] = 0;
        FrontendScreen_SetCallbacks(Concourse_Update, Concourse_Exit);
        return;
    }
    play_selected();
}

static void draw_room(void)
{
    FrontendDraw_AddDirtyRect(&k_titleRect);
    FrontendText_DrawCentered(FONT_LIST, FrontendString_Get(STRING_TITLE), &k_titleRect, g_colorLightBlue);
    const int films = film_count() > 0;
    if (films && FilmRoom_DrawFilmList()) close_right_bar(FILM_ROOM_PLAY);
    FilmRoom_UpdateRightBarAnimation();
    // The bar's buttons exist only while it stands fully open, so nothing can be clicked on a
    // moving panel.
    if (g_frontendRightBarAnimState == SIDEBAR_OPEN) {
        const int with_films = g_frontendRightBarPanelIndex == PANEL_FILMS;
        if (bar_button(with_films ? 8 : 9, "back", STRING_BACK, BUTTON_BACK))
            close_right_bar(FILM_ROOM_LEAVE);
        else if (with_films && bar_button(9, "connect", STRING_PLAY, BUTTON_PLAY))
            close_right_bar(FILM_ROOM_PLAY);
    }
    // Load does the same as "connect". The count is read again because the call may just have
    // deleted the last film, and the action test keeps an earlier request of this frame from being
    // replaced.
    if (FilmRoom_DrawLoadDeleteButtons() && film_count() > 0 && g_filmRoomPendingAction == FILM_ROOM_NO_ACTION)
        close_right_bar(FILM_ROOM_PLAY);
}

int FilmRoom_Update(int32_t frame_counter)
{
    if (frame_counter == 0 && !g_filmRoomEntryMoviePending) {
        if (!g_skipFrontendEntryMovie && Movie_Play("pod", 1)) {
            // The next call sets the room up whatever its frame counter says, since the branch
            // below tests this flag.
            g_filmRoomEntryMoviePending = 1;
            return 0;
        }
        set_up();
    } else if (g_filmRoomEntryMoviePending) {
        set_up();
    }
    if (g_filmRoomPendingAction != FILM_ROOM_NO_ACTION) {
        carry_out_pending_action();
        return 0;
    }
    draw_room();
    return Frontend_HandleEscapeQuit(FRONTEND_CALLER_ROOM) == 1;
}

void FilmRoom_Exit(int32_t)
{
    // The chosen film's path was copied into g_filmFilePath, so the list can go before the flight
    // starts.
    FrontImage_FreeResourceByName(BACKGROUND);
    Frontend_ResetScrollableControls();
    FrontendFileList_Free(g_filmRoomFilmList);
    g_filmRoomFilmList = nullptr;
    forget_damage();
}
