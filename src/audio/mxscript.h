// The music script: the game's states and sequences turned into transitions on the one music
// stream, and the list of the sound files it holds open, with its save block.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct MxScriptHost;

enum {
    MX_SCRIPT_ATTRIBS = 58,
    MX_SCRIPT_ATTRIB_NAMES = 10000,
    MX_SCRIPT_NAMES_MIN_BYTES = 1664,
    MX_SOUND_FILES = 10,
    MX_SOUND_NAME_CHARS = 36,
    MX_SOUND_NAME_MAX = 32,
    MX_STATE_COUNTERS = 32,
    MX_SCRIPT_HEADER_BYTES = 244,
    MX_SCRIPT_ENTRY_BYTES = 52,
    MX_SCRIPT_FILELIST_BYTES = 8 + MX_SOUND_FILES * MX_SCRIPT_ENTRY_BYTES,
    MX_SCRIPT_SAVE_BYTES = MX_SCRIPT_HEADER_BYTES + MX_SCRIPT_FILELIST_BYTES,
    MX_MUSIC_BUFFER = 2,
    MX_MUSIC_GROUP = 4,
    MX_MUSIC_PRIORITY = 126,
    MX_SWITCH_FADE_MS = 800,
    MX_SEQ_END_SOUND = 12345680,
};
static_assert(MX_SCRIPT_SAVE_BYTES == 772, "header and ten entries");

enum MxScriptOpcode {
    MX_SCRIPT_INIT = 0,
    MX_SCRIPT_TERMINATE = 1,
    MX_SCRIPT_SAVE = 2,
    MX_SCRIPT_RESTORE = 3,
    MX_SCRIPT_REFRESH = 4,
    MX_SCRIPT_SET_STATE = 5,
    MX_SCRIPT_SET_SEQUENCE = 6,
    MX_SCRIPT_CUE_POINT = 7,
    MX_SCRIPT_ATTRIBUTE = 8,
};

typedef int32_t (*MxHostLoadFn)(const char *name, int32_t value);
typedef void (*MxHostFreeFn)(int32_t sound_id);

struct MxSoundFileEntry {
    MxSoundFileEntry *previous, *next;
    int32_t soundId;  // 0: free
    char name[MX_SOUND_NAME_CHARS];
    int32_t useCount;
};
static_assert(sizeof(MxSoundFileEntry) == 16 + 4 + MX_SOUND_NAME_CHARS + 4 + 4, "links, id, name, count");

// The operands of script command 0.
struct MxScriptInitArgs {
    MxScriptHost *host;
    MxHostLoadFn load;
    MxHostFreeFn free;
    MxHostLoadFn open;
    MxHostFreeFn close;
    int32_t setting1, setting2;
    int32_t enable;
};

// One row of the state or sequence table.
struct MxScriptRow {
    char piece[32];
    int32_t transition;
    int32_t id;
    char label[24];
    int32_t counterRow;
    int32_t variation;
    int32_t fadeMs;
};
static_assert(sizeof(MxScriptRow) == 32 + 4 + 4 + 24 + 12, "the script row");

extern int32_t g_mxScriptInitialized;
extern int32_t g_mxScriptEnabled;
extern int32_t g_mxCurMusicState;
extern int32_t g_mxCurMusicSeq;
extern int32_t g_mxPendingMusicSeq;
extern int32_t g_mxSeqEndPending;
extern int32_t g_mxStateVariationCtr[MX_STATE_COUNTERS];
extern int32_t g_mxScriptAttribs[MX_SCRIPT_ATTRIBS];
extern int32_t g_mxRoomStateMap[6];
extern char g_mxScriptNameBuf[32];

extern MxSoundFileEntry g_mxSoundFiles[MX_SOUND_FILES];
extern MxSoundFileEntry *g_mxLoadedSoundList, *g_mxStreamSoundList;
extern int32_t g_mxFilelistReady;
extern MxHostLoadFn g_mxHostLoadSound, g_mxHostOpenStream;
extern MxHostFreeFn g_mxHostFreeSound, g_mxHostCloseStream;

// Opcodes 0-8 with their operands in order (opcode 0: a `MxScriptInitArgs *`; 2: buffer, size;
// 3: buffer, size; 5 and 6: the id; 8: index, value, and for index 10000 the buffer's size).
// Before initialisation every opcode but 0 answers -1.
int32_t MxScriptCommand(int32_t opcode, intptr_t a, intptr_t b, intptr_t c);
int32_t MxScriptHandleInit(const MxScriptInitArgs *args);
int32_t MxScriptHandleTerminate(void);
int32_t MxScriptHandleRefresh(void);
int32_t MxScriptSetState(int32_t id);
int32_t MxScriptSetSequence(int32_t id);
// Index 10000 writes the 52 piece names into `value` (a buffer of `size` bytes): 52, or -5 below
// 1,664 bytes.
int32_t MxScriptSetAttribute(int32_t index, intptr_t value, int32_t size);
void MxScriptProcessTransition(const MxScriptRow *row, int32_t state_row, int32_t force);
void MxScriptOnSoundEnd(const char *marker, const int32_t *args);
// The first sound streaming through the music buffer, 0 when none.
int32_t MxScriptMusicStream(void);

int32_t MxFindSound(const char *name);
int32_t MxLoadSound(const char *name, int32_t value);
int32_t MxOpenSound(const char *name, int32_t value);
int32_t MxFlushSounds(void);
int32_t MxUnloadSound(int32_t sound_id);
int32_t MxCloseSound(int32_t sound_id);
int32_t MxUnloadAll(void);
int32_t MxCloseAll(void);
void MxScriptStopAll(void);
int32_t MxInitFilelist(MxHostLoadFn load, MxHostFreeFn free, MxHostLoadFn open, MxHostFreeFn close);
// Bytes written; -1 below 244 bytes; 244 (the header alone) below 772.
int32_t MxScriptHandleSave(uint8_t *buffer, int32_t size);
// Bytes read; 244 when the file list does not restore (or the block ends after the header).
int32_t MxScriptHandleRestore(const uint8_t *buffer, int32_t size);
// The file-list part: bytes written, 0 below 528 bytes.
int32_t MxSaveFilelist(uint8_t *buffer, int32_t size);
// Bytes read, 0 on an error. Counts are bounded to ten entries and to the `size` bytes given.
int32_t MxRestoreFilelist(const uint8_t *buffer, int32_t size);
