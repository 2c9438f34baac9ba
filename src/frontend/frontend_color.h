// The front end's named colours, colour ramps and HUD colour choices, kept as display pixel
// values of the current pixel format: FrontendColor_Init packs them again, and callers run it
// whenever the format or the palette may have changed. Game thread only.
#pragma once

#include <stdint.h>

enum {
    FRONTEND_INDEXED_COLORS = 5,
    FRONTEND_TEXT_SHADE_RAMP_ENTRIES = 40,  // five ramps of eight, dark to bright
    FRONTEND_PULSE_RAMP_ENTRIES = 12,
};

extern uint32_t g_colorGreen, g_colorGreen2, g_colorNavy, g_colorNavy2, g_colorMutedGreen, g_colorMutedGreen2;
extern uint32_t g_colorRed, g_colorRed2, g_colorBlue, g_colorBlue2, g_colorYellow, g_colorYellow2;
extern uint32_t g_colorGray, g_colorMidGray, g_colorDarkGray, g_colorPaleCyan, g_colorTeal, g_colorNearBlack;
extern uint32_t g_colorSlateBlue, g_colorLightBlue, g_colorPaleBlue, g_colorOrangeRed, g_colorViolet;
extern uint32_t g_colorSpringGreen, g_colorCyan, g_colorAzure, g_colorOrange;
// Half muted green, half near black, in 16 bits.
extern uint32_t g_colorDimGreenBlend;
// Green, red, yellow, blue and magenta ramps of the briefing screens.
extern uint32_t g_textShadeRamps[FRONTEND_TEXT_SHADE_RAMP_ENTRIES];
// Yellows rising and falling once, for pulsing highlights.
extern uint32_t g_pulseColorRamp[FRONTEND_PULSE_RAMP_ENTRIES];
// The HUD's colour choices as ARGB, and the same packed for the options screens' previews.
extern const uint32_t g_indexedColors[FRONTEND_INDEXED_COLORS];
extern uint32_t g_hudPreviewColors[FRONTEND_INDEXED_COLORS];

int FrontendColor_Init(void);
// The ARGB value of choice 0 to 4; a choice past the table reads as the nearest end.
uint32_t FrontendColor_GetIndexed(int32_t index);
