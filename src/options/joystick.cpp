/*
 * Reads joysticks through replaceable winmm function pointers and serves two readers with separate
 * scaling. The front end's reader enumerates devices into g_joystickState, takes each stick's
 * position at that moment as its centre, and later scales readings around it. The flight reader
 * takes its device ids from that same record, so enumeration comes first, but it calibrates from
 * the reported axis limits on the first poll of an index. Detection polls both indices once and
 * caches the answer, and reinitializing drops all of this before enumerating again.
 */
#include "options/joystick.h"

#include <string.h>

#include "legacy_api/winmm_joystick.h"
#include "options/game_config.h"
#include "options/winmm_joystick_provider.h"

JoystickState g_joystickState;

// A null pointer here counts as no devices or a failed read, since each use tests it first.
uint32_t (*g_joyGetNumDevs)(void) = joyGetNumDevs;
MMRESULT (*g_joyGetDevCaps)(uint32_t id, JOYCAPSA *caps, uint32_t size) = joyGetDevCapsA;
MMRESULT (*g_joyGetPosEx)(uint32_t id, JOYINFOEX *info) = joyGetPosEx;

int32_t g_joyCalibrated[2], g_joyDeviceId[2];
int32_t g_joyHasPOV;
int32_t g_joyRangeX, g_joyRangeY, g_joyRangeZ, g_joyRangeR;
int32_t g_joyOffsetX, g_joyOffsetY, g_joyOffsetZ, g_joyOffsetR;
int32_t g_joyDeadzoneX, g_joyDeadzoneY, g_joyDeadzoneZ, g_joyDeadzoneR;
int32_t g_joyCenterX, g_joyCenterY, g_joyCenterZ, g_joyCenterR;
uint8_t g_joyInvertY, g_joyInvertR, g_joyRudderEnabled;
int32_t g_joystickActive, g_joyDeviceIndex, g_joystickDetectionCached;

enum { MAX_ENUMERATED_DEVICES = 16, FRONTEND_DEAD_BAND = 1000, POV_STEP = 9000 };

static int read_position(uint32_t id, DWORD flags, JOYINFOEX *info)
{
    // winmm needs dwSize and dwFlags set before the call; the zeroing makes a field the driver
    // leaves alone read as 0.
    memset(info, 0, sizeof *info);
    info->dwSize = sizeof *info;
    info->dwFlags = flags;
    return g_joyGetPosEx && g_joyGetPosEx(id, info) == JOYERR_NOERROR;
}

static int read_caps(uint32_t id, JOYCAPSA *caps)
{
    memset(caps, 0, sizeof *caps);
    return g_joyGetDevCaps && g_joyGetDevCaps(id, caps, sizeof *caps) == JOYERR_NOERROR;
}

// ---- Front end ---------------------------------------------------------------------------------

// A divisor of at least 1, so a centre at the end of its range never divides by 0.
static int32_t divisor(int64_t span)
{
    // For a range of 0 to 65535 centred at 32767, the span below gives 32767 / 255 = 128, and full
    // deflection then reads 32767 / 128 = 255.
    int64_t d = span / 255;
    return d < 1 ? 1 : d > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)d;
}

int Joystick_InitDevices(void)
{
    uint32_t count = g_joyGetNumDevs ? g_joyGetNumDevs() : 0;
    if (!count) return 0;
    JoystickState *s = &g_joystickState;
    // Both slots are marked as soon as the device count is non-zero, recorded or not; present is
    // the flag that tells whether a slot holds a joystick.
    s->enumerated[0] = s->enumerated[1] = 1;
    if (count > MAX_ENUMERATED_DEVICES) count = MAX_ENUMERATED_DEVICES;
    int recorded = 0;
    for (uint32_t id = 0; id < count && recorded < JOYSTICK_SLOTS; id++) {
        JOYCAPSA caps;
        JOYINFOEX pos;
        if (!read_caps(id, &caps)) continue;
        if (!read_position(id, JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS | JOY_RETURNCENTERED, &pos)) continue;
        // A slot is taken only after both reads succeed, so slots fill without gaps: if id 0 fails
        // and id 3 answers, slot 0 holds id 3.
        int k = recorded++;
        s->button_count[k] = (uint8_t)(caps.wNumButtons < JOYSTICK_BUTTONS ? caps.wNumButtons : JOYSTICK_BUTTONS);
        s->has_pov[k] = (caps.wCaps & JOYCAPS_HASPOV) ? 1 : 0;
        s->device_id[k] = (int32_t)id;
        s->present[k] = 1;
        s->x_min[k] = (int32_t)caps.wXmin, s->x_max[k] = (int32_t)caps.wXmax;
        s->y_min[k] = (int32_t)caps.wYmin, s->y_max[k] = (int32_t)caps.wYmax;
        // The current position becomes the centre, so a stick held over during enumeration reads
        // off-centre once it is let go.
        s->x_center[k] = (int32_t)pos.dwXpos, s->y_center[k] = (int32_t)pos.dwYpos;
        s->x_div_below[k] = divisor((int64_t)s->x_center[k] - s->x_min[k]);
        s->x_div_above[k] = divisor((int64_t)s->x_max[k] - s->x_center[k]);
        s->y_div_below[k] = divisor((int64_t)s->y_center[k] - s->y_min[k]);
        s->y_div_above[k] = divisor((int64_t)s->y_max[k] - s->y_center[k]);
    }
    return recorded > 0;
}

static int32_t frontend_axis(DWORD position, int32_t centre, int32_t below, int32_t above)
{
    // The dead band is in raw device units and is not subtracted afterwards. With a centre of
    // 32767 and divisors of 128, position 33767 reads 0, 33768 reads 1001 / 128 = 7 and 40000
    // reads 7233 / 128 = 56.
    int64_t d = (int64_t)position - centre;
    if (d >= -FRONTEND_DEAD_BAND && d <= FRONTEND_DEAD_BAND) return 0;
    return (int32_t)(d / (d < 0 ? below : above));
}

void Joystick_UpdateState(int32_t slot)
{
    if (slot < 0 || slot >= JOYSTICK_SLOTS || !g_joystickState.present[slot]) return;
    JoystickState *s = &g_joystickState;
    JOYINFOEX pos;
    // A failed read leaves the slot's previous axes, buttons and hat in place.
    if (!read_position((uint32_t)s->device_id[slot],
                       JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS | JOY_RETURNPOV | JOY_RETURNCENTERED, &pos))
        return;
    s->x[slot] = frontend_axis(pos.dwXpos, s->x_center[slot], s->x_div_below[slot], s->x_div_above[slot]);
    s->y[slot] = frontend_axis(pos.dwYpos, s->y_center[slot], s->y_div_below[slot], s->y_div_above[slot]);
    for (int b = 0; b < JOYSTICK_BUTTONS; b++) {
        int pressed = (pos.dwButtons >> b) & 1u;
        // Compares with the previous update's button_down, so it has to run before the next line
        // overwrites that.
        s->button_released[slot][b] = !pressed && s->button_down[slot][b];
        s->button_down[slot][b] = (uint8_t)pressed;
    }
    if (s->has_pov[slot]) {
        // winmm gives the hat in hundredths of a degree: 0 is step 0 (up, stored as 1) and 27000
        // is step 3 (left, stored as 4). Diagonals truncate, so 4500 counts as up.
        DWORD step = pos.dwPOV / POV_STEP;
        s->pov_direction[slot] = pos.dwPOV == JOY_POVCENTERED || step > 3 ? 0 : (uint8_t)(step + 1);
    }
}

// ---- Flight ------------------------------------------------------------------------------------

struct AxisCalibration {
    int32_t *range, *offset, *deadzone, *center;
};
// Indexed by number in calibrate and Joystick_PollRawAxes, so the order X, Y, Z, R matters.
static const AxisCalibration k_axes[4] = {
    {&g_joyRangeX, &g_joyOffsetX, &g_joyDeadzoneX, &g_joyCenterX},
    {&g_joyRangeY, &g_joyOffsetY, &g_joyDeadzoneY, &g_joyCenterY},
    {&g_joyRangeZ, &g_joyOffsetZ, &g_joyDeadzoneZ, &g_joyCenterZ},
    {&g_joyRangeR, &g_joyOffsetR, &g_joyDeadzoneR, &g_joyCenterR},
};

static void calibrate_axis(const AxisCalibration *a, DWORD min, DWORD max, int32_t dead_divisor)
{
    // For limits 0 to 65535 and a dead divisor of 20: range 65535, offset 32767 - 65535 = -32768,
    // dead zone 3276, centre 32767. Adding the offset moves the middle of the range to about 0.
    int32_t range = (int32_t)max - (int32_t)min;
    *a->range = range;
    *a->offset = (range >> 1) - (int32_t)max;
    *a->deadzone = range / dead_divisor;
    *a->center = (int32_t)min + (range >> 1);
}

static void calibrate(int32_t index)
{
    // Set before the capabilities are read, so a failed calibration is not tried again until
    // Joystick_ReinitializeDevices clears the flag.
    g_joyCalibrated[index] = 1;
    JOYCAPSA caps;
    // Whatever the index, slot 0's device is tried first and slot 1's only if that fails.
    int32_t id = g_joystickState.device_id[0];
    int found = read_caps((uint32_t)id, &caps);
    if (!found) {
        id = g_joystickState.device_id[1];
        found = read_caps((uint32_t)id, &caps);
    }
    if (!found) {
        g_joyHasPOV = 0;
        for (const AxisCalibration &a : k_axes) *a.range = 1, *a.deadzone = 0, *a.offset = 0;
        return;
    }
    g_joyDeviceId[index] = id;
    calibrate_axis(&k_axes[0], caps.wXmin, caps.wXmax, 20);
    calibrate_axis(&k_axes[1], caps.wYmin, caps.wYmax, 20);
    calibrate_axis(&k_axes[2], caps.wZmin, caps.wZmax, 20);
    if (caps.wCaps & JOYCAPS_HASR)
        calibrate_axis(&k_axes[3], caps.wRmin, caps.wRmax, 10);
    else
        g_joyRangeR = g_joyOffsetR = g_joyDeadzoneR = g_joyCenterR = 0;
    g_joyHasPOV = (caps.wCaps & JOYCAPS_HASPOV) ? 1 : 0;
}

// Outside the dead zone (value + offset) x 255 / range, truncated; a range of 0 reads 0.
static int32_t flight_axis(const AxisCalibration *a, DWORD position)
{
    int64_t v = (int64_t)position, range = *a->range;
    int64_t off_centre = v - *a->center;
    if (range == 0 || (off_centre >= -*a->deadzone && off_centre <= *a->deadzone)) return 0;
    // With the numbers above, position 65535 gives 32767 x 255 / 65535 = 127. The first value past
    // the dead zone, 36044, gives 12, so the axis steps from 0 to 12 there. The product needs the
    // 64-bit type.
    int64_t q = (v + *a->offset) * 255 / range;
    return q < -128 ? -128 : q > 127 ? 127 : (int32_t)q;
}

void Joystick_PollRawAxes(int32_t index, int32_t *x, int32_t *y, int32_t *z, int32_t *r, uint32_t *buttons)
{
    index = index ? 1 : 0;
    if (!g_joyCalibrated[index]) calibrate(index);
    // Copied on each poll, so a changed option takes effect without a new calibration.
    g_joyInvertY = g_gameConfig.flip_y;
    g_joyInvertR = g_gameConfig.flip_rudder;
    g_joyRudderEnabled = g_gameConfig.rudder_enabled;
    *buttons = 0;
    JOYINFOEX pos;
    if (!read_position((uint32_t)g_joyDeviceId[index],
                       JOY_RETURNX | JOY_RETURNY | JOY_RETURNZ | JOY_RETURNR | JOY_RETURNPOV | JOY_RETURNBUTTONS |
                           JOY_RETURNCENTERED,
                       &pos)) {
        *x = *y = *z = *r = JOYSTICK_READ_FAILED;
        return;
    }
    *x = flight_axis(&k_axes[0], pos.dwXpos);
    *y = flight_axis(&k_axes[1], pos.dwYpos);
    if (g_joyInvertY) *y = -*y;
    *z = g_joyRangeZ > 0 ? flight_axis(&k_axes[2], pos.dwZpos) : 0;
    *r = g_joyRangeR > 0 && g_joyRudderEnabled ? flight_axis(&k_axes[3], pos.dwRpos) : 0;
    if (g_joyInvertR) *r = -*r;
    *buttons = pos.dwButtons & 0xFFFFu;
    // Button bits are cut to the low 16 so the hat can use the ones above: 27000 / 9000 = 3 sets
    // bit 19.
    if (g_joyHasPOV && pos.dwPOV != JOY_POVCENTERED && pos.dwPOV / POV_STEP < 4)
        *buttons |= 1u << (16 + pos.dwPOV / POV_STEP);
}

int Input_DetectActiveJoystick(void)
{
    if (g_joystickDetectionCached) return g_joystickActive;
    int32_t x, y, z, r;
    uint32_t buttons;
    int32_t index = 0;
    Joystick_PollRawAxes(0, &x, &y, &z, &r, &buttons);
    // Scaled axes stay far below 32000, so this value cannot be mistaken for a real reading.
    if (x == JOYSTICK_READ_FAILED && y == JOYSTICK_READ_FAILED) {
        index = 1;
        Joystick_PollRawAxes(1, &x, &y, &z, &r, &buttons);
    }
    if (x == JOYSTICK_READ_FAILED && y == JOYSTICK_READ_FAILED) {
        g_joystickActive = 0;
    } else {
        g_joyDeviceIndex = index;
        g_joystickActive = 1;
    }
    // Failure is cached as well, so a joystick plugged in later goes unnoticed until
    // reinitialization.
    g_joystickDetectionCached = 1;
    return g_joystickActive;
}

uint32_t Joystick_PollRawAxesIfEnabled(int32_t *x, int32_t *y, int32_t *z, int32_t *r)
{
    // This flag is set by Input_DetectActiveJoystick; before that has run, the result is zeros
    // even with a stick attached. If an active stick stops answering, the axes come back as
    // JOYSTICK_READ_FAILED with a mask of 0.
    if (!g_joystickActive) {
        *x = *y = *z = *r = 0;
        return 0;
    }
    uint32_t buttons;
    Joystick_PollRawAxes(g_joyDeviceIndex, x, y, z, r, &buttons);
    return buttons;
}

int Joystick_ReinitializeDevices(void)
{
    WinmmJoystick_ResetTrace();
    memset(g_joyCalibrated, 0, sizeof g_joyCalibrated);
    // Joystick_InitDevices does not clear old slots, so without this a removed joystick would stay
    // marked present.
    memset(&g_joystickState, 0, sizeof g_joystickState);
    memset(g_joyDeviceId, 0, sizeof g_joyDeviceId);
    g_joystickActive = g_joyDeviceIndex = g_joystickDetectionCached = 0;
    return Joystick_InitDevices();
}
