// The joystick action dictionary, its binding row and the picker modal.
#include "options/joystick_actions.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_draw.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "gamedata/linez.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "options/game_config.h"
#include "options/options_datapad.h"
#include "platform/kelvo.h"

JoystickActionEntry g_joystickEntries[JOYSTICK_ACTION_ENTRIES];
int32_t g_joystickEntryCount;
// Points at the caller's own binding, which has to stay valid from the opening until the modal
// closes.
int16_t *g_configJoystickActionPickerBoundActionCode;
int32_t g_configJoystickActionPickerSelectedIndex;
uint32_t g_configJoystickActionPickerPanelColor;
// Half of a handshake with the completed flag. Opening sets this one, the modal's cleanup sets the
// other, and the next Config_RunJoystickActionPicker call clears both and returns 1.
int32_t g_configJoystickActionPickerRunActive;
int32_t g_configJoystickActionPickerCompleted;
uint32_t g_configJoystickActionPickerSavedGlyphGradientBg;

// The list geometry fits the row count: 19 rows of LIST_STEP 15 take 285 pixels, from LIST_Y0 105
// to PANEL_Y1 390. Row buttons use the ids from 51 to 69.
enum {
    STRING_UNBOUND = 303,
    LABEL_SIZE = 15,
    VALUE_SIZE = 12,
    ROW_STEP = 20,
    PANEL_X0 = 120,
    PANEL_Y0 = 90,
    PANEL_X1 = 520,
    PANEL_Y1 = 390,
    LIST_Y0 = 105,
    LIST_X1 = 500,
    LIST_STEP = 15,
    FIRST_ENTRY_BUTTON = 51,
    PICKER_SCROLL_ID = 2,
    KEY_ESCAPE = 27,
};

// Clears variables and nothing more: an open modal is not closed and the saved glyph gradient is
// not put back.
void Config_ResetJoystickActionPicker(void)
{
    memset(g_joystickEntries, 0, sizeof g_joystickEntries);
    g_joystickEntryCount = 0;
    g_configJoystickActionPickerBoundActionCode = nullptr;
    g_configJoystickActionPickerSelectedIndex = 0;
    g_configJoystickActionPickerPanelColor = 0;
    g_configJoystickActionPickerRunActive = 0;
    g_configJoystickActionPickerCompleted = 0;
    g_configJoystickActionPickerSavedGlyphGradientBg = 0;
}

// ---- The dictionary ----------------------------------------------------------------------------

// Up to the next space (or the end) into a field of `capacity` bytes, cut and terminated; the
// text after the space comes back.
static const char *take_word(const char *text, char *out, size_t capacity)
{
    const char *space = strchr(text, ' ');
    const size_t length = space ? (size_t)(space - text) : strlen(text);
    // Capacity must be at least 1, or the subtraction wraps around.
    const size_t kept = length < capacity - 1 ? length : capacity - 1;
    memcpy(out, text, kept);
    out[kept] = 0;
    // Skips exactly one space, so two in a row produce an empty field. The return value starts
    // after the whole word even when the copy was cut, so the cut part never spills into the next
    // field.
    return space ? space + 1 : text + length;
}

// The line "128 ALT_A Fire" gives code 128, name "ALT_A" and description "Fire". Text that does
// not start with a number gives code 0, and a name longer than 19 characters is cut.
void Config_ParseJoystickActionLine(const char *line, JoystickActionEntry *out)
{
    memset(out, 0, sizeof *out);
    char code[16];
    const char *rest = take_word(line, code, sizeof code);
    out->code = (int16_t)strtol(code, nullptr, 10);
    rest = take_word(rest, out->name, sizeof out->name);
    Kelvo_CopyString(out->description, sizeof out->description, rest);
}

// One line of at most 127 characters without its line end; the rest of a longer line is
// skipped, so one file line stays one entry. 0 at the end of the file.
static int read_line(KelvoVfsFile *file, char line[JOYSTICK_ACTION_LINE_CHARS + 2])
{
    // The buffer holds 127 characters plus a line end and the terminator.
    if (!File_ReadLine(file, line, JOYSTICK_ACTION_LINE_CHARS + 2)) return 0;
    size_t n = strlen(line);
    // 128 characters with no newline at the end mean that more of this line is waiting. It is read
    // away in pieces up to the newline; otherwise the remainder would come back as the next entry.
    if (n > JOYSTICK_ACTION_LINE_CHARS && line[n - 1] != '\n') {
        char rest[256];
        while (File_ReadLine(file, rest, sizeof rest)) {
            const size_t m = strlen(rest);
            if (m == 0 || rest[m - 1] == '\n') break;
        }
        line[JOYSTICK_ACTION_LINE_CHARS] = 0;
        n = JOYSTICK_ACTION_LINE_CHARS;
    }
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    if (n > JOYSTICK_ACTION_LINE_CHARS) line[JOYSTICK_ACTION_LINE_CHARS] = 0;
    return 1;
}

int32_t Config_LoadJoystickActionDictionary(void)
{
    KelvoVfsFile *file = File_Open(0, "joystick.txt", "r");
    if (!file) return 0;
    char line[JOYSTICK_ACTION_LINE_CHARS + 2];
    int32_t count = 0;
    // The count is tested before reading, so entry 128 is never written. A blank line still takes
    // an entry, with code 0 and empty texts, which keeps entry numbers in step with file lines.
    while (count < JOYSTICK_ACTION_ENTRIES && read_line(file, line))
        Config_ParseJoystickActionLine(Linez_ResolveString(line), &g_joystickEntries[count++]);
    File_Close(file);
    // Entries past the new count may still hold text from an earlier load; the count is what hides
    // them.
    g_joystickEntryCount = count;
    return 1;
}

int32_t Config_FindJoystickAction(int16_t code)
{
    int32_t found = -1;
    // Runs to the end on purpose: a code on both the third and seventh lines yields entry 6.
    for (int32_t i = 0; i < g_joystickEntryCount; i++)
        if (g_joystickEntries[i].code == code) found = i;  // the last match wins
    return found;
}

// ---- The binding row ---------------------------------------------------------------------------

void Config_JoystickBindingText(int16_t code, char *out, size_t capacity)
{
    if (!out || capacity == 0) return;
    const int32_t entry = Config_FindJoystickAction(code);
    // Covers two cases at once: -1 for a code not found, and entry 0, which stands for no action.
    if (entry <= 0)
        Kelvo_CopyString(out, capacity, FrontendString_Get(STRING_UNBOUND));
    else
        snprintf(out, capacity, "%s: %s", g_joystickEntries[entry].name, g_joystickEntries[entry].description);
}

int32_t Config_DrawJoystickBindingRow(int16_t *code, const char *label, int32_t *row_y, int32_t *row_index,
                                      uint8_t *key, int32_t button_id)
{
    // Compared before *row_index moves on below, so rows have to be drawn in the order the cursor
    // counts them.
    const int selected = *row_index == g_menuCursorRow;
    const int32_t cx = g_configMenuCenterX;
    // Subtracting the measured width right-aligns the label, with its right edge 110 pixels left
    // of the menu's centre.
    FrontendText_Draw(LABEL_SIZE, label, cx - FrontendText_MeasureWidth(label, LABEL_SIZE) - 110, *row_y,
                      selected ? g_colorGreen : g_colorLightBlue);
    int32_t activated = 0;
    if (selected && key && *key == NAV_KEY_ENTER) {
        // The Enter is used up here: the queued characters are dropped and the key is cleared, so
        // a row drawn later in the frame with the same key variable does not react to it as well.
        Keyboard_FlushCharBuffer();
        *key = NAV_KEY_NONE;
        activated = 1;
    }
    // A code the dictionary lacks is shown unbound but kept: a missing file must not wipe it.
    char text[JOYSTICK_ACTION_NAME_BYTES + JOYSTICK_ACTION_DESCRIPTION_BYTES + 4];
    Config_JoystickBindingText(*code, text, sizeof text);
    const int32_t button = FrontendButton_DrawMenuButton(cx - 90, *row_y + 3, text, VALUE_SIZE, g_colorPaleBlue,
                                                         button_id, 0, "settingsound");
    *row_y += ROW_STEP;
    *row_index += 1;
    return activated | button;
}

// ---- The picker --------------------------------------------------------------------------------

int32_t Config_RunJoystickActionPicker(const char *title, int16_t *code)
{
    // While the modal is open, each call just waits for the completed flag. The title and code
    // arguments matter only in the call that opens it.
    if (g_configJoystickActionPickerRunActive) {
        if (!g_configJoystickActionPickerCompleted) return 0;
        g_configJoystickActionPickerCompleted = 0;
        g_configJoystickActionPickerRunActive = 0;
        return 1;
    }
    g_configJoystickActionPickerCompleted = 0;
    // Saved before the change, so both the failure path below and the modal's cleanup can restore
    // it.
    g_configJoystickActionPickerSavedGlyphGradientBg = FrontendText_GetGlyphGradientBg();
    FrontendText_SetGlyphGradientBg(FrontendDisplay_PackRGB(16, 16, 32));
    // draw_panel reads the title from this shared buffer on the modal's first frame, so nothing
    // may overwrite it before then.
    Kelvo_CopyString(g_frontendScratchBuffer, sizeof g_frontendScratchBuffer, title ? title : "");
    g_configJoystickActionPickerBoundActionCode = code;
    FrontendRect whole = {0, 0, 640, 480};
    if (FrontendScreen_BeginModalWithCleanup(Config_JoystickActionPickerUpdate, &whole,
                                             Config_CleanupJoystickActionPickerModal)) {
        // Set only once the modal has really begun, because the cleanup does nothing while this is
        // 0.
        g_configJoystickActionPickerRunActive = 1;
    } else {
        // No modal means no cleanup to rely on, so the gradient and clip are restored here. The
        // run flag stays 0, and the next call tries to open again.
        FrontendText_SetGlyphGradientBg(g_configJoystickActionPickerSavedGlyphGradientBg);
        FrontendDisplay_ResetScreenClipRect();
    }
    return 0;
}

static void draw_panel(void)
{
    FrontendRect panel;
    FrontendDraw_RectAssign(&panel, PANEL_X0, PANEL_Y0, PANEL_X1, PANEL_Y1);
    // Each translucent pass lets less of the background through.
    for (int i = 0; i < 4; i++) FrontendDraw_FillRectTranslucent(&panel, 0, 0, g_configJoystickActionPickerPanelColor);
    FrontendFrame_DrawSpriteBorder(&panel);
    FrontendRect band;
    // The title band spans y 90 to 104, the rule lies on 104 and the list starts at 105, so list
    // rows do not cover the title.
    FrontendDraw_RectAssign(&band, PANEL_X0, PANEL_Y0, PANEL_X1, PANEL_Y0 + 14);
    FrontendText_DrawCentered(VALUE_SIZE, g_frontendScratchBuffer, &band, g_colorLightBlue);
    FrontendDraw_Line(130, 104, 510, 104, g_colorLightBlue);
}

// The code written through the pointer (when there is one).
static void pick(int16_t code)
{
    // With no pointer the picker still closes on a choice, but nothing is stored.
    if (g_configJoystickActionPickerBoundActionCode) *g_configJoystickActionPickerBoundActionCode = code;
}

int Config_JoystickActionPickerUpdate(int32_t frame)
{
    // First frame: resets scroll and selection, then paints the static panel once; later frames
    // redraw just the scroll bar and the rows.
    if (frame == 0) {
        g_configJoystickActionPickerPanelColor = FrontendDisplay_PackRGB(32, 32, 64);
        g_configMenuScrollIndex = 0;
        g_configJoystickActionPickerSelectedIndex = 0;
        const int32_t found = g_configJoystickActionPickerBoundActionCode
                                  ? Config_FindJoystickAction(*g_configJoystickActionPickerBoundActionCode)
                                  : -1;
        // The bound entry starts as the first visible row; an unknown code leaves both at 0.
        if (found >= 0) g_configJoystickActionPickerSelectedIndex = g_configMenuScrollIndex = found;
        // Drops characters typed before opening, such as the Enter that activated the row, which
        // could otherwise be read as a choice.
        Keyboard_FlushCharBuffer();
        draw_panel();
        // The panel is painted a second time on the offscreen surface, since no later frame
        // repaints it.
        if (FrontendDisplay_LockOffscreenSurface()) {
            draw_panel();
            FrontendDisplay_UnlockOffscreenSurface(1);
        }
    }
    const FrontendRect bar = {LIST_X1 + 1, LIST_Y0, PANEL_X1, PANEL_Y1};
    // Drawn before the rows because it returns the scroll position they use in this same frame.
    g_configMenuScrollIndex = FrontendScrollbar_Draw(&bar, g_configMenuScrollIndex, g_joystickEntryCount, 0, 5,
                                                     g_colorNavy, PICKER_SCROLL_ID);
    const FrontendRect list = {PANEL_X0, LIST_Y0, LIST_X1, PANEL_Y1};
    // Long descriptions are cut at x 500, short of the scroll bar that begins at 501.
    FrontendDisplay_SetScreenClipRect640x480(&list);
    int closed = 0;
    for (int32_t i = 0; i < JOYSTICK_PICKER_ROWS && !closed; i++) {
        const int32_t index = g_configMenuScrollIndex + i;
        // Ends the list early when fewer than 19 entries remain below the scroll position.
        if (index < 0 || index >= g_joystickEntryCount) break;
        const JoystickActionEntry &e = g_joystickEntries[index];
        char text[JOYSTICK_ACTION_NAME_BYTES + JOYSTICK_ACTION_DESCRIPTION_BYTES + 8];
        // The longest result is 1 + 19 + 2 + 1 + 127 characters plus the terminator, 151 bytes,
        // which fits the buffer of 156.
        snprintf(text, sizeof text, "%c%s: %c%s", 2, e.name, 1, e.description);
        const uint32_t colour = index == g_configJoystickActionPickerSelectedIndex ? g_colorGreen : g_colorPaleBlue;
        // The button id follows the visible row, not the entry, so it stays the same while the
        // list scrolls.
        if (FrontendButton_DrawMenuButton(PANEL_X0 + 2, LIST_Y0 + LIST_STEP * i, text, VALUE_SIZE, colour,
                                          FIRST_ENTRY_BUTTON + i, 0, "settingsound")) {
            pick(e.code);
            closed = 1;
        }
    }
    // Comes before every return below, so the list's clip never outlives the frame.
    FrontendDisplay_ResetScreenClipRect();
    if (closed) return 1;
    const int32_t code = Config_ReadJoystickActionPickerKey();
    // Tested ahead of the lookup: Escape leaves the binding unchanged, and an entry with code 27
    // can be chosen only by a click.
    if (code == KEY_ESCAPE) return 1;
    if (code == 0) return 0;
    const int32_t found = Config_FindJoystickAction((int16_t)code);
    // A key whose code the dictionary lacks is ignored and the picker stays open.
    if (found < 0) return 0;
    if (g_gameConfig.sfx_datapad) Config_PlayInterfaceSound("settingsound");
    g_configMenuScrollIndex = found;
    pick((int16_t)code);
    return 1;
}

void Config_CleanupJoystickActionPickerModal(void)
{
    // Without a run in progress there is no saved gradient to restore, so nothing is touched.
    if (!g_configJoystickActionPickerRunActive) return;
    FrontendText_ResetGlyphScratch();
    FrontendText_SetGlyphGradientBg(g_configJoystickActionPickerSavedGlyphGradientBg);
    FrontendDisplay_ResetScreenClipRect();
    // The run flag is left set, so the next Config_RunJoystickActionPicker call can report the
    // close once and clear both.
    g_configJoystickActionPickerCompleted = 1;
}

// ---- Keys --------------------------------------------------------------------------------------

enum { VK_SHIFT = 16, VK_CONTROL = 17, VK_ALT = 18, VK_F1 = 112 };

// The first of `count` keys from `first` held: its offset, or -1.
static int32_t held_in(int32_t first, int32_t count)
{
    // With several keys held the lowest wins: for B and D in a scan from 'A', the result is 1.
    for (int32_t i = 0; i < count; i++)
        if (Keyboard_IsKeyDown(first + i)) return i;
    return -1;
}

int32_t Config_ReadJoystickActionPickerKey(void)
{
    int32_t i;
    // Modifiers are tested in the order Alt, Shift, Control and each branch returns, so Ctrl+Alt+5
    // counts as Alt+5, code 154 + 5 = 159. Alt+C gives 128 + 2 = 130.
    if (Keyboard_IsKeyDown(VK_ALT)) {
        if (Keyboard_IsKeyDown(192)) return 234;
        if ((i = held_in('A', 26)) >= 0) return 128 + i;
        if ((i = held_in('0', 10)) >= 0) return 154 + i;
        return Keyboard_DequeueChar() & 0xFF;
    }
    if (Keyboard_IsKeyDown(VK_SHIFT)) {
        // Shift+F2 gives 208. Other shifted keys come from the character queue, where a letter is
        // already a capital.
        if ((i = held_in(VK_F1, 12)) >= 0) return 207 + i;
        return Keyboard_DequeueChar() & 0xFF;
    }
    if (Keyboard_IsKeyDown(VK_CONTROL)) {
        // Control with a digit covers 261 to 270; Ctrl+0 is 261.
        if ((i = held_in('0', 10)) >= 0) return 261 + i;
        return Keyboard_DequeueChar() & 0xFF;
    }
    // F1 to F12 give 195 to 206, directly below the shifted range that starts at 207.
    if ((i = held_in(VK_F1, 12)) >= 0) return 195 + i;
    // Up and Down produce no code, and returning here leaves the character queue unread.
    if (Keyboard_IsKeyDown(NAV_KEY_UP) || Keyboard_IsKeyDown(NAV_KEY_DOWN)) return 0;
    // Pairs a virtual-key code with its action code; if several are held, the earlier pair wins.
    static const struct {
        uint8_t key;
        int16_t code;
    } k_named[] = {{37, 164},  {39, 165},  {45, 168},  {46, 169},  {36, 170}, {35, 171},
                   {33, 172},  {34, 173},  {44, 174},  {145, 175}, {20, 177}, {144, 188},
                   {111, 189}, {106, 190}, {109, 191}, {107, 192}, {110, 194}};
    for (const auto &k : k_named)
        if (Keyboard_IsKeyDown(k.key)) return k.code;
    // Numeric pad digits 0 to 9 fill codes 178 to 187, so pad 3 gives 181.
    if ((i = held_in(96, 10)) >= 0) return 178 + i;
    // Reached when no special key is held: an ordinary character is its own code, and 0 means
    // nothing was typed.
    return Keyboard_DequeueChar() & 0xFF;
}
