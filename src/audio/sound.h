// Flight sound effects, voice sets and the radio voice queue.
#pragma once

#include <stdint.h>

void Sound_Init_Sound_Engine(void);
void Sound_Shutdown_Sound_Engine(void);
void Sound_StopAllInstances(void);
void Sound_FlushQueuedEffects(void);
void Sound_Update3DListenerAndSources(void);
void fsfx_ClearSfxNameTable(void);
void fsfx_LoadMissionVoiceSfx(void);
void fsfx_ResetFlightSfxState(int32_t clear_slots);

void fsfx_UpdateNearbyWeaponLoop(void);
void fsfx_UpdateVoiceQueue(void);
void fsfx_UpdatePlayerEngineLoop(void);
void fsfx_UpdateFlightSfx(void);
void fsfx_UpdateMissileThreatWarning(void);
void fsfx_PlaySound(int32_t sound, int32_t slot, int32_t player);
// How many instances of the effect play.
int32_t Sound_CountPlayingInstances(int32_t sound);
void Sound_StopOldestInstance(int32_t sound);
