#include "audio/sound.h"

// Opened while sound effects may start.
int32_t g_sfxSideEffectGateOpen;
// Does nothing until flight sound is built.
void Sound_Init_Sound_Engine(void) {}
// Does nothing until flight sound is built.
void Sound_Shutdown_Sound_Engine(void) {}
// Does nothing until flight sound is built.
void Sound_StopAllInstances(void) {}
// Does nothing until flight sound is built.
void Sound_FlushQueuedEffects(void) {}
// Does nothing until flight sound is built.
void Sound_Update3DListenerAndSources(void) {}
// Does nothing until flight sound is built.
void fsfx_ClearSfxNameTable(void) {}
// Loads nothing until voice sets are built.
void fsfx_LoadMissionVoiceSfx(void) {}
// Does nothing until flight sound is built.
void fsfx_ResetFlightSfxState(int32_t clear_slots) { (void)clear_slots; }
