// The game-side music interface: the music vocabulary (states, sequences, the piece-to-file map),
// the checks and sequence rules the game applies before it asks the engine, and the engine's
// start, stop, pause, resume and per-frame update.
#pragma once

#include <stdint.h>

#include "audio/mxscript.h"

enum {
    MUSIC_STATE_ROWS = 29,
    MUSIC_SEQUENCE_ROWS = 23,
    MUSIC_PIECES = 51,
    MUSIC_DEBUG_LEVEL = 256,
    MUSIC_SEQUENCE_COOLDOWN_TICKS = 3540,  // 15 game seconds
    MUSIC_FLAG_ALLOW_REPEAT = 1,
    MUSIC_FLAG_IGNORE_COOLDOWN = 2,
};

struct MxMusicFileMapRow {
    char piece[32];
    char path[32];
};
static_assert(sizeof(MxMusicFileMapRow) == 64, "two names");

extern const MxScriptRow g_mxStateTable[MUSIC_STATE_ROWS];
extern const MxScriptRow g_mxSeqTable[MUSIC_SEQUENCE_ROWS];
// Ends with an all-empty row.
extern const MxMusicFileMapRow g_mxMusicFileMap[MUSIC_PIECES + 1];

extern uint8_t g_musicInitialized;
extern int32_t g_setMusicState;
extern int32_t g_musicSeqCooldown;
extern int32_t g_lastMusicSeq;
extern int32_t g_musicCombatSeen, g_currentMusicState, g_selectedMusicState;
extern int32_t musicState;
extern int32_t g_musicVolume;  // the volume last given to Music_SetVolume

// 1 with the engine started on the device, 0 for a null device or an engine that does not start.
int32_t Music_Init(void *sound_device);
void Music_Shutdown(void);
// The game side's music state as a start leaves it: no combat seen, no state current, chosen or
// forced, no sequence played or cooling down.
void Music_ResetState(void);
// The engine's result; 0 when refused.
int32_t Music_SetState(int32_t state);
int32_t Music_SetDatapadState(int32_t state);
// Flag 1 allows a repeat, flag 2 skips the cool-down. The engine's result, 0 when refused.
int32_t Music_TriggerSequence(int32_t sequence, int32_t region, int32_t flags);
// The arrival sequence of a craft leaving hyperspace, by its side, size and the mission kind.
int32_t Music_TriggerOutOfHyperspaceSequenceForObject(int32_t slot);
// Volume 0 to 127.
void Music_SetVolume(int32_t volume);
void Music_Stop(void);
void Music_PauseIfInitialized(void);
void Music_ResumeIfInitialized(void);
void Music_Update(void);
int32_t Music_NoOp(void);

// The slots whose arrival music was asked for, the first 16 since tests cleared the count.
enum { MUSIC_CUE_LOG = 16 };
extern int32_t g_musicHyperspaceCueLog[MUSIC_CUE_LOG];
extern int32_t g_musicHyperspaceCueCount;
