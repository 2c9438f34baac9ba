/*
 * Reads the medal table and the e-mail list from text files, sorts the messages and draws the
 * inbox. Loading scans the e-mail file twice, first to size one array and then to fill it,
 * stopping at the first message meant for a later mission than the current one. Each entry keeps
 * its file position as its index, which still finds its read state in the pilot record after
 * sorting has moved it. The sort mode lives in that record too. Drawing handles input as it goes:
 * a heading click sorts before the rows are drawn, and a row click changes the message shown below
 * in the same frame.
 */
#include "rooms/frontend_email.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio/frontend_sound.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_draw.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "gamedata/linez.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "rooms/frontend_mission.h"
#include "rooms/room_strings.h"
#include "rooms/rooms.h"

// The front-end strings this room reads by number.
enum { FRONTEND_EMAIL_STRINGS(ROOM_STRING_NAME) };

// Only the first g_medalCount values belong to the latest load; a reload resets the count but does
// not clear the array.
int32_t g_medalValues[FRONTEND_MEDALS];
int32_t g_medalCount;

// One block holding the whole list, allocated by FrontendEmail_LoadList and released by
// FrontendEmail_FreeList under the same tag; null when nothing is loaded.
FrontendEmailEntry *g_frontendEmailEntries;
int32_t g_frontendEmailCount;
// A position in the sorted array, not an entry's `index`, so it must be checked against the count
// before use.
int32_t g_frontendEmailSelectedRow;
int32_t g_frontendEmailScrollOffset;

static const char k_emailTag[] = "EMAIL";
enum { GAME_DATA = 0, MEDAL_LINE_BYTES = 128, EMAIL_LINE_BYTES = 1024 };

// ---- The medal table

int FrontendMedals_LoadTable(void)
{
    // Reset before the open, so a missing file leaves an empty table and not the previous count.
    g_medalCount = 0;
    KelvoVfsFile *file = File_Open(GAME_DATA, "frontres\\medals\\medals.txt", "rb");
    if (!file) return 0;
    char line[MEDAL_LINE_BYTES];
    // The count is tested before the read, so a longer file cannot write past the array. A line
    // that does not start with a number is stored as 0.
    while (g_medalCount < FRONTEND_MEDALS && File_ReadLine(file, line, sizeof line))
        g_medalValues[g_medalCount++] = atoi(line);
    return File_Close(file);
}

// ---- The e-mail list

// The file's next line that is not a comment, its line end removed and its dictionary key
// resolved; 0 at the end of the file.
static int next_text_line(KelvoVfsFile *file, char *line, const char **text)
{
    for (;;) {
        if (!File_ReadLine(file, line, EMAIL_LINE_BYTES)) return 0;
        // The file is opened in binary mode, so a line may end in "\r\n"; both characters have to
        // go before the text can serve as a dictionary key.
        size_t n = strlen(line);
        while (n && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
        // The comment test looks at the raw line, while the callers' test for '*' looks at the
        // resolved text. Blank lines are not skipped and count as fields.
        if (line[0] == '/' && line[1] == '/') continue;
        *text = Linez_ResolveString(line);
        return 1;
    }
}

// Messages are listed in order of availability: one for a later mission ends what is delivered.
static int beyond_the_tour(int32_t availability)
{
    // With mission 7 loaded, a message of availability 7 is listed and one of 8 ends the list.
    // With no mission loaded nothing is held back.
    return g_frontendMissionLoaded && g_currentMissionId < availability;
}

// Must stop by the same rules as read_entry, because its result sizes the array that the second
// pass fills.
static int32_t count_entries(KelvoVfsFile *file)
{
    char line[EMAIL_LINE_BYTES];
    const char *text;
    int32_t count = 0;
    while (next_text_line(file, line, &text)) {
        if (beyond_the_tour(atoi(text))) break;
        count++;
        int ended = 0;
        // Skips sender, subject and body alike up to the '*' line that closes the message.
        while (next_text_line(file, line, &text))
            if (text[0] == '*') {
                ended = 1;
                break;
            }
        if (!ended) break;  // cut off by the end of the file: it still counts
    }
    return count;
}

static void copy_cut(char *out, size_t capacity, const char *text)
{
    // strncpy writes no terminator when the text fills the space, hence the explicit zero in the
    // last byte.
    strncpy(out, text, capacity - 1);
    out[capacity - 1] = 0;
}

enum { ENTRY_NONE, ENTRY_WHOLE, ENTRY_CUT_OFF };

// One entry: none (the file or the tour ends first), whole, or cut off by the end of the file,
// which keeps what it read and ends the list.
static int read_entry(KelvoVfsFile *file, FrontendEmailEntry *entry)
{
    char line[EMAIL_LINE_BYTES];
    const char *text;
    if (!next_text_line(file, line, &text)) return ENTRY_NONE;
    entry->availability = atoi(text);
    if (beyond_the_tour(entry->availability)) return ENTRY_NONE;
    char *fields[2] = {entry->sender, entry->subject};
    const size_t sizes[2] = {sizeof entry->sender, sizeof entry->subject};
    for (int f = 0; f < 2; f++) {
        if (!next_text_line(file, line, &text)) return ENTRY_CUT_OFF;
        // An early '*' relies on the caller's zeroed memory to make the remaining fields empty
        // strings.
        if (text[0] == '*') return ENTRY_WHOLE;  // the rest of the entry stays empty
        copy_cut(fields[f], sizes[f], text);
    }
    size_t used = 0;
    while (next_text_line(file, line, &text)) {
        if (text[0] == '*') return ENTRY_WHOLE;
        // Body lines are joined by '$': "AB" and "CD" become "AB$CD". Empty lines before the first
        // text leave no trace, while a later one gives two '$' in a row. The bounds keep one byte
        // for the terminator, and text beyond that is dropped.
        if (used && used < sizeof entry->body - 1) entry->body[used++] = '$';
        for (const char *c = text; *c && used < sizeof entry->body - 1; c++) entry->body[used++] = *c;
        entry->body[used] = 0;
    }
    return ENTRY_CUT_OFF;
}

void FrontendEmail_FreeList(void)
{
    if (g_frontendEmailEntries) Memory_FreeTagged(k_emailTag, g_frontendEmailEntries);
    g_frontendEmailEntries = nullptr;
    g_frontendEmailCount = 0;
}

// Returns 0 on success and failure alike; g_frontendEmailCount tells whether there are messages.
// The old list is freed first, so a failed load leaves an empty one.
int FrontendEmail_LoadList(void)
{
    FrontendEmail_FreeList();
    char path[64];
    snprintf(path, sizeof path, "%s\\email.txt", "missions");
    KelvoVfsFile *file = File_Open(GAME_DATA, path, "rb");
    if (!file) return 0;
    const int32_t count = count_entries(file);
    // The memory must be zeroed, since read_entry leaves fields untouched when a message ends
    // early. A count of 0 takes the failure path below, which also closes the file.
    FrontendEmailEntry *entries =
        count > 0 ? (FrontendEmailEntry *)Memory_CallocTagged(k_emailTag, (size_t)count, sizeof *entries) : nullptr;
    // The counting pass has moved through the file, so the second pass must start again from the
    // beginning.
    if (!entries || File_Seek(file, 0, SEEK_SET) != 0) {
        if (entries) Memory_FreeTagged(k_emailTag, entries);
        File_Close(file);
        return 0;
    }
    int32_t read = 0;
    while (read < count) {
        FrontendEmailEntry *entry = &entries[read];
        const int got = read_entry(file, entry);
        if (got == ENTRY_NONE) break;
        // The index is the position in the file, fixed before sorting. A cut-off entry is numbered
        // and counted before the loop ends.
        entry->index = read++;
        if (got == ENTRY_CUT_OFF) break;
    }
    File_Close(file);
    g_frontendEmailEntries = entries;
    g_frontendEmailCount = read;
    FrontendEmail_SortEntries();
    return 0;
}

// ---- Read states, kept in the pilot record for the first hundred messages

int32_t FrontendEmail_GetStatus(int32_t index)
{
    // Messages from index 100 on have no slot: they read as 0 here, and FrontendEmail_SetStatus
    // ignores them, so they keep the look of new mail.
    if (index < 0 || index >= FRONTEND_EMAIL_STATUS_SLOTS) return 0;
    return g_pilotData.bytes[PILOT_OFFSET_EMAIL_STATUS + index];
}

void FrontendEmail_SetStatus(int32_t index, int32_t status)
{
    if (index < 0 || index >= FRONTEND_EMAIL_STATUS_SLOTS) return;
    g_pilotData.bytes[PILOT_OFFSET_EMAIL_STATUS + index] = (uint8_t)status;
}

// ---- Sorting

static int32_t sort_mode(void) { return g_pilotData.bytes[PILOT_OFFSET_EMAIL_SORT_MODE]; }

// Does not return 0, so it settles ties in the other orders: index 5 comes before index 3.
static int higher_index_first(const FrontendEmailEntry *a, const FrontendEmailEntry *b)
{
    return a->index > b->index ? -1 : 1;
}

// The even mode's order; the odd mode is its exact reverse.
static int in_mode(int order) { return sort_mode() & 1 ? -order : order; }

static int by_text(const char *x, const char *y, const FrontendEmailEntry *a, const FrontendEmailEntry *b)
{
    const int c = strcmp(x, y);  // byte-wise, as unsigned bytes
    // The tie-break is inside in_mode, so an odd mode reverses equal texts as well.
    return in_mode(c < 0 ? -1 : c > 0 ? 1 : higher_index_first(a, b));
}

int FrontendEmail_CompareByIndex(const void *pa, const void *pb)
{
    return in_mode(higher_index_first((const FrontendEmailEntry *)pa, (const FrontendEmailEntry *)pb));
}

int FrontendEmail_CompareByFrom(const void *pa, const void *pb)
{
    const FrontendEmailEntry *a = (const FrontendEmailEntry *)pa, *b = (const FrontendEmailEntry *)pb;
    return by_text(a->sender, b->sender, a, b);
}

int FrontendEmail_CompareBySubject(const void *pa, const void *pb)
{
    const FrontendEmailEntry *a = (const FrontendEmailEntry *)pa, *b = (const FrontendEmailEntry *)pb;
    return by_text(a->subject, b->subject, a, b);
}

int FrontendEmail_CompareByStatus(const void *pa, const void *pb)
{
    const FrontendEmailEntry *a = (const FrontendEmailEntry *)pa, *b = (const FrontendEmailEntry *)pb;
    const int read_a = FrontendEmail_GetStatus(a->index) == 2, read_b = FrontendEmail_GetStatus(b->index) == 2;
    // Status 2 means read. The even mode puts unread messages first, and the odd mode puts them
    // last.
    return in_mode(read_a != read_b ? (read_a ? 1 : -1) : higher_index_first(a, b));
}

int FrontendEmail_SortEntries(void)
{
    if (!g_frontendEmailEntries) return 0;
    static int (*const k_comparators[4])(const void *, const void *) = {
        FrontendEmail_CompareByIndex, FrontendEmail_CompareByFrom, FrontendEmail_CompareByStatus,
        FrontendEmail_CompareBySubject};
    const int32_t mode = sort_mode();
    // Two modes share each comparator: 4 and 5 both give 2, by status, and the comparators read
    // the low bit for direction. A stored byte above 7 would index past the table, so it leaves
    // the order unchanged.
    if (mode <= 7)
        qsort(g_frontendEmailEntries, (size_t)g_frontendEmailCount, sizeof *g_frontendEmailEntries,
              k_comparators[mode / 2]);
    return 1;
}

// ---- The inbox

enum {
    FONT = 12,
    ROWS = 10,
    ROW_STEP = 15,
    ROW_HEIGHT = 14,
    // The tenth row starts at 80 + 15 * 9 = 215 and ends at 229, just inside the list box's bottom
    // edge of 230.
    FIRST_ROW_Y = 80,
    SCROLL_ID = 5,
    BUTTON_SENDER = 20,
    BUTTON_SUBJECT = 21,
    BUTTON_DATE = 22,
    BUTTON_STATUS = 23,
    DATE_STRING_BASE = 5068,
};

static const FrontendRect k_listBox = {70, 60, 570, 230}, k_messageBox = {70, 232, 570, 412};
static const FrontendRect k_senderHead = {70, 60, 210, 80}, k_statusHead = {210, 60, 250, 80};
static const FrontendRect k_subjectHead = {250, 60, 500, 80}, k_dateHead = {500, 60, 570, 80};

static void outline(const FrontendRect *r) { FrontendDraw_Rect(r, 0, 0, g_colorSlateBlue, 0); }

// Sorts at once, so the rows drawn later in the frame already show the new order.
static void set_mode(int32_t mode)
{
    g_pilotData.bytes[PILOT_OFFSET_EMAIL_SORT_MODE] = (uint8_t)mode;
    FrontendEmail_SortEntries();
}

// A heading's menu button: `first` unless the mode already is that, then `second`.
static void text_heading(const FrontendRect *box, int32_t string, int32_t slot, int32_t first, int32_t second)
{
    outline(box);
    if (FrontendButton_DrawMenuButton(box->x0 + 4, box->y0 + 4, FrontendString_Get(string), FONT, g_colorPaleBlue, slot,
                                      0, "settingsound"))
        set_mode(sort_mode() == first ? second : first);
}

static void centred_sprite_rect(const char *sprite, const FrontendRect *box, int32_t y, FrontendRect *out)
{
    FrontendRect s = {0, 0, 0, 0};
    FrontImage_GetResourceRect(sprite, &s);
    const int32_t w = s.x1 - s.x0, h = s.y1 - s.y0;
    // For a sprite 20 wide in the status column, 210 to 250, x is (460 - 20) / 2 = 220, leaving 10
    // on either side.
    const int32_t x = (box->x0 + box->x1 - w) / 2;
    FrontendDraw_RectAssign(out, x, y, x + w, y + h);
}

static void headings(void)
{
    text_heading(&k_senderHead, STRING_SENDER, BUTTON_SENDER, 2, 3);
    outline(&k_statusHead);
    FrontendRect icon;
    centred_sprite_rect("emailnew", &k_statusHead, k_statusHead.y0 + 2, &icon);
    if (FrontendButton_DrawSpriteHitTest(&icon, "emailnew", "emailnew", FrontendString_Get(STRING_STATUS_TIP), 0, 0,
                                         BUTTON_STATUS, "settingsound"))
        set_mode(sort_mode() == 4 ? 5 : 4);
    text_heading(&k_subjectHead, STRING_SUBJECT, BUTTON_SUBJECT, 6, 7);
    // Date order is index order, with the highest index first in mode 0.
    text_heading(&k_dateHead, STRING_DATE, BUTTON_DATE, 0, 1);
}

static void clipped_text(const char *text, int32_t x0, int32_t x1, int32_t y, uint32_t colour)
{
    const FrontendRect clip = {x0, y, x1, y + ROW_HEIGHT};
    FrontendDisplay_SetScreenClipRect640x480(&clip);
    FrontendText_Draw(FONT, text, x0, y, colour);
    // The clip rectangle is shared display state; left set, it would cut off whatever is drawn
    // next.
    FrontendDisplay_ResetScreenClipRect();
}

static void row(int32_t entry_index, int32_t y, int32_t right)
{
    const FrontendEmailEntry *e = &g_frontendEmailEntries[entry_index];
    int32_t cx = 0, cy = 0;
    FrontendCursor_GetPos(&cx, &cy);
    const FrontendRect hit = {k_listBox.x0, y, right, y + ROW_HEIGHT};
    const int32_t status = FrontendEmail_GetStatus(e->index);
    uint32_t colour = status == 2 ? g_colorSlateBlue : g_colorPaleBlue;
    // The selected row is tested first, so holding the button down on it does not select it again
    // or repeat the sound.
    if (entry_index == g_frontendEmailSelectedRow) {
        colour = g_colorGreen;
    } else if (FrontendDraw_PointInRect(&hit, cx, cy)) {
        colour = g_colorYellow;
        if (FrontendMouse_GetLeftDown() || FrontendMouse_GetRightDown()) {
            g_frontendEmailSelectedRow = entry_index;
            colour = g_colorRed;
            FrontendSound_PlayUISound("settingsound", 1, 0, 255, 127, 63);
        }
    }
    clipped_text(e->sender, 72, 208, y, colour);
    const char *icon = status < 2 ? "emailnew" : "emailread";
    FrontendRect at;
    centred_sprite_rect(icon, &k_statusHead, y, &at);
    FrontImage_DrawSprite(icon, at.x0, at.y0);
    clipped_text(e->subject, 252, 498, y, colour);
    char number[16];
    snprintf(number, sizeof number, "%d", e->index + DATE_STRING_BASE);
    clipped_text(number, 502, right, y, colour);
}

int FrontendEmail_DrawInbox(void)
{
    // A pending page reset selects the first row, so its message is shown and marked read without
    // a click.
    if (g_frontendFamilyPageResetPending) g_frontendEmailSelectedRow = g_frontendEmailScrollOffset = 0;
    outline(&k_listBox);
    headings();
    int32_t right = 567;
    if (g_frontendEmailCount > ROWS) {
        static const FrontendRect bar = {550, 80, 569, 230};
        g_frontendEmailScrollOffset = FrontendScrollbar_Draw(&bar, g_frontendEmailScrollOffset, g_frontendEmailCount, 0,
                                                             5, g_colorNavy, SCROLL_ID);
        // Narrows the rows and their hit areas to stay clear of the scrollbar, which starts at x =
        // 550.
        right = 547;
    }
    for (int32_t r = 0; r < ROWS; r++) {
        const int32_t i = g_frontendEmailScrollOffset + r;
        if (i < 0 || i >= g_frontendEmailCount) break;
        row(i, FIRST_ROW_Y + ROW_STEP * r, right);
    }
    outline(&k_messageBox);
    const int32_t selected = g_frontendEmailSelectedRow;
    // The list may have been freed or reloaded shorter since the row was chosen, so the selection
    // is checked on each draw.
    if (g_frontendEmailEntries && selected >= 0 && selected < g_frontendEmailCount) {
        const FrontendEmailEntry *e = &g_frontendEmailEntries[selected];
        const FrontendRect inside = {k_messageBox.x0 + 2, k_messageBox.y0, k_messageBox.x1 - 2, k_messageBox.y1};
        FrontendText_DrawWrapped(FONT, e->body, &inside, g_colorLightBlue, 3, 0, 1, -1);
        // Showing a message is what marks it read. The rows are already drawn, so its icon changes
        // on the next draw, and a status sort does not move it until the list is sorted again.
        FrontendEmail_SetStatus(e->index, 2);
    }
    return 1;
}
