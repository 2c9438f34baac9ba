/*
 * Answers the multimedia joystick calls from whatever source is registered in g_joystick_source.
 * Both query calls check their arguments, take a fresh sample through one helper and translate it
 * into the API's structures, so nothing is cached between calls.
 */
#include "legacy_api/winmm_joystick.h"

#include <string.h>

#include "legacy_api/config.h"

// Samples joystick 0 through the source; 0 when there is none or it has nothing to report.
static int sample_joystick(KelvoCompatJoystickState *state)
{
    memset(state, 0, sizeof *state);
    // Set before the source runs, so a source that leaves the hat alone reports it as centred
    // rather than as direction 0.
    state->pov = -1;
    return g_joystick_source && g_joystick_source(state, g_joystick_source_user);
}

uint32_t joyGetNumDevs(void) { return g_joystick_source ? 1u : 0u; }

MMRESULT joyGetDevCapsA(uint32_t id, JOYCAPSA *caps, uint32_t size)
{
    if (!caps || size < sizeof(JOYCAPSA)) return JOYERR_PARMS;
    if (id != 0) return JOYERR_UNPLUGGED;
    KelvoCompatJoystickState state;
    if (!sample_joystick(&state)) return JOYERR_UNPLUGGED;
    memset(caps, 0, sizeof *caps);
    if (state.name) {
        strncpy(caps->szPname, state.name, sizeof caps->szPname - 1);
        // strncpy writes no terminator when the name fills the space it is given.
        caps->szPname[sizeof caps->szPname - 1] = 0;
    }
    caps->wXmax = caps->wYmax = caps->wZmax = caps->wRmax = 0xFFFF;
    caps->wNumButtons = caps->wMaxButtons = state.button_count;
    caps->wNumAxes = caps->wMaxAxes = 4;
    caps->wCaps = JOYCAPS_HASZ | JOYCAPS_HASR | (state.has_pov ? JOYCAPS_HASPOV : 0u);
    return JOYERR_NOERROR;
}

MMRESULT joyGetPosEx(uint32_t id, JOYINFOEX *info)
{
    if (!info) return JOYERR_PARMS;
    if (id != 0) return JOYERR_UNPLUGGED;
    KelvoCompatJoystickState state;
    if (!sample_joystick(&state)) return JOYERR_UNPLUGGED;
    info->dwXpos = state.axes[0];
    info->dwYpos = state.axes[1];
    info->dwZpos = state.axes[2];
    info->dwRpos = state.axes[3];
    info->dwUpos = info->dwVpos = 0;
    info->dwButtons = state.buttons;
    info->dwButtonNumber = 0;
    // The mask has 32 bits, so the scan stops there; it reports the lowest pressed button counting
    // from 1, so a mask of 0b0100 gives 3.
    uint32_t count = state.button_count < 32 ? state.button_count : 32;
    for (uint32_t i = 0; i < count; ++i) {
        if (state.buttons & (1u << i)) {
            info->dwButtonNumber = i + 1;
            break;
        }
    }
    // Directions are quarter turns converted to hundredths of a degree: 1 becomes 9000 and 3
    // becomes 27000.
    info->dwPOV = state.pov < 0 ? JOY_POVCENTERED : (DWORD)state.pov * 9000u;
    info->dwReserved1 = info->dwReserved2 = 0;
    return JOYERR_NOERROR;
}
