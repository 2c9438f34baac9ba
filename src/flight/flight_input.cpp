/*
 * Turns joystick, mouse, keyboard and injected input, or a player's recorded input, into one
 * action key, modifier bits and three axes held in globals, and carries changed settings into a
 * running flight. FlightInput_Read fills those globals; FlightInput_ScaleAxesForFlight then copies
 * them into the scaled set, which FlightInput_ApplyDeadzone trims, so the three belong in that
 * order. The button mask, smoothed throttle and injected-key stack persist between samples until
 * one of the two resets clears them. Flight_ApplyConfigToRuntime takes the old settings beside the
 * new to see what has to start, stop or change. A ring of joystick samples keeps the axes for
 * tracing.
 */
#include "flight/flight_input.h"

#include <string.h>

#include "audio/music.h"
#include "classic_render/renderer.h"
#include "combat/collision.h"
#include "combat/effects.h"
#include "combat/starfield.h"
#include "flight/flight.h"
#include "frontend/frontend_color.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "host/console.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/player.h"
#include "net/net_session.h"
#include "options/dinput.h"
#include "options/force_feedback.h"
#include "options/joystick.h"
#include "options/mouse_flight.h"
#include "platform/log.h"

uint16_t g_actionKey;
uint16_t g_keyMods;
int16_t g_ctrlAxisX, g_ctrlAxisY, g_ctrlAxisR;
uint16_t g_currentActionKey;
uint16_t g_flightKeyMods;
int16_t g_scaledInputYaw, g_scaledInputPitch, g_scaledInputRoll;

int16_t g_joystickEnabled;
int32_t g_joystickDetectResultWord;
// Buttons already reported. A pressed button whose bit is clear here counts as a new press on the
// next sample.
uint32_t g_controlMask;
// Runs on the lever scale shifted by 128; -1 means no lever position has been taken yet.
int32_t g_throttleSmoothed = -1;
uint16_t g_injectedKeyStack[FLIGHT_INJECTED_KEY_STACK];
int32_t g_injectedKeyCount;
int32_t g_flightConfDirectInput = 1;

// Ordered from full throttle down to stop, so throttle_code indexes it with 16 minus the bucket.
const uint8_t g_throttleKeyByBucket[FLIGHT_THROTTLE_BUCKETS] = {0x08, 0xE7, 0xE6, 0xE5, 0xE4, 0x5D, 0xE3, 0xE2, 0xE1,
                                                                0xE0, 0xDF, 0x5B, 0xDE, 0xDD, 0xDC, 0xDB, 0x5C};

enum { MUSIC_VOLUME_MAX = 127 };

enum {
    KEY_FIRE_MOD = 0x9C,
    KEY_SECOND_MOD = 0x9D,
    KEY_TARGET_IN_SIGHT = 0x9B,
    KEY_THROTTLE_STOP = 0x5C,
    KEY_THROTTLE_FULL = 0x08,
    SCAN_KEYPAD1 = 0x4F,
    SCAN_KEYPAD3 = 0x51,
    CONSOLE_PAGE = 7,
};

static int hangar_ready_without_film(void) { return g_inHangarReady && g_filmPlaybackMode == 0; }

// The key is stored low byte first and the axes as signed bytes, so 0xFF reads back as -1. Only
// the two modifier bits button_codes can set are kept.
static void load_recorded(int32_t player)
{
    const uint8_t *in = g_replayInputs[player];
    g_actionKey = (uint16_t)(in[2] | in[3] << 8);
    g_ctrlAxisX = (int8_t)in[4];
    g_ctrlAxisY = (int8_t)in[5];
    g_ctrlAxisR = (int8_t)in[6];
    g_keyMods = in[7] & 3;
}

// 0 means no action, both for a button out of range and for an unbound one.
uint16_t FlightInput_ButtonBinding(int32_t button)
{
    if (button < 0 || button >= FLIGHT_BUTTON_BINDINGS) return 0;
    return g_gameConfig.button_actions[button];
}

// True only when the console is the page on the active MFD side and that HUD can be seen;
// sample_devices then passes keys through without macro expansion.
static int console_has_input(void)
{
    const PlayerRecord *p = &g_players[g_localPlayer & 7];
    return g_consoleEnabled && p->hud.hudOn && !p->camera.camExternal && p->consoleOpen &&
           p->hud.mfdPageBySide[p->hud.activeMfdSide % 3] == CONSOLE_PAGE;
}

static int is_look_key(uint16_t code) { return code == 0xB4 || code == 0xB6 || code == 0xB8 || code == 0xBA; }

// One new button code per sample; look keys repeat while held.
static uint16_t button_codes(uint32_t pressed, uint16_t code, uint16_t *mods)
{
    uint32_t mask = pressed;
    uint32_t repeat = 0;
    for (int32_t i = 0; i < FLIGHT_BUTTON_BINDINGS; i++) {
        uint32_t bit = 1u << i;
        uint16_t bound = FlightInput_ButtonBinding(i);
        if (!(pressed & bit) || bound == 0) continue;
        if (bound == KEY_FIRE_MOD) *mods |= 1;
        if (bound == KEY_SECOND_MOD) *mods |= 2;
        if (is_look_key(bound)) repeat |= bit;
        if (g_controlMask & bit) continue;
        // Only one code fits in a sample. With buttons 0 and 1 pressed together, button 0 is
        // returned and bit 1 is dropped from the mask, so button 1 still looks new and is returned
        // next time. A keyboard or injected key defers new buttons the same way.
        if (code != 0)
            mask &= ~bit;
        else
            code = bound;
    }
    // Starting from the pressed set forgets released buttons, and leaving out look keys makes them
    // new again on each sample while held.
    g_controlMask = mask & ~repeat;
    return code;
}

// Buckets are 16 wide and centred on multiples of 16: 8 to 23 gives 1, 248 to 263 gives 16.
// Division truncates toward zero, so -23 to 7 all give 0.
static int32_t bucket_of(int32_t g) { return (g + 8) / 16; }

static uint16_t throttle_code(int32_t lever)
{
    int32_t p = lever + 128;
    // The first sample only seeds the filter, so the lever's resting position sends no throttle
    // key after a reset.
    if (g_throttleSmoothed == -1) {
        g_throttleSmoothed = p;
        return 0;
    }
    int32_t old = g_throttleSmoothed;
    // Moves a quarter of the way each call. From 128 with the lever at 127, the target is 255 and
    // g becomes 159; the bucket goes from 8 to 10 and table entry 6, 0xE3, is returned. A gap
    // under 4 truncates to no movement, so the value can rest up to 3 short of the target, still
    // inside the end buckets.
    int32_t g = old + (p - old) / 4;
    g_throttleSmoothed = g;
    int32_t bucket = bucket_of(g);
    if (bucket == bucket_of(old)) return 0;
    if (g < -23) return KEY_THROTTLE_STOP;
    if (g > 263) return KEY_THROTTLE_FULL;
    if (bucket < 0 || bucket > 16) return 0;
    return g_throttleKeyByBucket[16 - bucket];
}

// One code leaves per sample, taken in the order injected key, keyboard, target tap, new button,
// throttle. A later source is used only while the code is still 0.
static int32_t sample_devices(void)
{
    int32_t x = 0, y = 0, lever = 0, r = 0;
    uint32_t buttons = 0;
    if (g_joystickEnabled) buttons = Joystick_PollRawAxesIfEnabled(&x, &y, &lever, &r);
    if (g_padlockMouseLookEnabled) {
        QorMouseFlight_Suspend();
    } else if (QorMouseFlight_Sample()) {
        int32_t mx, my, mr;
        QorMouseFlight_GetAxes(&mx, &my, &mr);
        // A mouse axis at rest leaves the joystick's value in place; a moving one replaces it
        // rather than adding to it.
        if (mx) x = mx;
        if (my) y = my;
        if (mr) r = mr;
        buttons |= QorMouseFlight_ButtonsMask();
    }
    uint16_t code = 0;
    if (g_injectedKeyCount > 0) {
        // The last key pushed comes out first, and the keyboard queue is not read in that sample.
        code = g_injectedKeyStack[--g_injectedKeyCount];
    } else if (g_flightConfDirectInput && DInput_HasKeyReady()) {
        int32_t key = (int16_t)DInput_GetKey();
        code = (uint16_t)(console_has_input() ? key : Console_ApplyKeyMacro(key));
    }
    if (code == 0 && !g_padlockMouseLookEnabled && QorMouseFlight_TakeTargetTap() &&
        g_players[g_localPlayer & 7].chatMode == 0)
        code = KEY_TARGET_IN_SIGHT;
    uint16_t mods = 0;
    code = button_codes(buttons, code, &mods);
    // The filter advances only on samples with no other code. A lever move during a key press is
    // therefore reported later, not lost.
    if (code == 0) code = throttle_code(lever);
    g_actionKey = code;
    g_keyMods = mods;
    g_ctrlAxisR = (int16_t)r;
    g_ctrlAxisX = (int16_t)x;
    g_ctrlAxisY = (int16_t)y;
    int left = g_dinputKeyboardState[SCAN_KEYPAD1] != 0, right = g_dinputKeyboardState[SCAN_KEYPAD3] != 0;
    // A single keypad key overrides the roll of both joystick and mouse; with both held the device
    // value stands.
    if (left && !right) g_ctrlAxisR = -127;
    if (right && !left) g_ctrlAxisR = 127;
    return g_actionKey;
}

int32_t FlightInput_Read(int32_t index)
{
    // Live input for the local player is held back in the hangar unless a film is playing. This
    // exit and the one for an index too high leave the action key and axes as they were, so the
    // returned 0 is what tells the caller there is no key.
    if ((index == g_localPlayer || index == -2) && hangar_ready_without_film()) return 0;
    if (index < 0) return sample_devices();
    if (index >= MISSION_MAX_PLAYERS) return 0;
    load_recorded(index);
    return g_actionKey;
}

void FlightInput_ScaleAxesForFlight(void)
{
    g_currentActionKey = g_actionKey;
    g_scaledInputYaw = (int16_t)(g_ctrlAxisX * 120);
    g_scaledInputPitch = (int16_t)(g_ctrlAxisY * 50);
    g_scaledInputRoll = (int16_t)(g_ctrlAxisR * 120);
    g_flightKeyMods = g_keyMods;
}

// Limits are inclusive and nothing is subtracted beyond them: with a limit of 64, 64 becomes 0 and
// 65 stays 65. Negating as 32-bit keeps -32768 from overflowing.
static int16_t cut(int16_t v, int32_t limit) { return (v < 0 ? -(int32_t)v : v) <= limit ? 0 : v; }

void FlightInput_ApplyDeadzone(void)
{
    g_scaledInputYaw = cut(g_scaledInputYaw, 64);
    g_scaledInputPitch = cut(g_scaledInputPitch, 24);
    g_scaledInputRoll = cut(g_scaledInputRoll, 64);
}

int32_t FlightInput_ResetRuntimeState(void)
{
    g_keyMods = 0;
    // A button held through the reset is reported again as a new press.
    g_controlMask = 0;
    g_injectedKeyCount = 0;
    g_throttleSmoothed = -1;
    g_joystickDetectResultWord = Input_DetectActiveJoystick();
    g_joystickEnabled = g_joystickDetectResultWord != 0;
    return g_joystickEnabled;
}

// Unlike FlightInput_ResetRuntimeState, this does not look for a joystick: it leaves it disabled
// and turns DirectInput keys back on.
void FlightInput_ResetState(void)
{
    g_keyMods = 0;
    g_controlMask = 0;
    g_injectedKeyCount = 0;
    g_throttleSmoothed = -1;
    g_joystickDetectResultWord = 0;
    g_joystickEnabled = 0;
    g_flightConfDirectInput = 1;
}

int32_t FlightInput_HasKeyReady(void) { return g_flightConfDirectInput ? DInput_HasKeyReady() : 0; }
int32_t FlightInput_GetNextKey(void) { return g_flightConfDirectInput ? DInput_GetKey() : 0; }

// ---- Settings carried into a running flight ----

static int32_t session(void) { return g_flightPlayerCount > 1 ? 1 : 0; }

static void apply_scene_switches(const GameConfig *c)
{
    int32_t s = session();
    g_backdropsEnabled = c->backdrop[s] != 0;
    g_debrisEnabled = c->debris[s] != 0;
    static const int32_t star_density[3] = {4, 2, 1};
    // A setting outside the table keeps the current density; the local lights below follow the
    // same rule.
    if (c->stardensity[s] <= 2) g_starDensity = star_density[c->stardensity[s]];
    static const int32_t local_lights[3] = {0, 1, 2};
    if (c->locallights[s] <= 2) g_localLightsLevel = local_lights[c->locallights[s]];
    g_specularEnabled = c->specular[s] != 0;
    g_dirLightingEnabled = c->diffuse[s] != 0;
    g_hitEffectsEnabled = c->hit_effects[s] != 0 && Renderer_IsTextureClampSupported();
    g_particleEffectsEnabled = c->particle_effects[s];
    g_trailsEnabled = c->trails[s];
}

// The collision switch and, in one-player sessions, the cheats: the tournament copies serve the
// pilot's other side. A cheat that is off clears nothing.
static void apply_collisions_and_cheats(const GameConfig *c)
{
    int32_t mode = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE);
    int other_side = mode != 3 && Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG) != 0;
    g_flightCollisionsEnabled = other_side ? c->tour_collisions : c->collisions;
    // The collision switch is already set by now, so only the cheats are skipped here.
    if (mode == 3 || g_flightPlayerCount != 1) return;
    int32_t group = g_players[g_localPlayer & 7].flightGroup;
    if (group < 0 || group >= MISSION_MAX_FLIGHT_GROUPS) return;
    if (other_side ? c->tour_invulnerable : c->invulnerable) g_missionFlightGroups[group].status = 20;
    if (other_side ? c->tour_unlimited_ammo : c->unlimited_ammo) g_missionFlightGroups[group].status2 = 21;
}

// Settings past their ranges are held to them: a hand-edited config.cfg must not push a preset
// past full throttle, the HUD colour past its tables or the music past its loudest.
static uint32_t at_most(uint32_t value, uint32_t limit) { return value > limit ? limit : value; }

static void apply_power_presets(const GameConfig *c)
{
    PlayerRecord *p = &g_players[0];
    for (int32_t i = 0; i < 2; i++) {
        p->presetLaser[i] = c->preset_laser[i];
        p->presetShield[i] = c->preset_shield[i];
        p->presetBeam[i] = c->preset_beam[i];
        // Percent to the full 16-bit range, so 50 gives 32767. Clamping before the cast keeps a
        // large setting from wrapping to a small throttle.
        p->presetThrottle[i] =
            (uint16_t)(at_most(c->preset_throttle[i], GAME_CONFIG_PRESET_THROTTLE_MAX) * 65535 / 100);
    }
}

static int32_t music_volume_of(uint8_t volume)
{
    // Steps of 13: 5 gives 65 and 9 gives 117, while 10 and above give 127.
    return volume == 10 ? MUSIC_VOLUME_MAX : (int32_t)at_most(volume * 13u, MUSIC_VOLUME_MAX);
}

static void apply_music(const GameConfig *old_config, const GameConfig *c)
{
    if (!c->music) {
        Music_Stop();
        return;
    }
    Music_SetState(g_selectedMusicState);
    Music_Update();
    // The volume is sent only when it changed or when music was off before.
    if (!old_config->music || old_config->music_volume != c->music_volume)
        Music_SetVolume(music_volume_of(c->music_volume));
}

static void apply_hud_colour(const GameConfig *c) { Hud_SetColorChoice(c->hud_color[session()]); }

// Steps of 1250, so 4 gives 5000 and 8 or more gives the full 10000.
static int32_t ff_units(uint8_t value) { return (int32_t)at_most(value * 1250u, 10000); }

static void apply_force_feedback(const GameConfig *old_config, const GameConfig *c)
{
    // The device is started or stopped only when the switch changes, and before the strengths are
    // sent. Those go out on each call, even with force feedback off.
    if (old_config->ff_enabled && !c->ff_enabled) ForceFeedback_ShutdownDevice();
    if (!old_config->ff_enabled && c->ff_enabled) ForceFeedback_Init();
    ForceFeedback_SetCenteringStrength(ff_units(c->ff_center));
    ForceFeedback_SetStrength(ff_units(c->ff_strength));
}

// The old settings must be a separate copy taken before the edit; passing the same object twice
// would hide the music and force feedback changes. The player count and pilot mode must already be
// those of the running flight.
int32_t Flight_ApplyConfigToRuntime(const GameConfig *old_config, const GameConfig *new_config)
{
    apply_collisions_and_cheats(new_config);
    apply_power_presets(new_config);
    apply_music(old_config, new_config);
    apply_hud_colour(new_config);
    apply_scene_switches(new_config);
    apply_force_feedback(old_config, new_config);
    return 1;
}

// ---- The joystick trace ----

int32_t g_modernJoystickTraceEnabled;
FlightJoystickInputSample g_modernJoystickInputSamples[FLIGHT_JOYSTICK_TRACE_SAMPLES];
int32_t g_modernJoystickInputSampleCursor;

// Reads the axes left by the last FlightInput_Read and does not poll the device. The cursor names
// the next slot to write, which is the oldest sample once the ring has filled.
void FlightDebug_CaptureJoystickInputSample(int32_t tag)
{
    if (!g_modernJoystickTraceEnabled) return;
    FlightJoystickInputSample *s = &g_modernJoystickInputSamples[g_modernJoystickInputSampleCursor];
    memset(s, 0, sizeof *s);
    s->tag = tag;
    s->valid = 1;
    s->has_raw = g_joystickEnabled && g_joystickDetectResultWord && WinmmJoystick_GetLastTraceSample(&s->raw);
    s->x = g_ctrlAxisX, s->y = g_ctrlAxisY, s->r = g_ctrlAxisR;
    // Clearing the lowest bit rounds down to even, so 5 becomes 4 and -5 becomes -6.
    s->frame_x = (int8_t)(g_ctrlAxisX & ~1), s->frame_y = (int8_t)(g_ctrlAxisY & ~1);
    s->frame_r = (int8_t)(g_ctrlAxisR & ~1);
    s->input_clock = (int32_t)g_inputTimestamp;
    g_modernJoystickInputSampleCursor = (g_modernJoystickInputSampleCursor + 1) % FLIGHT_JOYSTICK_TRACE_SAMPLES;
}

static void clear_trace(void)
{
    memset(g_modernJoystickInputSamples, 0, sizeof g_modernJoystickInputSamples);
    g_modernJoystickInputSampleCursor = 0;
}

void FlightDebug_SetJoystickTraceEnabled(int32_t on)
{
    on = on != 0;
    // Setting the same state again keeps the samples; a real change in either direction clears
    // them.
    if (on == g_modernJoystickTraceEnabled) return;
    g_modernJoystickTraceEnabled = on;
    clear_trace();
    Kelvo_LogInfo("qor.input.trace", "JOYTRACE state=%s", on ? "on" : "off");
}

int32_t FlightDebug_JoystickTraceEnabled(void) { return g_modernJoystickTraceEnabled; }

// Empties the trace without switching it off, and drops the remainders carried for turret angles
// and map camera steps.
void Flight_ModernResetHighRateIntegration(void)
{
    clear_trace();
    memset(g_modernTurretAngleRemainders, 0, sizeof g_modernTurretAngleRemainders);
    memset(g_modernMapCameraStepRemainders, 0, sizeof g_modernMapCameraStepRemainders);
}
