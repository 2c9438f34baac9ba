// Flight input: one sample of the local controls per step as an action code, modifiers and
// three axes, each player's recorded step input loaded into the same globals, the flight's key
// queue, the keys the host injects, and the settings carried into a running flight.
#pragma once

#include "options/winmm_joystick_provider.h"

#include <stdint.h>

#include "options/game_config.h"

// The input globals, overwritten for each player in turn.
extern uint16_t g_actionKey;                           // game key code, 0 none
extern uint16_t g_keyMods;                             // bit 0 fire, bit 1 the second button
extern int16_t g_ctrlAxisX, g_ctrlAxisY, g_ctrlAxisR;  // yaw, pitch, roll, -128..127
extern uint16_t g_currentActionKey;
extern uint16_t g_flightKeyMods;
extern int16_t g_scaledInputYaw, g_scaledInputPitch, g_scaledInputRoll;

// Device state kept between samples.
extern int16_t g_joystickEnabled;
extern int32_t g_joystickDetectResultWord;
extern uint32_t g_controlMask;      // pressed buttons already reported
extern int32_t g_throttleSmoothed;  // 0..255, -1 before the first sample
enum { FLIGHT_INJECTED_KEY_STACK = 64, FLIGHT_BUTTON_BINDINGS = 20, FLIGHT_THROTTLE_BUCKETS = 17 };
extern uint16_t g_injectedKeyStack[FLIGHT_INJECTED_KEY_STACK];  // taken last pushed first
extern int32_t g_injectedKeyCount;
extern const uint8_t g_throttleKeyByBucket[FLIGHT_THROTTLE_BUCKETS];  // indexed by 16 - bucket
extern int32_t g_flightConfDirectInput;                               // 0: the flight receives no keys

// The local player's index reads its recorded input; -2 and other negatives sample the devices
// (-2 and the local player give 0 and touch nothing while the hangar's ready screen shows).
// Returns the action code.
int32_t FlightInput_Read(int32_t index);
void FlightInput_ScaleAxesForFlight(void);
void FlightInput_ApplyDeadzone(void);
// At flight start: clears the device state and detects the joystick; 1 when one was found.
int32_t FlightInput_ResetRuntimeState(void);
// The same device state cleared without detecting a joystick (none enabled), DirectInput keys on.
void FlightInput_ResetState(void);
// The flight's key queue for its blocking prompts.
int32_t FlightInput_HasKeyReady(void);
int32_t FlightInput_GetNextKey(void);
// The bound action code of joystick button i (0 unbound).
uint16_t FlightInput_ButtonBinding(int32_t button);

// Carries changed settings into the running flight; returns 1.
int32_t Flight_ApplyConfigToRuntime(const GameConfig *old_config, const GameConfig *new_config);

// The joystick trace, a debugging aid that nothing turns on.
struct FlightJoystickInputSample {
    int32_t tag;
    int32_t valid;
    int32_t has_raw;
    QorJoystickTraceSample raw;
    int16_t x, y, r;
    int8_t frame_x, frame_y, frame_r;
    int32_t input_clock;
};
enum { FLIGHT_JOYSTICK_TRACE_SAMPLES = 16 };
extern int32_t g_modernJoystickTraceEnabled;
extern FlightJoystickInputSample g_modernJoystickInputSamples[FLIGHT_JOYSTICK_TRACE_SAMPLES];
extern int32_t g_modernJoystickInputSampleCursor;
void FlightDebug_CaptureJoystickInputSample(int32_t tag);
void FlightDebug_SetJoystickTraceEnabled(int32_t on);
int32_t FlightDebug_JoystickTraceEnabled(void);
