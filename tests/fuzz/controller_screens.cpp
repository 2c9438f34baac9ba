// The controller set-up, axes and buttons screens over controllers that change arbitrarily
// between frames (plugged and gone, counts shrinking and growing past the platform's limits,
// axes jumping, hats and buttons anywhere), with arbitrary input frames and the action picker
// answered when it opens: every record the screens hand to Set is valid, a capture never
// outlives the controller it began on, and the rows stay inside their table. The link wraps the
// Set call (tests/CMakeLists.txt) so each is checked here before the module sees it.
#include <SDL3/SDL_log.h>
#include <stdlib.h>
#include <string.h>

#include "frontend/frontend_display.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "fuzz/fuzz_frontend_frame.h"
#include "host/qor_options.h"
#include "host/runtime/host_clock.h"
#include "legacy_api/ddraw.h"
#include "options/controller_screens.h"
#include "options/input_options_fixture.h"
#include "options/joystick_actions.h"
#include "options/options_datapad.h"
#include "platform/input.h"

extern "C" int __real__Z25QorModernInputOptions_SetPK21QorModernInputOptions(const QorModernInputOptions *);

namespace {

const uint8_t *g_data;
size_t g_size, g_at;
int g_in_screen;

uint8_t next_byte(void) { return g_at < g_size ? g_data[g_at++] : 0; }

int16_t next_axis(void)
{
    const uint8_t b = next_byte();
    return b < 64 ? (int16_t)0 : (int16_t)((b - 128) * 257);
}

// One slot changed: most often its axes only, sometimes everything about it.
void change_controller(KelvoControllerState *c)
{
    const uint8_t what = next_byte();
    if ((what & 7) == 0) {
        memset(c, 0, sizeof *c);
        c->connected = next_byte() & 1;
        c->kind = 1 + (next_byte() & 1);
        c->instance_id = next_byte() & 3;
        c->rumble = next_byte() & 1;
        c->axis_count = next_byte();  // may pass the sixteen the record holds
        c->button_count = next_byte();
        c->hat_count = next_byte() % 6;
        strcpy(c->name, next_byte() & 1 ? "Pad" : "Stick");
        // The platform always gives 32 hex digits.
        strcpy(c->guid, next_byte() & 1 ? "0300aaaa000000000000000000000001" : "0300bbbb000000000000000000000002");
        strcpy(c->path, next_byte() & 1 ? "/dev/input/event3" : "");
        c->gamepad_axes_present = next_byte() | (uint32_t)next_byte() << 8;
        c->gamepad_buttons_present = next_byte() | (uint32_t)next_byte() << 8 | (uint32_t)next_byte() << 16;
    }
    for (int i = 0; i < KELVO_CONTROLLER_MAX_AXES; i++) c->raw_axes[i] = (what & 8) ? next_axis() : c->raw_axes[i];
    for (int i = 0; i < KELVO_GAMEPAD_AXIS_COUNT; i++)
        c->gamepad_axes[i] = (what & 16) ? next_axis() : c->gamepad_axes[i];
    c->hats[next_byte() & 3] = next_byte() & 15;
    c->raw_buttons_pressed = (what & 32) ? 1ull << (next_byte() & 63) : 0;
    c->gamepad_buttons_pressed = (what & 64) ? 1u << (next_byte() % 26) : 0;
    c->gamepad_buttons_held = (what & 128) ? next_byte() | (uint32_t)next_byte() << 8 : 0;
}

// screen: the one that ran this frame (0 set-up, 1 axes, else buttons).
void check_state(int screen)
{
    const QorControllerCapture *k = &g_controllerCapture;
    if (k->axis_target < -1 || k->axis_target >= 4) abort();
    if (k->pov_capture != -1 && k->pov_capture != CONTROLLER_POV_CAPTURING) abort();
    if (k->direction_capture < -1 || k->direction_capture > 1) abort();
    if (g_controllerBindingMessageTtl < 0 || g_controllerBindingMessageTtl > CONTROLLER_MESSAGE_FRAMES) abort();
    if (!memchr(g_controllerBindingMessage, 0, sizeof g_controllerBindingMessage)) abort();
    if (!memchr(g_controllerBindingEdit.label, 0, sizeof g_controllerBindingEdit.label)) abort();
    if (g_controllerButtonPage < 0 || g_controllerButtonPage > 12) abort();
    QorModernInputOptions o;
    QorModernInputOptions_Get(&o);
    if (!QorModernInputOptions_Validate(&o)) abort();
    // A capture that runs belongs to the controller the options pick now.
    const int owned =
        screen == 1 ? k->axis_target >= 0 : screen >= 2 && (k->pov_capture >= 0 || k->direction_capture >= 0);
    if (owned && k->settle == 0) {
        const KelvoControllerState *c = ControllerScreen_PickController(&o);
        if (!c || c->instance_id != k->instance_id) abort();
    }
    ControllerBindingRow rows[CONTROLLER_MAX_ROWS];
    KelvoControllerState *c = ControllerScreen_PickController(&o);
    const int32_t n = ControllerScreen_BuildRows(c, ControllerScreen_Profile(&o, c), rows);
    if (n < 0 || n > CONTROLLER_MAX_ROWS) abort();
}

}  // namespace

extern "C" int __wrap__Z25QorModernInputOptions_SetPK21QorModernInputOptions(const QorModernInputOptions *o)
{
    if (g_in_screen && !QorModernInputOptions_Validate(o)) abort();
    return __real__Z25QorModernInputOptions_SetPK21QorModernInputOptions(o);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready;
    if (!ready) {
        SDL_SetLogPriorities(SDL_LOG_PRIORITY_CRITICAL);
        g_optNoFullscreen = 1;
        g_displayBpp = 16;
        g_SetCursorPos = nullptr;
        if (DirectDrawCreate(nullptr, &g_directDraw, nullptr) != DD_OK || !FrontendDisplay_InitSurfaces()) abort();
        ready = 1;
    }
    g_data = data, g_size = size, g_at = 0;
    Config_ResetOptionsDatapad();
    ControllerScreen_Reset();
    Config_ResetJoystickActionPicker();
    Keyboard_FlushCharBuffer();
    KelvoInputState *in = Kelvo_InputSnapshot();
    memset(in->controllers, 0, sizeof in->controllers);
    QorModernInputOptions input = options_test::ValidOptions(), defaults = input;
    QorModernInputOptions_Configure(&defaults, &input, nullptr, nullptr);

    for (int frames = 0; frames < 160 && g_at < g_size; frames++) {
        const uint8_t pick = next_byte();
        change_controller(&in->controllers[pick >> 6]);
        int32_t cursor = next_byte() % 14;
        g_menuCursorRow = cursor;
        FuzzFeedFrontendFrame(next_byte);
        if (pick & 8) KeyState[46] = 0x80;  // Delete
        QorTime_AdvanceHostClock(150000);
        if (FrontendScreen_IsModalActive()) {
            // The picker: answered with an arbitrary key or closed, then the screen takes it.
            const int r = FrontendScreen_TickModal();
            if (r == 1 || r == 2 || r == 3 || (pick & 16)) FrontendScreen_EndModal();
        }
        g_in_screen = 1;
        const int screen = pick & 3;
        const int32_t code = screen == 0   ? QorModernControllerOptionsScreen_Update(320, &cursor)
                             : screen == 1 ? QorModernControllerAxesScreen_Update(320, &cursor)
                                           : QorModernControllerButtonsScreen_Update(320, &g_menuCursorRow);
        g_in_screen = 0;
        if (code < 0 || code > 3 || (screen != 0 && code > 1)) abort();
        if ((pick & 4) && next_byte() < 8) QorModernControllerOptionsScreen_ResetCapture();  // the port's reset
        check_state(screen);
        FrontendMouse_ClearAllClicks();
    }
    while (FrontendScreen_IsModalActive()) FrontendScreen_EndModal();
    Config_ResetJoystickActionPicker();
    ControllerScreen_Reset();
    memset(in->controllers, 0, sizeof in->controllers);
    QorModernInputOptions_Configure(nullptr, nullptr, nullptr, nullptr);
    return 0;
}
