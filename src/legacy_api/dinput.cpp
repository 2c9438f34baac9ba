/*
 * Puts a DirectInput-shaped interface over the platform's per-frame input snapshot and a rumble
 * provider. DirectInputCreateA hands out the root object, whose CreateDevice makes a keyboard, a
 * mouse or a force feedback device. KelvoCompat_Update feeds snapshots into the keyboard and mouse
 * devices held in two globals, and the game then pulls state or queued key events from them, which
 * works only after Acquire. Force feedback runs the other way: an effect combines its magnitude
 * with two gains into one motor strength and passes it to g_rumble_provider. Objects are structs
 * with a function table and a reference count, freed when the count reaches zero.
 */
#include "legacy_api/dinput.h"

#include <SDL3/SDL_scancode.h>
#include <SDL3/SDL_stdinc.h>
#include <math.h>
#include <string.h>

#include "legacy_api/config.h"
#include "platform/input.h"
#include "platform/kelvo.h"

// The devices that KelvoCompat_Update samples. These pointers own no reference: CreateDevice sets
// them, and device_release clears them when the device they point to dies.
DInputDevice *g_shimKeyboardDevice;
DInputDevice *g_shimMouseDevice;

// Device, interface and effect ids are matched by value through KelvoDx5_GuidEquals, so a caller
// may pass its own copy of any of them.
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_KelvoForceFeedback = {0x3C7B1001, 0, 0, {'K', 'E', 'L', 'V', 'O', 'F', 'F', 0}};
const GUID IID_IDirectInputDevice2A = {0x5944E683, 0xC92E, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_ConstantForce = {0x13541C20, 0x8E33, 0x11D0, {0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35}};
const GUID GUID_Sine = {0x13541C23, 0x8E33, 0x11D0, {0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35}};
const GUID GUID_Spring = {0x13541C27, 0x8E33, 0x11D0, {0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35}};

// The object lists are empty because both SetDataFormat methods ignore their argument. The
// keyboard's data size of 256 is one byte for each possible key code; the device layouts are fixed
// whichever format is passed.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 16, 0, 256, 0, nullptr};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), 16, 0, sizeof(DIMOUSESTATE), 0, nullptr};
const DIDATAFORMAT c_dfDIJoystick = {sizeof(DIDATAFORMAT), 16, 0, 80, 0, nullptr};

// ---- Keyboard mapping ---------------------------------------------------------------------

// The DirectInput code of every key the game can see, by SDL scancode; the rest stay unmapped.
static const struct {
    // Must stay below KELVO_SCANCODE_COUNT, because scancode_map uses it as an index without a
    // check.
    uint16_t scancode;
    // Never 0, which means unmapped everywhere here. Several extended keys use the code of their
    // plain twin plus 0x80: Return is 0x1C and keypad Enter 0x9C, left Ctrl 0x1D and right Ctrl
    // 0x9D. Num Lock (0x45) has no row, so it is never reported.
    uint8_t dik;
} key_codes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},      {SDL_SCANCODE_1, 0x02},           {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},           {SDL_SCANCODE_4, 0x05},           {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},           {SDL_SCANCODE_7, 0x08},           {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},           {SDL_SCANCODE_0, 0x0B},           {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},      {SDL_SCANCODE_BACKSPACE, 0x0E},   {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},           {SDL_SCANCODE_W, 0x11},           {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},           {SDL_SCANCODE_T, 0x14},           {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},           {SDL_SCANCODE_I, 0x17},           {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},           {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},      {SDL_SCANCODE_LCTRL, 0x1D},       {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},           {SDL_SCANCODE_D, 0x20},           {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},           {SDL_SCANCODE_H, 0x23},           {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},           {SDL_SCANCODE_L, 0x26},           {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},  {SDL_SCANCODE_GRAVE, 0x29},       {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},   {SDL_SCANCODE_Z, 0x2C},           {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},           {SDL_SCANCODE_V, 0x2F},           {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},           {SDL_SCANCODE_M, 0x32},           {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},      {SDL_SCANCODE_SLASH, 0x35},       {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},        {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},    {SDL_SCANCODE_F1, 0x3B},          {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},          {SDL_SCANCODE_F4, 0x3E},          {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},          {SDL_SCANCODE_F7, 0x41},          {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},          {SDL_SCANCODE_F10, 0x44},         {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},        {SDL_SCANCODE_KP_8, 0x48},        {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},    {SDL_SCANCODE_KP_4, 0x4B},        {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},        {SDL_SCANCODE_KP_PLUS, 0x4E},     {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},        {SDL_SCANCODE_KP_3, 0x51},        {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},   {SDL_SCANCODE_F11, 0x57},         {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_KP_ENTER, 0x9C},    {SDL_SCANCODE_RCTRL, 0x9D},       {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8},        {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},        {SDL_SCANCODE_UP, 0xC8},          {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},        {SDL_SCANCODE_RIGHT, 0xCD},       {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},        {SDL_SCANCODE_PAGEDOWN, 0xD1},    {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
};
// Adding or removing a row means changing this count too; an accidental loss of a row stops the
// build.
static_assert(sizeof key_codes / sizeof key_codes[0] == 100, "DirectInput sees 100 keys");

// Turns the sparse table into an array indexed by scancode, once, on the first call. Static
// storage starts as zero, so a scancode without a row reads as 0.
static const uint8_t *scancode_map(void)
{
    static uint8_t map[KELVO_SCANCODE_COUNT];
    static int built;
    if (!built) {
        for (const auto &key : key_codes) map[key.scancode] = key.dik;
        built = 1;
    }
    return map;
}

// Returns 0 both for a scancode outside the array and for a key without a row, so callers need
// only one test for "no key".
uint8_t DInput_KeyFromScancode(int scancode)
{
    if (scancode < 0 || scancode >= KELVO_SCANCODE_COUNT) return 0;
    return scancode_map()[scancode];
}

// ---- Sampling the snapshot ----------------------------------------------------------------

// Queues one key event; a full ring drops its oldest event, so it holds at most 127.
static void queue_event(DInputDevice *device, uint8_t dik, uint32_t data)
{
    DIDEVICEOBJECTDATA *event = &device->events[device->event_write];
    event->dwOfs = dik;
    event->dwData = data;
    // Events carry no time. Their order can be told only from dwSequence, which keeps counting for
    // the life of the device.
    event->dwTimeStamp = 0;
    event->dwSequence = device->sequence++;
    // Equal read and write indices mean an empty ring, so one slot must stay free. With write at 5
    // and read at 6, the new event goes into slot 5, next becomes 6 and meets read, and read moves
    // on to 7, giving up the oldest event.
    uint32_t next = (device->event_write + 1) % DINPUT_EVENT_RING;
    if (next == device->event_read) device->event_read = (device->event_read + 1) % DINPUT_EVENT_RING;
    device->event_write = next;
}

// Rebuilds the held-key array from nothing and appends this frame's changes to the event ring.
// Without focus the array stays all zero and presses are not queued. While paused, held keys still
// show in the array, but presses are left out of the ring.
static void sample_keyboard(DInputDevice *device, const KelvoInputState *input, int paused)
{
    memset(device->keys, 0, sizeof device->keys);
    const uint8_t *map = scancode_map();
    for (int s = 0; s < KELVO_SCANCODE_COUNT; ++s) {
        uint8_t dik = map[s];
        if (!dik) continue;
        if (input->focused) {
            // DirectInput marks a key or button as down with the high bit, so callers test for
            // 0x80, not for 1.
            if (input->key_held[s]) device->keys[dik] = 0x80;
            if (input->key_pressed[s] && !paused) queue_event(device, dik, 0x80);
        }
        // Releases always arrive, so the game never keeps a key down it cannot see go up.
        if (input->key_released[s]) queue_event(device, dik, 0);
    }
}

// Adds this frame's motion to totals that stay until GetDeviceState reads them, so several frames
// between two reads lose nothing. Buttons are overwritten with their present state instead.
static void sample_mouse(DInputDevice *device, const KelvoInputState *input)
{
    DIMOUSESTATE *mouse = &device->mouse;
    // When the mouse is not captured by the game, buttons are let go so that none stays stuck
    // down. Motion gathered earlier is kept for the next read, and this frame's motion is ignored.
    if (!input->focused || !input->mouse_in_canvas || !g_kelvo.relative_mouse_mode) {
        memset(mouse->rgbButtons, 0, sizeof mouse->rgbButtons);
        return;
    }
    device->fraction_x += input->motion_x;
    device->fraction_y += input->motion_y;
    // The game reads whole counts, so the fractional rest is carried to the next frame. Two
    // motions of 0.6 give 0 with 0.6 left, then 1.2, which is 1 with 0.2 left. Rounding is
    // downwards for negative motion too: -0.25 gives -1 and leaves 0.75, so the sum stays right.
    float whole_x = floorf(device->fraction_x), whole_y = floorf(device->fraction_y);
    mouse->lX += (LONG)whole_x;
    mouse->lY += (LONG)whole_y;
    device->fraction_x -= whole_x;
    device->fraction_y -= whole_y;
    mouse->lZ += input->wheel_y;
    // Snapshot bit n is SDL button n + 1: left, middle, right, then the side buttons.
    static const int button_bits[4] = {0, 2, 1, 3};
    // The DirectInput order is left, right, middle, so entries 1 and 2 are swapped. With only the
    // right button held, buttons_held is 4; i = 1 looks at bit 2 and sets rgbButtons[1] to 0x80.
    for (int i = 0; i < 4; ++i) mouse->rgbButtons[i] = (input->buttons_held >> button_bits[i]) & 1u ? 0x80 : 0;
}

// At most once per platform frame.
static void sample_device(DInputDevice *device, int paused)
{
    const KelvoInputState *input = Kelvo_InputSnapshot();
    // Sampling the same frame twice would queue its key events again and add its mouse motion
    // twice. With no snapshot the device keeps what it had.
    if (!input || input->frame_number == device->sampled_frame) return;
    device->sampled_frame = input->frame_number;
    if (device->kind == DINPUT_KEYBOARD)
        sample_keyboard(device, input, paused);
    else
        sample_mouse(device, input);
}

// Meant to run once per frame. The keyboard is sampled even while paused, so that releases still
// get through; the mouse is skipped, so motion made during a pause does not turn up as a jump
// afterwards.
void KelvoCompat_Update(int paused)
{
    if (g_shimKeyboardDevice) sample_device(g_shimKeyboardDevice, paused);
    if (!paused && g_shimMouseDevice) sample_device(g_shimMouseDevice, 0);
}

// ---- Keyboard and mouse devices -----------------------------------------------------------

static HRESULT device_query_interface(DInputDevice *, REFIID, void **out)
{
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

static uint32_t device_add_ref(DInputDevice *self) { return ++self->refs; }

static uint32_t device_release(DInputDevice *self)
{
    uint32_t refs = --self->refs;
    if (refs == 0) {
        // The global may already point to a newer device of the same kind, so it is cleared only
        // if it still refers to this one.
        if (g_shimKeyboardDevice == self) g_shimKeyboardDevice = nullptr;
        if (g_shimMouseDevice == self) g_shimMouseDevice = nullptr;
        SDL_free(self);
    }
    return refs;
}

static HRESULT device_get_capabilities(DInputDevice *, void *) { return E_NOTIMPL; }
static HRESULT device_enum_objects(DInputDevice *, void *, void *, DWORD) { return E_NOTIMPL; }
static HRESULT device_get_property(DInputDevice *, REFGUID, DIPROPHEADER *) { return E_NOTIMPL; }
// Accepts every property and applies none. A buffer size set this way does not change the ring,
// whose length is fixed at DINPUT_EVENT_RING.
static HRESULT device_set_property(DInputDevice *, REFGUID, const DIPROPHEADER *) { return DI_OK; }

// Opens the device for reading; sampling itself does not depend on it. Key events and mouse motion
// collected while the device was not acquired are therefore still waiting at the first read.
static HRESULT device_acquire(DInputDevice *self)
{
    if (self->acquired) return S_FALSE;
    self->acquired = 1;
    // Forgets which frame was seen last, so the next sample_device call is not held back by the
    // once-per-frame check.
    self->sampled_frame = 0;
    return DI_OK;
}

static HRESULT device_unacquire(DInputDevice *self)
{
    self->acquired = 0;
    return DI_OK;
}

// Copies out the present state. Reading the mouse uses up its motion, while reading the keyboard
// changes nothing.
static HRESULT device_get_device_state(DInputDevice *self, DWORD size, void *data)
{
    if (!self->acquired) return DIERR_INPUTLOST;
    if (!data) return DIERR_INVALIDPARAM;
    if (self->kind == DINPUT_MOUSE) {
        if (size < sizeof(DIMOUSESTATE)) return DIERR_INVALIDPARAM;
        memcpy(data, &self->mouse, sizeof self->mouse);
        // The axes are relative: each read reports the motion since the one before. The buttons
        // and the fractional remainders stay as they are.
        self->mouse.lX = self->mouse.lY = self->mouse.lZ = 0;
    } else {
        // A smaller buffer gets only the first key codes; a larger one keeps its own bytes past
        // the end of the array.
        memcpy(data, self->keys, size < sizeof self->keys ? size : sizeof self->keys);
    }
    return DI_OK;
}

static uint32_t queued_events(const DInputDevice *self)
{
    // The ring length is added before subtracting because the indices are unsigned and write may
    // have wrapped behind read. In a ring of 128 with write at 3 and read at 126, (3 + 128 - 126)
    // % 128 gives 5 events.
    return (self->event_write + DINPUT_EVENT_RING - self->event_read) % DINPUT_EVENT_RING;
}

// Hands out queued events, oldest first. On entry *count is the room in data, on return the number
// of events handled. Mouse sampling queues nothing, so a mouse device reports 0.
static HRESULT device_get_device_data(DInputDevice *self, DWORD record_size, DIDEVICEOBJECTDATA *data, DWORD *count,
                                      DWORD flags)
{
    if (!self->acquired) return DIERR_INPUTLOST;
    if (!count || (record_size != sizeof(DIDEVICEOBJECTDATA) && record_size != 0)) return DIERR_INVALIDPARAM;
    uint32_t available = queued_events(self);
    // A *count of INFINITE is cut down to what is queued. Together with a null data this empties
    // the ring: with 5 events waiting, n is 5 and the read index moves past all of them.
    uint32_t n = *count < available ? *count : available;
    if (data) {
        for (uint32_t i = 0; i < n; ++i) data[i] = self->events[(self->event_read + i) % DINPUT_EVENT_RING];
        // Peeking returns before the read index moves, so the next call sees the same events
        // again.
        if (flags & DIGDD_PEEK) {
            *count = n;
            return DI_OK;
        }
    }
    self->event_read = (self->event_read + n) % DINPUT_EVENT_RING;
    *count = n;
    return DI_OK;
}

// Setup calls such as this one and SetCooperativeLevel succeed without storing anything. Focus is
// taken from the snapshot, not from the level requested here.
static HRESULT device_set_data_format(DInputDevice *, const void *) { return DI_OK; }
static HRESULT device_set_event_notification(DInputDevice *, void *) { return DI_OK; }
static HRESULT device_set_cooperative_level(DInputDevice *, void *, DWORD) { return DI_OK; }
static HRESULT device_get_object_info(DInputDevice *, void *, DWORD, DWORD) { return E_NOTIMPL; }
static HRESULT device_get_device_info(DInputDevice *, DIDEVICEINSTANCEA *) { return E_NOTIMPL; }
static HRESULT device_run_control_panel(DInputDevice *, void *, DWORD) { return E_NOTIMPL; }
static HRESULT device_initialize(DInputDevice *, void *, DWORD, REFGUID) { return DI_OK; }

// C++ wants designated initializers in declaration order, so this list has to follow the order of
// the fields in DInputDeviceVtbl.
const DInputDeviceVtbl g_dinputDeviceVtbl = {
    .QueryInterface = device_query_interface,
    .AddRef = device_add_ref,
    .Release = device_release,
    .GetCapabilities = device_get_capabilities,
    .EnumObjects = device_enum_objects,
    .GetProperty = device_get_property,
    .SetProperty = device_set_property,
    .Acquire = device_acquire,
    .Unacquire = device_unacquire,
    .GetDeviceState = device_get_device_state,
    .GetDeviceData = device_get_device_data,
    .SetDataFormat = device_set_data_format,
    .SetEventNotification = device_set_event_notification,
    .SetCooperativeLevel = device_set_cooperative_level,
    .GetObjectInfo = device_get_object_info,
    .GetDeviceInfo = device_get_device_info,
    .RunControlPanel = device_run_control_panel,
    .Initialize = device_initialize,
};

// ---- Force feedback -----------------------------------------------------------------------

uint16_t DInput_RumbleStrength(uint32_t magnitude, uint32_t effect_gain, uint32_t device_gain)
{
    uint32_t t = magnitude * effect_gain / 10000u;
    uint32_t s = t * device_gain;
    // This is the largest s for which s / 10000 is still 10000, giving exactly 65535. One step
    // more would give 65541, which the 16-bit cast would turn into 5, a nearly silent motor
    // instead of a full one.
    if (s > 100009999u) return 0xFFFF;
    return (uint16_t)((s / 10000u) * 65535u / 10000u);
}

// The provider's selected controller is still the one this device was made for.
static int provider_selects(uint32_t instance_id)
{
    // The flag is tested before the provider's function pointers are touched. A provider may
    // report id 0, so callers rule out an instance_id of 0 before they get here.
    return g_rumble_provider_set && g_rumble_provider.controller_instance &&
           g_rumble_provider.controller_instance(g_rumble_provider.context) == instance_id;
}

// Leaves the motors alone if another controller has been selected since, so stopping an old
// device's effect cannot cut off the new controller's rumble.
static void stop_rumble(DInputFFDevice *device)
{
    if (provider_selects(device->instance_id) && g_rumble_provider.rumble)
        g_rumble_provider.rumble(0, 0, 0, g_rumble_provider.context);
}

// Takes the strength from the block that belongs to the effect's kind. If the block is missing or
// too small, or the kind is neither constant nor sine, the magnitude stays as it was, which is 0
// for a new effect.
static void read_magnitude(DInputEffect *effect, const DIEFFECT *params)
{
    const void *specific = params->lpvTypeSpecificParams;
    if (!specific) return;
    if (effect->kind == DINPUT_EFFECT_CONSTANT && params->cbTypeSpecificParams >= sizeof(DICONSTANTFORCE)) {
        int32_t magnitude = ((const DICONSTANTFORCE *)specific)->lMagnitude;
        // Rumble has no direction, so only the size of the force counts: -3000 becomes 3000.
        // Negating as unsigned also handles the lowest int32_t value, whose positive twin does not
        // fit in an int32_t.
        effect->magnitude = magnitude < 0 ? 0u - (uint32_t)magnitude : (uint32_t)magnitude;
    } else if (effect->kind == DINPUT_EFFECT_SINE && params->cbTypeSpecificParams >= sizeof(DIPERIODIC)) {
        effect->magnitude = ((const DIPERIODIC *)specific)->dwMagnitude;
    }
}

static HRESULT effect_query_interface(DInputEffect *, REFIID, void **out)
{
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

static uint32_t effect_add_ref(DInputEffect *self) { return ++self->refs; }

static uint32_t effect_release(DInputEffect *self)
{
    uint32_t refs = --self->refs;
    if (refs == 0) {
        // The device must not be left pointing to freed memory. This reads self->device, so the
        // device has to be still alive when its effects are released.
        if (self->device && self->device->playing == self) self->device->playing = nullptr;
        SDL_free(self);
    }
    return refs;
}

static HRESULT effect_initialize(DInputEffect *, void *, DWORD, REFGUID) { return DI_OK; }
static HRESULT effect_get_guid(DInputEffect *, GUID *) { return E_NOTIMPL; }
static HRESULT effect_get_parameters(DInputEffect *, DIEFFECT *, DWORD) { return E_NOTIMPL; }

// Sends the effect to the motors with the gains as they are now; later gain changes are heard only
// after another start. The iteration count and flags are ignored. With no matching controller or
// no rumble support, or for a spring, it reports success and does nothing.
static HRESULT effect_start(DInputEffect *self, DWORD, DWORD)
{
    DInputFFDevice *device = self->device;
    if (!device || !device->instance_id || !provider_selects(device->instance_id) || !g_rumble_provider.has_rumble ||
        !g_rumble_provider.has_rumble(g_rumble_provider.context) || self->kind == DINPUT_EFFECT_SPRING)
        return DI_OK;
    uint16_t strength = DInput_RumbleStrength(self->magnitude, self->gain, device->gain);
    // DirectInput counts in microseconds, and the division gives milliseconds: 250000 becomes 250.
    // INFINITE is passed on undivided. A length such as 500 would come out as 0, so it is raised
    // to 1.
    uint32_t duration = self->duration == INFINITE ? INFINITE : self->duration / 1000u;
    if (duration == 0) duration = 1;
    if (g_rumble_provider.rumble) g_rumble_provider.rumble(strength, strength, duration, g_rumble_provider.context);
    // A device remembers a single effect. Starting a second one replaces the first, whose Stop
    // then does nothing.
    device->playing = self;
    return DI_OK;
}

// Changes only the fields named in flags. Values are stored without touching a running rumble,
// unless DIEP_START is given too.
static HRESULT effect_set_parameters(DInputEffect *self, const DIEFFECT *params, DWORD flags)
{
    if (params) {
        if (flags & DIEP_GAIN) self->gain = params->dwGain;
        if (flags & DIEP_DURATION) self->duration = params->dwDuration;
        if (flags & DIEP_TYPESPECIFICPARAMS) read_magnitude(self, params);
    }
    // Comes last so that the start uses the values just stored. It also works with null params,
    // replaying the effect with its old values.
    if (flags & DIEP_START) effect_start(self, 1, 0);
    return DI_OK;
}

static HRESULT effect_stop(DInputEffect *self)
{
    DInputFFDevice *device = self->device;
    // Only the effect started last may stop the motors; otherwise stopping an older one would
    // silence its successor.
    if (!device || !device->instance_id || device->playing != self) return DI_OK;
    stop_rumble(device);
    device->playing = nullptr;
    return DI_OK;
}

static HRESULT effect_get_status(DInputEffect *, DWORD *out)
{
    if (out) *out = 0;
    return DI_OK;
}

static HRESULT effect_ok(DInputEffect *) { return DI_OK; }
static HRESULT effect_escape(DInputEffect *, void *) { return E_NOTIMPL; }

const DInputEffectVtbl g_dinputEffectVtbl = {
    .QueryInterface = effect_query_interface,
    .AddRef = effect_add_ref,
    .Release = effect_release,
    .Initialize = effect_initialize,
    .GetEffectGuid = effect_get_guid,
    .GetParameters = effect_get_parameters,
    .SetParameters = effect_set_parameters,
    .Start = effect_start,
    .Stop = effect_stop,
    .GetEffectStatus = effect_get_status,
    .Download = effect_ok,
    .Unload = effect_ok,
    .Escape = effect_escape,
};

// The one interface on offer is served by the same object with one more reference, so the caller
// has to release both the old and the new pointer.
static HRESULT ff_query_interface(DInputFFDevice *self, REFIID iid, void **out)
{
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (!KelvoDx5_GuidEquals(iid, &IID_IDirectInputDevice2A)) return E_NOTIMPL;
    self->refs++;
    *out = self;
    return DI_OK;
}

static uint32_t ff_add_ref(DInputFFDevice *self) { return ++self->refs; }

static uint32_t ff_release(DInputFFDevice *self)
{
    uint32_t refs = --self->refs;
    if (refs == 0) SDL_free(self);
    return refs;
}

static HRESULT ff_get_capabilities(DInputFFDevice *, void *) { return E_NOTIMPL; }
static HRESULT ff_enum_objects(DInputFFDevice *, void *, void *, DWORD) { return E_NOTIMPL; }
static HRESULT ff_get_property(DInputFFDevice *, REFGUID, DIPROPHEADER *) { return E_NOTIMPL; }

static HRESULT ff_set_property(DInputFFDevice *self, REFGUID property, const DIPROPHEADER *header)
{
    // Predefined DirectInput property ids are small integers cast to GUID pointers, so the pointer
    // itself is compared and must not be dereferenced. The new gain is used from the next effect
    // start on.
    if (property == DIPROP_FFGAIN && header) self->gain = ((const DIPROPDWORD *)header)->dwData;
    return DI_OK;
}

static HRESULT ff_acquire(DInputFFDevice *self)
{
    self->acquired = 1;
    return DI_OK;
}

static HRESULT ff_unacquire(DInputFFDevice *self)
{
    self->acquired = 0;
    return DI_OK;
}

static HRESULT ff_get_device_state(DInputFFDevice *, DWORD, void *) { return E_NOTIMPL; }
static HRESULT ff_get_device_data(DInputFFDevice *, DWORD, DIDEVICEOBJECTDATA *, DWORD *, DWORD) { return E_NOTIMPL; }
static HRESULT ff_set_data_format(DInputFFDevice *, const void *) { return DI_OK; }
static HRESULT ff_set_event_notification(DInputFFDevice *, void *) { return DI_OK; }
static HRESULT ff_set_cooperative_level(DInputFFDevice *, void *, DWORD) { return DI_OK; }
static HRESULT ff_get_object_info(DInputFFDevice *, void *, DWORD, DWORD) { return E_NOTIMPL; }
static HRESULT ff_get_device_info(DInputFFDevice *, DIDEVICEINSTANCEA *) { return E_NOTIMPL; }
static HRESULT ff_run_control_panel(DInputFFDevice *, void *, DWORD) { return E_NOTIMPL; }
static HRESULT ff_initialize(DInputFFDevice *, void *, DWORD, REFGUID) { return DI_OK; }

// Builds an effect with one reference, owned by the caller. An unknown guid still succeeds and
// gives an effect of kind DINPUT_EFFECT_OTHER. Creating never starts it, whatever params holds.
static HRESULT ff_create_effect(DInputFFDevice *self, REFGUID guid, const DIEFFECT *params, DInputEffect **out, void *)
{
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    DInputEffect *effect = (DInputEffect *)SDL_calloc(1, sizeof *effect);
    if (!effect) return DIERR_GENERIC;
    effect->vtbl = &g_dinputEffectVtbl;
    effect->refs = 1;
    // A borrowed pointer without a reference of its own: effects have to be released before their
    // device.
    effect->device = self;
    effect->kind = KelvoDx5_GuidEquals(guid, &GUID_ConstantForce) ? DINPUT_EFFECT_CONSTANT
                   : KelvoDx5_GuidEquals(guid, &GUID_Sine)        ? DINPUT_EFFECT_SINE
                   : KelvoDx5_GuidEquals(guid, &GUID_Spring)      ? DINPUT_EFFECT_SPRING
                                                                  : DINPUT_EFFECT_OTHER;
    // Full gain and endless play are the defaults, kept only when params is null; otherwise both
    // fields are taken from params.
    effect->gain = DI_FFNOMINALMAX;
    effect->duration = INFINITE;
    if (params) {
        effect->gain = params->dwGain;
        effect->duration = params->dwDuration;
        read_magnitude(effect, params);
    }
    *out = effect;
    return DI_OK;
}

// Succeeds without calling back, so callers have to know the effect GUIDs they want beforehand.
static HRESULT ff_enum_effects(DInputFFDevice *, void *, void *, DWORD) { return DI_OK; }

static HRESULT ff_get_effect_info(DInputFFDevice *, DIEFFECTINFOA *info, REFGUID guid)
{
    if (!info) return DIERR_INVALIDPARAM;
    // The caller's dwSize has to survive the clearing. The whole structure is cleared whatever
    // dwSize says, so info must point to a full DIEFFECTINFOA.
    DWORD size = info->dwSize;
    memset(info, 0, sizeof *info);
    info->dwSize = size;
    if (guid) info->guid = *guid;
    info->dwStaticParams = info->dwDynamicParams = DIEP_DURATION | DIEP_GAIN | DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS;
    return DI_OK;
}

static HRESULT ff_get_force_feedback_state(DInputFFDevice *, DWORD *out)
{
    if (out) *out = 0;
    return DI_OK;
}

// Every command except DISFFC_CONTINUE stops the motors and forgets the playing effect. A continue
// after a pause therefore resumes nothing; the effect has to be started again.
static HRESULT ff_send_force_feedback_command(DInputFFDevice *self, DWORD command)
{
    if (command == DISFFC_CONTINUE || !self->instance_id) return DI_OK;
    stop_rumble(self);
    self->playing = nullptr;
    return DI_OK;
}

static HRESULT ff_enum_created_effect_objects(DInputFFDevice *, void *, void *, DWORD) { return E_NOTIMPL; }
static HRESULT ff_escape(DInputFFDevice *, void *) { return E_NOTIMPL; }
static HRESULT ff_poll(DInputFFDevice *) { return DI_OK; }
static HRESULT ff_send_device_data(DInputFFDevice *, DWORD, const DIDEVICEOBJECTDATA *, DWORD *, DWORD)
{
    return E_NOTIMPL;
}

// The entries down to Initialize come in the same order as in g_dinputDeviceVtbl, so a caller that
// holds this object as a plain device can use them before asking for the second interface.
const DInputFFDeviceVtbl g_dinputFFDeviceVtbl = {
    .QueryInterface = ff_query_interface,
    .AddRef = ff_add_ref,
    .Release = ff_release,
    .GetCapabilities = ff_get_capabilities,
    .EnumObjects = ff_enum_objects,
    .GetProperty = ff_get_property,
    .SetProperty = ff_set_property,
    .Acquire = ff_acquire,
    .Unacquire = ff_unacquire,
    .GetDeviceState = ff_get_device_state,
    .GetDeviceData = ff_get_device_data,
    .SetDataFormat = ff_set_data_format,
    .SetEventNotification = ff_set_event_notification,
    .SetCooperativeLevel = ff_set_cooperative_level,
    .GetObjectInfo = ff_get_object_info,
    .GetDeviceInfo = ff_get_device_info,
    .RunControlPanel = ff_run_control_panel,
    .Initialize = ff_initialize,
    .CreateEffect = ff_create_effect,
    .EnumEffects = ff_enum_effects,
    .GetEffectInfo = ff_get_effect_info,
    .GetForceFeedbackState = ff_get_force_feedback_state,
    .SendForceFeedbackCommand = ff_send_force_feedback_command,
    .EnumCreatedEffectObjects = ff_enum_created_effect_objects,
    .Escape = ff_escape,
    .Poll = ff_poll,
    .SendDeviceData = ff_send_device_data,
};

// ---- DirectInput object -------------------------------------------------------------------

static HRESULT dinput_query_interface(DInput *, REFIID, void **out)
{
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

static uint32_t dinput_add_ref(DInput *self) { return ++self->refs; }

// Frees only the root object. Devices keep no link to it and stay usable afterwards.
static uint32_t dinput_release(DInput *self)
{
    uint32_t refs = --self->refs;
    if (refs == 0) SDL_free(self);
    return refs;
}

static DInputDevice *new_input_device(int kind)
{
    DInputDevice *device = (DInputDevice *)SDL_calloc(1, sizeof *device);
    if (!device) return nullptr;
    device->vtbl = &g_dinputDeviceVtbl;
    device->refs = 1;
    device->kind = kind;
    // Fills the state from the current snapshot at once, so the first read need not wait for the
    // next KelvoCompat_Update.
    sample_device(device, 0);
    return device;
}

// The new object goes to the caller with one reference. A second keyboard or mouse takes over the
// global pointer, and KelvoCompat_Update then samples the newer device only.
static HRESULT dinput_create_device(DInput *, REFGUID guid, void **out, void *)
{
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (!guid) return DIERR_GENERIC;
    if (KelvoDx5_GuidEquals(guid, &GUID_SysKeyboard) || KelvoDx5_GuidEquals(guid, &GUID_SysMouse)) {
        int keyboard = KelvoDx5_GuidEquals(guid, &GUID_SysKeyboard);
        DInputDevice *device = new_input_device(keyboard ? DINPUT_KEYBOARD : DINPUT_MOUSE);
        if (!device) return DIERR_GENERIC;
        (keyboard ? g_shimKeyboardDevice : g_shimMouseDevice) = device;
        *out = device;
        return DI_OK;
    }
    if (KelvoDx5_GuidEquals(guid, &GUID_KelvoForceFeedback)) {
        DInputFFDevice *device = (DInputFFDevice *)SDL_calloc(1, sizeof *device);
        if (!device) return DIERR_GENERIC;
        device->vtbl = &g_dinputFFDeviceVtbl;
        device->refs = 1;
        device->gain = DI_FFNOMINALMAX;
        // Ties the device to the controller selected at this moment. Without a provider the id
        // stays 0, and effects then succeed without any rumble.
        if (g_rumble_provider_set && g_rumble_provider.controller_instance)
            device->instance_id = g_rumble_provider.controller_instance(g_rumble_provider.context);
        *out = device;
        return DI_OK;
    }
    return DIERR_GENERIC;
}

// Reports at most one device, the force feedback one, and only if the caller asks for force
// feedback and the selected controller can rumble. Keyboard and mouse are not listed; they are
// created straight from their GUIDs.
static HRESULT dinput_enum_devices(DInput *, DWORD, LPDIENUMDEVICESCALLBACKA callback, void *context, DWORD flags)
{
    if (!callback || !(flags & DIEDFL_FORCEFEEDBACK) || !g_rumble_provider_set || !g_rumble_provider.has_rumble ||
        !g_rumble_provider.has_rumble(g_rumble_provider.context))
        return DI_OK;
    // Lives on the stack, so the callback has to copy whatever it wants to keep. Its return value
    // is ignored, as there is no second device to go on to.
    DIDEVICEINSTANCEA instance;
    memset(&instance, 0, sizeof instance);
    instance.dwSize = sizeof instance;
    instance.guidInstance = instance.guidProduct = GUID_KelvoForceFeedback;
    instance.dwDevType = DIDEVTYPE_JOYSTICK;
    callback(&instance, context);
    return DI_OK;
}

static HRESULT dinput_get_device_status(DInput *, REFGUID) { return E_NOTIMPL; }
static HRESULT dinput_run_control_panel(DInput *, void *, DWORD) { return E_NOTIMPL; }
static HRESULT dinput_initialize(DInput *, void *, DWORD) { return DI_OK; }

const DInputVtbl g_dinputVtbl = {
    .QueryInterface = dinput_query_interface,
    .AddRef = dinput_add_ref,
    .Release = dinput_release,
    .CreateDevice = dinput_create_device,
    .EnumDevices = dinput_enum_devices,
    .GetDeviceStatus = dinput_get_device_status,
    .RunControlPanel = dinput_run_control_panel,
    .Initialize = dinput_initialize,
};

// Each call makes a separate root object with one reference; the instance handle, version and
// outer object are ignored.
HRESULT DirectInputCreateA(void *, DWORD, DInput **out, void *)
{
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    DInput *dinput = (DInput *)SDL_calloc(1, sizeof *dinput);
    if (!dinput) return DIERR_GENERIC;
    dinput->vtbl = &g_dinputVtbl;
    dinput->refs = 1;
    *out = dinput;
    return DI_OK;
}
