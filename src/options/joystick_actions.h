// The joystick action picker: the action dictionary read from the game data's "joystick.txt",
// the datapad row that shows what a button is bound to, and a modal list that picks an action
// by a click or by the key that produces its code. The controller screens edit the profiles'
// action tables with them. Game thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    JOYSTICK_ACTION_ENTRIES = 128,
    JOYSTICK_ACTION_NAME_BYTES = 20,
    JOYSTICK_ACTION_DESCRIPTION_BYTES = 128,
    JOYSTICK_ACTION_LINE_CHARS = 127,
    JOYSTICK_PICKER_ROWS = 19,
};

// One action: "code name description" on a line of the file; both texts end inside their fields.
struct JoystickActionEntry {
    int16_t code;
    char name[JOYSTICK_ACTION_NAME_BYTES];
    char description[JOYSTICK_ACTION_DESCRIPTION_BYTES];
};
static_assert(sizeof(JoystickActionEntry) == 150, "JoystickActionEntry layout");

// Entry 0 is the file's first line, the code of no action.
extern JoystickActionEntry g_joystickEntries[JOYSTICK_ACTION_ENTRIES];
extern int32_t g_joystickEntryCount;

extern int16_t *g_configJoystickActionPickerBoundActionCode;  // written only by a pick
extern int32_t g_configJoystickActionPickerSelectedIndex;     // the entry of the code at opening
extern uint32_t g_configJoystickActionPickerPanelColor;       // RGB (32, 32, 64) packed
extern int32_t g_configJoystickActionPickerRunActive;
extern int32_t g_configJoystickActionPickerCompleted;
extern uint32_t g_configJoystickActionPickerSavedGlyphGradientBg;

// The dictionary emptied and the picker's state cleared, as at start.
void Config_ResetJoystickActionPicker(void);
// One line of the file (without its line end) into an entry: the decimal code up to the first
// space, the name up to the next, the rest the description; a missing field is empty.
void Config_ParseJoystickActionLine(const char *line, JoystickActionEntry *out);
// 1, or 0 when "joystick.txt" cannot be opened (the dictionary keeps what it held). Lines past the
// 128th are ignored; the dictionary's keys in a line are resolved first.
int32_t Config_LoadJoystickActionDictionary(void);
// The entry holding the code, or -1.
int32_t Config_FindJoystickAction(int16_t code);
// What a binding row shows for a code: "name: description", or front-end string 303 (unbound)
// for entry 0's code and for a code the dictionary lacks.
void Config_JoystickBindingText(int16_t code, char *out, size_t capacity);
// A label and the bound action ("name: description", or front-end string 303 for entry 0's code
// or a code the dictionary lacks, which the row keeps). 1 when activated by Enter on its row or a
// click on its value, else the button's result; *row_y += 20, *row_index += 1.
int32_t Config_DrawJoystickBindingRow(int16_t *code, const char *label, int32_t *row_y, int32_t *row_index,
                                      uint8_t *key, int32_t button_id);
// Every frame while picking: 0 while the picker runs, 1 in the frame after it closed.
int32_t Config_RunJoystickActionPicker(const char *title, int16_t *code);
// The modal's frame (0 its first): 0 stays, 1 closes.
int Config_JoystickActionPickerUpdate(int32_t frame);
void Config_CleanupJoystickActionPickerModal(void);
// The action code of the keys held, or the next queued character (0 when none).
int32_t Config_ReadJoystickActionPickerKey(void);
