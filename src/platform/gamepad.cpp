#include "platform/gamepad.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_joystick.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_stdinc.h>
#include <string.h>

#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform/log.h"

const char *const g_kelvoGamepadAxisNames[KELVO_GAMEPAD_AXIS_COUNT] = {"leftx",  "lefty",       "rightx",
                                                                       "righty", "lefttrigger", "righttrigger"};
const char *const g_kelvoGamepadButtonNames[KELVO_GAMEPAD_BUTTON_COUNT] = {
    "south",     "east",       "west",         "north",         "back",         "guide",       "start",
    "leftstick", "rightstick", "leftshoulder", "rightshoulder", "dpadup",       "dpaddown",    "dpadleft",
    "dpadright", "misc1",      "rightpaddle1", "leftpaddle1",   "rightpaddle2", "leftpaddle2", "touchpad",
    "misc2",     "misc3",      "misc4",        "misc5",         "misc6"};

static KelvoControllerSlot *slot_for_instance(uint32_t instance_id)
{
    for (int i = 0; i < KELVO_CONTROLLER_SLOTS; ++i) {
        KelvoControllerSlot *slot = &g_kelvo.controllers[i];
        if (slot->joystick && slot->instance_id == instance_id) return slot;
    }
    return nullptr;
}

static int clamp_count(int count, int limit) { return count < 0 ? 0 : count > limit ? limit : count; }

// Opens the instance as a gamepad when SDL knows its layout, else (or when that fails) as a
// raw joystick. 1 with the handles in the slot.
static int open_device(KelvoControllerSlot *slot, uint32_t id)
{
    if (SDL_IsGamepad(id)) {
        SDL_Gamepad *gamepad = SDL_OpenGamepad(id);
        SDL_Joystick *joystick = gamepad ? SDL_GetGamepadJoystick(gamepad) : nullptr;
        if (joystick) {
            slot->gamepad = gamepad;
            slot->joystick = joystick;
            return 1;
        }
        if (!gamepad) {
            Kelvo_LogWarn("kelvo.input", "SDL_OpenGamepad(%u) failed: %s; trying raw joystick", id, SDL_GetError());
        } else {
            Kelvo_LogWarn("kelvo.input", "SDL_GetGamepadJoystick(%u) failed: %s; trying raw joystick", id,
                          SDL_GetError());
            SDL_CloseGamepad(gamepad);
        }
    }
    slot->joystick = SDL_OpenJoystick(id);
    if (!slot->joystick) {
        Kelvo_LogWarn("kelvo.input", "SDL_OpenJoystick(%u) failed: %s", id, SDL_GetError());
        return 0;
    }
    slot->owns_joystick = 1;
    return 1;
}

static void describe_controller(const KelvoControllerSlot *slot, KelvoControllerState *state)
{
    memset(state, 0, sizeof *state);
    state->connected = 1;
    state->kind = slot->gamepad ? KELVO_CONTROLLER_GAMEPAD : KELVO_CONTROLLER_JOYSTICK;
    state->rumble = slot->rumble;
    state->instance_id = slot->instance_id;
    state->axis_count = (uint8_t)clamp_count(slot->axis_count, KELVO_CONTROLLER_MAX_AXES);
    state->button_count = (uint8_t)clamp_count(slot->button_count, KELVO_CONTROLLER_MAX_BUTTONS);
    state->hat_count = (uint8_t)clamp_count(slot->hat_count, KELVO_CONTROLLER_MAX_HATS);
    state->truncated = slot->axis_count > KELVO_CONTROLLER_MAX_AXES ||
                       slot->button_count > KELVO_CONTROLLER_MAX_BUTTONS || slot->hat_count > KELVO_CONTROLLER_MAX_HATS;
    if (slot->gamepad) {
        for (int a = 0; a < KELVO_GAMEPAD_AXIS_COUNT; ++a)
            if (SDL_GamepadHasAxis(slot->gamepad, (SDL_GamepadAxis)a)) state->gamepad_axes_present |= 1u << a;
        for (int b = 0; b < KELVO_GAMEPAD_BUTTON_COUNT; ++b)
            if (SDL_GamepadHasButton(slot->gamepad, (SDL_GamepadButton)b)) state->gamepad_buttons_present |= 1u << b;
    }
    Kelvo_CopyString(state->name, sizeof state->name, SDL_GetJoystickName(slot->joystick));
    Kelvo_CopyString(state->path, sizeof state->path, SDL_GetJoystickPath(slot->joystick));
    SDL_GUIDToString(SDL_GetJoystickGUID(slot->joystick), state->guid, sizeof state->guid);
}

void Kelvo_OpenController(uint32_t instance_id)
{
    if (slot_for_instance(instance_id)) return;
    int index = 0;
    while (index < KELVO_CONTROLLER_SLOTS && g_kelvo.controllers[index].joystick) index++;
    if (index == KELVO_CONTROLLER_SLOTS) {
        Kelvo_LogWarn("kelvo.input", "Ignoring controller %u: no free Kelvo controller slot", instance_id);
        return;
    }
    KelvoControllerSlot *slot = &g_kelvo.controllers[index];
    memset(slot, 0, sizeof *slot);
    if (!open_device(slot, instance_id)) {
        memset(slot, 0, sizeof *slot);
        return;
    }
    slot->instance_id = instance_id;
    slot->axis_count = SDL_GetNumJoystickAxes(slot->joystick);
    slot->button_count = SDL_GetNumJoystickButtons(slot->joystick);
    slot->hat_count = SDL_GetNumJoystickHats(slot->joystick);
    SDL_PropertiesID props = SDL_GetJoystickProperties(slot->joystick);
    slot->rumble = props && SDL_GetBooleanProperty(props, SDL_PROP_JOYSTICK_CAP_RUMBLE_BOOLEAN, false) ? 1 : 0;

    KelvoControllerState *state = &g_kelvo.input.controllers[index];
    describe_controller(slot, state);
    Kelvo_LogInfo("kelvo.input",
                  "Opened controller slot %d id=%u kind=%s name='%s' axes=%d buttons=%d hats=%d rumble=%s", index,
                  instance_id, slot->gamepad ? "gamepad" : "joystick", state->name, slot->axis_count,
                  slot->button_count, slot->hat_count, slot->rumble ? "yes" : "no");
    if (state->truncated)
        Kelvo_LogWarn("kelvo.input", "Controller id=%u controls truncated to %d axes, %d buttons, and %d hats",
                      instance_id, KELVO_CONTROLLER_MAX_AXES, KELVO_CONTROLLER_MAX_BUTTONS, KELVO_CONTROLLER_MAX_HATS);
}

static void close_slot(int index)
{
    KelvoControllerSlot *slot = &g_kelvo.controllers[index];
    if (slot->rumble) SDL_RumbleJoystick(slot->joystick, 0, 0, 0);
    Kelvo_LogInfo("kelvo.input", "Closed controller slot %d id=%u", index, slot->instance_id);
    if (slot->gamepad)
        SDL_CloseGamepad(slot->gamepad);
    else if (slot->owns_joystick)
        SDL_CloseJoystick(slot->joystick);
    memset(slot, 0, sizeof *slot);
    memset(&g_kelvo.input.controllers[index], 0, sizeof g_kelvo.input.controllers[index]);
}

void Kelvo_ControllersInit(void)
{
    int count = 0;
    SDL_JoystickID *ids = SDL_GetJoysticks(&count);
    for (int i = 0; ids && i < count; ++i) Kelvo_OpenController(ids[i]);
    SDL_free(ids);
}

void Kelvo_ControllersShutdown(void)
{
    for (int i = 0; i < KELVO_CONTROLLER_SLOTS; ++i)
        if (g_kelvo.controllers[i].joystick) close_slot(i);
}

void Kelvo_HandleControllerEvent(const SDL_Event *event)
{
    if (!event) return;
    if (event->type == SDL_EVENT_JOYSTICK_ADDED) {
        Kelvo_OpenController(event->jdevice.which);
    } else if (event->type == SDL_EVENT_JOYSTICK_REMOVED) {
        KelvoControllerSlot *slot = slot_for_instance(event->jdevice.which);
        if (slot) close_slot((int)(slot - g_kelvo.controllers));
    }
}

static void update_slot(const KelvoControllerSlot *slot, KelvoControllerState *state)
{
    int axes = clamp_count(slot->axis_count, KELVO_CONTROLLER_MAX_AXES);
    int buttons = clamp_count(slot->button_count, KELVO_CONTROLLER_MAX_BUTTONS);
    int hats = clamp_count(slot->hat_count, KELVO_CONTROLLER_MAX_HATS);
    for (int a = 0; a < axes; ++a) state->raw_axes[a] = SDL_GetJoystickAxis(slot->joystick, a);
    uint64_t raw = 0;
    for (int b = 0; b < buttons; ++b)
        if (SDL_GetJoystickButton(slot->joystick, b)) raw |= 1ull << b;
    state->raw_buttons_pressed = raw & ~state->raw_buttons_held;
    state->raw_buttons_released = state->raw_buttons_held & ~raw;
    state->raw_buttons_held = raw;
    for (int h = 0; h < hats; ++h) state->hats[h] = SDL_GetJoystickHat(slot->joystick, h);

    uint32_t pad = 0;
    for (int a = 0; a < KELVO_GAMEPAD_AXIS_COUNT; ++a)
        state->gamepad_axes[a] = slot->gamepad ? SDL_GetGamepadAxis(slot->gamepad, (SDL_GamepadAxis)a) : 0;
    for (int b = 0; slot->gamepad && b < KELVO_GAMEPAD_BUTTON_COUNT; ++b)
        if (SDL_GetGamepadButton(slot->gamepad, (SDL_GamepadButton)b)) pad |= 1u << b;
    state->gamepad_buttons_pressed = pad & ~state->gamepad_buttons_held;
    state->gamepad_buttons_released = state->gamepad_buttons_held & ~pad;
    state->gamepad_buttons_held = pad;
}

void Kelvo_UpdateControllers(KelvoInputState *state)
{
    if (!state) return;
    for (int i = 0; i < KELVO_CONTROLLER_SLOTS; ++i) {
        if (g_kelvo.controllers[i].joystick)
            update_slot(&g_kelvo.controllers[i], &state->controllers[i]);
        else
            memset(&state->controllers[i], 0, sizeof state->controllers[i]);
    }
}

KelvoControllerState *Kelvo_SelectController(KelvoInputState *state, const KelvoControllerSelector *selector)
{
    if (!state || !selector || selector->ordinal < 0) return nullptr;
    int matches = 0;
    for (int i = 0; i < KELVO_CONTROLLER_SLOTS; ++i) {
        KelvoControllerState *c = &state->controllers[i];
        if (!c->connected) continue;
        if (selector->guid[0] && strncmp(c->guid, selector->guid, sizeof c->guid) != 0) continue;
        if (selector->path[0] && strncmp(c->path, selector->path, sizeof c->path) != 0) continue;
        if (matches++ == selector->ordinal) return c;
    }
    return nullptr;
}

// An axis bound as a button: positive values scale by 32,767 and negative by 32,768, so both
// ends reach exactly 1.0.
static int axis_source_down(int32_t value, int negative, float threshold, int held)
{
    if (!(threshold > 0.0f && threshold <= 1.0f)) return 0;
    if (held) threshold = threshold - 0.1f < 0.0f ? 0.0f : threshold - 0.1f;
    float v = 0.0f;
    if (!negative && value > 0) v = (float)value / 32767.0f;
    if (negative && value < 0) v = (float)-value / 32768.0f;
    // A centred axis is never down, even when the lowered threshold reaches 0.
    return v > 0.0f && v >= threshold;
}

int Kelvo_ControllerDigitalSourceDown(const KelvoControllerState *state, const KelvoDigitalSource *source, int held)
{
    if (!state || !state->connected || !source) return 0;
    int gamepad = state->kind == KELVO_CONTROLLER_GAMEPAD;
    unsigned index = source->control_index;
    switch (source->kind) {
        case KELVO_DIGITAL_BUTTON:
            if (gamepad)
                return index < KELVO_GAMEPAD_BUTTON_COUNT && (state->gamepad_buttons_present >> index & 1) &&
                       (state->gamepad_buttons_held >> index & 1);
            return index < state->button_count && index < KELVO_CONTROLLER_MAX_BUTTONS &&
                   (state->raw_buttons_held >> index & 1);
        case KELVO_DIGITAL_AXIS_POSITIVE:
        case KELVO_DIGITAL_AXIS_NEGATIVE: {
            int32_t value;
            if (gamepad) {
                if (index >= KELVO_GAMEPAD_AXIS_COUNT || !(state->gamepad_axes_present >> index & 1)) return 0;
                value = state->gamepad_axes[index];
            } else {
                if (index >= state->axis_count || index >= KELVO_CONTROLLER_MAX_AXES) return 0;
                value = state->raw_axes[index];
            }
            return axis_source_down(value, source->kind == KELVO_DIGITAL_AXIS_NEGATIVE, source->threshold, held);
        }
        case KELVO_DIGITAL_HAT: {
            uint8_t d = source->hat_direction;
            if (gamepad || index >= state->hat_count || index >= KELVO_CONTROLLER_MAX_HATS) return 0;
            if (d != 1 && d != 2 && d != 4 && d != 8) return 0;
            return (state->hats[index] & d) != 0;
        }
        default:
            return 0;
    }
}

static int name_filler(char c) { return c == ' ' || c == '-' || c == '_'; }

int Kelvo_GamepadNamesEqual(const char *a, const char *b)
{
    if (!a || !b) return 0;
    for (;;) {
        while (name_filler(*a)) a++;
        while (name_filler(*b)) b++;
        if (!*a || !*b) return *a == *b;
        if (SDL_tolower((unsigned char)*a) != SDL_tolower((unsigned char)*b)) return 0;
        a++;
        b++;
    }
}

static int index_from_name(const char *const *table, int count, const char *name)
{
    for (int i = 0; i < count; ++i)
        if (Kelvo_GamepadNamesEqual(table[i], name)) return i;
    return count;
}

int Kelvo_GamepadAxisFromName(const char *name)
{
    return index_from_name(g_kelvoGamepadAxisNames, KELVO_GAMEPAD_AXIS_COUNT, name);
}

int Kelvo_GamepadButtonFromName(const char *name)
{
    return index_from_name(g_kelvoGamepadButtonNames, KELVO_GAMEPAD_BUTTON_COUNT, name);
}

const char *Kelvo_GamepadAxisName(int index)
{
    return index >= 0 && index < KELVO_GAMEPAD_AXIS_COUNT ? g_kelvoGamepadAxisNames[index] : nullptr;
}

const char *Kelvo_GamepadButtonName(int index)
{
    return index >= 0 && index < KELVO_GAMEPAD_BUTTON_COUNT ? g_kelvoGamepadButtonNames[index] : nullptr;
}

int Kelvo_RumbleController(uint32_t instance_id, uint16_t low_frequency, uint16_t high_frequency, uint32_t duration_ms)
{
    int stop = (low_frequency == 0 && high_frequency == 0) || duration_ms == 0;
    KelvoControllerSlot *slot = slot_for_instance(instance_id);
    if (!slot) {
        if (!stop) Kelvo_LogWarn("kelvo.input", "Rumble requested for disconnected controller id=%u", instance_id);
        return 0;
    }
    // SDL rumbles without end when given strengths with no duration, so a stop sends zeros.
    if (stop) return slot->rumble ? SDL_RumbleJoystick(slot->joystick, 0, 0, 0) : 0;
    if (!slot->rumble) {
        Kelvo_LogWarn("kelvo.input", "Rumble requested for unsupported controller id=%u", instance_id);
        return 0;
    }
    if (!SDL_RumbleJoystick(slot->joystick, low_frequency, high_frequency, duration_ms)) {
        Kelvo_LogWarn("kelvo.input", "Rumble failed for controller id=%u: %s", instance_id, SDL_GetError());
        return 0;
    }
    return 1;
}

int Kelvo_ControllerHasRumble(uint32_t instance_id)
{
    const KelvoControllerSlot *slot = slot_for_instance(instance_id);
    return slot ? slot->rumble : 0;
}
