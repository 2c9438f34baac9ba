#include "flight/flight_display.h"
#include "flight/flight_trace.h"

int32_t g_surfaceWidth = 640, g_surfaceHeight = 480;
int32_t g_renderTargetWidth = 640;

int FlightDisplay_IsFrontendModalActive(void) { return 0; }
int32_t g_restrictedOptionsModalStandInResult;
// Shows no dialog until the options datapad runs over the flight: closes at once with the stand-in result.
int32_t FlightDisplay_RunRestrictedOptionsModal(void)
{
    FlightTrace_Note("FlightDisplay_RunRestrictedOptionsModal");
    return g_restrictedOptionsModalStandInResult;
}
// Writes no file until the flight display's surfaces are built; notes the call for tests.
void FlightScreenshot_Capture(void) { FlightTrace_Note("FlightScreenshot_Capture"); }
int FlightDisplay_PumpFrontendModal(void) { return 1; }
uint64_t FlightDisplay_GetFrontendModalWakeDelayUs(void) { return 0; }
void FlightDisplay_FreeSurfaces(void) {}

// Set while the flight display holds its surfaces.
int32_t g_flightDisplaySurfacesActive;
// Succeeds without surfaces until the flight display is built.
int32_t FlightDisplay_Init(void) { return 1; }
// The pitch of a 640-pixel 16-bit surface until the flight display is built.
int32_t FlightDisplay_GetPrimarySurfacePitch(void) { return 640 * 2; }
// Presents nothing until the flight display is built.
void FlightDisplay_Flip(void) {}
// Does nothing until the flight display is built.
void FlightDisplay_SetPaletteRange(int32_t first, int32_t count, const uint8_t *rgb)
{
    (void)first, (void)count, (void)rgb;
}
// Installs nothing until the flight render callbacks are built.
void FlightRender_InstallCallbacks(int32_t set) { (void)set; }
// Does nothing until the software flight display is built.
void FlightSw_InitLineBuffer(void) {}
uint8_t *g_flightSwRotatedSpriteDest;
void FlightSw_SetRotatedSpriteDestBuffer(uint8_t *buffer) { g_flightSwRotatedSpriteDest = buffer; }
// Does nothing until the flight display is built.
void FlightSurface_Lock(void) {}
// Does nothing until the flight display is built.
void FlightSurface_Unlock(void) {}
// Does nothing until the flight display is built.
void FlightSurface_ClearToBlack(void) {}
