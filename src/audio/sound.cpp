#include "audio/sound.h"
#include <stdio.h>
#include "flight/flight_trace.h"

// Opened while sound effects may start.
// Does nothing until flight sound is built.
// Set from the settings when the sound engine starts; off until it is built.
uint8_t g_sound3DEnabled;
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
uint8_t g_fsfxEnemyWarheadAttackCalloutPlayed;
void fsfx_ResetFlightSfxState(int32_t clear_slots)
{
    (void)clear_slots;
    g_fsfxEnemyWarheadAttackCalloutPlayed = 0;
}

// The flight's sound updates play nothing until flight sound is built; each notes its call.
void fsfx_UpdateNearbyWeaponLoop(void) { FlightTrace_Note("fsfx_UpdateNearbyWeaponLoop"); }
void fsfx_UpdateVoiceQueue(void) { FlightTrace_Note("fsfx_UpdateVoiceQueue"); }
void fsfx_UpdatePlayerEngineLoop(void) { FlightTrace_Note("fsfx_UpdatePlayerEngineLoop"); }
void fsfx_UpdateFlightSfx(void) { FlightTrace_Note("fsfx_UpdateFlightSfx"); }
void fsfx_UpdateMissileThreatWarning(void) { FlightTrace_Note("fsfx_UpdateMissileThreatWarning"); }
int32_t fsfx_IsVoiceQueueEmpty(void) { return 1; }
void fsfx_ClearVoiceQueue(void) {}
int32_t g_soundStandInLog[SOUND_STAND_IN_LOG];
int32_t g_soundStandInCount;
void fsfx_PlaySound(int32_t sound, int32_t slot, int32_t player)
{
    (void)slot, (void)player;
    if (g_soundStandInCount >= 0 && g_soundStandInCount < SOUND_STAND_IN_LOG)
        g_soundStandInLog[g_soundStandInCount++] = sound;
    FlightTrace_Note("fsfx_PlaySound");
}
SoundListStandInCall g_soundListStandInCalls[8];
int32_t g_soundListStandInCount;
int32_t fsfx_LoadSfxList(const char *list_path, int32_t first_slot, const char *sound_folder)
{
    if (g_soundListStandInCount >= 0 && g_soundListStandInCount < 8) {
        SoundListStandInCall *c = &g_soundListStandInCalls[g_soundListStandInCount++];
        snprintf(c->list, sizeof c->list, "%s", list_path ? list_path : "");
        snprintf(c->folder, sizeof c->folder, "%s", sound_folder ? sound_folder : "");
        c->first_slot = first_slot;
    }
    return 1;
}
void fsfx_UnloadAllEffects_Thunk(void) {}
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

int32_t fsfx_PickRandomSmallExplosionSfx(void) { return 40; }
void fsfx_speakorderack(int32_t player, int32_t a, int32_t line, int32_t b, int32_t slot, int32_t argument)
{
    (void)player, (void)a, (void)line, (void)b, (void)slot, (void)argument;
    FlightTrace_Note("fsfx_speakorderack");
}
void fsfx_SpeakTacticalOfficerEvent(int32_t event, int32_t line, int32_t slot, int32_t c)
{
    (void)event, (void)line, (void)slot, (void)c;
    FlightTrace_Note("fsfx_SpeakTacticalOfficerEvent");
}

// Loop nothing until looping sounds are built; each notes its call for tests.
void fsfx_UpdateBeamSystemLoop(int32_t on, int32_t player)
{
    (void)on, (void)player;
    FlightTrace_Note("fsfx_UpdateBeamSystemLoop");
}
void fsfx_UpdateIncomingMissileWarning(int32_t on)
{
    (void)on;
    FlightTrace_Note("fsfx_UpdateIncomingMissileWarning");
}
void fsfx_UpdateChaffLoop(void) { FlightTrace_Note("fsfx_UpdateChaffLoop"); }
void fsfx_UpdateBeamEffectLoops(void) { FlightTrace_Note("fsfx_UpdateBeamEffectLoops"); }
void fsfx_UpdateTargetingTone(int32_t tone)
{
    (void)tone;
    FlightTrace_Note("fsfx_UpdateTargetingTone");
}
