// The hangar scene with its ready screen and launch sequence.
#pragma once

#include <stdint.h>

extern int32_t g_hangarSceneRegionIdx;            // the last mission region holds the hangar
extern int32_t g_hangarInitialReadyEntryPending;  // set before a flight's first entry
int32_t Hangar_TakeReadyLoopRequest(void);
int32_t Hangar_ContinueOptionsModal(void);
void Hangar_SetupReadyScene(void);
void Hangar_ClearSceneObjectCount(void);
int32_t Hangar_BeginEnterCraft(int32_t craft);
// The object type of the hangar's backdrop craft; 0 until the hangar scene sets it.
extern int32_t g_hangarBackdropObjectType;
int32_t Hangar_UpdateLaunch(int32_t ticks);
void Hangar_RenderReadyScreen(void);
