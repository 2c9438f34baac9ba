/*
 * Turns a snapshot of one controller into the game's joystick state, working from the options kept
 * in g_controllerMapping. QorControllerMapping_SetOptions stores those options; the selected
 * controller is then looked up afresh from the current input snapshot, so no pointer to it is
 * kept. ControllerMapping_MapSnapshot does the conversion without touching the shared state, while
 * QorControllerMapping_GetState feeds it the stored options and carries the held mask from one
 * call to the next. QorControllerMapping_ConsumeSelectionChange notices a swapped device by its
 * instance id, silences the old one and drops the held mask. Id 0 means no controller.
 */
#include "options/controller_mapping.h"

#include <string.h>

#include "platform/gamepad.h"
#include "platform/input.h"
#include "platform/log.h"

// Starts zeroed, so active is 0 and no controller counts as selected until options are set.
QorControllerMapping g_controllerMapping;

enum {
    CENTRE = 0x8000,
    FULL = 0xFFFF,
    // Gamepad sources from this index to GAMEPAD_LAST_AXIS are read as triggers, the lower ones as
    // sticks with a centre.
    GAMEPAD_TRIGGER_FIRST = 4,
    GAMEPAD_LAST_AXIS = 5,
    // These are bit numbers in gamepad_buttons_held, while the HAT values below are masks that can
    // be combined.
    DPAD_UP = 11,
    DPAD_DOWN = 12,
    DPAD_LEFT = 13,
    DPAD_RIGHT = 14,
    HAT_UP = 1,
    HAT_RIGHT = 2,
    HAT_DOWN = 4,
    HAT_LEFT = 8,
};

static KelvoControllerState *select_with(const KelvoControllerSelector *selector)
{
    KelvoInputState *in = Kelvo_InputSnapshot();
    return in ? Kelvo_SelectController(in, selector) : nullptr;
}

KelvoControllerState *QorControllerMapping_SelectedController(void)
{
    if (!g_controllerMapping.active) return nullptr;
    return select_with(&g_controllerMapping.options.device);
}

uint32_t QorControllerMapping_SelectedInstanceId(void)
{
    const KelvoControllerState *c = QorControllerMapping_SelectedController();
    return c ? c->instance_id : 0;
}

int QorControllerMapping_SelectedHasRumble(void)
{
    const KelvoControllerState *c = QorControllerMapping_SelectedController();
    return c && c->rumble;
}

static void stop_rumble(uint32_t instance_id)
{
    if (instance_id) Kelvo_RumbleController(instance_id, 0, 0, 0);
}

static int selectors_equal(const KelvoControllerSelector *a, const KelvoControllerSelector *b)
{
    return strcmp(a->guid, b->guid) == 0 && strcmp(a->path, b->path) == 0 && a->ordinal == b->ordinal;
}

// The last id has to survive the clearing, or QorControllerMapping_ConsumeSelectionChange could
// not tell that the selection changed and would report a controller that stayed the same as new.
static void clear_keeping_last_id(void)
{
    uint32_t last = g_controllerMapping.last_instance_id;
    memset(&g_controllerMapping, 0, sizeof g_controllerMapping);
    g_controllerMapping.last_instance_id = last;
}

void QorControllerMapping_SetOptions(const QorControllerOptions *options)
{
    // The old controller is looked up before the options change, since its selector is overwritten
    // below.
    const KelvoControllerState *old = QorControllerMapping_SelectedController();
    uint32_t old_id = old ? old->instance_id : 0;
    if (!options) {
        stop_rumble(old_id);
        clear_keeping_last_id();
        return;
    }
    // Options equal in these parts return early and are not copied, so the held mask survives and
    // the stored options keep their earlier roll and strength values.
    const QorControllerOptions *active = &g_controllerMapping.options;
    if (g_controllerMapping.active && selectors_equal(&options->device, &active->device) &&
        options->rumble_enabled == active->rumble_enabled &&
        QorControllerProfile_AreEqual(&options->gamepad, &active->gamepad) &&
        QorControllerProfile_AreEqual(&options->joystick, &active->joystick))
        return;
    stop_rumble(old_id);
    clear_keeping_last_id();
    g_controllerMapping.options = *options;
    g_controllerMapping.active = 1;
    const KelvoControllerSelector *d = &g_controllerMapping.options.device;
    // A selector with neither GUID nor path means automatic choice, so finding nothing for it
    // gives no warning.
    if ((d->guid[0] || d->path[0]) && !select_with(d))
        Kelvo_LogWarn("qor.input", "Configured controller is unavailable (GUID '%s', path '%s', ordinal %d)", d->guid,
                      d->path, d->ordinal);
}

// Centred inside the dead zone; outside it the raw value as it stands, not rescaled.
static uint32_t stick_axis(int16_t d, const QorControllerAxisBinding *axis)
{
    // Dividing by the end of the side d is on gives both -32768 and 32767 a magnitude of exactly
    // 1.
    float magnitude = d < 0 ? -(float)d / 32768.0f : (float)d / 32767.0f;
    if (magnitude <= axis->deadzone) return CENTRE;
    // With d = 16384 outside the dead zone the result is 49152, or 16383 when inverted. The ends
    // swap exactly: inverted, -32768 gives 65535 and 32767 gives 0.
    return axis->invert ? (uint32_t)(0x7FFF - d) : (uint32_t)(d + 0x8000);
}

// A trigger runs from 0 released to full pressed: it has no centre.
static uint32_t trigger_axis(int16_t d, const QorControllerAxisBinding *axis)
{
    float h = (float)d / 32767.0f;
    if (h < 0.0f) h = 0.0f;
    if (h > 1.0f) h = 1.0f;
    // The dead zone is applied before the inversion, so an inverted trigger resting inside it
    // reads 0xFFFF. Beyond it the value is not rescaled: with a dead zone of 0.15 the output jumps
    // from 0 to about 9830.
    if (h <= axis->deadzone) h = 0.0f;
    return (uint32_t)((axis->invert ? 1.0f - h : h) * (float)FULL);
}

// Diagonals collapse to one of four directions, with up and down tested before right and left: up
// and right together (bits 3) give 0, up.
static int32_t direction_of(uint32_t bits)
{
    if (bits & HAT_UP) return 0;
    if (bits & HAT_DOWN) return 2;
    if (bits & HAT_RIGHT) return 1;
    if (bits & HAT_LEFT) return 3;
    return -1;
}

// Rebuilds the D-pad as a hat mask, so that gamepads and joysticks share direction_of.
static uint32_t dpad_bits(uint32_t held)
{
    return (held >> DPAD_UP & 1 ? HAT_UP : 0) | (held >> DPAD_RIGHT & 1 ? HAT_RIGHT : 0) |
           (held >> DPAD_DOWN & 1 ? HAT_DOWN : 0) | (held >> DPAD_LEFT & 1 ? HAT_LEFT : 0);
}

void ControllerMapping_MapSnapshot(const QorControllerOptions *options, const KelvoControllerState *c,
                                   int32_t input_focus, uint32_t held, uint32_t *out_held,
                                   QorMappedControllerState *out)
{
    // The result is built in locals and stored at the end, so a missing or disconnected controller
    // still yields a complete centred state with an empty held mask.
    QorMappedControllerState s;
    for (int i = 0; i < QOR_AXIS_COUNT; ++i) {
        s.axes[i] = CENTRE;
        s.axis_sources[i] = -1;
        s.raw_axes[i] = 0;
    }
    s.buttons = 0;
    s.pov = -1;
    s.has_pov = 0;
    uint32_t new_held = 0;
    if (options && c && c->connected) {
        int gamepad = c->kind == KELVO_CONTROLLER_GAMEPAD;
        const QorControllerProfile *p = gamepad ? &options->gamepad : &options->joystick;
        // The profile's pov is a plain on or off switch for a gamepad, but a hat index for a
        // joystick, where a negative value means none. This is set without regard to focus.
        s.has_pov = gamepad ? p->pov != 0 : p->pov >= 0 && p->pov < c->hat_count;
        for (int i = 0; i < QOR_AXIS_COUNT; ++i) {
            int32_t source = p->axes[i].source;
            // The source is recorded even when this controller lacks the axis; raw_axes then stays
            // 0 and the axis stays centred.
            s.axis_sources[i] = (int8_t)source;
            int usable = source >= 0 && (gamepad ? source <= GAMEPAD_LAST_AXIS
                                                 : source < c->axis_count && source < KELVO_CONTROLLER_MAX_AXES);
            if (!usable) continue;
            int16_t d = gamepad ? c->gamepad_axes[source] : c->raw_axes[source];
            s.raw_axes[i] = d;
            // Without focus the raw value is still reported, but the mapped axis stays centred and
            // no button or direction is read.
            if (!input_focus) continue;
            s.axes[i] =
                gamepad && source >= GAMEPAD_TRIGGER_FIRST ? trigger_axis(d, &p->axes[i]) : stick_axis(d, &p->axes[i]);
        }
        if (input_focus) {
            for (int i = 0; i < QOR_PROFILE_BUTTONS; ++i) {
                const KelvoDigitalSource *b = &p->buttons[i];
                // The binding's bit from the previous mask is passed in, so the test can depend on
                // whether the binding was already down.
                if (!Kelvo_ControllerDigitalSourceDown(c, b, (int)(held >> i & 1u))) continue;
                s.buttons |= 1u << i;
                // Plain buttons need no memory of their last state, so their bits stay out of the
                // held mask.
                if (b->kind != KELVO_DIGITAL_BUTTON) new_held |= 1u << i;
            }
            if (gamepad && p->pov)
                s.pov = direction_of(dpad_bits(c->gamepad_buttons_held));
            else if (!gamepad && p->pov >= 0 && p->pov < KELVO_CONTROLLER_MAX_HATS && p->pov < c->hat_count)
                s.pov = direction_of(c->hats[p->pov]);
        }
    }
    if (out_held) *out_held = new_held;
    if (out) *out = s;
}

void QorControllerMapping_MapSnapshot(const QorControllerOptions *options, const KelvoControllerState *controller,
                                      int32_t input_focus, QorMappedControllerState *out_state)
{
    ControllerMapping_MapSnapshot(options, controller, input_focus, 0, nullptr, out_state);
}

int QorControllerMapping_GetState(QorMappedControllerState *out_state)
{
    // The mask goes in by value and comes back through the pointer, so the same field can serve as
    // both. Losing focus or the controller empties it.
    const KelvoInputState *in = Kelvo_InputSnapshot();
    const KelvoControllerState *c = QorControllerMapping_SelectedController();
    ControllerMapping_MapSnapshot(&g_controllerMapping.options, c, in ? in->focused : 0,
                                  g_controllerMapping.held_axis_bindings, &g_controllerMapping.held_axis_bindings,
                                  out_state);
    return c != nullptr;
}

// Warns when the joystick profile names controls the new joystick lacks.
static void check_joystick_profile(const KelvoControllerState *c)
{
    const QorControllerProfile *p = &g_controllerMapping.options.joystick;
    int axes = 0, buttons = 0;
    // A source of -1 is unassigned and not counted. The counts are of references, so an axis used
    // by two bindings counts twice.
    for (const QorControllerAxisBinding &axis : p->axes)
        if (axis.source != -1 && axis.source >= c->axis_count) axes++;
    for (const KelvoDigitalSource &b : p->buttons) {
        if ((b.kind == KELVO_DIGITAL_AXIS_POSITIVE || b.kind == KELVO_DIGITAL_AXIS_NEGATIVE) &&
            b.control_index >= c->axis_count)
            axes++;
        if (b.kind == KELVO_DIGITAL_BUTTON && b.control_index >= c->button_count) buttons++;
    }
    int bad_pov = p->pov != -1 && p->pov >= c->hat_count;
    if (axes || buttons || bad_pov)
        Kelvo_LogWarn("qor.input",
                      "Controller '%s' mapping references unavailable controls (%d axes, %d buttons, invalid POV=%s)",
                      c->name, axes, buttons, bad_pov ? "yes" : "no");
}

int QorControllerMapping_ConsumeSelectionChange(void)
{
    const KelvoControllerState *c = QorControllerMapping_SelectedController();
    uint32_t id = c ? c->instance_id : 0;
    if (id == g_controllerMapping.last_instance_id) return 0;
    // Rumble is stopped and the change logged while last_instance_id still names the old
    // controller; the assignment below would lose it.
    stop_rumble(g_controllerMapping.last_instance_id);
    Kelvo_LogInfo("qor.input", "Active controller changed from %u to %u", g_controllerMapping.last_instance_id, id);
    g_controllerMapping.last_instance_id = id;
    // The held bits describe the old controller's axes and must not influence the first reading of
    // the new one.
    g_controllerMapping.held_axis_bindings = 0;
    if (c && c->kind == KELVO_CONTROLLER_JOYSTICK) check_joystick_profile(c);
    return 1;
}

int QorControllerMapping_Rumble(uint16_t low, uint16_t high, uint32_t duration_ms)
{
    int stop = (low == 0 && high == 0) || duration_ms == 0;
    const KelvoControllerState *c = nullptr;
    if (Kelvo_InputSnapshot() && g_controllerMapping.active) {
        c = QorControllerMapping_SelectedController();
        if (c && c->rumble) {
            // A stop passes even with rumble disabled, so that an effect already running can be
            // ended after the option is switched off.
            if (stop || g_controllerMapping.options.rumble_enabled)
                return Kelvo_RumbleController(c->instance_id, low, high, duration_ms);
            return 0;
        }
    }
    // A stop with nothing to stop is normal, as when leaving a screen without a controller, so
    // only a start is logged.
    if (!stop)
        Kelvo_LogWarn("qor.input", "Rumble requested while the selected controller is %s",
                      c ? "unsupported" : "disconnected");
    return 0;
}

void QorControllerMapping_CopySelectedActions(uint16_t out_actions[QOR_PROFILE_ACTIONS])
{
    if (!out_actions) return;
    const KelvoControllerState *c = QorControllerMapping_SelectedController();
    const QorControllerProfile *p = c && c->kind == KELVO_CONTROLLER_JOYSTICK ? &g_controllerMapping.options.joystick
                                                                              : &g_controllerMapping.options.gamepad;
    // Copies the whole action table, so the caller's array must hold QOR_PROFILE_ACTIONS entries.
    memcpy(out_actions, p->actions, sizeof p->actions);
}
