// Flight sound effects, voice sets and the radio voice queue.
#pragma once

#include <stdint.h>

extern int32_t g_sfxSideEffectGateOpen;
void Sound_Init_Sound_Engine(void);
void Sound_Shutdown_Sound_Engine(void);
void Sound_StopAllInstances(void);
void Sound_FlushQueuedEffects(void);
void Sound_Update3DListenerAndSources(void);
void fsfx_ClearSfxNameTable(void);
void fsfx_LoadMissionVoiceSfx(void);
void fsfx_ResetFlightSfxState(int32_t clear_slots);
