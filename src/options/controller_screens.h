// The controller screens of the options datapad: the set-up screen (which controller, roll,
// rumble, the defaults), the axes screen that binds the four logical axes by moving one, and the
// buttons screen that gives the controller's controls classic actions through the action
// picker. They edit the controller part of the modern input options and read the controllers
// from the platform's input state each frame. Game thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "options/modern_input_options.h"
#include "platform/gamepad.h"

enum {
    CONTROLLER_DEVICE_TEXT_BYTES = 96,
    CONTROLLER_LABEL_BYTES = 64,
    CONTROLLER_MESSAGE_BYTES = 96,
    CONTROLLER_MESSAGE_FRAMES = 96,
    CONTROLLER_CAPTURE_DELTA = 8192,  // an axis must move further than this to be captured
    CONTROLLER_MAX_ROWS = 101,
    CONTROLLER_ROWS_PER_PAGE = 8,
    CONTROLLER_POV_CAPTURING = 16,
};

// A capture the axes and buttons screens share. A capture remembers the controller it began on:
// one that vanishes or is replaced ends it, so nothing is ever bound to a control of a missing
// device.
struct QorControllerCapture {
    int32_t axis_target;        // logical axis awaiting a physical one, -1 none
    int32_t pov_capture;        // CONTROLLER_POV_CAPTURING while a hat or D-pad direction is awaited, -1 none
    int32_t direction_capture;  // >= 0 while an axis direction is awaited, -1 none
    int32_t settle;             // the capture skips frames while set
    int16_t baseline[KELVO_CONTROLLER_MAX_AXES];
    uint32_t instance_id;  // the controller the capture began on
};
static_assert(sizeof(QorControllerCapture) == 52, "four fields, sixteen start values, the controller");
extern QorControllerCapture g_controllerCapture;

// One row of the buttons screen's list.
struct ControllerBindingRow {
    int32_t kind;           // 0 none (direction or add row), 1 button, 2 axis positive, 3 axis negative
    int32_t control_index;  // -1 none
    int32_t binding_slot;   // 0..15 of the profile binding that holds this control, -1 none
    int32_t direction;      // 0 up, 1 right, 2 down, 3 left, -1 none
    int32_t add;            // 1 for the row that binds a new axis direction
};
static_assert(sizeof(ControllerBindingRow) == 20, "five 32-bit fields");

// The binding whose action the picker is choosing.
struct ControllerBindingEdit {
    int32_t active;
    int32_t controller_kind;  // 1 joystick, else gamepad
    int32_t kind;
    int32_t control_index;
    int32_t direction;
    uint16_t action;
    char label[CONTROLLER_LABEL_BYTES];
};
static_assert(sizeof(ControllerBindingEdit) == 88, "five fields, the action, the label");
extern ControllerBindingEdit g_controllerBindingEdit;

extern char g_controllerBindingMessage[CONTROLLER_MESSAGE_BYTES];
extern int32_t g_controllerBindingMessageTtl;  // frames the message is still shown
extern int32_t g_controllerButtonPage;         // kept across visits, clamped each frame

// No capture, no edit, no message, the first page, as at start.
void ControllerScreen_Reset(void);
// Ends any capture; the port calls it whenever the selected controller changes.
void QorModernControllerOptionsScreen_ResetCapture(void);
// Ends any capture and stops rumble.
void QorModernControllerOptionsScreen_Leave(void);

// 0 stay, 1 back, 2 the axes screen, 3 the buttons screen; a null cursor row stays.
int32_t QorModernControllerOptionsScreen_Update(int32_t center_x, int32_t *cursor_row);
// 0 stay, 1 back; a null cursor row stays.
int32_t QorModernControllerAxesScreen_Update(int32_t center_x, int32_t *cursor_row);
// 0 stay, 1 back; a null cursor row stays.
int32_t QorModernControllerButtonsScreen_Update(int32_t center_x, int32_t *cursor_row);

// What the selector picks, described in `text` (CONTROLLER_DEVICE_TEXT_BYTES); *out_controller
// (may be null) gets that controller or null.
void ControllerScreen_DeviceText(const KelvoControllerSelector *selector, char *text,
                                 KelvoControllerState **out_controller);
// The controller the current options pick, or null.
KelvoControllerState *ControllerScreen_PickController(const QorModernInputOptions *options);
// The profile that fits the controller: the joystick's for a joystick, else the gamepad's.
QorControllerProfile *ControllerScreen_Profile(QorModernInputOptions *options, const KelvoControllerState *controller);
// The axes a capture compares: a gamepad's six, or a joystick's raw axes up to its count; the
// rest 0. The count compared.
int32_t ControllerScreen_ReadAxes(const KelvoControllerState *controller, int16_t out[KELVO_CONTROLLER_MAX_AXES]);
// Starts a capture on the controller: the baseline taken now, the settle flag set.
void ControllerScreen_BeginCapture(const KelvoControllerState *controller, int32_t axis_target, int32_t pov_capture,
                                   int32_t direction_capture);
// 1 while a capture runs and its controller is still the one picked; otherwise ends any capture.
int ControllerScreen_CaptureStillValid(const KelvoControllerState *controller);
// The axis that moved furthest from the baseline, by more than CONTROLLER_CAPTURE_DELTA (ties to
// the lower axis), with the sign of its move in *out_delta; -1 when none did.
int32_t ControllerScreen_DetectAxis(const KelvoControllerState *controller, int32_t *out_delta);

// The row's label, into `text` (CONTROLLER_LABEL_BYTES).
void ControllerScreen_BindingLabel(const KelvoControllerState *controller, const QorControllerProfile *profile,
                                   const ControllerBindingRow *row, char *text);
// Opens the action picker for the row; 0 with the sixteen-binding message when no binding is
// free for a new control.
int ControllerScreen_BeginBindingEdit(const KelvoControllerState *controller, const QorControllerProfile *profile,
                                      const ControllerBindingRow *row, const char *label);
// The buttons screen's rows for the controller (at most CONTROLLER_MAX_ROWS); 0 with none.
int32_t ControllerScreen_BuildRows(const KelvoControllerState *controller, const QorControllerProfile *profile,
                                   ControllerBindingRow *rows);
// A line of text size 12 centred across the screen in green at *y, which moves 20 down.
void ControllerScreen_DrawHelpLine(int32_t *y, const char *text);
// Shows a status message for CONTROLLER_MESSAGE_FRAMES frames.
void ControllerScreen_ShowMessage(const char *text);
