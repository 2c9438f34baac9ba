/*
 * Turns flight events into DirectInput effects, one for each slot of g_forceFeedbackEffects, with
 * starting parameters from the table k_slots. ForceFeedback_Init opens the device, creates the
 * effects in slot order and starts the spring. After that an event call checks may_play, in some
 * cases sends a new direction with a gain or duration, and starts its slot.
 * ForceFeedback_UpdateActiveEffects has to run on each flight step, because it moves chained slots
 * on to their follow-ups. The device, the enable flag and the overall strength are shared globals,
 * and an effect starts only when all three allow it.
 */
#include "options/force_feedback.h"

#include <string.h>

#include "combat/collision.h"
#include "flight/flight.h"
#include "flight/flight_trace.h"
#include "frontend/frontend_display.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/debug.h"
#include "legacy_api/dinput.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"

DInput *g_directInputInterface;
DInputFFDevice *g_forceFeedbackDevice;
// Gate for starting effects: cleared while the gain is changed, by ForceFeedback_StopAllEffects,
// and left clear at strength 0.
uint8_t g_forceFeedbackEffectsEnabled;
int32_t g_forceFeedbackStrength = 10000;
int32_t g_forceFeedbackCenterStrength = 10000;
// Set by each critical damage call that passes its checks and used up by the next due step, so the
// critical slot runs on while calls keep coming.
uint8_t g_forceFeedbackSuppressEffect7RestartOnce;
ForceFeedbackEffectSlot g_forceFeedbackEffects[FORCE_FEEDBACK_SLOTS];

// Strengths run in eight steps of 1250 up to FULL; the config stores the step, so 5000 is saved as
// 4.
enum { STRENGTH_STEP = 1250, FULL = 10000, NEAR_COUNTDOWN_TICKS = 47, CLASSIC_AXES = 2 };
enum { KIND_CONSTANT, KIND_SINE, KIND_SPRING };

// Rows are indexed by slot number, so their order must match the FF_SLOT_ values. Times are in
// microseconds, a gain of 10000 is full and directions are hundredths of a degree. Row 5, the
// laser, is a constant push of 40 ms at 60 % gain.
static const struct {
    int32_t kind;
    uint32_t duration_us, gain;
    int32_t direction;
    uint32_t attack_us, fade_us;  // no envelope when both are 0
} k_slots[FORCE_FEEDBACK_SLOTS] = {
    {KIND_SPRING, INFINITE, 10000, 9000, 0, 0},        {KIND_CONSTANT, 150000, 8000, 0, 0, 90000},
    {KIND_CONSTANT, 150000, 10000, 18000, 0, 200000},  {KIND_SINE, 150000, 6000, 18000, 0, 0},
    {KIND_CONSTANT, 6000000, 10000, 9000, 0, 1000000}, {KIND_CONSTANT, 40000, 6000, 0, 0, 0},
    {KIND_SINE, INFINITE, 4000, 0, 2000000, 0},        {KIND_SINE, 1000000, 4000, 0, 0, 1000000},
    {KIND_SINE, 150000, 10000, 18000, 0, 0},           {KIND_SINE, 300000, 5000, 18000, 0, 0},
};

static const struct {
    HRESULT code;
    const char *text;
} k_errors[] = {
    {DIERR_UNSUPPORTED, "Due to UNSUPPORTED error."},
    {DIERR_GENERIC, "Due to GENERIC error."},
    {DIERR_DEVICENOTREG, "Due to DEVICENOTREG error."},
    {DIERR_DEVICEFULL, "Due to DEVICEFULL error."},
    {DIERR_INCOMPLETEEFFECT, "Due to INCOMPLETEEFFECT error."},
    {DIERR_EFFECTPLAYING, "Due to EFFECTPLAYING error."},
    {DIERR_OUTOFMEMORY, "Due to OUTOFMEMORY error."},
    {DIERR_NOTINITIALIZED, "Due to NOTINITIALIZED error."},
    {DIERR_INVALIDPARAM, "Due to INVALIDPARM error."},
    {DIERR_BADDRIVERVER, "Due to BADDRIVERVER error."},
    {DIERR_ACQUIRED, "Due to ACQUIRED error."},
    {DIERR_BETADIRECTINPUTVERSION, "Due to BETADIRECTINPUTVERSION error."},
    {DIERR_ALREADYINITIALIZED, "Due to ALREADYINITIALIZED error."},
};

static void say(const char *text) { DebugPrintfChannel(0, "%s", text); }

void ForceFeedback_ReportError(int32_t result)
{
    for (const auto &e : k_errors)
        if (e.code == result) {
            DebugPrintfChannel(0, "%s\n", e.text);
            return;
        }
    DebugPrintfChannel(0, "Due to unknown error (%lx).\n", (unsigned long)(uint32_t)result);
}

// ---- Effect parameters ---------------------------------------------------------------------

// One DIEFFECT with everything it points at, so that a slot's parameters can be sent whole.
struct EffectParams {
    // Holds pointers to the members below, so a copied EffectParams would still point into the
    // first one. Build it in place and keep it alive until the DirectInput call returns.
    DIEFFECT effect;
    DWORD axes[CLASSIC_AXES];
    LONG direction[CLASSIC_AXES];
    DIENVELOPE envelope;
    DICONSTANTFORCE constant;
    DIPERIODIC periodic;
    DICONDITION condition[CLASSIC_AXES];
};

// Fills p with the slot's table values. Only the spring uses spring_strength; callers for other
// kinds may pass 0.
static void build_params(EffectParams *p, int32_t slot, int32_t spring_strength)
{
    // Zeroing supplies the defaults relied on below: no envelope pointer, no start delay, and 0 as
    // the second element of the polar direction.
    memset(p, 0, sizeof *p);
    DIEFFECT *e = &p->effect;
    e->dwSize = sizeof *e;
    // With DIEFF_POLAR, direction[0] is an angle in hundredths of a degree, not a vector
    // component.
    e->dwFlags = DIEFF_OBJECTOFFSETS | DIEFF_POLAR;
    e->dwDuration = k_slots[slot].duration_us;
    e->dwGain = k_slots[slot].gain;
    e->dwTriggerButton = DIEB_NOTRIGGER;
    e->cAxes = CLASSIC_AXES;
    p->axes[0] = DIJOFS_X, p->axes[1] = DIJOFS_Y;
    e->rgdwAxes = p->axes;
    p->direction[0] = k_slots[slot].direction;
    e->rglDirection = p->direction;
    // The attack and fade levels stay 0, so an attack rises from nothing and a fade ends at
    // nothing.
    if (k_slots[slot].attack_us || k_slots[slot].fade_us) {
        p->envelope.dwSize = sizeof p->envelope;
        p->envelope.dwAttackTime = k_slots[slot].attack_us;
        p->envelope.dwFadeTime = k_slots[slot].fade_us;
        e->lpEnvelope = &p->envelope;
    }
    switch (k_slots[slot].kind) {
        case KIND_CONSTANT:
            p->constant.lMagnitude = FULL;
            e->cbTypeSpecificParams = sizeof p->constant;
            e->lpvTypeSpecificParams = &p->constant;
            break;
        case KIND_SINE:
            p->periodic.dwMagnitude = FULL;
            // 50,000 us is 20 cycles a second, so a 150,000 us sine slot plays three cycles.
            p->periodic.dwPeriod = 50000;
            e->cbTypeSpecificParams = sizeof p->periodic;
            e->lpvTypeSpecificParams = &p->periodic;
            break;
        // The spring. Its strength serves as coefficient and as force limit on both sides of the
        // centre; the limit is unsigned, so the strength must not be negative.
        default:
            for (DICONDITION &c : p->condition) {
                c.lPositiveCoefficient = c.lNegativeCoefficient = spring_strength;
                c.dwPositiveSaturation = c.dwNegativeSaturation = (DWORD)spring_strength;
            }
            // The size covers both array elements, which tells DirectInput that there is one
            // condition per axis.
            e->cbTypeSpecificParams = sizeof p->condition;
            e->lpvTypeSpecificParams = p->condition;
            break;
    }
}

static const GUID *effect_type(int32_t slot)
{
    return k_slots[slot].kind == KIND_CONSTANT ? &GUID_ConstantForce
           : k_slots[slot].kind == KIND_SINE   ? &GUID_Sine
                                               : &GUID_Spring;
}

// ---- Slots ----------------------------------------------------------------------------------

static int may_play(int32_t slot)
{
    // The effect pointer is part of the test, so slots that could not be created are passed over
    // quietly.
    return g_forceFeedbackDevice && g_forceFeedbackEffectsEnabled && g_forceFeedbackEffects[slot].effect &&
           g_forceFeedbackStrength > 0;
}

static void start_slot(int32_t slot)
{
    if (!may_play(slot)) return;
    ForceFeedbackEffectSlot *s = &g_forceFeedbackEffects[slot];
    // One iteration with no flags: an effect that is already running starts over, and other
    // effects keep playing.
    HRESULT hr = s->effect->vtbl->Start(s->effect, 1, 0);
    if (hr != DI_OK) {
        DebugPrintfChannel(0, "StartEffect on effect %d failed ", slot);
        ForceFeedback_ReportError(hr);
    }
    // Means started and not yet stopped by this module. A timed effect that has run out on the
    // device keeps the flag until stop_slot clears it. A failed Start is logged and still gets
    // here, so the countdown goes on.
    s->playing = 1;
    s->remaining_ticks = s->countdown_ticks;
}

// Does not look at the enable flag or the strength, so it also works while effects are being
// turned off. The bookkeeping is cleared even when the slot has no effect or Stop fails.
static void stop_slot(int32_t slot)
{
    ForceFeedbackEffectSlot *s = &g_forceFeedbackEffects[slot];
    if (s->effect) {
        HRESULT hr = s->effect->vtbl->Stop(s->effect);
        if (hr != DI_OK) {
            DebugPrintfChannel(0, "StopEffect on effect %d failed ", slot);
            ForceFeedback_ReportError(hr);
        }
    }
    s->playing = 0;
    s->remaining_ticks = 0;
}

static void stop_playing(void)
{
    for (int32_t i = 0; i < FORCE_FEEDBACK_SLOTS; i++)
        if (g_forceFeedbackEffects[i].playing) stop_slot(i);
}

// The slot must have an effect, as the pointer is not checked here. Only the members named in
// flags are taken from params; the rest of the effect stays as last set.
static void set_parameters(int32_t slot, const DIEFFECT *params, DWORD flags)
{
    DInputEffect *effect = g_forceFeedbackEffects[slot].effect;
    HRESULT hr = effect->vtbl->SetParameters(effect, params, flags);
    if (hr != DI_OK) {
        DebugPrintfChannel(0, "Failed setting parameters for effect %d ", slot);
        ForceFeedback_ReportError(hr);
    }
}

// Stores the spring strength and, with a spring and a live device, restarts it at max(c, 1).
static void apply_centering(int32_t strength)
{
    // Stored before any check, so the value is kept for later even when no spring exists yet. The
    // config step is rounded down: 5999 gives 4.
    g_forceFeedbackCenterStrength = strength;
    g_gameConfig.ff_center = (uint8_t)(strength / STRENGTH_STEP);
    if (!g_forceFeedbackEffects[FF_SLOT_SPRING].effect) return;
    // Stopped before the checks that follow, so the spring does not keep pulling when it may not
    // be restarted.
    stop_slot(FF_SLOT_SPRING);
    if (!g_forceFeedbackDevice || !g_forceFeedbackEffectsEnabled || g_forceFeedbackStrength == 0) return;
    EffectParams p;
    build_params(&p, FF_SLOT_SPRING, strength > 1 ? strength : 1);
    set_parameters(FF_SLOT_SPRING, &p.effect, DIEP_TYPESPECIFICPARAMS);
    start_slot(FF_SLOT_SPRING);
}

// The directional, impact and hyperspace operations: new direction (and gain or duration), start.
static void play_directed(int32_t slot, int32_t direction, DWORD extra_flag, DWORD extra_value, int stop_first)
{
    // Tested before any parameter is sent, which also guarantees the effect pointer that
    // set_parameters needs.
    if (!may_play(slot)) return;
    if (stop_first) stop_slot(slot);
    EffectParams p;
    build_params(&p, slot, 0);
    p.direction[0] = direction;
    if (extra_flag == DIEP_GAIN) p.effect.dwGain = extra_value;
    if (extra_flag == DIEP_DURATION) p.effect.dwDuration = extra_value;
    // Gain or duration goes along with each direction, because the effect keeps its last values.
    // Without it, a hit at gain 3000 that follows one at 6000 would still play at 6000.
    set_parameters(slot, &p.effect, DIEP_DIRECTION | extra_flag);
    start_slot(slot);
}

// ---- Device ----------------------------------------------------------------------------------

static void release_interface(void)
{
    // The device goes before the interface that created it. Both pointers are cleared, so a second
    // call does nothing.
    if (g_forceFeedbackDevice) g_forceFeedbackDevice->vtbl->Release(g_forceFeedbackDevice);
    g_forceFeedbackDevice = nullptr;
    if (g_directInputInterface) g_directInputInterface->vtbl->Release(g_directInputInterface);
    g_directInputInterface = nullptr;
}

// Opens the first device offered and stops the enumeration whatever happens. Success shows only in
// g_forceFeedbackDevice, which ForceFeedback_Init tests afterwards.
int32_t ForceFeedback_EnumDeviceCallback(const DIDEVICEINSTANCEA *instance, void *)
{
    DInputFFDevice *first = nullptr;
    if (!instance || !g_directInputInterface ||
        g_directInputInterface->vtbl->CreateDevice(g_directInputInterface, &instance->guidInstance, (void **)&first,
                                                   nullptr) != DI_OK ||
        !first)
        return DIENUM_STOP;
    void *second = nullptr;
    // The effect methods belong to the IDirectInputDevice2 interface. The query adds its own
    // reference, so releasing first below does not destroy the device.
    if (first->vtbl->QueryInterface(first, &IID_IDirectInputDevice2A, &second) == DI_OK)
        g_forceFeedbackDevice = (DInputFFDevice *)second;
    first->vtbl->Release(first);
    return DIENUM_STOP;
}

int32_t ForceFeedback_EnumEffectsNoopCallback(const void *, void *) { return DIENUM_STOP; }

// The number of slots created, in order; the first failure stops.
static int32_t create_effects(void)
{
    DInputFFDevice *d = g_forceFeedbackDevice;
    d->vtbl->EnumEffects(d, (void *)ForceFeedback_EnumEffectsNoopCallback, nullptr, 0);
    int32_t created = 0;
    for (int32_t i = 0; i < FORCE_FEEDBACK_SLOTS; i++) {
        ForceFeedbackEffectSlot *s = &g_forceFeedbackEffects[i];
        // Clears playing and the countdown as well, so a slot starts its life idle.
        memset(s, 0, sizeof *s);
        s->countdown_ticks = i == FF_SLOT_PROXIMITY_NEAR ? NEAR_COUNTDOWN_TICKS : 0;
        s->standalone = 1;
        EffectParams p;
        build_params(&p, i, FULL);
        DInputEffect *effect = nullptr;
        // The spring is created at full strength here; apply_centering sends the wanted one later.
        HRESULT hr = d->vtbl->CreateEffect(d, effect_type(i), &p.effect, &effect, nullptr);
        if (hr != DI_OK || !effect) {
            DebugPrintfChannel(0, "Failed to create effect %d ", i);
            ForceFeedback_ReportError(hr);
            break;
        }
        s->effect = effect;
        created++;
    }
    // Slots are created in order, so when the follow-up exists the near slot does too. Only then
    // is the near slot counted down and handed over; otherwise it stays standalone and simply runs
    // out.
    if (g_forceFeedbackEffects[FF_SLOT_PROXIMITY_NEAR_FOLLOW_UP].effect)
        g_forceFeedbackEffects[FF_SLOT_PROXIMITY_NEAR].standalone = 0;
    return created;
}

// Logs, releases device and interface, and returns 0 so that ForceFeedback_Init can pass it
// straight on.
static int fail_open(const char *text)
{
    say(text);
    release_interface();
    return 0;
}

static HRESULT set_dword_property(REFGUID property, DWORD value)
{
    // DIPH_DEVICE with object 0 addresses the whole device rather than a single axis or button.
    DIPROPDWORD p = {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, value};
    return g_forceFeedbackDevice->vtbl->SetProperty(g_forceFeedbackDevice, property, &p.diph);
}

// The order of steps matters: cooperative level, data format and autocentering are set before
// Acquire, and the effects are created after it.
int ForceFeedback_Init(void)
{
    say("Initializing Force Feedback...\n");
    if (!g_directInputInterface && DirectInputCreateA(nullptr, 0x0500, &g_directInputInterface, nullptr) != DI_OK) {
        g_directInputInterface = nullptr;
        say("Unable to create DI object.\n");
        return 0;
    }
    if (g_forceFeedbackDevice) {
        say("FF already initialized.\n");
        return 1;
    }
    // The DirectInput object stays open on this return and when no device is found, which lets
    // ForceFeedback_Reconfigure try again later.
    if (!g_gameConfig.ff_enabled) {
        say("FF Marked as Disabled.  Aborting initialization.\n");
        return 0;
    }
    HRESULT hr = g_directInputInterface->vtbl->EnumDevices(g_directInputInterface, DIDEVTYPE_JOYSTICK,
                                                           (LPDIENUMDEVICESCALLBACKA)ForceFeedback_EnumDeviceCallback,
                                                           nullptr, DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK);
    if (hr != DI_OK) {
        say("Enum on FF devices failed.\n");
        ForceFeedback_ReportError(hr);
        return 0;
    }
    if (!g_forceFeedbackDevice) {
        say("No FF devices available.\n");
        return 0;
    }
    DInputFFDevice *d = g_forceFeedbackDevice;
    // DirectInput requires exclusive access for force feedback.
    if (d->vtbl->SetCooperativeLevel(d, g_hWnd, DISCL_EXCLUSIVE | DISCL_FOREGROUND) != DI_OK)
        return fail_open("FF init failed; couldn't set coop level.\n");
    if (d->vtbl->SetDataFormat(d, &c_dfDIJoystick) != DI_OK)
        return fail_open("FF init failed; couldn't set data format.\n");
    // The device's own centering is switched off so that the spring slot alone sets the pull to
    // the centre.
    if (set_dword_property(DIPROP_AUTOCENTER, DIPROPAUTOCENTER_OFF) != DI_OK)
        return fail_open("FF init failed; setting autocentering property.\n");

    // A step of 9 or more reads as full strength and is written back as 8.
    int32_t step = g_gameConfig.ff_strength;
    g_forceFeedbackStrength = step > 8 ? FULL : step * STRENGTH_STEP;
    if (g_gameConfig.ff_strength > 8) g_gameConfig.ff_strength = 8;
    if (g_forceFeedbackEffectsEnabled) {
        stop_playing();
        g_forceFeedbackEffectsEnabled = 0;
    }
    // The device gain does not go below 1. Step 0 therefore sends 1, and silence comes from the
    // enable flag, which stays 0.
    if (set_dword_property(DIPROP_FFGAIN, step > 8 ? FULL : step >= 1 ? step * STRENGTH_STEP : 1) != DI_OK) {
        say("UpdateFFAmplification failed ");
        return fail_open("FF init failed; setting amplification level.\n");
    }
    if (g_forceFeedbackStrength != 0) {
        g_forceFeedbackEffectsEnabled = 1;
        apply_centering(g_forceFeedbackCenterStrength);
    }
    if (d->vtbl->Acquire(d) != DI_OK) return fail_open("FF init failed; acquiring device.\n");

    // Creation stops at the first failure, so this leaves the remaining slots with null effects
    // and not playing.
    memset(g_forceFeedbackEffects, 0, sizeof g_forceFeedbackEffects);
    int32_t created = create_effects();
    // The spring effect exists only from here on, so this is the call that sends its strength and
    // starts it.
    if (g_forceFeedbackEffectsEnabled && g_forceFeedbackStrength != 0) {
        int32_t center = g_gameConfig.ff_center;
        apply_centering(center > 8 ? FULL : center * STRENGTH_STEP);
    }
    if (created == FORCE_FEEDBACK_SLOTS) {
        say("Force Feedback initialized completely, successfully\n");
        return 1;
    }
    // A partial set counts as success; the missing slots are refused by may_play.
    if (created > 0) {
        DebugPrintfChannel(0, "** Unable to load all FF effects (loaded %d of %d).\n", created, FORCE_FEEDBACK_SLOTS);
        return 1;
    }
    // The flag was set above for a non-zero strength and must not stay on without a device.
    g_forceFeedbackEffectsEnabled = 0;
    return fail_open("Unable to initialize Force Feedback.\n");
}

void ForceFeedback_ShutdownDevice(void)
{
    // Effects are released before the device that created them, and the null pointers make later
    // start requests do nothing.
    for (ForceFeedbackEffectSlot &s : g_forceFeedbackEffects) {
        if (s.effect) s.effect->vtbl->Release(s.effect);
        s.effect = nullptr;
    }
    release_interface();
}

void ForceFeedback_Reconfigure(void)
{
    // Does nothing unless an earlier ForceFeedback_Init left an interface or a device open.
    if (!g_directInputInterface && !g_forceFeedbackDevice) return;
    ForceFeedback_ShutdownDevice();
    if (g_gameConfig.ff_enabled) ForceFeedback_Init();
}

// Stores the strength even without a device, then stops the effects, sets the gain and enables
// them again. For example, 5000 saves step 4 and sends gain 5000; 0 sends gain 1, leaves effects
// off and still returns 1. If the device refuses the gain, effects stay off.
int ForceFeedback_SetStrength(int32_t strength)
{
    g_forceFeedbackStrength = strength;
    g_gameConfig.ff_strength = (uint8_t)(strength / STRENGTH_STEP);
    if (!g_forceFeedbackDevice) return 0;
    if (g_forceFeedbackEffectsEnabled) {
        stop_playing();
        g_forceFeedbackEffectsEnabled = 0;
    }
    if (set_dword_property(DIPROP_FFGAIN, (DWORD)(strength > 1 ? strength : 1)) != DI_OK) return 0;
    if (strength != 0) {
        g_forceFeedbackEffectsEnabled = 1;
        // stop_playing above also stopped the spring, so it has to be started again.
        apply_centering(g_forceFeedbackCenterStrength);
    }
    return 1;
}

int32_t ForceFeedback_GetStrength(void) { return g_forceFeedbackStrength; }

int ForceFeedback_SetCenteringStrength(int32_t strength)
{
    if (!g_forceFeedbackDevice || !g_forceFeedbackEffectsEnabled || g_forceFeedbackStrength == 0) return 0;
    apply_centering(strength);
    return 1;
}

int32_t ForceFeedback_GetCenteringStrength(void) { return g_forceFeedbackCenterStrength; }

void ForceFeedback_StopAllEffects(void)
{
    // Stopping comes first, then the flag keeps new effects out until ForceFeedback_EnableEffects,
    // a non-zero ForceFeedback_SetStrength or a new initialisation.
    stop_playing();
    g_forceFeedbackEffectsEnabled = 0;
}

int32_t g_forceFeedbackLocalSpeedSnapshot[2];

void ForceFeedback_EnableEffects(void)
{
    // Must be set before apply_centering, which restarts the spring only while effects are
    // enabled. Other stopped effects are not resumed.
    g_forceFeedbackEffectsEnabled = 1;
    apply_centering(g_forceFeedbackCenterStrength);
}

int ForceFeedback_CheckDevice(void)
{
    // Borrows the open interface, or creates a temporary one that is released at the end, so the
    // module's own state does not change.
    DInput *own = nullptr, *dinput = g_directInputInterface;
    if (!dinput) {
        if (DirectInputCreateA(nullptr, 0x0500, &own, nullptr) != DI_OK) return 0;
        dinput = own;
    }
    struct Found {
        static BOOL note(const DIDEVICEINSTANCEA *, void *context)
        {
            *(int *)context = 1;
            return DIENUM_STOP;
        }
    };
    int found = 0;
    // The result is not needed: a failed enumeration leaves found at 0.
    dinput->vtbl->EnumDevices(dinput, DIDEVTYPE_JOYSTICK, Found::note, &found,
                              DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK);
    if (own) own->vtbl->Release(own);
    return found;
}

// ---- Per step --------------------------------------------------------------------------------

void ForceFeedback_UpdateActiveEffects(int32_t ticks)
{
    FlightTrace_Note("ForceFeedback_UpdateActiveEffects");
    if (!g_forceFeedbackDevice || !g_forceFeedbackEffectsEnabled || g_forceFeedbackStrength <= 0) return;
    for (int32_t i = 0; i < FORCE_FEEDBACK_SLOTS; i++) {
        ForceFeedbackEffectSlot *s = &g_forceFeedbackEffects[i];
        // Standalone slots end through their own duration or an explicit stop, so only chained
        // ones are counted.
        if (s->standalone || !s->playing) continue;
        s->remaining_ticks -= ticks;
        // A slot whose time is up hands over to the next one; a counted next slot is counted at once.
        while (i < FORCE_FEEDBACK_SLOTS && g_forceFeedbackEffects[i].remaining_ticks <= 0) {
            // With 47 ticks and steps of 20, the near slot goes 27, 7, -13; on the third step it
            // stops and its follow-up starts.
            stop_slot(i);
            if (i == FORCE_FEEDBACK_SLOTS - 1 || !g_forceFeedbackEffects[i + 1].effect) break;
            start_slot(i + 1);
            ForceFeedbackEffectSlot *next = &g_forceFeedbackEffects[i + 1];
            // A standalone slot has a countdown of 0, so without this break the loop would take it
            // as expired and stop it at once.
            if (next->standalone) break;
            next->remaining_ticks -= ticks;
            // Moves the outer loop along as well, so the slot just charged with this step's ticks
            // is not charged again.
            i++;
        }
    }
    // The countdown above works in elapsed ticks and suits any step rate. The critical handover
    // below counts steps, so at a high rate it runs only on those that are due.
    if (QorModernFlightTiming_IsHighRate() && !QorModernFlightTiming_IsLegacyCadenceDue()) return;
    if (g_forceFeedbackSuppressEffect7RestartOnce) {
        // A critical call since the last due step buys one more step. Without a new call, the next
        // due step switches to the follow-up.
        g_forceFeedbackSuppressEffect7RestartOnce = 0;
    } else if (g_forceFeedbackEffects[FF_SLOT_CRITICAL].playing) {
        // The follow-up starts before the endless critical effect stops, so there is no gap; it
        // fades out over its one second.
        start_slot(FF_SLOT_CRITICAL_FOLLOW_UP);
        stop_slot(FF_SLOT_CRITICAL);
    }
}

// ---- Events ----------------------------------------------------------------------------------

void ForceFeedback_PlayLaserFireEffect(void) { start_slot(FF_SLOT_LASER); }
void ForceFeedback_PlayWarheadFireEffect(void) { start_slot(FF_SLOT_WARHEAD); }

void ForceFeedback_PlayLongDirectionalDamageEffect(int32_t angle_degrees)
{
    // Degrees become hundredths, so 90 is sent as 9000.
    play_directed(FF_SLOT_DIRECTIONAL, angle_degrees * 100, DIEP_GAIN, 6000, 1);
}

// Differs from the long variant in gain, 3000 against 6000; both last the slot's 150 ms.
void ForceFeedback_PlayShortDirectionalDamageEffect(int32_t angle_degrees)
{
    play_directed(FF_SLOT_DIRECTIONAL, angle_degrees * 100, DIEP_GAIN, 3000, 1);
}

void ForceFeedback_PlayBoardOrPickupReleaseEffect(void) { play_directed(FF_SLOT_DIRECTIONAL, 0, DIEP_GAIN, 6000, 1); }

// A negative magnitude (a bounce the other way) lasts as long as the same positive one.
static uint32_t impact_duration_us(int16_t magnitude)
{
    // Widened before the sign change, so -32768 becomes 32768 instead of overflowing.
    uint32_t size = magnitude < 0 ? (uint32_t) - (int32_t)magnitude : (uint32_t)magnitude;
    uint32_t us = 244u * size;
    // Magnitude 4098 gives 999,912 us and is raised to one second; 4099 gives 1,000,156 and is
    // kept. The minimum equals the slot's fade time, so the shortest impact fades throughout.
    return us < 1000000u ? 1000000u : us;
}

void ForceFeedback_PlayImpactEffect(int32_t angle_degrees, int16_t magnitude)
{
    play_directed(FF_SLOT_IMPACT, angle_degrees * 100, DIEP_DURATION, impact_duration_us(magnitude), 0);
}

// As long as an impact of magnitude 20480, since 244 * 20480 is 4,997,120 us.
void ForceFeedback_PlayHyperspaceOutboundEffect(void) { play_directed(FF_SLOT_IMPACT, 0, DIEP_DURATION, 4997120, 0); }
void ForceFeedback_PlayHyperspaceInboundEffect(void)
{
    // Half a turn from the outbound push, and one second long.
    play_directed(FF_SLOT_IMPACT, 18000, DIEP_DURATION, 1000000, 0);
}

void ForceFeedback_PlayCriticalDamageEffect(void *)
{
    // Without a critical effect, a weak directional push stands in for it.
    if (!g_forceFeedbackEffects[FF_SLOT_CRITICAL].effect) {
        play_directed(FF_SLOT_DIRECTIONAL, 0, DIEP_GAIN, 3000, 1);
        return;
    }
    if (!may_play(FF_SLOT_CRITICAL)) return;
    // Not restarted while playing, since that would begin its two-second attack again and repeated
    // damage would never reach full force.
    if (!g_forceFeedbackEffects[FF_SLOT_CRITICAL].playing) start_slot(FF_SLOT_CRITICAL);
    g_forceFeedbackSuppressEffect7RestartOnce = 1;
}

void ForceFeedback_PlayCraftDestructionEffect(void) { ForceFeedback_PlayCriticalDamageEffect(nullptr); }

void ForceFeedback_PlayProximityEffectForObject(int32_t mode, uint16_t object)
{
    if (!g_flightSideEffectsEnabled || g_flightSimSideEffectsSuppressed || !g_forceFeedbackDevice ||
        g_forceFeedbackStrength <= 0 || !g_forceFeedbackEffectsEnabled || object == 0xFFFF)
        return;
    int32_t x, y, z;
    const ObjectSlot *o = g_objectTable && object < g_objectTableSlotCount ? &g_objectTable[object] : nullptr;
    if (o && o->mobileObject) {
        x = o->worldX, y = o->worldY, z = o->worldZ;
    } else {
        // Used when the index has no slot with a mobile object. The result arrives in the worldloc
        // globals, so the call overwrites them.
        Mission_ResolveObjectOrMissionPointWorldLoc(object, 0, 0, 0);
        x = worldlocx, y = worldlocy, z = worldlocz;
    }
    if (g_localPlayer < 0 || g_localPlayer >= MISSION_MAX_PLAYERS) return;
    const PlayerRecord *p = &g_players[g_localPlayer];
    // Measured from the local player's camera position.
    int32_t d = collide_roughdistance3d(x - p->camera.camX, y - p->camera.camY, z - p->camera.camZ);
    if (mode == 1) {
        // In mode 1, distances up to 16383 start the far effect and greater ones do nothing.
        if (d <= 0x3FFF) start_slot(FF_SLOT_PROXIMITY_FAR);
        return;
    }
    // In other modes, 24575 is the limit: 20000 starts the far effect, while 10000 starts the near
    // one if it was created.
    if (d > 0x5FFF) return;
    if (d >= 0x4000) {
        start_slot(FF_SLOT_PROXIMITY_FAR);
    } else if (may_play(FF_SLOT_PROXIMITY_NEAR)) {
        start_slot(FF_SLOT_PROXIMITY_NEAR);
    } else if (!g_forceFeedbackEffects[FF_SLOT_PROXIMITY_NEAR].playing) {
        // Device, flag and strength were checked at the top, so the near slot is refused here only
        // when its effect is missing; the far effect then takes its place.
        start_slot(FF_SLOT_PROXIMITY_FAR);
    }
}
