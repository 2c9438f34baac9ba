// The emulated DirectInput 5: the system keyboard and mouse over the platform's per-frame input
// snapshot, and a force-feedback joystick whose constant and sine effects become rumble commands
// through the registered rumble provider. Game thread only.
#pragma once

#include "legacy_api/dx5_types.h"

// Declared ahead because the tables below take pointers to these structs, while each struct in
// turn starts with a pointer to its own table.
struct DInput;
struct DInputDevice;
struct DInputFFDevice;
struct DInputEffect;

// Table entries default to null, so a table names only the entries it fills.
// IDirectInputA order.
struct DInputVtbl {
    // The slot order is a binary contract: code built against the real interface picks an entry by
    // its index, so a moved or inserted line changes which function it reaches. An entry left null
    // has no stub behind it, and a call through it jumps to address zero.
    HRESULT (*QueryInterface)(DInput *self, REFIID iid, void **out) = nullptr;
    uint32_t (*AddRef)(DInput *self) = nullptr;
    uint32_t (*Release)(DInput *self) = nullptr;
    // The untyped out can carry either device struct, DInputDevice or DInputFFDevice, which share
    // no base type.
    HRESULT (*CreateDevice)(DInput *self, REFGUID guid, void **out, void *outer) = nullptr;
    HRESULT(*EnumDevices)
    (DInput *self, DWORD type, LPDIENUMDEVICESCALLBACKA callback, void *context, DWORD flags) = nullptr;
    HRESULT (*GetDeviceStatus)(DInput *self, REFGUID guid) = nullptr;
    HRESULT (*RunControlPanel)(DInput *self, void *owner, DWORD flags) = nullptr;
    HRESULT (*Initialize)(DInput *self, void *instance, DWORD version) = nullptr;
};
// Checks the slot count alone: two swapped entries still pass, so the order has to be compared
// with the interface by eye.
static_assert(sizeof(DInputVtbl) == 8 * sizeof(void *), "IDirectInputA has 8 slots");

// IDirectInputDeviceA order.
struct DInputDeviceVtbl {
    HRESULT (*QueryInterface)(DInputDevice *self, REFIID iid, void **out) = nullptr;
    uint32_t (*AddRef)(DInputDevice *self) = nullptr;
    uint32_t (*Release)(DInputDevice *self) = nullptr;
    HRESULT (*GetCapabilities)(DInputDevice *self, void *caps) = nullptr;
    HRESULT (*EnumObjects)(DInputDevice *self, void *callback, void *context, DWORD flags) = nullptr;
    // DirectInput's predefined properties are small integers cast to a GUID address, not pointers
    // to real GUIDs. An implementation has to compare the address itself, since reading through it
    // would fault.
    HRESULT (*GetProperty)(DInputDevice *self, REFGUID property, DIPROPHEADER *header) = nullptr;
    HRESULT (*SetProperty)(DInputDevice *self, REFGUID property, const DIPROPHEADER *header) = nullptr;
    HRESULT (*Acquire)(DInputDevice *self) = nullptr;
    HRESULT (*Unacquire)(DInputDevice *self) = nullptr;
    HRESULT (*GetDeviceState)(DInputDevice *self, DWORD size, void *data) = nullptr;
    // The count works both ways: it goes in as the room in data, in records of record_size bytes,
    // and comes back as the number of records handed over.
    HRESULT(*GetDeviceData)
    (DInputDevice *self, DWORD record_size, DIDEVICEOBJECTDATA *data, DWORD *inout_count, DWORD flags) = nullptr;
    HRESULT (*SetDataFormat)(DInputDevice *self, const void *format) = nullptr;
    HRESULT (*SetEventNotification)(DInputDevice *self, void *event) = nullptr;
    HRESULT (*SetCooperativeLevel)(DInputDevice *self, void *window, DWORD flags) = nullptr;
    HRESULT (*GetObjectInfo)(DInputDevice *self, void *info, DWORD object, DWORD how) = nullptr;
    HRESULT (*GetDeviceInfo)(DInputDevice *self, DIDEVICEINSTANCEA *info) = nullptr;
    HRESULT (*RunControlPanel)(DInputDevice *self, void *owner, DWORD flags) = nullptr;
    HRESULT (*Initialize)(DInputDevice *self, void *instance, DWORD version, REFGUID guid) = nullptr;
};
static_assert(sizeof(DInputDeviceVtbl) == 18 * sizeof(void *), "IDirectInputDeviceA has 18 slots");

// IDirectInputDevice2A order.
struct DInputFFDeviceVtbl {
    // The first 18 entries repeat DInputDeviceVtbl one for one with another self type, because
    // IDirectInputDevice2A extends IDirectInputDeviceA. Code that knows just the base interface
    // can then use slots 0 to 17 of a joystick, so a change to the shared part of one table
    // belongs in the other as well.
    HRESULT (*QueryInterface)(DInputFFDevice *self, REFIID iid, void **out) = nullptr;
    uint32_t (*AddRef)(DInputFFDevice *self) = nullptr;
    uint32_t (*Release)(DInputFFDevice *self) = nullptr;
    HRESULT (*GetCapabilities)(DInputFFDevice *self, void *caps) = nullptr;
    HRESULT (*EnumObjects)(DInputFFDevice *self, void *callback, void *context, DWORD flags) = nullptr;
    HRESULT (*GetProperty)(DInputFFDevice *self, REFGUID property, DIPROPHEADER *header) = nullptr;
    HRESULT (*SetProperty)(DInputFFDevice *self, REFGUID property, const DIPROPHEADER *header) = nullptr;
    HRESULT (*Acquire)(DInputFFDevice *self) = nullptr;
    HRESULT (*Unacquire)(DInputFFDevice *self) = nullptr;
    HRESULT (*GetDeviceState)(DInputFFDevice *self, DWORD size, void *data) = nullptr;
    HRESULT(*GetDeviceData)
    (DInputFFDevice *self, DWORD record_size, DIDEVICEOBJECTDATA *data, DWORD *inout_count, DWORD flags) = nullptr;
    HRESULT (*SetDataFormat)(DInputFFDevice *self, const void *format) = nullptr;
    HRESULT (*SetEventNotification)(DInputFFDevice *self, void *event) = nullptr;
    HRESULT (*SetCooperativeLevel)(DInputFFDevice *self, void *window, DWORD flags) = nullptr;
    HRESULT (*GetObjectInfo)(DInputFFDevice *self, void *info, DWORD object, DWORD how) = nullptr;
    HRESULT (*GetDeviceInfo)(DInputFFDevice *self, DIDEVICEINSTANCEA *info) = nullptr;
    HRESULT (*RunControlPanel)(DInputFFDevice *self, void *owner, DWORD flags) = nullptr;
    HRESULT (*Initialize)(DInputFFDevice *self, void *instance, DWORD version, REFGUID guid) = nullptr;
    // Slots 18 to 26, from here to the end, are the ones the extended interface adds.
    HRESULT(*CreateEffect)
    (DInputFFDevice *self, REFGUID guid, const DIEFFECT *params, DInputEffect **out, void *outer) = nullptr;
    HRESULT (*EnumEffects)(DInputFFDevice *self, void *callback, void *context, DWORD type) = nullptr;
    HRESULT (*GetEffectInfo)(DInputFFDevice *self, DIEFFECTINFOA *info, REFGUID guid) = nullptr;
    HRESULT (*GetForceFeedbackState)(DInputFFDevice *self, DWORD *out) = nullptr;
    HRESULT (*SendForceFeedbackCommand)(DInputFFDevice *self, DWORD command) = nullptr;
    HRESULT (*EnumCreatedEffectObjects)(DInputFFDevice *self, void *callback, void *context, DWORD flags) = nullptr;
    HRESULT (*Escape)(DInputFFDevice *self, void *escape) = nullptr;
    HRESULT (*Poll)(DInputFFDevice *self) = nullptr;
    HRESULT(*SendDeviceData)
    (DInputFFDevice *self, DWORD record_size, const DIDEVICEOBJECTDATA *data, DWORD *inout_count,
     DWORD flags) = nullptr;
};
static_assert(sizeof(DInputFFDeviceVtbl) == 27 * sizeof(void *), "IDirectInputDevice2A has 27 slots");

// IDirectInputEffect order.
struct DInputEffectVtbl {
    HRESULT (*QueryInterface)(DInputEffect *self, REFIID iid, void **out) = nullptr;
    uint32_t (*AddRef)(DInputEffect *self) = nullptr;
    uint32_t (*Release)(DInputEffect *self) = nullptr;
    HRESULT (*Initialize)(DInputEffect *self, void *instance, DWORD version, REFGUID guid) = nullptr;
    HRESULT (*GetEffectGuid)(DInputEffect *self, GUID *out) = nullptr;
    HRESULT (*GetParameters)(DInputEffect *self, DIEFFECT *params, DWORD flags) = nullptr;
    // In DirectInput the flags name the members of params that count, so members outside them need
    // not hold usable values.
    HRESULT (*SetParameters)(DInputEffect *self, const DIEFFECT *params, DWORD flags) = nullptr;
    HRESULT (*Start)(DInputEffect *self, DWORD iterations, DWORD flags) = nullptr;
    HRESULT (*Stop)(DInputEffect *self) = nullptr;
    HRESULT (*GetEffectStatus)(DInputEffect *self, DWORD *out) = nullptr;
    HRESULT (*Download)(DInputEffect *self) = nullptr;
    HRESULT (*Unload)(DInputEffect *self) = nullptr;
    HRESULT (*Escape)(DInputEffect *self, void *escape) = nullptr;
};
static_assert(sizeof(DInputEffectVtbl) == 13 * sizeof(void *), "IDirectInputEffect has 13 slots");

#define DINPUT_EVENT_RING 128

// Keyboard is zero, so a zero-filled device record reads as a keyboard until its kind is set.
enum DInputDeviceKind { DINPUT_KEYBOARD = 0, DINPUT_MOUSE = 1 };

struct DInput {
    // Kept as the first member, as in COM, so that code holding a plain interface pointer finds
    // the table at offset zero. The same holds for the other objects here.
    const DInputVtbl *vtbl;
    uint32_t refs;
};

// One record serves both kinds: keys belongs to the keyboard, mouse and the fractions to the
// mouse, and the event ring has the same form for either.
struct DInputDevice {
    const DInputDeviceVtbl *vtbl;
    uint32_t refs;
    int32_t kind;
    int32_t acquired;
    uint64_t sampled_frame;
    // DInput_KeyFromScancode returns a uint8_t, so no code it yields can index past the end. Entry
    // 0 stands for no key, as 0 is its answer for keys DirectInput does not see.
    uint8_t keys[256];  // by DIK code: 0x80 held
    DIDEVICEOBJECTDATA events[DINPUT_EVENT_RING];
    // As equal indices mean empty, a full ring must never let the write index come to look equal
    // to the read index, or all queued events would vanish at once.
    uint32_t event_write, event_read;  // equal means empty
    uint32_t sequence;
    DIMOUSESTATE mouse;
    // The axes of DIMOUSESTATE are whole numbers, so the part below one count is held over instead
    // of dropped. With 0.6 held and 0.6 arriving, 1 can be reported and 0.2 stays; without this,
    // slow motion would be lost.
    float fraction_x, fraction_y;  // motion not yet reported
};

struct DInputFFDevice {
    const DInputFFDeviceVtbl *vtbl;
    uint32_t refs;
    int32_t acquired;
    uint32_t instance_id;   // the provider's selected controller at creation; 0 without one
    uint32_t gain;          // 0 ... 10,000
    // Room for a single effect at a time. As the pointer holds no count, it has to be cleared
    // before that effect is freed.
    DInputEffect *playing;  // no reference
};

enum DInputEffectKind {
    DINPUT_EFFECT_CONSTANT = 0,
    DINPUT_EFFECT_SINE = 1,
    DINPUT_EFFECT_SPRING = 2,
    DINPUT_EFFECT_OTHER = 3
};

struct DInputEffect {
    const DInputEffectVtbl *vtbl;
    uint32_t refs;
    // The device and its effect point at each other without counting, which avoids a reference
    // cycle but makes neither pointer proof that the other object still lives.
    DInputFFDevice *device;  // no reference
    int32_t kind;
    uint32_t magnitude;  // 0 ... 10,000
    // On the same scale as the device's gain. A magnitude and two gains at 10,000 multiply to
    // 10^12, more than 32 bits hold, so combining them needs a wider type or a division between
    // steps.
    uint32_t gain;
    // Half a second is 500,000.
    uint32_t duration;  // microseconds; INFINITE
};

// These extern declarations also give the tables external linkage: a const object at namespace
// scope is otherwise private to its source file in C++.
extern const DInputVtbl g_dinputVtbl;
extern const DInputDeviceVtbl g_dinputDeviceVtbl;
extern const DInputFFDeviceVtbl g_dinputFFDeviceVtbl;
extern const DInputEffectVtbl g_dinputEffectVtbl;
// KelvoCompat_Update takes no device argument; one global pointer for each kind means one current
// keyboard and one current mouse.
extern DInputDevice *g_shimKeyboardDevice;
extern DInputDevice *g_shimMouseDevice;

extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
extern const GUID GUID_KelvoForceFeedback;
extern const GUID IID_IDirectInputDevice2A;
extern const GUID GUID_ConstantForce;
extern const GUID GUID_Sine;
extern const GUID GUID_Spring;

// A data format fixes the layout a device state is delivered in; the standard keyboard format, for
// example, is 256 bytes, one for each key code.
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIJoystick;

HRESULT DirectInputCreateA(void *instance, DWORD version, DInput **out, void *outer);

// Lets the emulated keyboard (and, when not paused, the mouse) take over this frame's snapshot.
void KelvoCompat_Update(int paused);

// The DirectInput key code of an SDL scancode, 0 for keys DirectInput does not see.
uint8_t DInput_KeyFromScancode(int scancode);

// The rumble strength (0 ... 0xFFFF) of a magnitude under the effect's and the device's gain.
uint16_t DInput_RumbleStrength(uint32_t magnitude, uint32_t effect_gain, uint32_t device_gain);
