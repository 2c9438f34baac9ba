/*
 * Turns RGB tables into pixel values of the display's current format and stores them in shared
 * globals that drawing code reads directly. FrontendColor_Init does this in one pass, and until it
 * first runs those globals are 0. The indexed colours are the exception: they stay ARGB and
 * FrontendColor_GetIndexed returns them that way, while packed copies go to the preview table.
 */
#include "frontend/frontend_color.h"

#include "frontend/frontend_display.h"

uint32_t g_colorGreen, g_colorGreen2, g_colorNavy, g_colorNavy2, g_colorMutedGreen, g_colorMutedGreen2;
uint32_t g_colorRed, g_colorRed2, g_colorBlue, g_colorBlue2, g_colorYellow, g_colorYellow2;
uint32_t g_colorGray, g_colorMidGray, g_colorDarkGray, g_colorPaleCyan, g_colorTeal, g_colorNearBlack;
uint32_t g_colorSlateBlue, g_colorLightBlue, g_colorPaleBlue, g_colorOrangeRed, g_colorViolet;
uint32_t g_colorSpringGreen, g_colorCyan, g_colorAzure, g_colorOrange;
uint32_t g_colorDimGreenBlend;
uint32_t g_textShadeRamps[FRONTEND_TEXT_SHADE_RAMP_ENTRIES];
uint32_t g_pulseColorRamp[FRONTEND_PULSE_RAMP_ENTRIES];
uint32_t g_hudPreviewColors[FRONTEND_INDEXED_COLORS];

// Purple, amber, blue, brown, teal.
const uint32_t g_indexedColors[FRONTEND_INDEXED_COLORS] = {0xFF7020C0, 0xFFB97A00, 0xFF2A3891, 0xFF401408, 0xFF004040};

// Ties each global to its red, green and blue. A new named colour needs a row here, or the loop in
// FrontendColor_Init passes it by.
static const struct {
    uint32_t *colour;
    uint8_t red, green, blue;
} k_named[] = {
    {&g_colorGreen, 0, 255, 0},        {&g_colorGreen2, 0, 255, 0},       {&g_colorNavy, 0, 0, 128},
    {&g_colorNavy2, 0, 0, 128},        {&g_colorMutedGreen, 64, 128, 64}, {&g_colorMutedGreen2, 64, 128, 64},
    {&g_colorRed, 255, 0, 0},          {&g_colorRed2, 255, 0, 0},         {&g_colorBlue, 0, 0, 255},
    {&g_colorBlue2, 0, 0, 255},        {&g_colorYellow, 255, 255, 0},     {&g_colorYellow2, 255, 255, 0},
    {&g_colorGray, 96, 96, 96},        {&g_colorMidGray, 144, 144, 144},  {&g_colorDarkGray, 64, 64, 64},
    {&g_colorPaleCyan, 196, 252, 252}, {&g_colorTeal, 48, 111, 123},      {&g_colorNearBlack, 30, 30, 30},
    {&g_colorSlateBlue, 48, 64, 128},  {&g_colorLightBlue, 96, 128, 255}, {&g_colorPaleBlue, 156, 192, 255},
    {&g_colorOrangeRed, 206, 57, 16},  {&g_colorViolet, 128, 0, 255},     {&g_colorSpringGreen, 0, 255, 128},
    {&g_colorCyan, 0, 255, 255},       {&g_colorAzure, 0, 128, 255},      {&g_colorOrange, 255, 128, 0},
};

// The steps of the green, red, yellow and magenta ramps; the blue ramp has its own triples.
static const uint8_t k_ramp_steps[8] = {72, 96, 120, 148, 172, 200, 224, 252};
// Blue runs through the same eight steps as the other ramps, with a smaller share of red and green
// that brightens along with it.
static const uint8_t k_blue_ramp[8][3] = {{16, 16, 72},  {32, 32, 96},  {32, 32, 120}, {48, 48, 148},
                                          {64, 64, 172}, {80, 80, 200}, {96, 96, 224}, {96, 128, 252}};
// Peaks at entry 6 and ends at 149, one step above the first entry, so a cycle that wraps from 11
// to 0 shows no jump.
static const uint8_t k_pulse_steps[FRONTEND_PULSE_RAMP_ENTRIES] = {128, 149, 170, 192, 213, 234,
                                                                   255, 234, 213, 192, 170, 149};

int FrontendColor_Init(void)
{
    for (const auto &n : k_named) *n.colour = FrontendDisplay_PackRGB(n.red, n.green, n.blue);
    // Averages two packed colours without unpacking them, so it has to follow the loop that packs
    // both. Halving drops each channel's lowest bit into the top of the channel below, and the
    // mask clears it: in 5-6-5 a red of 1, 0x0800, becomes 0x0400, a green bit that 0x7BEF
    // removes.
    uint32_t m = FrontendDisplay_GetPixelFormat555() ? 0x3DEF : 0x7BEF;
    g_colorDimGreenBlend = (((g_colorMutedGreen >> 1) & m) + ((g_colorNearBlack >> 1) & m)) & 0xFFFF;
    for (int i = 0; i < 8; i++) {
        uint32_t v = k_ramp_steps[i];
        // Step i of ramp r lies at 8 * r + i, so the brightest red is entry 15.
        g_textShadeRamps[i] = FrontendDisplay_PackRGB(0, v, 0);
        g_textShadeRamps[8 + i] = FrontendDisplay_PackRGB(v, 0, 0);
        g_textShadeRamps[16 + i] = FrontendDisplay_PackRGB(v, v, 0);
        g_textShadeRamps[24 + i] = FrontendDisplay_PackRGB(k_blue_ramp[i][0], k_blue_ramp[i][1], k_blue_ramp[i][2]);
        g_textShadeRamps[32 + i] = FrontendDisplay_PackRGB(v, 0, v);
    }
    for (int i = 0; i < FRONTEND_PULSE_RAMP_ENTRIES; i++)
        g_pulseColorRamp[i] = FrontendDisplay_PackRGB(k_pulse_steps[i], k_pulse_steps[i], 0);
    for (int i = 0; i < FRONTEND_INDEXED_COLORS; i++) {
        uint32_t argb = g_indexedColors[i];
        // The alpha byte is dropped: 0xFFB97A00 is packed from 185, 122, 0.
        g_hudPreviewColors[i] = FrontendDisplay_PackRGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }
    return 1;
}

uint32_t FrontendColor_GetIndexed(int32_t index)
{
    if (index < 0) index = 0;
    if (index >= FRONTEND_INDEXED_COLORS) index = FRONTEND_INDEXED_COLORS - 1;
    return g_indexedColors[index];
}
