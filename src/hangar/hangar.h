// The hangar scene with its ready screen and launch sequence.
#pragma once

#include <stdint.h>

int32_t Hangar_TakeReadyLoopRequest(void);
int32_t Hangar_ContinueOptionsModal(void);
void Hangar_SetupReadyScene(void);
void Hangar_ClearSceneObjectCount(void);
int32_t Hangar_BeginEnterCraft(int32_t craft);
int32_t Hangar_UpdateLaunch(int32_t ticks);
void Hangar_RenderReadyScreen(void);
