// Flight sound effects, voice sets and the radio voice queue.
#pragma once

#include <stdint.h>

// The 3D sound switch; off while a front-end modal runs over the flight.
extern uint8_t g_sound3DEnabled;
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
// 1 while no radio voice waits; always 1 until the voice queue is built.
int32_t fsfx_IsVoiceQueueEmpty(void);
// Removes every waiting radio voice; nothing waits until the voice queue is built.
void fsfx_ClearVoiceQueue(void);
void fsfx_PlaySound(int32_t sound, int32_t slot, int32_t player);
// The id of one of the small explosion sounds. Until sound sets are built: always 40.
int32_t fsfx_PickRandomSmallExplosionSfx(void);
// Speaks the acknowledgement `line` of the player's order (argument: 0xF000, 0x6000 or 0 by the
// victim group's goals). Until voices are built: notes the call.
void fsfx_speakorderack(int32_t player, int32_t a, int32_t line, int32_t b, int32_t slot, int32_t argument);
// Set once the enemy-warhead callout has been spoken; a flight's sound reset clears it.
extern uint8_t g_fsfxEnemyWarheadAttackCalloutPlayed;
// Queues a tactical-officer voice line about the object. Until voices are built: notes the call.
void fsfx_SpeakTacticalOfficerEvent(int32_t event, int32_t line, int32_t slot, int32_t c);
// Until flight sounds play: the ids played (the first 32 since tests last cleared the count).
enum { SOUND_STAND_IN_LOG = 32 };
extern int32_t g_soundStandInLog[SOUND_STAND_IN_LOG];
extern int32_t g_soundStandInCount;
// Loads the sound list into consecutive slots from `first_slot`; 0 when it cannot be opened.
// Until flight sounds load: notes the list and its folder, and answers 1.
int32_t fsfx_LoadSfxList(const char *list_path, int32_t first_slot, const char *sound_folder);
struct SoundListStandInCall {
    char list[64];
    int32_t first_slot;
    char folder[32];
};
extern SoundListStandInCall g_soundListStandInCalls[8];
extern int32_t g_soundListStandInCount;
// Unloads every flight sound; nothing to unload until flight sounds load.
void fsfx_UnloadAllEffects_Thunk(void);
// How many instances of the effect play.
int32_t Sound_CountPlayingInstances(int32_t sound);
void Sound_StopOldestInstance(int32_t sound);
// The looping sounds refreshed after a player leaves its craft. Until loops play: each notes its call.
void fsfx_UpdateBeamSystemLoop(int32_t on, int32_t player);
void fsfx_UpdateIncomingMissileWarning(int32_t on);
void fsfx_UpdateChaffLoop(void);
void fsfx_UpdateBeamEffectLoops(void);
// Plays targeting tone 1 to 3 or stops them (0). Until loops play: notes the call.
void fsfx_UpdateTargetingTone(int32_t tone);
