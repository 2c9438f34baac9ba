/*
 * Keeps one shared record of the shipped defaults, the current options, two callbacks and a dirty
 * mark. Configure must succeed before Set accepts anything. Set checks a candidate, normalises a
 * copy, compares it with the current options and, if they differ, marks the module dirty, stores
 * the copy and calls apply. Flush later hands the current options to persist and clears the mark
 * on success.
 */
#include "options/modern_input_options.h"

#include <math.h>
#include <string.h>

#include "platform/log.h"

// Static storage starts as zeros, so until Configure succeeds Get yields zeros, among them a
// sensitivity of 0, which Validate refuses.
static struct {
    QorModernInputOptions defaults;
    QorModernInputOptions current;
    QorModernInputApplyFn apply;
    QorModernInputPersistFn persist;
    int32_t configured;
    int32_t dirty;
} g_modernInputOptions;

enum { GAMEPAD_DPAD_FIRST = 11, GAMEPAD_DPAD_LAST = 14, PERSIST_ERROR_BYTES = 512 };

static int is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Infinity and NaN fail here. A dead zone may be 0, but an axis threshold must lie above it.
static int unit_range(float value, int zero_allowed)
{
    if (!isfinite(value) || value > 1.0f) return 0;
    return zero_allowed ? value >= 0.0f : value > 0.0f;
}

// A button's threshold goes unchecked because normalize_profile overwrites it. Kinds outside these
// four cases are refused.
static int binding_valid(const KelvoDigitalSource *b, int32_t axis_count, int32_t button_count)
{
    switch (b->kind) {
        case KELVO_DIGITAL_NONE:
            return b->control_index == 0;
        case KELVO_DIGITAL_BUTTON:
            return b->control_index < (uint32_t)button_count;
        case KELVO_DIGITAL_AXIS_POSITIVE:
        case KELVO_DIGITAL_AXIS_NEGATIVE:
            return b->control_index < (uint32_t)axis_count && unit_range(b->threshold, 0);
        default:
            return 0;
    }
}

int QorControllerProfile_IsValid(const QorControllerProfile *p, int32_t axis_count, int32_t button_count,
                                 int32_t lowest_pov, int32_t highest_pov)
{
    if (!p || p->pov < lowest_pov || p->pov > highest_pov) return 0;
    for (const QorControllerAxisBinding &axis : p->axes)
        if (axis.source < -1 || axis.source >= axis_count || !unit_range(axis.deadzone, 1)) return 0;
    for (const KelvoDigitalSource &b : p->buttons)
        if (!binding_valid(&b, axis_count, button_count)) return 0;
    // Several axes may be unbound (-1), but no physical axis may drive two of them.
    for (int i = 0; i < QOR_AXIS_COUNT; ++i)
        for (int j = i + 1; j < QOR_AXIS_COUNT; ++j)
            if (p->axes[i].source != -1 && p->axes[i].source == p->axes[j].source) return 0;
    // Kind and index together make a duplicate: the positive and negative halves of axis 2 can
    // both be bound, while two bindings to its positive half clash even if their thresholds
    // differ.
    for (int i = 0; i < QOR_PROFILE_BUTTONS; ++i) {
        const KelvoDigitalSource *a = &p->buttons[i];
        if (a->kind == KELVO_DIGITAL_NONE) continue;
        for (int j = i + 1; j < QOR_PROFILE_BUTTONS; ++j)
            if (p->buttons[j].kind == a->kind && p->buttons[j].control_index == a->control_index) return 0;
    }
    return 1;
}

static int selector_valid(const KelvoControllerSelector *d)
{
    // Both arrays must hold a terminator; without one, strlen here and strcmp in options_equal
    // would read past them.
    if (!memchr(d->guid, 0, sizeof d->guid) || !memchr(d->path, 0, sizeof d->path)) return 0;
    size_t length = strlen(d->guid);
    // An empty guid goes only with an empty path and ordinal 0; any other guid is exactly 32 hex
    // digits.
    if (length == 0) return d->path[0] == 0 && d->ordinal == 0;
    if (length != 32) return 0;
    for (size_t i = 0; i < length; ++i)
        if (!is_hex_digit(d->guid[i])) return 0;
    return 1;
}

// While the D-pad is the point of view its four buttons cannot also be bindings.
static int dpad_free(const QorControllerProfile *gamepad)
{
    if (!gamepad->pov) return 1;
    for (const KelvoDigitalSource &b : gamepad->buttons)
        if (b.kind == KELVO_DIGITAL_BUTTON && b.control_index >= GAMEPAD_DPAD_FIRST &&
            b.control_index <= GAMEPAD_DPAD_LAST)
            return 0;
    return 1;
}

// Flags are left unchecked since Normalize folds them to 0 or 1. Subtracting 1 unsigned turns the
// range 1 to 9 into one test: sensitivity 9 gives 8 and passes, 10 gives 9 and fails, 0 wraps to
// 4294967295 and fails.
int QorModernInputOptions_Validate(const QorModernInputOptions *o)
{
    if (!o) return 0;
    const QorControllerOptions *c = &o->controller;
    // Compared unsigned so that negative values fail too.
    if ((uint32_t)o->mouse_sensitivity - 1u > 8u || (uint32_t)o->mouse_mode > 1u || (uint32_t)c->rumble_strength > 8u ||
        (uint32_t)c->device.ordinal > 15u)
        return 0;
    // Each limits macro expands to four arguments: for the gamepad 6 axes, 26 buttons and pov 0 to
    // 1, so its axis sources run from -1 to 5.
    return selector_valid(&c->device) && QorControllerProfile_IsValid(&c->gamepad, QOR_GAMEPAD_PROFILE_LIMITS) &&
           dpad_free(&c->gamepad) && QorControllerProfile_IsValid(&c->joystick, QOR_JOYSTICK_PROFILE_LIMITS);
}

static int32_t flag(int32_t value) { return value ? 1 : 0; }

// Fields a binding does not use get fixed values, so a leftover threshold on a button cannot make
// two equal profiles differ. Axis bindings keep their thresholds.
static void normalize_profile(QorControllerProfile *p)
{
    for (QorControllerAxisBinding &axis : p->axes) axis.invert = flag(axis.invert);
    for (KelvoDigitalSource &b : p->buttons) {
        if (b.kind == KELVO_DIGITAL_NONE) b.control_index = 0;
        if (b.kind == KELVO_DIGITAL_NONE || b.kind == KELVO_DIGITAL_BUTTON) b.threshold = 0.5f;
    }
}

void QorModernInputOptions_Normalize(QorModernInputOptions *o)
{
    if (!o) return;
    o->mouse_flight = flag(o->mouse_flight);
    o->mouse_invert_y = flag(o->mouse_invert_y);
    o->controller.roll_enabled = flag(o->controller.roll_enabled);
    o->controller.rumble_enabled = flag(o->controller.rumble_enabled);
    // Only the gamepad's pov is a flag; the joystick's is a hat number from -1 to 3 and must stay
    // as it is.
    o->controller.gamepad.pov = flag(o->controller.gamepad.pov);
    normalize_profile(&o->controller.gamepad);
    normalize_profile(&o->controller.joystick);
}

// Flags compare by raw value, so both profiles should be normalised first: invert 2 and invert 1
// both mean on, yet differ here.
int QorControllerProfile_AreEqual(const QorControllerProfile *a, const QorControllerProfile *b)
{
    if (!a || !b || a->pov != b->pov) return 0;
    for (int i = 0; i < QOR_AXIS_COUNT; ++i)
        if (a->axes[i].source != b->axes[i].source || a->axes[i].invert != b->axes[i].invert ||
            !(a->axes[i].deadzone == b->axes[i].deadzone))
            return 0;
    for (int i = 0; i < QOR_PROFILE_BUTTONS; ++i) {
        const KelvoDigitalSource *x = &a->buttons[i], *y = &b->buttons[i];
        if (x->kind != y->kind || x->control_index != y->control_index || x->hat_direction != y->hat_direction ||
            !(x->threshold == y->threshold))
            return 0;
    }
    return memcmp(a->actions, b->actions, sizeof a->actions) == 0;
}

// Device strings compare up to their terminators, so bytes left behind them in the arrays cause no
// false change.
static int options_equal(const QorModernInputOptions *a, const QorModernInputOptions *b)
{
    const QorControllerOptions *x = &a->controller, *y = &b->controller;
    return a->mouse_flight == b->mouse_flight && a->mouse_mode == b->mouse_mode &&
           a->mouse_sensitivity == b->mouse_sensitivity && a->mouse_invert_y == b->mouse_invert_y &&
           strcmp(x->device.guid, y->device.guid) == 0 && strcmp(x->device.path, y->device.path) == 0 &&
           x->device.ordinal == y->device.ordinal && x->roll_enabled == y->roll_enabled &&
           x->rumble_enabled == y->rumble_enabled && x->rumble_strength == y->rumble_strength &&
           QorControllerProfile_AreEqual(&x->gamepad, &y->gamepad) &&
           QorControllerProfile_AreEqual(&x->joystick, &y->joystick);
}

int QorModernInputOptions_Configure(const QorModernInputOptions *shipped_defaults, const QorModernInputOptions *current,
                                    QorModernInputApplyFn apply, QorModernInputPersistFn persist)
{
    // Clearing first drops earlier options, callbacks and the dirty mark, so a refused call leaves
    // the module unconfigured.
    memset(&g_modernInputOptions, 0, sizeof g_modernInputOptions);
    int defaults_valid = QorModernInputOptions_Validate(shipped_defaults);
    if (!defaults_valid || !QorModernInputOptions_Validate(current)) {
        Kelvo_LogError("qor.config", "cannot configure invalid modern input options");
        // Without valid defaults nothing can stand in; otherwise the run keeps working
        // options instead of none.
        if (!defaults_valid) return 0;
        current = shipped_defaults;
    }
    g_modernInputOptions.defaults = *shipped_defaults;
    g_modernInputOptions.current = *current;
    QorModernInputOptions_Normalize(&g_modernInputOptions.defaults);
    QorModernInputOptions_Normalize(&g_modernInputOptions.current);
    g_modernInputOptions.apply = apply;
    g_modernInputOptions.persist = persist;
    // The dirty mark stays 0, so defaults standing in for an invalid record are not written back
    // until Set changes something.
    g_modernInputOptions.configured = 1;
    return 1;
}

void QorModernInputOptions_Get(QorModernInputOptions *out_options)
{
    if (out_options) *out_options = g_modernInputOptions.current;
}

void QorModernInputOptions_GetDefaults(QorModernInputOptions *out_options)
{
    if (out_options) *out_options = g_modernInputOptions.defaults;
}

int QorModernInputOptions_Set(const QorModernInputOptions *options)
{
    if (!g_modernInputOptions.configured || !QorModernInputOptions_Validate(options)) return 0;
    QorModernInputOptions next = *options;
    QorModernInputOptions_Normalize(&next);
    // With mouse_flight stored as 1, a record that differs only by a 5 there was folded to 1
    // above, so this returns 1 with no apply and no dirty mark.
    if (options_equal(&next, &g_modernInputOptions.current)) return 1;
    // The comparison is with the current options, not the last written ones: changing a value and
    // back before a Flush leaves the module dirty. Mark and record are updated before apply, so a
    // callback that calls Get sees the new options.
    g_modernInputOptions.dirty = 1;
    g_modernInputOptions.current = next;
    if (g_modernInputOptions.apply) g_modernInputOptions.apply(&g_modernInputOptions.current);
    return 1;
}

int QorModernInputOptions_RestoreControllerDefaults(void)
{
    if (!g_modernInputOptions.configured) return 0;
    // Going through Set brings its check, dirty mark and apply.
    QorModernInputOptions combined = g_modernInputOptions.current;
    combined.controller = g_modernInputOptions.defaults.controller;
    return QorModernInputOptions_Set(&combined);
}

int QorModernInputOptions_Flush(void)
{
    if (!g_modernInputOptions.configured || !g_modernInputOptions.dirty) return 1;
    if (!g_modernInputOptions.persist) {
        Kelvo_LogWarn("qor.config", "modern input options are dirty but no persistence callback is registered");
        return 0;
    }
    // Starts empty so that a callback failing without a message gets the general text below.
    char error[PERSIST_ERROR_BYTES] = "";
    if (!g_modernInputOptions.persist(&g_modernInputOptions.current, error, sizeof error)) {
        error[sizeof error - 1] = 0;
        Kelvo_LogError("qor.config", "%s",
                       error[0] ? error : "could not persist modern input options to user configuration");
        return 0;
    }
    // Cleared only on success, so the next Flush tries again after a failure.
    g_modernInputOptions.dirty = 0;
    return 1;
}

int QorModernInputOptions_IsDirty(void) { return g_modernInputOptions.dirty; }
