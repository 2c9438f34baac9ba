#include "audio/sound.h"
#include "flight/flight_trace.h"

// Opened while sound effects may start.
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

// The flight's sound updates play nothing until flight sound is built; each notes its call.
void fsfx_UpdateNearbyWeaponLoop(void) { FlightTrace_Note("fsfx_UpdateNearbyWeaponLoop"); }
void fsfx_UpdateVoiceQueue(void) { FlightTrace_Note("fsfx_UpdateVoiceQueue"); }
void fsfx_UpdatePlayerEngineLoop(void) { FlightTrace_Note("fsfx_UpdatePlayerEngineLoop"); }
void fsfx_UpdateFlightSfx(void) { FlightTrace_Note("fsfx_UpdateFlightSfx"); }
void fsfx_UpdateMissileThreatWarning(void) { FlightTrace_Note("fsfx_UpdateMissileThreatWarning"); }
void fsfx_PlaySound(int32_t sound, int32_t slot, int32_t player)
{
    (void)sound, (void)slot, (void)player;
    FlightTrace_Note("fsfx_PlaySound");
}
// Nothing plays until flight sound is built.
int32_t Sound_CountPlayingInstances(int32_t sound)
{
    (void)sound;
    return 0;
}
// Stops nothing until flight sound is built; notes the call for tests.
void Sound_StopOldestInstance(int32_t sound)
{
    (void)sound;
    FlightTrace_Note("Sound_StopOldestInstance");
}
