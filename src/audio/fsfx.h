// The flight's sfx slots: 2,872 fixed sound numbers mapped to effects of the sound engine, the
// sound lists that fill them, the mission's voice sets, the radio voice queue, and the loops,
// warnings and one-shot sounds with their distance volume and pan.
#pragma once

#include <stdint.h>

enum {
    FSFX_SLOT_COUNT = 2872,
    FSFX_TABLE_SLOTS = 196,  // slots with base-volume and distance entries
    FSFX_MISSION_VOICE_SLOT = 196,
    FSFX_WINGMAN_VOICE_SLOT = 266,
    FSFX_VOICE_BLOCK_LINES = 196,
    FSFX_WINGMAN_BLOCKS = 12,
    FSFX_HANGAR_VOICE_SLOT = 2618,
    FSFX_OFFICER_SLOT = 2646,
    FSFX_VOICE_CATEGORIES = 41,
    FSFX_VOICE_QUEUE_CAPACITY = 128,
    FSFX_MISSION_VOICE_SETS = 16,
    FSFX_CHARACTER_SETS = 4,
    FSFX_OFFICER_LISTS = 4,
};

extern int32_t g_sfxIds[FSFX_SLOT_COUNT];  // effect index of each slot, -1 empty
extern char g_fsfxSfxNameTable[FSFX_SLOT_COUNT][32];
extern uint8_t g_fsfxBaseVolumeBySfxSlot[FSFX_TABLE_SLOTS];
extern uint16_t g_fsfxMinDistanceOrRolloffBySfxSlot[FSFX_TABLE_SLOTS];
extern const char g_fsfxWaveDir[];
extern uint8_t g_fsfxLoaded;
extern uint16_t g_fsfxMissionVoiceFgSlots[FSFX_MISSION_VOICE_SETS];
extern int32_t g_fsfxMissionVoiceBaseSfxSlot[FSFX_MISSION_VOICE_SETS];
extern int32_t g_fsfxLoadedWingmanVoiceCount;
extern uint8_t g_fsfxEnemyWarheadAttackCalloutPlayed;
extern uint8_t g_fsfxEnemyFighterAttackCalloutPlayed;
extern int32_t g_fsfxLocalPlayerTargetedProjectileFriendlyHitCount;

// The four character voice sets (the name a flight group gives, its list file) and the four
// tactical-officer lists (for the mission's officer byte 0, 1, 2 and 8), read from
// "audio/voice_sets.txt" of the resource folder the first time the mission voices load.
struct FsfxVoiceSetName {
    char name[20];
    char list[64];
};
extern FsfxVoiceSetName g_fsfxCharacterVoiceSets[FSFX_CHARACTER_SETS];
extern char g_fsfxOfficerLists[FSFX_OFFICER_LISTS][64];
// Reads the voice-set table; 0 (and empty tables) when the file is missing or a line is bad.
int32_t fsfx_LoadVoiceSetTable(const char *path);

// One line of a flight sound list: a name, then an optional decimal volume and an optional
// distance whose digits are 0-9, a-f and F only. 0 for a line without a name.
int32_t fsfx_ParseSfxListLine(const char *line, char *name, int32_t name_size, int32_t *volume, int32_t *distance);
// Loads a list from the game data into the slots from first_slot; the number of lines that reached
// a slot, 0 when the list does not open.
int32_t fsfx_LoadSfxList(const char *list_path, int32_t first_slot, const char *wave_folder);
// The mission's voice list, the officer's list and one voice block per wingman.
void fsfx_LoadMissionVoiceSfx(void);
// The officer's list (0-3 in g_fsfxOfficerLists) a mission's officer byte chooses; -1 for none.
int32_t fsfx_OfficerListIndex(uint8_t voice_byte);
// The list file, in the wave folder, of wingman voice set n: 1-12 the numbered sets (a squadron's
// craft without a set of their own take one of them at random), 0 the set every wingman of a
// player on side 1 takes.
void fsfx_WingmanListName(int32_t n, char *out, int32_t out_size);
// The numbered set "SP1".."SP12" a flight group's voice name gives (1-12), or 0.
int32_t fsfx_NumberedVoiceSet(const char *name);
// "wave\MissionVoice\" + the mission file after its first backslash with its extension (after the
// last '.') replaced by "lst"; 0 when the name has no extension or does not fit.
int32_t fsfx_MissionVoiceListPath(const char *mission_file, char *out, int32_t out_size);
// Stops the voice line; with the flag every slot empties. Clears play counts, officer times and
// the voice queue.
void fsfx_ResetFlightSfxState(int32_t clear_slots);
int32_t fsfx_ClearSfxNameTable(void);
void fsfx_UnloadAllEffects_Thunk(void);
// One of the slots 25-32; all eight sound once before any repeats.
int32_t fsfx_PickRandomSmallExplosionSfx(void);

// ---- Radio voice queue ---------------------------------------------------------------------------

extern int32_t g_fsfxVoiceQueueCount;
extern int32_t g_fsfxVoiceQueueSfxSlot[FSFX_VOICE_QUEUE_CAPACITY];
extern uint8_t g_fsfxVoiceQueueSpeakerType[FSFX_VOICE_QUEUE_CAPACITY];  // 1 wingman, 2 officer
extern uint8_t g_fsfxVoiceQueueCategory[FSFX_VOICE_QUEUE_CAPACITY];
extern uint8_t g_fsfxVoiceQueueChainFlag[FSFX_VOICE_QUEUE_CAPACITY];
extern int16_t g_fsfxVoiceQueueObjectSerial[FSFX_VOICE_QUEUE_CAPACITY];
extern int32_t g_fsfxVoiceQueueObjIdx[FSFX_VOICE_QUEUE_CAPACITY];
extern int32_t g_fsfxCurrentVoiceSfxSlot;
extern uint8_t g_fsfxVoiceLinePlayCounts[FSFX_WINGMAN_BLOCKS][FSFX_VOICE_BLOCK_LINES];
enum { FSFX_OFFICER_OBJECT_TIMES = 2048 };
extern int32_t g_fsfxTacOfficerLastSpeakSecondsByObj[FSFX_OFFICER_OBJECT_TIMES];
extern const uint8_t g_fsfxVoiceCategoryBaseOffset[FSFX_VOICE_CATEGORIES];
extern const uint8_t g_fsfxVoiceCategoryVariantCount[FSFX_VOICE_CATEGORIES];
extern const uint8_t g_fsfxVoiceCategoryRepeatThreshold[FSFX_VOICE_CATEGORIES];
extern const uint8_t g_fsfxVoiceCategoryLoadFlags[FSFX_VOICE_CATEGORIES];

// A wingman speaks: speaker -1/-2 a random wingman, variant -1 random, subject 0xFFFF none,
// chance out of 65,536 (0xFFFF always). 1 handled (spoken or silent by the repeat rules).
int32_t fsfx_speakorderack(int32_t player, int32_t speaker, int32_t category, int32_t variant, int32_t subject,
                           int32_t chance);
// Told of every callout asked for, before its gates, so that tools can watch what the radio is
// asked to say; null by default.
extern void (*g_fsfxSpeakOrderAckObserver)(int32_t player, int32_t speaker, int32_t category, int32_t variant,
                                           int32_t subject, int32_t chance);
// The tactical officer speaks line `line` of event `event` (4: a report about `object`); chance -1 always.
int32_t fsfx_SpeakTacticalOfficerEvent(int32_t event, int32_t line, int32_t object, int32_t chance);
int32_t fsfx_QueueVoiceSfx(int32_t slot, int32_t speaker_type, int32_t category, int32_t chained, int32_t sync_word,
                           int32_t object);
// Every flight step: drops stale reports and starts the next line once the last has ended.
void fsfx_UpdateVoiceQueue(void);
int32_t fsfx_IsVoiceQueueEmpty(void);
void fsfx_RemoveVoiceQueueEntryChain(int32_t index);
// Removes every waiting line, one chain at a time from the front.
void fsfx_ClearVoiceQueue(void);
// The officer's line for an object; 255 none.
int32_t fsfx_SelectTacOfficerObjectVoiceVariant(int32_t object);

// ---- Loops, warnings, distance volume and pan ----------------------------------------------------

// Volume 0-127 of a source (0xFFFF none) for a slot; *attenuated gets the volume a 3D buffer would
// leave after its own distance roll-off.
int32_t fsfx_ComputeSourceVolume(int32_t source, int32_t slot, int32_t *attenuated);
int32_t fsfx_ComputeDistanceVolume(int32_t dx, int32_t dy, int32_t dz, int32_t slot, int32_t *attenuated);
// Pan 0-127 (64 without a source or with 3D); a source behind the listener lowers *volume.
int32_t fsfx_ComputeSourcePan(int32_t source, int32_t *volume);
int32_t fsfx_ComputeSoftwarePan(int32_t dx, int32_t dy, int32_t dz, int32_t *volume);
// The warning level for a lock strength at a mission-clock value: 0 none, 1 pulsing, 2 steady.
int32_t fsfx_MissileWarningLevel(int32_t lock_strength, int32_t mission_clock);
extern int32_t g_incomingMissileLockStrength;
extern int32_t g_incomingMissileWarningState;

// A one-shot sound at a world position for the player: distance volume, pan, a pitch of
// factor x 22,050 (x 11,025 without "sfx_quality"). 1 queued or silent by distance, 0 gated out.
int32_t fsfx_PlaySfxAtWorldPosition(int32_t slot, float pitch_factor, int32_t x, int32_t y, int32_t z, int32_t player);
// `observer` is told of every request for a sound at a world position before the gates, so that
// tools can watch where the flight asks to hear it; null (the default) tells no one.
typedef void (*FsfxPlayWorldSoundObserver)(int32_t sound, int32_t x, int32_t y, int32_t z, int32_t player);
void fsfx_SetPlayWorldSoundObserver(FsfxPlayWorldSoundObserver observer);
// 1 when the side-effect, player, sound-on and cockpit gates refuse the slot.
int32_t fsfx_ShouldSuppressFlightSfx(int32_t slot, int32_t player);
// Stops the hyperspace zoom sound (slot 116) of the local player.
void fsfx_StopHyperZoomKzv(int32_t player);
// The nearest emplacement's fire loop (slot 134), rescanned after 118, 236 or 944 ticks.
void fsfx_UpdateNearbyWeaponLoop(void);
// Game time of the emplacement loop's next scan.
extern int32_t g_nextNearbyWeaponSfxScanTime;
// The player's engine loop by craft family, its rate following the throttle.
void fsfx_UpdatePlayerEngineLoop(void);
// Per step: the chaff, engine and beam-effect loops, the linked object's loop and the fly-bys.
void fsfx_UpdateFlightSfx(void);
// The proximity beep of warheads homing on the player, the lock strength and its warning loops.
void fsfx_UpdateMissileThreatWarning(void);
// Plays sfx slot `sound` for the player, from the source object (0xFFFF or negative: none):
// 1 queued or silent by distance, 0 gated out.
int32_t fsfx_PlaySound(int32_t sound, int32_t source, int32_t player);
// `observer` is told of every one-shot request before the gates, so that tools can watch what the
// flight asks to hear; null (the default) tells no one.
typedef void (*FsfxPlaySoundObserver)(int32_t sound, int32_t source, int32_t player);
void fsfx_SetPlaySoundObserver(FsfxPlaySoundObserver observer);
// The firing sound's slot of a projectile type fired by a craft of `firer_type`; -1 none.
int32_t fsfx_WeaponSfxSlot(int32_t type, int32_t firer_type);
// Plays the firing sound of a new projectile, for the local player with outside sounds on.
void fsfx_triggerweaponsfx(int32_t projectile, int32_t player);
// The beam-system, countermeasure and beam-effect loops of the player's craft.
void fsfx_UpdateBeamSystemLoop(int32_t on, int32_t player);
void fsfx_UpdateChaffLoop(void);
void fsfx_UpdateBeamEffectLoops(void);
// Warning loops for level 0 (none), 1 (pulsing, slot 64) or 2 (steady, slot 63).
void fsfx_UpdateIncomingMissileWarning(int32_t level);
// The fly-by slot of a craft type (101-111, odd), -1 none; the 3D sound takes the even one after.
int32_t fsfx_FlyBySlot(int32_t type);
// The engine loop's last craft type (-1 none), rate and volume.
extern int32_t g_playerEngineLoopObjectType, g_playerEngineLoopFrequency, g_playerEngineLoopVolume;
// Tone state 0 stops the tones, 1 weapon ready, 2 seeking (the seeker beep quickens with the
// player's warhead lock), 3 locked.
void fsfx_UpdateTargetingTone(int32_t tone);
extern uint8_t g_targetingToneWeaponReadyQueued;
extern uint32_t g_targetingToneLastSeekBeepTime;
