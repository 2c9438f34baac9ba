/*
 * Translates between gamepad axis or button indices and the names in two fixed tables. A name is
 * found by a linear walk that compares loosely, so the spelling may vary; an index needs only a
 * range check and yields the table's own string, which callers must not free. The controller entry
 * points have empty bodies, so calling them leaves the input state unchanged.
 */
#include "platform/gamepad.h"

// Controllers are opened and mapped by the controller module; until then no slot is used.
void Kelvo_ControllersInit(void) {}
void Kelvo_ControllersShutdown(void) {}
void Kelvo_HandleControllerEvent(const SDL_Event *) {}
void Kelvo_UpdateControllers(KelvoInputState *) {}

const char *const g_kelvoGamepadAxisNames[KELVO_GAMEPAD_AXIS_COUNT] = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger",
};

// The position is the index, so reordering changes what a number means: "start" is 6.
const char *const g_kelvoGamepadButtonNames[KELVO_GAMEPAD_BUTTON_COUNT] = {
    "south",        "east",        "west",         "north",       "back",     "guide",    "start",
    "leftstick",    "rightstick",  "leftshoulder", "rightshoulder", "dpadup", "dpaddown", "dpadleft",
    "dpadright",    "misc1",       "rightpaddle1", "leftpaddle1", "rightpaddle2", "leftpaddle2", "touchpad",
    "misc2",        "misc3",       "misc4",        "misc5",       "misc6",
};

static const char *skip_name_fillers(const char *p)
{
    while (*p == ' ' || *p == '-' || *p == '_') ++p;
    return p;
}

// Fillers are skipped before each letter, so "Left_Shoulder " equals "leftshoulder", trailing
// space included. Names made only of fillers equal the empty name.
int Kelvo_GamepadNamesEqual(const char *a, const char *b)
{
    if (!a || !b) return 0;
    for (;;) {
        a = skip_name_fillers(a);
        b = skip_name_fillers(b);
        int ca = (unsigned char)*a, cb = (unsigned char)*b;
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb) return 0;
        // Both letters match here, so a zero means both names ended together.
        if (!ca) return 1;
        ++a;
        ++b;
    }
}

// A null name matches no entry and so also gives count.
static int index_of_name(const char *const *table, int count, const char *name)
{
    for (int i = 0; i < count; ++i)
        if (Kelvo_GamepadNamesEqual(table[i], name)) return i;
    return count;
}

int Kelvo_GamepadAxisFromName(const char *name)
{
    return index_of_name(g_kelvoGamepadAxisNames, KELVO_GAMEPAD_AXIS_COUNT, name);
}

int Kelvo_GamepadButtonFromName(const char *name)
{
    return index_of_name(g_kelvoGamepadButtonNames, KELVO_GAMEPAD_BUTTON_COUNT, name);
}

const char *Kelvo_GamepadAxisName(int index)
{
    return index >= 0 && index < KELVO_GAMEPAD_AXIS_COUNT ? g_kelvoGamepadAxisNames[index] : nullptr;
}

const char *Kelvo_GamepadButtonName(int index)
{
    return index >= 0 && index < KELVO_GAMEPAD_BUTTON_COUNT ? g_kelvoGamepadButtonNames[index] : nullptr;
}
