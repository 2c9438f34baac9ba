#include "hangar/hangar.h"

#include "flight/flight.h"

int32_t g_hangarSceneRegionIdx;
int32_t g_hangarInitialReadyEntryPending;

// No hangar yet: never asks for the ready loop.
int32_t Hangar_TakeReadyLoopRequest(void) { return 0; }
// No hangar yet: reports the options modal closed.
int32_t Hangar_ContinueOptionsModal(void) { return 0; }
// Does nothing until the hangar is built.
void Hangar_SetupReadyScene(void) {}
// Does nothing until the hangar is built.
void Hangar_ClearSceneObjectCount(void) {}
// No hangar yet: never enters a craft.
int32_t Hangar_BeginEnterCraft(int32_t craft) { return (void)craft, 0; }
int32_t g_hangarBackdropObjectType;
// No launch sequence yet: the launch finishes at its first update.
int32_t Hangar_UpdateLaunch(int32_t ticks)
{
    (void)ticks;
    g_launchAnimDone = 1;
    return 0;
}
// Draws nothing until the hangar is built.
void Hangar_RenderReadyScreen(void) {}
