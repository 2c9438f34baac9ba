// The game's joystick readers over the emulated winmm joystick: the front end's record of up to
// two joysticks scaled to about +-255 with button and point-of-view state, and the flight's
// calibrated raw axes with dead zones and detection. Game thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "legacy_api/dx5_types.h"

constexpr int32_t JOYSTICK_SLOTS = 2, JOYSTICK_BUTTONS = 32, JOYSTICK_READ_FAILED = 32000;

#pragma pack(push, 1)
struct JoystickState {
    int32_t device_id[JOYSTICK_SLOTS];
    uint8_t enumerated[JOYSTICK_SLOTS];  // set to 1 at enumeration
    uint8_t present[JOYSTICK_SLOTS];
    uint8_t has_pov[JOYSTICK_SLOTS];
    uint8_t button_count[JOYSTICK_SLOTS];
    uint8_t button_down[JOYSTICK_SLOTS][JOYSTICK_BUTTONS];
    uint8_t button_released[JOYSTICK_SLOTS][JOYSTICK_BUTTONS];  // for exactly one update
    uint8_t pov_direction[JOYSTICK_SLOTS];                      // 0 centred, 1 up, 2 right, 3 down, 4 left
    uint8_t reserved;
    int32_t x[JOYSTICK_SLOTS], y[JOYSTICK_SLOTS];
    int32_t x_min[JOYSTICK_SLOTS], x_max[JOYSTICK_SLOTS], y_min[JOYSTICK_SLOTS], y_max[JOYSTICK_SLOTS];
    int32_t x_center[JOYSTICK_SLOTS], y_center[JOYSTICK_SLOTS];
    int32_t x_div_below[JOYSTICK_SLOTS], x_div_above[JOYSTICK_SLOTS];
    int32_t y_div_below[JOYSTICK_SLOTS], y_div_above[JOYSTICK_SLOTS];
};
#pragma pack(pop)
static_assert(sizeof(JoystickState) == 243 && offsetof(JoystickState, pov_direction) == 144 &&
                  offsetof(JoystickState, x) == 147,
              "the front end's joystick record is packed");

extern JoystickState g_joystickState;

// The winmm functions, pointing at the emulation's.
extern uint32_t (*g_joyGetNumDevs)(void);
extern MMRESULT (*g_joyGetDevCaps)(uint32_t id, JOYCAPSA *caps, uint32_t size);
extern MMRESULT (*g_joyGetPosEx)(uint32_t id, JOYINFOEX *info);

// The flight's calibration, one set shared by both calibration indices.
extern int32_t g_joyCalibrated[2], g_joyDeviceId[2];
extern int32_t g_joyHasPOV;
extern int32_t g_joyRangeX, g_joyRangeY, g_joyRangeZ, g_joyRangeR;
extern int32_t g_joyOffsetX, g_joyOffsetY, g_joyOffsetZ, g_joyOffsetR;
extern int32_t g_joyDeadzoneX, g_joyDeadzoneY, g_joyDeadzoneZ, g_joyDeadzoneR;
extern int32_t g_joyCenterX, g_joyCenterY, g_joyCenterZ, g_joyCenterR;
extern uint8_t g_joyInvertY, g_joyInvertR, g_joyRudderEnabled;
extern int32_t g_joystickActive, g_joyDeviceIndex, g_joystickDetectionCached;

// 1 when at least one joystick was recorded.
int Joystick_InitDevices(void);
// After a controller change: forgets the trace, the calibrations, the record and the detection,
// then enumerates again.
int Joystick_ReinitializeDevices(void);
// Reads one recorded joystick (slot 0 or 1) into its slot.
void Joystick_UpdateState(int32_t slot);
// The flight axes of calibration index 0 (or 1 for any non-zero value), each -128..127, or all
// JOYSTICK_READ_FAILED when the reading fails; bits 16 to 19 of the buttons carry the view hat.
void Joystick_PollRawAxes(int32_t index, int32_t *x, int32_t *y, int32_t *z, int32_t *r, uint32_t *buttons);
// 1 when a joystick answers; cached until the next re-enumeration.
int Input_DetectActiveJoystick(void);
// The axes and button mask of the detected joystick; zeros and 0 without one.
uint32_t Joystick_PollRawAxesIfEnabled(int32_t *x, int32_t *y, int32_t *z, int32_t *r);
