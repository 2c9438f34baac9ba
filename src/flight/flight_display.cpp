#include "flight/flight_display.h"

uint16_t g_injectedKeyStack[FLIGHT_INJECTED_KEY_STACK];
int32_t g_injectedKeyCount;
int32_t g_surfaceWidth = 640, g_surfaceHeight = 480;
int32_t g_renderTargetWidth = 640;

int FlightDisplay_IsFrontendModalActive(void) { return 0; }
int FlightDisplay_PumpFrontendModal(void) { return 1; }
uint64_t FlightDisplay_GetFrontendModalWakeDelayUs(void) { return 0; }
void FlightDisplay_FreeSurfaces(void) {}
