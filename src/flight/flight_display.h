// The flight display's surfaces and the front-end modal screens opened inside a flight.
#pragma once

#include <stdint.h>

// The flight render surface's size and the render target's width, set from the resolution mode.
extern int32_t g_surfaceWidth, g_surfaceHeight;
extern int32_t g_renderTargetWidth;

int FlightDisplay_IsFrontendModalActive(void);
// One frame of the restricted options dialog over the flight: 0 while it runs, then 1 when it
// ended with the request to leave the flight.
int32_t FlightDisplay_RunRestrictedOptionsModal(void);
// Until the dialog runs over the flight it closes at once with this result.
extern int32_t g_restrictedOptionsModalStandInResult;
// Saves the flight screen as the first unused "flightscreen%d.bmp" in the user folder.
void FlightScreenshot_Capture(void);
// 0 while the modal keeps the frame.
int FlightDisplay_PumpFrontendModal(void);
uint64_t FlightDisplay_GetFrontendModalWakeDelayUs(void);
void FlightDisplay_FreeSurfaces(void);

extern int32_t g_flightDisplaySurfacesActive;
int32_t FlightDisplay_Init(void);
int32_t FlightDisplay_GetPrimarySurfacePitch(void);
void FlightDisplay_Flip(void);
void FlightDisplay_SetPaletteRange(int32_t first, int32_t count, const uint8_t *rgb);
void FlightRender_InstallCallbacks(int32_t set);
void FlightSw_InitLineBuffer(void);
// The buffer that rotated sprites are drawn into; kept until the software sprite blitter draws.
extern uint8_t *g_flightSwRotatedSpriteDest;
void FlightSw_SetRotatedSpriteDestBuffer(uint8_t *buffer);
void FlightSurface_Lock(void);
void FlightSurface_Unlock(void);
void FlightSurface_ClearToBlack(void);
