/*
 * Turns mouse motion and buttons from the input snapshot into x, y and roll values for the craft.
 * Pump adds each new frame's motion to a running sum and follows the buttons; Sample pumps, scales
 * the sum by the sensitivity, feeds it to the virtual stick or the direct mode, and empties it.
 * The getters then read the shared g_mouseFlight. Losing focus, the canvas or relative mode resets
 * stick, motion and buttons at the next new frame.
 */
#include "options/mouse_flight.h"

#include <math.h>
#include <string.h>

#include "platform/input.h"
#include "platform/time.h"
#include "platform/window.h"

QorMouseFlightState g_mouseFlight;

enum { MODE_VIRTUAL_STICK = 0, MODE_DIRECT = 1 };
static const uint64_t k_rollHoldUs = 249999, k_sampleGapUs = 100000;
// Indexed by sensitivity minus 1: 5 gives a factor of 1, and each step up doubles it.
static const float k_sensitivityScale[9] = {1.0f / 16, 1.0f / 8, 1.0f / 4, 1.0f / 2, 1, 2, 4, 8, 16};
// Snapshot bit n is SDL button n + 1: left, middle, right, then the extra buttons.
enum { SNAP_LEFT = 1u << 0, SNAP_MIDDLE = 1u << 1, SNAP_RIGHT = 1u << 2, SNAP_EXTRA = 1u << 3 };

// The options, the frame counter and prev_roll_held survive. Zeroing last_sample_us makes the next
// sample count as a first one, which drops its motion.
static void full_reset(void)
{
    QorMouseFlightState *m = &g_mouseFlight;
    m->stick[0] = m->stick[1] = m->roll = 0;
    m->roll_held = m->roll_down = m->target_tap = m->active = 0;
    m->last_sample_us = 0;
    m->motion[0] = m->motion[1] = m->rate_carry[0] = m->rate_carry[1] = 0;
    m->out_x = m->out_y = m->out_roll = 0;
    m->buttons = 0;
}

void QorMouseFlight_SetOptions(const QorModernInputOptions *options)
{
    if (!options) return;
    int keeps = g_mouseFlight.options.mouse_flight && options->mouse_flight &&
                g_mouseFlight.options.mouse_mode == options->mouse_mode;
    g_mouseFlight.options = *options;
    if (!keeps) full_reset();
}

// Motion that is not a finite number counts as none, so the stick never leaves its range.
static float finite_or_zero(float v) { return isfinite(v) ? v : 0.0f; }

static void track_roll_button(int right_down, uint64_t now)
{
    // Pressed at 1,000,000 microseconds and still down at 1,250,000, the button is held and rolls;
    // seen released at 1,200,000, it leaves a tap waiting instead.
    QorMouseFlightState *m = &g_mouseFlight;
    if (right_down) {
        if (m->roll_down) {
            m->roll_held = now - m->roll_press_us > k_rollHoldUs;
        } else {
            m->roll_press_us = now;
            m->roll_held = 0;
        }
        m->roll_down = 1;
        return;
    }
    if (m->roll_down && now - m->roll_press_us <= k_rollHoldUs) m->target_tap = 1;
    m->roll_down = 0;
    m->roll_held = 0;
}

void QorMouseFlight_Pump(void)
{
    QorMouseFlightState *m = &g_mouseFlight;
    const KelvoInputState *in = Kelvo_InputSnapshot();
    if (!m->options.mouse_flight || !in) {
        full_reset();
        return;
    }
    // A second call in the same frame must stop here, or its motion would be added twice.
    if (in->frame_number == m->last_frame) return;
    m->last_frame = in->frame_number;
    if (!in->focused || !in->mouse_in_canvas || !Kelvo_RelativeMouseMode()) {
        full_reset();
        return;
    }
    m->active = 1;
    m->motion[0] += finite_or_zero(in->motion_x);
    m->motion[1] += finite_or_zero(in->motion_y);
    // Sums of finite motion can still overflow to infinity over a long frame run.
    m->motion[0] = finite_or_zero(m->motion[0]), m->motion[1] = finite_or_zero(m->motion[1]);
    uint32_t held = in->buttons_held;
    m->buttons = ((held & SNAP_LEFT) ? 1u : 0u) | ((held & SNAP_MIDDLE) ? 4u : 0u) | ((held & SNAP_EXTRA) ? 8u : 0u);
    track_roll_button((held & SNAP_RIGHT) != 0, Kelvo_NowUs());
}

static float clamp127(float v) { return v < -127.0f ? -127.0f : v > 127.0f ? 127.0f : v; }
static int32_t round_out(float v) { return (int32_t)floorf(clamp127(v) + 0.5f); }

static void sample_virtual_stick(float scale)
{
    QorMouseFlightState *m = &g_mouseFlight;
    // At factor 1, 256 units of motion carry the stick from the centre to its end at 127.
    float s = scale * 0.49609375f;  // 127 / 256
    float horizontal = m->motion[0] * s, vertical = m->motion[1] * s;
    if (m->options.mouse_invert_y) vertical = -vertical;
    if (m->roll_held != m->prev_roll_held) {
        m->prev_roll_held = m->roll_held;
        m->roll = 0;
    }
    // While rolling, horizontal motion goes to the roll alone and the stick keeps its place, so
    // the craft goes on turning as before. On release the roll falls back to 0.
    if (m->roll_held) {
        m->roll = clamp127(m->roll + horizontal);
        m->out_roll = round_out(m->roll);
        m->out_x = round_out(m->stick[0]);
        m->out_y = round_out(m->stick[1]);
        return;
    }
    m->roll = 0;
    m->stick[0] = clamp127(m->stick[0] + horizontal);
    m->stick[1] = clamp127(m->stick[1] + vertical);
    m->out_x = round_out(m->stick[0]);
    m->out_y = round_out(m->stick[1]);
    m->out_roll = 0;
}

// floor(v) within -127..127, and what is left of v, within -1,016..1,016.
static int32_t rate_output(float v, float *carry)
{
    // An input of 300.5 gives 127 and carries 173.5 into the next sample; -0.25 gives -1 and
    // carries 0.75, so small motion is not lost to rounding.
    float out = floorf(v);
    if (!(out >= -127.0f)) out = -127.0f;
    if (out > 127.0f) out = 127.0f;
    float rest = v - out;
    *carry = !(rest >= -1016.0f) ? -1016.0f : rest > 1016.0f ? 1016.0f : rest;
    return (int32_t)out;
}

static void sample_direct(float scale, uint64_t delta_us)
{
    QorMouseFlightState *m = &g_mouseFlight;
    // Dividing by the elapsed time makes the output follow speed: the same motion over 33,334
    // microseconds counts half. The floor of 1,000 keeps a very short interval from inflating it
    // further.
    float f = 16667.0f / (float)(delta_us > 1000 ? delta_us : 1000);  // one 60 Hz frame counts as 1
    float carry[2] = {m->rate_carry[0], m->rate_carry[1]};
    if (m->roll_held != m->prev_roll_held) {
        m->prev_roll_held = m->roll_held;
        carry[0] = carry[1] = 0;
    }
    float vx = m->motion[0] * f * scale * 4.2666669f + carry[0];
    float vy = m->motion[1] * f * scale * 5.12f;
    if (m->options.mouse_invert_y) vy = -vy;
    // The carry is already in output direction, so it joins after the inversion; added before, it
    // would change sign at each sample.
    vy += carry[1];
    int32_t x = rate_output(vx, &m->rate_carry[0]);
    int32_t y = rate_output(vy, &m->rate_carry[1]);
    if (m->roll_held) {
        m->out_roll = x;
        m->out_x = m->out_y = 0;
    } else {
        m->out_x = x, m->out_y = y;
        m->out_roll = 0;
    }
}

int32_t QorMouseFlight_Sample(void)
{
    QorMouseFlightState *m = &g_mouseFlight;
    QorMouseFlight_Pump();
    if (!m->active) return 0;
    uint64_t now = Kelvo_NowUs(), previous = m->last_sample_us;
    uint64_t delta = now - previous;
    m->last_sample_us = now;
    // On the first sample or after a gap of more than 100 ms, the gathered motion is dropped so
    // the craft does not jerk. Direct mode gives 0; the virtual stick holds its position.
    if (previous == 0 || delta > k_sampleGapUs) {
        m->motion[0] = m->motion[1] = m->rate_carry[0] = m->rate_carry[1] = 0;
        if (m->options.mouse_mode == MODE_DIRECT) {
            m->out_x = m->out_y = m->out_roll = 0;
        } else {
            m->out_x = round_out(m->stick[0]), m->out_y = round_out(m->stick[1]);
            m->out_roll = round_out(m->roll);
        }
        return 1;
    }
    int32_t sensitivity = m->options.mouse_sensitivity;
    float scale = k_sensitivityScale[sensitivity < 1 ? 0 : sensitivity > 9 ? 8 : sensitivity - 1];
    if (m->options.mouse_mode == MODE_DIRECT)
        sample_direct(scale, delta);
    else
        sample_virtual_stick(scale);
    m->motion[0] = m->motion[1] = 0;
    return 1;
}

void QorMouseFlight_GetAxes(int32_t *x, int32_t *y, int32_t *roll)
{
    if (x) *x = g_mouseFlight.out_x;
    if (y) *y = g_mouseFlight.out_y;
    if (roll) *roll = g_mouseFlight.out_roll;
}

uint32_t QorMouseFlight_ButtonsMask(void) { return g_mouseFlight.buttons; }

int32_t QorMouseFlight_TakeTargetTap(void)
{
    int32_t tap = g_mouseFlight.target_tap && g_mouseFlight.options.mouse_flight && g_mouseFlight.active;
    g_mouseFlight.target_tap = 0;
    return tap;
}

void QorMouseFlight_Suspend(void)
{
    QorMouseFlightState *m = &g_mouseFlight;
    // Engagement, buttons and the last sample time stay as they are, so the next sample goes on
    // from the centre at once.
    m->stick[0] = m->stick[1] = m->roll = 0;
    m->out_x = m->out_y = m->out_roll = 0;
    m->target_tap = 0;
    m->motion[0] = m->motion[1] = m->rate_carry[0] = m->rate_carry[1] = 0;
}

int32_t QorMouseFlight_GetHudMarker(int32_t *x, int32_t *y)
{
    const QorMouseFlightState *m = &g_mouseFlight;
    if (m->options.mouse_mode != MODE_VIRTUAL_STICK || !m->options.mouse_flight || !m->active) return 0;
    if (x) *x = (int32_t)floorf(m->stick[0] + 0.5f);
    if (y) *y = (int32_t)floorf(m->stick[1] + 0.5f);
    return 1;
}
