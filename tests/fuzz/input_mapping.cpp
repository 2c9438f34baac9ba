// Arbitrary input options and controller states: validation, normalisation, equality, Set and
// the mapping must neither crash nor report values outside their ranges. The input is a focus
// byte, a four-byte hysteresis mask and then three-byte edits (offset, value) over a valid
// record followed by a connected controller, so NaNs, bad kinds, counts and indices all appear.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "options/controller_mapping.h"
#include "options/modern_input_options.h"

// Options and controller sit in one object so that a single byte offset can reach either of them.
struct FuzzSubject {
    QorModernInputOptions options;
    KelvoControllerState controller;
};

static_assert(offsetof(FuzzSubject, controller) == 896, "the seeds edit the controller from byte 896");

// Builds the starting profile: each axis reads its own index, buttons 0 to 3 are plain buttons, 4
// and 5 are the positive halves of axes 0 and 1, and the rest are unbound.
static QorControllerProfile base_profile(int32_t pov)
{
    QorControllerProfile p;
    memset(&p, 0, sizeof p);
    for (int i = 0; i < QOR_AXIS_COUNT; ++i) {
        p.axes[i].source = i;
        p.axes[i].deadzone = 0.2f;
    }
    for (int i = 0; i < QOR_PROFILE_BUTTONS; ++i) {
        p.buttons[i].kind = i < 4 ? KELVO_DIGITAL_BUTTON : i < 6 ? KELVO_DIGITAL_AXIS_POSITIVE : KELVO_DIGITAL_NONE;
        p.buttons[i].control_index = (uint8_t)(i < 4 ? i : i < 6 ? i - 4 : 0);
        p.buttons[i].threshold = 0.5f;
    }
    p.pov = pov;
    return p;
}

static void base_subject(FuzzSubject *s)
{
    memset(s, 0, sizeof *s);
    s->options.mouse_sensitivity = 5;
    s->options.controller.rumble_enabled = 1;
    s->options.controller.gamepad = base_profile(1);
    s->options.controller.joystick = base_profile(0);
    KelvoControllerState *c = &s->controller;
    c->connected = 1;
    c->kind = KELVO_CONTROLLER_GAMEPAD;
    c->instance_id = 1;
    c->axis_count = 6;
    c->button_count = 15;
    c->hat_count = 1;
    c->gamepad_axes_present = 0x3F;
    c->gamepad_buttons_present = 0x7FFF;
    // Spreads the axes over both signs: axis 0 gets -20000 and axis 3 gets 7000.
    for (int i = 0; i < KELVO_GAMEPAD_AXIS_COUNT; ++i) c->gamepad_axes[i] = (int16_t)(i * 9000 - 20000);
}

// Without focus every axis must rest at 0x8000 and no button may be down; pov is only
// range-checked. Each bit in held must also be set in the reported buttons.
static void check_mapped(const QorMappedControllerState *m, int focus, uint32_t held)
{
    for (uint32_t axis : m->axes)
        if (axis > 0xFFFF || (!focus && axis != 0x8000)) abort();
    if (m->pov < -1 || m->pov > 3 || (m->has_pov != 0 && m->has_pov != 1)) abort();
    if (m->buttons > 0xFFFF || (!focus && m->buttons)) abort();
    if ((held & ~m->buttons) != 0) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5) return 0;
    FuzzSubject s;
    base_subject(&s);
    int focus = data[0] & 1;
    uint32_t held_before =
        (uint32_t)data[1] | (uint32_t)data[2] << 8 | (uint32_t)data[3] << 16 | (uint32_t)data[4] << 24;
    uint8_t *bytes = (uint8_t *)&s;
    // The modulo keeps every write inside s. Offset bytes 0x80, 0x03 make 896, the controller's
    // first byte.
    for (size_t i = 5; i + 3 <= size; i += 3) bytes[(data[i] | data[i + 1] << 8) % sizeof s] = data[i + 2];

    QorModernInputOptions *o = &s.options;
    int valid = QorModernInputOptions_Validate(o);
    // Only valid options go through this block, but the mapping below runs on rejected ones too.
    if (valid) {
        QorModernInputOptions n = *o, twice;
        QorModernInputOptions_Normalize(&n);
        twice = n;
        QorModernInputOptions_Normalize(&twice);
        // Normalising must keep a record valid, and a second pass must not change a single byte.
        if (!QorModernInputOptions_Validate(&n) || memcmp(&n, &twice, sizeof n) != 0) abort();
        if (!QorControllerProfile_AreEqual(&n.controller.gamepad, &n.controller.gamepad) ||
            !QorControllerProfile_AreEqual(&n.controller.joystick, &n.controller.joystick))
            abort();
        if (!QorModernInputOptions_Configure(o, o, nullptr, nullptr)) abort();
        // After a successful Set the options must not count as dirty.
        if (QorModernInputOptions_Set(o) != 1 || QorModernInputOptions_IsDirty()) abort();
    }
    // The result is ignored; the call only has to survive whatever the edits left in the profile.
    QorControllerProfile_IsValid(&o->controller.joystick, 16, 64, -1, 3);

    QorMappedControllerState m;
    uint32_t held = 0;
    ControllerMapping_MapSnapshot(&o->controller, &s.controller, focus, held_before, &held, &m);
    check_mapped(&m, focus, held);
    // This variant takes no held masks, so 0 is passed to the check and its held test cannot fail.
    QorControllerMapping_MapSnapshot(&o->controller, &s.controller, focus, &m);
    check_mapped(&m, focus, 0);
    return 0;
}
