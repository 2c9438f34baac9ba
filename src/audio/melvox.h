// The music engine's spine: its operation table, start-up and shutdown, the busy bracket the game
// thread holds while it touches state the heartbeat uses (with the engine lock behind it), the
// pause counters, the message buffer, the public commands, and the marker triggers, deferred
// commands and parameter fades the heartbeat and the playing music step.
#pragma once

#include <stdint.h>

#include "audio/mxscript.h"
#include "legacy_api/dsound.h"

struct SDL_Mutex;
struct MxHostServices;

constexpr int32_t MX_ENGINE_VERSION = 49;
constexpr int32_t MX_FADES = 16;
constexpr int32_t MX_MARKER_TRIGGERS = 8;
constexpr int32_t MX_DEFERRED_COMMANDS = 8;
constexpr int32_t MX_COMMAND_ARGS = 10;
// A command's operands: a trigger's sound, marker and opcode before its ten arguments.
constexpr int32_t MX_COMMAND_OPERANDS = 13;
constexpr int32_t MX_MARKER_CHARS = 256;
constexpr int32_t MX_LOG_BUF_BYTES = 256;
constexpr int32_t MX_SOUND_BUFFER_BYTES = 528000;
constexpr int32_t MX_SOUND_BUFFER_REFILL = 44000;
constexpr int32_t MX_SOUND_BUFFER_THRESHOLD = 352000;
// The saved engine block: version, fades, marker triggers, deferred commands, then the records.
constexpr int32_t MX_SAVE_HEADER_BYTES = 3492;
constexpr int32_t MX_SAVE_FADES_BYTES = 640;
constexpr int32_t MX_SAVE_TRIGGERS_BYTES = 2848;  // the marker triggers, then the deferred commands
constexpr int32_t MX_SAVE_MIN_BYTES = 80000;
constexpr int32_t MX_SAVE_WORK_BYTES = 131072;

struct MxApiTable {
    int32_t (*init)(MxHostServices *services, MxApiTable *table);
    void *unused;
    int32_t (*startup)(DSoundDevice *device, MxApiTable *table);
    void (*shutdown)(void);
    int32_t (*saveGame)(int32_t (*write)(const void *data, int32_t count));
    int32_t (*restoreGame)(int32_t (*read)(void *data, int32_t count));
    int32_t (*pause)(void);
    int32_t (*resume)(void);
};
static_assert(sizeof(MxApiTable) == 8 * sizeof(void *), "eight slots");

struct MxFade {
    int32_t active;
    int32_t sound;
    int32_t parameter;
    int32_t value;
    int32_t stepsLeft;
    uint32_t stepCount;
    int32_t wholeStep;
    int32_t remainder;
    int32_t accumulator;
    int32_t sign;
};
static_assert(sizeof(MxFade) == 40, "ten words");

struct MxMarkerTrigger {
    int32_t sound;  // 0: free
    char marker[MX_MARKER_CHARS];
    int32_t opcode;  // 0: the script's marker callback
    int32_t args[MX_COMMAND_ARGS];
    int32_t clearPending;
};
static_assert(sizeof(MxMarkerTrigger) == 308, "the trigger record");

struct MxDeferredCommand {
    int32_t ticks;  // 0: free
    int32_t opcode;
    int32_t args[MX_COMMAND_ARGS];
};
static_assert(sizeof(MxDeferredCommand) == 48, "the deferred record");

extern MxApiTable g_mxApiTable;
extern MxHostServices *g_mxHostServicesPtr;
extern int32_t g_mxInitialized;
extern int32_t g_mxRunning;
// 1 until the engine is up; while above 0 a heartbeat renders nothing.
extern int32_t g_mxBusyCount;
// Pause nesting; fades, triggers and ducking stop while it is above 0.
extern int32_t g_mxPauseCount;
// Render pause state: 0 playing, 1 pause asked, 2 and 3 paused (silence written).
extern int32_t g_mxEnginePaused;
extern int32_t g_mxSavedMasterVolume;
// Recursive: the game thread takes it nestably through the busy bracket, the heartbeat only
// tries it, so a check of the busy count and the work after it cannot interleave.
extern SDL_Mutex *g_mxEngineLock;
extern char g_mxLogBuf[MX_LOG_BUF_BYTES];
extern MxFade g_mxFades[MX_FADES];
extern int32_t g_mxFadesActive;
extern MxMarkerTrigger g_mxMarkerTriggers[MX_MARKER_TRIGGERS];
extern MxDeferredCommand g_mxTriggers[MX_DEFERRED_COMMANDS];
extern int32_t g_mxTriggersActive;
extern int32_t g_mxMarkerDepth;

// 1 when the lock exists (made on first use), 0 when it cannot be made.
int32_t MxEngineLockInit(void);
void MxIncBusyCount(void);
void MxDecBusyCount(void);
// 1 when the heartbeat may run its step now (the lock taken), 0 when the game thread holds it.
int32_t MxEngineTryEnter(void);
void MxEngineLeave(void);

// ---- Start-up, shutdown and pause ------------------------------------------------------------------

int32_t MxInit(MxHostServices *services, MxApiTable *table);
// 0 (also with no device, when nothing starts), 1 when the subsystems do not come up.
int32_t MxStartup(DSoundDevice *device, MxApiTable *table);
void MxShutdown(void);
// 49, or -1 when already up or a subsystem fails.
int32_t MxInitSubsystems(void);
int32_t MxShutdownSubsystems(void);
// The subsystems' teardown without the initialised test: 0, -1 when the output does not stop.
int32_t MxTeardownSubsystems(void);
// The render pause state alone, without the pause count.
void MxPauseEngine(void);
void MxResumeEngine(void);
int32_t MxPause(void);
int32_t MxResume(void);
int32_t MxPauseRefInc(void);
int32_t MxResumeRefDec(void);

// ---- Save and restore ------------------------------------------------------------------------------

// The engine block into `buffer`: its length, -1 below 80,000 bytes, -5 when the records do not fit.
int32_t MxSaveState(uint8_t *buffer, int32_t size);
// Stops every sound; -1 for another version or a short image, else the bytes read. Stored triggers
// and deferred commands naming opcodes 5, 6, 28 or 29 are dropped.
int32_t MxRestoreState(const uint8_t *buffer, int32_t size);
// The fade table, and the marker triggers with the deferred commands: bytes written, -5 when the
// buffer is smaller. The restores check the records and set the active flags.
int32_t MxSaveFades(uint8_t *buffer, int32_t size);
int32_t MxRestoreFades(const uint8_t *buffer);
int32_t MxSaveTriggers(uint8_t *buffer, int32_t size);
int32_t MxRestoreTriggers(const uint8_t *buffer);
// The engine block and the script's block, each behind its length; 0, or 1 without memory.
int32_t MxSaveGame(int32_t (*write)(const void *data, int32_t count));
// 0 when the script's block was taken back, else 1; lengths outside 0-131,072 are refused.
int32_t MxRestoreGame(int32_t (*read)(void *data, int32_t count));

// ---- Public commands -------------------------------------------------------------------------------

// The per-frame update: the streams' refills, then the script's refresh.
void MxUpdate(void);
int32_t MxSetState(int32_t state);
int32_t MxSetSequence(int32_t sequence);
int32_t MxSetVolume(int32_t group, int32_t volume);
// Plays a sound the host holds in memory (its sound-address slot gives a Melv block); -1 without
// one, as always in this program, whose slot answers null.
int32_t MxStartSound(int32_t sound_id, int32_t priority);
int32_t MxStartStream(int32_t sound_id, int32_t priority, int32_t buffer_index);
int32_t MxSwitchStream(int32_t old_sound, int32_t new_sound, int32_t fade_ms, int32_t sync, int32_t offset_sync);
int32_t MxSetParam(int32_t sound_id, int32_t parameter, int32_t value);
// The play position in ms of the lowest sound id streaming through the music buffer; -4 when none.
int32_t MxGetStreamingSoundPos(void);
// Script commands 7, 8, 0, 2, 3 and 4 inside the busy bracket. An attribute's size operand is
// the names buffer's (index 10000); the restore takes the block's length.
int32_t MxSetCuePoint(int32_t cue);
int32_t MxSetAttribute(int32_t index, intptr_t value, int32_t size);
int32_t MxInitializeScript(MxHostLoadFn load, MxHostFreeFn free, MxHostLoadFn open, MxHostFreeFn close,
                           int32_t setting1, int32_t setting2, int32_t enable);
int32_t MxSaveScript(uint8_t *buffer, int32_t size);
int32_t MxRestoreScript(const uint8_t *buffer, int32_t size);
int32_t MxRefreshScript(void);
// Formats into the message buffer, which nothing shows.
void MxPrintf(const char *format, ...);

// ---- Commands, triggers and fades ------------------------------------------------------------------

// The operation of an engine command number with its operands (pointer-wide, at least
// MX_COMMAND_OPERANDS of them); -1 outside the table or before start-up.
int32_t MxCommandDispatch(int32_t opcode, const intptr_t *operands);
// `args` may be null or shorter (`count`): the missing trailing arguments are 0. 0, -5 for sound 0,
// opcodes 5, 6, 28 and 29 (they take pointers) or a marker of 256 characters or more, -6 with the
// table full.
int32_t MxSetTrigger(int32_t sound, const char *marker, int32_t opcode, const int32_t *args, int32_t count);
// Sound -1, marker null and opcode -1 match any.
int32_t MxCheckTrigger(int32_t sound, const char *marker, int32_t opcode);
int32_t MxClearTrigger(int32_t sound, const char *marker, int32_t opcode);
// Runs the triggers of the sound on the marker it passed.
void MxTgProcessMarker(int32_t sound, const char *marker);
int32_t MxDeferCommand(int32_t ticks, int32_t opcode, const int32_t *args, int32_t count);
int32_t MxCountPendingStarts(int32_t sound);
int32_t MxGetParam(int32_t sound, int32_t parameter);
// Time in 1/60 s. 0, -5 for bad arguments, -6 with no free fade.
int32_t MxFadeParam(int32_t sound, int32_t parameter, int32_t target, int32_t time);
int32_t MxCancelFade(int32_t sound, int32_t parameter);
int32_t MxFadesInit(void);
int32_t MxTriggersInit(void);
// One heartbeat step of the fades, and of the deferred commands.
int32_t MxProcessFades(void);
int32_t MxProcessTriggers(void);
// Twins of the calls above.
int32_t MxSetTriggerCore(int32_t sound, const char *marker, int32_t opcode, const int32_t *args, int32_t count);
int32_t MxCheckTriggerCore(int32_t sound, const char *marker, int32_t opcode);
int32_t MxClearTriggerCore(int32_t sound, const char *marker, int32_t opcode);
int32_t MxDeferCommandCore(int32_t ticks, int32_t opcode, const int32_t *args, int32_t count);
int32_t MxFadeParamCore(int32_t sound, int32_t parameter, int32_t target, int32_t time);
