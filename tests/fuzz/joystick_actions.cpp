// Any bytes as "joystick.txt": the dictionary holds at most 128 entries, each text ends inside
// its field, and every entry's binding text fits the row's buffer.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz/fuzz_files.h"
#include "options/joystick_actions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = FuzzGameFolder() + "/joystick.txt";
    FuzzWriteFile(path, data, size);
    Config_ResetJoystickActionPicker();
    if (Config_LoadJoystickActionDictionary() != 1) abort();
    if (g_joystickEntryCount < 0 || g_joystickEntryCount > JOYSTICK_ACTION_ENTRIES) abort();
    for (int32_t i = 0; i < g_joystickEntryCount; i++) {
        const JoystickActionEntry &e = g_joystickEntries[i];
        if (!memchr(e.name, 0, sizeof e.name) || !memchr(e.description, 0, sizeof e.description)) abort();
        if (strchr(e.name, ' ')) abort();
        char text[JOYSTICK_ACTION_NAME_BYTES + JOYSTICK_ACTION_DESCRIPTION_BYTES + 4];
        Config_JoystickBindingText(e.code, text, sizeof text);
        if (!memchr(text, 0, sizeof text)) abort();
        if (Config_FindJoystickAction(e.code) < i) abort();  // the last match wins
    }
    remove(path.c_str());
    return 0;
}
