/*
 * Runs the control side of a sound and music engine: start-up and shutdown, pause, saved state,
 * fades, and commands that wait for a marker or a countdown. MxInit hands the host a table of
 * entry points; MxStartup then brings up the subsystems and the script, and MxUpdate does its work
 * only while the engine is running. Commands come as direct calls or as opcodes through
 * MxCommandDispatch, and stored triggers reach the same switch later through dispatch_stored.
 * MxProcessTriggers and MxProcessFades move the stored work on by one step per call. Code that
 * touches state shared with the heartbeat is bracketed by MxIncBusyCount and MxDecBusyCount.
 */
#include "audio/melvox.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "audio/music.h"
#include "audio/mxgroup.h"
#include "audio/mxhost.h"
#include "audio/mxplayer.h"
#include "audio/mxscript.h"
#include "audio/mxsound.h"
#include "audio/mxstream.h"
#include "host/runtime/memory.h"
#include "platform/sync.h"

// Until MxInit fills it only pause and resume are set, and they do nothing.
MxApiTable g_mxApiTable = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Music_NoOp, Music_NoOp};
MxHostServices *g_mxHostServicesPtr;
int32_t g_mxInitialized;
int32_t g_mxRunning;
// Starts at 1, so the engine counts as busy until MxInitSubsystems has finished and stores 0.
int32_t g_mxBusyCount = 1;
int32_t g_mxPauseCount;
// The flag itself. MxPauseRefInc and MxResumeRefDec drive it from g_mxPauseCount, while
// MxPauseEngine and MxResumeEngine set it directly.
int32_t g_mxEnginePaused;
int32_t g_mxSavedMasterVolume;
SDL_Mutex *g_mxEngineLock;
char g_mxLogBuf[MX_LOG_BUF_BYTES];
MxFade g_mxFades[MX_FADES];
// A hint that lets MxProcessFades return at once. It may stay 1 for one pass too many, but it has
// to be set whenever a fade is started.
int32_t g_mxFadesActive;
// An entry with sound 0 is free.
MxMarkerTrigger g_mxMarkerTriggers[MX_MARKER_TRIGGERS];
// An entry with ticks 0 is free.
MxDeferredCommand g_mxTriggers[MX_DEFERRED_COMMANDS];
int32_t g_mxTriggersActive;
// Above 0 while markers are being handled; MxClearTrigger then marks entries instead of freeing
// them.
int32_t g_mxMarkerDepth;
static char s_markerScratch[MX_MARKER_CHARS];

int32_t MxEngineLockInit(void)
{
    if (!g_mxEngineLock) g_mxEngineLock = Kelvo_MutexCreate();
    return g_mxEngineLock ? 1 : 0;
}

// Takes the engine lock and keeps it until the matching MxDecBusyCount, so each call needs its
// partner on every path. The brackets nest on one thread: busy_param holds one while MxGetParam
// opens another, which works because SDL mutexes are recursive.
void MxIncBusyCount(void)
{
    if (MxEngineLockInit()) Kelvo_MutexLock(g_mxEngineLock);
    Kelvo_AtomicAdd(&g_mxBusyCount, 1);
}

void MxDecBusyCount(void)
{
    // The count is lowered while the lock is still held, so both change as one step for whoever
    // holds the lock next.
    Kelvo_AtomicAdd(&g_mxBusyCount, -1);
    if (g_mxEngineLock) Kelvo_MutexUnlock(g_mxEngineLock);
}

// For a caller that must not wait. The busy count is left alone, and MxEngineLeave may follow only
// when the lock was obtained.
int32_t MxEngineTryEnter(void)
{
    if (!MxEngineLockInit()) return 0;
    return Kelvo_MutexTryLock(g_mxEngineLock);
}

void MxEngineLeave(void)
{
    if (g_mxEngineLock) Kelvo_MutexUnlock(g_mxEngineLock);
}

void MxPrintf(const char *format, ...)
{
    // Formats into g_mxLogBuf and sends it nowhere. Each call overwrites the last text, and a
    // longer one is cut to the buffer with its terminator kept.
    va_list args;
    va_start(args, format);
    vsnprintf(g_mxLogBuf, sizeof g_mxLogBuf, format, args);
    va_end(args);
}

// ---- Start-up, shutdown and pause ------------------------------------------------------------------

int32_t MxInit(MxHostServices *services, MxApiTable *table)
{
    // Only the pointer is kept, so the host's services must outlive the engine. It is stored even
    // when table is null.
    g_mxHostServicesPtr = services;
    if (!table) return 0;
    table->init = MxInit;
    table->unused = nullptr;
    table->startup = MxStartup;
    table->shutdown = MxShutdown;
    table->saveGame = MxSaveGame;
    table->restoreGame = MxRestoreGame;
    table->pause = MxPause;
    table->resume = MxResume;
    return 0;
}

// Returns the engine version on success and -1 when the engine is already up or a part fails.
// Callers therefore test for a negative value, not for 0.
int32_t MxInitSubsystems(void)
{
    if (g_mxInitialized) return -1;
    g_mxTriggerClockAccum = g_mxVolDuckClockAccum = 0;
    if (MxGroupsInit() != 0) return -1;
    MxFadesInit();
    MxTriggersInit();
    g_mxEnginePaused = 0;
    MxTracksInit();
    if (MxWaveInit() != 0 || MxMixerInit() != 0 || MxDispatchInit() != 0 || MxStreamerInit() != 0) return -1;
    // Released only after all the parts have started; until then the count keeps its earlier
    // value.
    Kelvo_AtomicStore(&g_mxBusyCount, 0);
    g_mxHeartbeatGuard = 0;
    g_mxPauseCount = 0;
    g_mxInitialized = 1;
    return MX_ENGINE_VERSION;
}

// These adapters give the host calls the signatures the script expects; arguments the host call
// has no use for are dropped.
static int32_t host_load(const char *, int32_t) { return MxHostLoadResource(); }
static void host_free(int32_t) { MxHostFreeResource(); }
static int32_t host_open(const char *name, int32_t value) { return MxHostOpenResource(name, value, 0, 0); }
static void host_close(int32_t id) { MxHostCloseResource(id); }

int32_t MxStartup(DSoundDevice *device, MxApiTable *)
{
    // A null device keeps the one set before. Without any device the call still returns 0, but
    // g_mxRunning stays 0 and MxUpdate does nothing.
    if (device) MxSetDirectSoundDevice(device);
    if (!g_mxDirectSoundDevice) return 0;
    // Closes handles left open by an earlier run. The host's ids are the table index plus
    // MX_RES_FIRST_ID.
    for (int32_t i = 0; i < MX_RES_HANDLES; i++)
        if (g_mxResHandles[i]) MxHostCloseResource(MX_RES_FIRST_ID + i);
    // The host table has to be filled before MxInitializeScript, which passes its address to the
    // script.
    g_mxScriptHost.soundAddress = MxScriptHostStub0;
    g_mxScriptHost.resourceAddress = MxScriptHostStub1;
    g_mxScriptHost.seek = MxHostSeekResource;
    g_mxScriptHost.read = MxHostReadResource;
    g_mxScriptHost.soundBuffer = MxGetSoundBuffer;
    g_mxScriptHost.log = MxLog;
    if (MxInitSubsystems() < 0) return 1;
    MxAllocSoundBuffer(MX_MUSIC_BUFFER, MX_SOUND_BUFFER_BYTES, MX_SOUND_BUFFER_REFILL, MX_SOUND_BUFFER_THRESHOLD);
    MxInitializeScript(host_load, host_free, host_open, host_close, 0, 0, g_mxScriptEnableConfig);
    g_mxRunning = 1;
    return 0;
}

static int32_t teardown(void)
{
    // The heartbeat may still be mixing until the output stops.
    MxStopAllSounds();
    // A failure here ends the teardown early, with dispatch and mixer not terminated.
    if (MxWaveTerminate() != 0) return -1;
    MxDispatchTerminate();
    return MxMixerTerminate();
}

void MxShutdown(void)
{
    if (!g_mxDirectSoundDevice || !g_mxRunning) return;
    // Cleared first, so MxUpdate stops working and a second shutdown returns at once.
    g_mxRunning = 0;
    // The script outlives the engine, but its open files must not outlive the handles.
    if (g_mxScriptInitialized) MxScriptStopAll();
    for (int32_t i = 0; i < MX_SOUND_BUFFERS; i++) {
        MxSoundBuffer *record = MxGetSoundBuffer(i);
        if (record->data) Memory_FreeTagged("MXSOUNDBUFFER", record->data);
        record->data = nullptr;
    }
    if (g_mxInitialized) {
        // Cleared before the teardown, so MxCommandDispatch refuses commands from here on.
        g_mxInitialized = 0;
        teardown();
    }
    // The device is released after the engine stops; a later start is given it again.
    g_mxDirectSoundDevice = nullptr;
}

int32_t MxShutdownSubsystems(void)
{
    if (!g_mxInitialized) return -1;
    g_mxInitialized = 0;
    return teardown() != 0 ? -1 : 0;
}

// Unlike MxShutdownSubsystems, this neither tests nor clears g_mxInitialized.
int32_t MxTeardownSubsystems(void) { return teardown() != 0 ? -1 : 0; }

// The render pause state alone; the pause count stays as it is.
static void set_engine_paused(int32_t paused)
{
    MxIncBusyCount();
    g_mxEnginePaused = paused;
    MxDecBusyCount();
}

void MxPauseEngine(void) { set_engine_paused(1); }
void MxResumeEngine(void) { set_engine_paused(0); }

// Pauses nest, and only the step from 0 to 1 sets the flag. After two pauses, the first resume
// leaves the count at 1 and the engine paused; the second brings it to 0 and lets it run.
int32_t MxPauseRefInc(void)
{
    if (g_mxPauseCount++ == 0) {
        MxIncBusyCount();
        g_mxEnginePaused = 1;
        MxDecBusyCount();
    }
    return g_mxPauseCount;
}

int32_t MxResumeRefDec(void)
{
    if (--g_mxPauseCount == 0) {
        MxIncBusyCount();
        g_mxEnginePaused = 0;
        MxDecBusyCount();
    }
    // A resume without a pause would leave -1, and the next pause would then not be seen as the
    // first. The count is put back to 0.
    if (g_mxPauseCount < 0) g_mxPauseCount = 0;
    return g_mxPauseCount;
}

int32_t MxPause(void)
{
    MxPauseRefInc();
    // Passing -1 reads the master volume. It has to come before the line that sets 0, or the 0
    // would be saved as the volume to return to.
    g_mxSavedMasterVolume = MxSetGroupVol(0, -1);
    MxSetGroupVol(0, 0);
    MxScriptCommand(MX_SCRIPT_ATTRIBUTE, -1, 0, 0);
    return 0;
}

int32_t MxResume(void)
{
    // Mirrors MxPause: the volume comes back before the pause count drops, so rendering does not
    // resume at volume 0.
    MxSetGroupVol(0, g_mxSavedMasterVolume);
    MxResumeRefDec();
    MxScriptCommand(MX_SCRIPT_ATTRIBUTE, -1, 1, 0);
    return 0;
}

// Stored triggers run later as commands: they may not name the operations that take pointers.
static int32_t stored_opcode_ok(int32_t opcode) { return opcode != 5 && opcode != 6 && opcode != 28 && opcode != 29; }

// ---- Save and restore ------------------------------------------------------------------------------

int32_t MxSaveFades(uint8_t *buffer, int32_t size)
{
    if (!buffer || size < MX_SAVE_FADES_BYTES) return -5;
    // A raw copy of the table, so the layout of MxFade is part of the save format. The same holds
    // for the two trigger tables.
    memcpy(buffer, g_mxFades, sizeof g_mxFades);
    return MX_SAVE_FADES_BYTES;
}

int32_t MxSaveTriggers(uint8_t *buffer, int32_t size)
{
    if (!buffer || size < MX_SAVE_TRIGGERS_BYTES) return -5;
    memcpy(buffer, g_mxMarkerTriggers, sizeof g_mxMarkerTriggers);
    memcpy(buffer + sizeof g_mxMarkerTriggers, g_mxTriggers, sizeof g_mxTriggers);
    return MX_SAVE_TRIGGERS_BYTES;
}

// Reads MX_SAVE_FADES_BYTES without a length check; MxRestoreState has checked the size before it
// calls.
int32_t MxRestoreFades(const uint8_t *buffer)
{
    memcpy(g_mxFades, buffer, sizeof g_mxFades);
    // Switches off fades that could not run properly. With a stepCount of 0 the carry test in
    // MxProcessFades would hold on every step and add an extra unit each time.
    for (MxFade &f : g_mxFades)
        if (f.stepsLeft < 0 || f.stepCount == 0) f.active = 0;
    g_mxFadesActive = 1;
    return MX_SAVE_FADES_BYTES;
}

int32_t MxRestoreTriggers(const uint8_t *buffer)
{
    memcpy(g_mxMarkerTriggers, buffer, sizeof g_mxMarkerTriggers);
    memcpy(g_mxTriggers, buffer + sizeof g_mxMarkerTriggers, sizeof g_mxTriggers);
    for (MxMarkerTrigger &t : g_mxMarkerTriggers) {
        // strcmp reads this text later, so it must end inside the array whatever the save held.
        t.marker[MX_MARKER_CHARS - 1] = 0;
        if (!stored_opcode_ok(t.opcode)) t.sound = 0;
    }
    // A negative count would block the entry for good: MxProcessTriggers skips it and
    // MxDeferCommand takes only entries with exactly 0.
    for (MxDeferredCommand &c : g_mxTriggers)
        if (!stored_opcode_ok(c.opcode) || c.ticks < 0) c.ticks = 0;
    g_mxTriggersActive = 1;
    return MX_SAVE_TRIGGERS_BYTES;
}

// Layout: 4 bytes of version, the fades, the triggers, then the tracks from MX_SAVE_HEADER_BYTES
// on. Returns the bytes used; a negative result from the tracks is passed on, and MxSaveGame
// writes it as a length with no data behind it.
int32_t MxSaveState(uint8_t *buffer, int32_t size)
{
    if (!buffer || size < MX_SAVE_MIN_BYTES) return -1;
    int32_t version = MX_ENGINE_VERSION;
    memcpy(buffer, &version, 4);
    MxSaveFades(buffer + 4, size - 4);
    MxSaveTriggers(buffer + 4 + MX_SAVE_FADES_BYTES, size - 4 - MX_SAVE_FADES_BYTES);
    int32_t tracks = MxSaveTracks(buffer + MX_SAVE_HEADER_BYTES, size - MX_SAVE_HEADER_BYTES);
    return tracks < 0 ? tracks : tracks + MX_SAVE_HEADER_BYTES;
}

int32_t MxRestoreState(const uint8_t *buffer, int32_t size)
{
    // Comes before the checks, so a save that is refused also silences whatever was playing.
    MxStopAllSounds();
    int32_t version = 0;
    if (!buffer || size < MX_SAVE_HEADER_BYTES) return -1;
    memcpy(&version, buffer, 4);
    if (version != MX_ENGINE_VERSION) return -1;
    // MxRestoreTracks is given no size, so this test has to guarantee that both pools are in the
    // buffer.
    if (size < MX_SAVE_HEADER_BYTES + (int32_t)(sizeof g_mxDispatchPool + sizeof g_mxTrackPool)) return -1;
    MxIncBusyCount();
    MxRestoreFades(buffer + 4);
    MxRestoreTriggers(buffer + 4 + MX_SAVE_FADES_BYTES);
    int32_t tracks = MxRestoreTracks(buffer + MX_SAVE_HEADER_BYTES);
    MxDecBusyCount();
    return tracks + MX_SAVE_HEADER_BYTES;
}

// Reads a 4-byte length and that many bytes, and returns 1 when the block was complete. The upper
// limit matters because the buffer holds MX_SAVE_WORK_BYTES and the length comes from the save.
static int32_t read_block(int32_t (*read)(void *data, int32_t count), uint8_t *buffer, int32_t *length)
{
    *length = 0;
    if (read(length, 4) != 4) return 0;
    // A negative length is a section the save could not hold: no bytes follow it.
    if (*length < 0) return 1;
    if (*length > MX_SAVE_WORK_BYTES) return 0;
    return read(buffer, *length) == *length;
}

// Writes two blocks, the engine's and then the script's, each behind its 4-byte length.
// MxRestoreGame reads them in the same order.
int32_t MxSaveGame(int32_t (*write)(const void *data, int32_t count))
{
    if (!write) return 1;
    uint8_t *buffer = (uint8_t *)Memory_AllocTagged("MXSAVEBUFFER", MX_SAVE_WORK_BYTES);
    if (!buffer) return 1;
    int32_t length = MxSaveState(buffer, MX_SAVE_WORK_BYTES);
    write(&length, 4);
    if (length > 0) write(buffer, length);
    length = MxScriptCommand(MX_SCRIPT_SAVE, (intptr_t)buffer, MX_SAVE_WORK_BYTES, 0);
    write(&length, 4);
    if (length > 0) write(buffer, length);
    Memory_FreeTagged("MXSAVEBUFFER", buffer);
    return 0;
}

// The result speaks for the script block alone: 0 when the script took it, otherwise 1. An engine
// block of another version is read and ignored, which leaves the reader at the start of the script
// block.
int32_t MxRestoreGame(int32_t (*read)(void *data, int32_t count))
{
    if (!read) return 1;
    uint8_t *buffer = (uint8_t *)Memory_AllocTagged("MXSAVEBUFFER", MX_SAVE_WORK_BYTES);
    if (!buffer) return 1;
    MxStopAllSounds();
    int32_t length = 0, ok = read_block(read, buffer, &length);
    MxStopAllSounds();
    if (ok && length >= 4) {
        int32_t version = 0;
        memcpy(&version, buffer, 4);
        if (version == MX_ENGINE_VERSION) MxRestoreState(buffer, length);
    }
    int32_t result = 1;
    // Without a complete first block the position of the second is unknown, so ok is tested first.
    if (ok && read_block(read, buffer, &length) && length > 0)
        result = MxScriptCommand(MX_SCRIPT_RESTORE, (intptr_t)buffer, length, 0) != 0 ? 0 : 1;
    Memory_FreeTagged("MXSAVEBUFFER", buffer);
    return result;
}

// ---- Public commands -------------------------------------------------------------------------------

// The script walks the tracks the heartbeat renders: its commands run inside the busy bracket.
static int32_t script_command(int32_t opcode, intptr_t a, intptr_t b = 0, intptr_t c = 0)
{
    MxIncBusyCount();
    int32_t result = MxScriptCommand(opcode, a, b, c);
    MxDecBusyCount();
    return result;
}

int32_t MxSetCuePoint(int32_t cue) { return script_command(MX_SCRIPT_CUE_POINT, cue); }
int32_t MxSetAttribute(int32_t index, intptr_t value, int32_t size)
{
    return script_command(MX_SCRIPT_ATTRIBUTE, index, value, size);
}

int32_t MxInitializeScript(MxHostLoadFn load, MxHostFreeFn free, MxHostLoadFn open, MxHostFreeFn close,
                           int32_t setting1, int32_t setting2, int32_t enable)
{
    // This struct lives on the stack, so the pointer handed to the script is good only for the
    // duration of the command.
    MxScriptInitArgs init = {&g_mxScriptHost, load, free, open, close, setting1, setting2, enable};
    return script_command(MX_SCRIPT_INIT, (intptr_t)&init);
}

int32_t MxSaveScript(uint8_t *buffer, int32_t size) { return script_command(MX_SCRIPT_SAVE, (intptr_t)buffer, size); }
int32_t MxRestoreScript(const uint8_t *buffer, int32_t size)
{
    return script_command(MX_SCRIPT_RESTORE, (intptr_t)buffer, size);
}
int32_t MxRefreshScript(void) { return script_command(MX_SCRIPT_REFRESH, 0); }

int32_t MxSetState(int32_t state) { return script_command(MX_SCRIPT_SET_STATE, state); }
int32_t MxSetSequence(int32_t sequence) { return script_command(MX_SCRIPT_SET_SEQUENCE, sequence); }

void MxUpdate(void)
{
    if (!g_mxRunning) return;
    // All file reading for the streams happens here, on the game thread.
    MxProcessStreams();
    MxRefreshScript();
}
int32_t MxSetVolume(int32_t group, int32_t volume) { return MxSetGroupVol(group, volume); }
// Starts a sound held in memory, whose data must begin with the four bytes "Melv". MxStartStream
// checks the id alone and names a stream buffer instead.
int32_t MxStartSound(int32_t sound_id, int32_t priority)
{
    if (!MxIsValidSoundId((uint32_t)sound_id)) return -1;
    const uint8_t *block = (const uint8_t *)MxMapSoundAddr(sound_id, 0);
    if (!block || memcmp(block, "Melv", 4) != 0) return -1;
    return MxStartSoundCore(sound_id, priority, 0);
}

int32_t MxStartStream(int32_t sound_id, int32_t priority, int32_t buffer_index)
{
    if (!MxIsValidSoundId((uint32_t)sound_id)) return -1;
    return MxStartSoundCore(sound_id, priority, buffer_index);
}

int32_t MxSwitchStream(int32_t old_sound, int32_t new_sound, int32_t fade_ms, int32_t sync, int32_t offset_sync)
{
    // Packs both values into 64 bits, offset_sync in the upper half: offset_sync 1 and sync 5 give
    // 0x100000005.
    return MxDpSwitchStream(old_sound, new_sound, fade_ms, ((int64_t)offset_sync << 32) + sync);
}

int32_t MxSetParam(int32_t sound_id, int32_t parameter, int32_t value)
{
    return MxTrSetParam(sound_id, parameter, value);
}

static int32_t busy_param(int32_t sound_id, int32_t parameter)
{
    MxIncBusyCount();
    int32_t value = MxGetParam(sound_id, parameter);
    MxDecBusyCount();
    return value;
}

int32_t MxGetStreamingSoundPos(void)
{
    // Id 0 both starts and ends the walk. The first streaming sound on the music buffer answers;
    // -4 means there is none.
    for (uint32_t id = MxGetNextSound(0); id; id = MxGetNextSound(id)) {
        if (busy_param((int32_t)id, MX_PARAM_STREAMING) != 0 &&
            busy_param((int32_t)id, MX_PARAM_BUFFER) == MX_MUSIC_BUFFER)
            return busy_param((int32_t)id, MX_PARAM_POSITION);
    }
    return -4;
}

// ---- Commands, triggers and fades ------------------------------------------------------------------

// The ten 32-bit arguments of a stored command from operand `first` on.
static void narrow_args(int32_t *into, const intptr_t *a, int32_t first)
{
    // For opcode 17, first is 3, so operand 3 becomes argument 0. Arguments past the last operand
    // become 0, and wider values lose their upper half.
    for (int32_t i = 0; i < MX_COMMAND_ARGS; i++) into[i] = first + i < MX_COMMAND_OPERANDS ? (int32_t)a[first + i] : 0;
}

// A marker operand: -1 (or null) stands for any marker.
static const char *marker_operand(intptr_t value) { return value == -1 ? nullptr : (const char *)value; }

// a must point to MX_COMMAND_OPERANDS values, because the trigger opcodes read on to the end.
// Unknown opcodes return -1, as does any command while the engine is down.
int32_t MxCommandDispatch(int32_t opcode, const intptr_t *a)
{
    if (!g_mxInitialized || !a) return -1;
    int32_t args[MX_COMMAND_ARGS];
    // Cut to 32 bits for the numeric operands; the cases that take pointers read a[] again at full
    // width.
    int32_t x = (int32_t)a[0], y = (int32_t)a[1], z = (int32_t)a[2];
    switch (opcode) {
        case 0:
            return MxInitSubsystems();
        case 1:
            return MxShutdownSubsystems();
        case 2:
            return 2;
        case 3:
            return MxPauseRefInc();
        case 4:
            return MxResumeRefDec();
        case 5:
            return MxSaveState((uint8_t *)a[0], y);
        case 6:
            return MxRestoreState((const uint8_t *)a[0], y);
        case 7:
            return MxSetGroupVol(x, y);
        case 8:
            return MxStartSound(x, y);
        case 9:
            return MxStopSound(x);
        case 10:
            return MxStopAllSounds();
        case 11:
            return (int32_t)MxGetNextSound((uint32_t)x);
        case 12:
            return MxTrSetParam(x, y, z);
        case 13:
            return MxGetParam(x, y);
        case 14:
            return MxFadeParam(x, y, z, (int32_t)a[3]);
        case 15:
            return MxSetHook(x, y);
        case 16:
            return MxGetHook(x);
        case 17:
            narrow_args(args, a, 3);
            return MxSetTrigger(x, marker_operand(a[1]), z, args, MX_COMMAND_ARGS);
        case 18:
            return MxCheckTrigger(x, marker_operand(a[1]), z);
        case 19:
            return MxClearTrigger(x, marker_operand(a[1]), z);
        case 20:
            narrow_args(args, a, 2);
            return MxDeferCommand(x, y, args, MX_COMMAND_ARGS);
        case 25:
            return MxStartStream(x, y, z);
        case 26:
            // The lower half goes through uint32_t so that a negative a[3] cannot borrow from the
            // upper half: -1 with a[4] = 0 gives 0xFFFFFFFF.
            return MxDpSwitchStream(x, y, z, ((int64_t)(int32_t)a[4] << 32) + (uint32_t)a[3]);
        case 27:
            return MxProcessStreams();
        case 28:
            return MxQueryStream(x, (int32_t *)a[1], (int32_t *)a[2], (int32_t *)a[3], (int32_t *)a[4]);
        case 29:
            return MxFeedSound(x, (const void *)a[1], z, (int32_t)a[3]);
        default:
            return -1;
    }
}

// A stored trigger or deferred command: its 32-bit arguments widened to operands.
static int32_t dispatch_stored(int32_t opcode, const int32_t *args)
{
    if (!stored_opcode_ok(opcode)) return -1;
    // A stored 32-bit marker operand can only mean "none" or "any", never a text.
    if (opcode >= 17 && opcode <= 19 && args[1] != 0 && args[1] != -1) return -5;
    intptr_t operands[MX_COMMAND_OPERANDS] = {};
    // The widening keeps the sign, so a stored -1 still reaches marker_operand as -1.
    for (int32_t i = 0; i < MX_COMMAND_ARGS; i++) operands[i] = args[i];
    return MxCommandDispatch(opcode, operands);
}

static void copy_args(int32_t *into, const int32_t *args, int32_t count)
{
    // Missing arguments become 0, null args gives all zeros, and anything beyond MX_COMMAND_ARGS
    // is ignored.
    for (int32_t i = 0; i < MX_COMMAND_ARGS; i++) into[i] = args && i < count ? args[i] : 0;
}

// Stores a command in the first free entry. Returns -5 for a bad argument and -6 when the table is
// full. A null marker is stored as an empty text, which MxTgProcessMarker lets match any marker.
int32_t MxSetTrigger(int32_t sound, const char *marker, int32_t opcode, const int32_t *args, int32_t count)
{
    if (sound == 0 || !stored_opcode_ok(opcode)) return -5;
    if (!marker) marker = "";
    // The text must be shorter than the array, so that strcpy has room for the terminator.
    if (strnlen(marker, MX_MARKER_CHARS) >= MX_MARKER_CHARS) return -5;
    for (int32_t i = 0; i < MX_MARKER_TRIGGERS; i++) {
        MxMarkerTrigger *t = &g_mxMarkerTriggers[i];
        if (t->sound != 0) continue;
        t->sound = sound;
        // The entry may be reused while a marker is being handled. An old pending mark would wipe
        // the new trigger when that handling ends.
        t->clearPending = 0;
        t->opcode = opcode;
        strcpy(t->marker, marker);
        copy_args(t->args, args, count);
        return 0;
    }
    return -6;
}

// Sound -1, a null marker and opcode -1 each match anything. An empty marker is no wildcard here:
// it finds triggers stored with an empty text.
static int32_t trigger_matches(const MxMarkerTrigger *t, int32_t sound, const char *marker, int32_t opcode)
{
    return t->sound != 0 && (sound == -1 || t->sound == sound) && (!marker || strcmp(t->marker, marker) == 0) &&
           (opcode == -1 || t->opcode == opcode);
}

int32_t MxCheckTrigger(int32_t sound, const char *marker, int32_t opcode)
{
    int32_t count = 0;
    for (int32_t i = 0; i < MX_MARKER_TRIGGERS; i++)
        count += trigger_matches(&g_mxMarkerTriggers[i], sound, marker, opcode);
    return count;
}

int32_t MxClearTrigger(int32_t sound, const char *marker, int32_t opcode)
{
    for (int32_t i = 0; i < MX_MARKER_TRIGGERS; i++) {
        MxMarkerTrigger *t = &g_mxMarkerTriggers[i];
        if (!trigger_matches(t, sound, marker, opcode)) continue;
        // While MxTgProcessMarker is at work the entry is only marked, so it can still fire in
        // that pass; the outermost call frees it at the end.
        if (g_mxMarkerDepth > 0)
            t->clearPending = 1;
        else
            t->sound = 0;
    }
    return 0;
}

// A trigger fires once. Its data is copied and the entry freed before the command runs, because
// that command may store a new trigger in the same place. Opcode 0 goes to the host's callback
// instead of the dispatcher.
static int32_t fire_marker_trigger(MxMarkerTrigger *t, const char *marker)
{
    int32_t opcode = t->opcode, args[MX_COMMAND_ARGS];
    memcpy(args, t->args, sizeof args);
    t->sound = 0;
    if (opcode == 0) {
        if (g_mxScriptHost.markerCallback) g_mxScriptHost.markerCallback(marker, args);
        return 0;
    }
    return dispatch_stored(opcode, args);
}

void MxTgProcessMarker(int32_t sound, const char *marker)
{
    if (!marker || strnlen(marker, MX_MARKER_CHARS) >= MX_MARKER_CHARS) return;
    strcpy(s_markerScratch, marker);
    g_mxMarkerDepth++;
    for (int32_t i = 0; i < MX_MARKER_TRIGGERS; i++) {
        MxMarkerTrigger *t = &g_mxMarkerTriggers[i];
        if (t->sound == 0 || t->sound != sound || (t->marker[0] && strcmp(t->marker, s_markerScratch) != 0)) continue;
        char copy[MX_MARKER_CHARS];
        strcpy(copy, s_markerScratch);
        fire_marker_trigger(t, copy);
        // A fired command can lead to another marker, and that nested call overwrites the shared
        // scratch text. The local copy puts this call's marker back before the next comparison.
        strcpy(s_markerScratch, copy);
    }
    // Only the outermost call frees the marked entries; a nested one leaves them to it.
    if (--g_mxMarkerDepth == 0)
        for (int32_t i = 0; i < MX_MARKER_TRIGGERS; i++)
            if (g_mxMarkerTriggers[i].clearPending)
                g_mxMarkerTriggers[i].sound = 0, g_mxMarkerTriggers[i].clearPending = 0;
}

// ticks counts calls of MxProcessTriggers: 3 runs the command on the third call. Returns -5 for a
// bad argument and -6 when no entry is free.
int32_t MxDeferCommand(int32_t ticks, int32_t opcode, const int32_t *args, int32_t count)
{
    if (ticks <= 0 || !stored_opcode_ok(opcode)) return -5;
    for (int32_t i = 0; i < MX_DEFERRED_COMMANDS; i++) {
        MxDeferredCommand *d = &g_mxTriggers[i];
        if (d->ticks != 0) continue;
        d->opcode = opcode;
        copy_args(d->args, args, count);
        d->ticks = ticks;
        g_mxTriggersActive = 1;
        return 0;
    }
    return -6;
}

int32_t MxProcessTriggers(void)
{
    if (!g_mxTriggersActive) return 0;
    // Cleared first and set again by each live entry, so it drops to 0 in the first pass that
    // finds none.
    g_mxTriggersActive = 0;
    for (int32_t i = 0; i < MX_DEFERRED_COMMANDS; i++) {
        MxDeferredCommand *d = &g_mxTriggers[i];
        if (d->ticks <= 0) continue;
        g_mxTriggersActive = 1;
        // ticks is already 0 when the command runs, so the command may store another in this same
        // entry. One stored in a later entry gets its first tick in this very pass.
        if (--d->ticks == 0 && d->opcode >= 1 && d->opcode <= 29) dispatch_stored(d->opcode, d->args);
    }
    return 0;
}

static int32_t starts(int32_t opcode, const int32_t *args, int32_t sound)
{
    // Opcode 8 names the sound it starts in its first argument, while opcode 26 names the old
    // sound first and the new one second.
    return (opcode == 8 && args[0] == sound) || (opcode == 26 && args[1] == sound);
}

int32_t MxCountPendingStarts(int32_t sound)
{
    int32_t count = 0;
    for (int32_t i = 0; i < MX_MARKER_TRIGGERS; i++) {
        const MxMarkerTrigger *t = &g_mxMarkerTriggers[i];
        count += t->sound != 0 && starts(t->opcode, t->args, sound);
    }
    for (int32_t i = 0; i < MX_DEFERRED_COMMANDS; i++)
        count += g_mxTriggers[i].ticks > 0 && starts(g_mxTriggers[i].opcode, g_mxTriggers[i].args, sound);
    return count;
}

static int32_t playing_count(int32_t sound)
{
    int32_t count = 0;
    for (int32_t k = 0; k < MX_TRACKS; k++) count += sound != 0 && g_mxTrackPool[k].soundId == sound;
    return count;
}

// Parameter 0 answers 2 for any sound. Pending starts are counted without the engine lock; the
// other queries read the tracks inside the bracket.
int32_t MxGetParam(int32_t sound, int32_t parameter)
{
    if (parameter == 0) return 2;
    if (parameter == MX_PARAM_PENDING_STARTS) return MxCountPendingStarts(sound);
    MxIncBusyCount();
    int32_t value = parameter == MX_PARAM_PLAYING ? playing_count(sound) : MxTrGetParam(sound, parameter);
    MxDecBusyCount();
    return value;
}

static int32_t fadeable(int32_t parameter)
{
    return parameter == MX_PARAM_PAN || parameter == MX_PARAM_VOLUME || parameter == MX_PARAM_PRIORITY ||
           parameter == MX_PARAM_DETUNE;
}

// Applies a fade's value; a volume of 0 stops the sound.
static void apply_fade_value(int32_t sound, int32_t parameter, int32_t value)
{
    if (parameter == MX_PARAM_VOLUME && value == 0)
        MxStopSound(sound);
    else
        MxTrSetParam(sound, parameter, value);
}

int32_t MxFadeParam(int32_t sound, int32_t parameter, int32_t target, int32_t time)
{
    if (sound == 0 || time < 0 || !fadeable(parameter)) return -5;
    // Leaves at most one fade per sound and parameter, and keeps an old fade from overwriting a
    // value set at once below.
    MxCancelFade(sound, parameter);
    // A time of 600 gives 500 steps. Times 0 and 1 round down to no steps, and the target is then
    // applied immediately.
    int32_t steps = time * 5 / 6;
    if (steps == 0) {
        apply_fade_value(sound, parameter, target);
        return 0;
    }
    for (int32_t i = 0; i < MX_FADES; i++) {
        MxFade *f = &g_mxFades[i];
        if (f->active) continue;
        MxIncBusyCount();
        int32_t current = MxTrGetParam(sound, parameter);
        if (current < 0) current = 0;
        // Splits the change into whole steps and a remainder spread over the run. From 127 to 0 in
        // 50 steps: each step takes 2, which makes 100, and the remainder of 27 is taken as 27
        // extra units.
        int32_t change = target - current;
        *f = MxFade{1,
                    sound,
                    parameter,
                    current,
                    steps,
                    (uint32_t)steps,
                    change / steps,
                    (change < 0 ? -change : change) % steps,
                    0,
                    change < 0 ? -1 : 1};
        g_mxFadesActive = 1;
        MxDecBusyCount();
        return 0;
    }
    return -6;
}

// -1 cancels all fades of the sound. The result is the table size, not the number cancelled.
int32_t MxCancelFade(int32_t sound, int32_t parameter)
{
    for (int32_t i = 0; i < MX_FADES; i++) {
        MxFade *f = &g_mxFades[i];
        if (f->active && f->sound == sound && (parameter == -1 || f->parameter == parameter)) f->active = 0;
    }
    return MX_FADES;
}

int32_t MxProcessFades(void)
{
    if (!g_mxFadesActive) return 0;
    g_mxFadesActive = 0;
    for (int32_t i = 0; i < MX_FADES; i++) {
        MxFade *f = &g_mxFades[i];
        if (!f->active) continue;
        g_mxFadesActive = 1;
        if (f->stepsLeft-- <= 1) f->active = 0;
        int32_t value = f->value + f->wholeStep;
        f->accumulator += f->remainder;
        // Carries the remainder: with 27 over 50 steps, the accumulator is 27 after one step and
        // 54 after two, so the second step moves one unit more and leaves 4.
        if ((uint32_t)f->accumulator >= f->stepCount) {
            f->accumulator -= (int32_t)f->stepCount;
            value += f->sign;
        }
        if (value == f->value) continue;
        f->value = value;
        // Passes on a changed value at every fifth step, counted from the end. For a fade set up
        // by MxFadeParam, the last step leaves stepsLeft at 0 and changes the value, so the target
        // itself is applied.
        if (f->stepsLeft % 5 == 0) apply_fade_value(f->sound, f->parameter, value);
    }
    return 0;
}

int32_t MxFadesInit(void)
{
    memset(g_mxFades, 0, sizeof g_mxFades);
    g_mxFadesActive = 0;
    return 0;
}

int32_t MxTriggersInit(void)
{
    // Zeroed entries are free ones, because sound 0 and ticks 0 both mean unused.
    memset(g_mxMarkerTriggers, 0, sizeof g_mxMarkerTriggers);
    memset(g_mxTriggers, 0, sizeof g_mxTriggers);
    g_mxTriggersActive = 0;
    g_mxMarkerDepth = 0;
    return 0;
}

// This and the Core functions below pass straight through, with the same argument rules and result
// codes.
int32_t MxSetTriggerCore(int32_t sound, const char *marker, int32_t opcode, const int32_t *args, int32_t count)
{
    return MxSetTrigger(sound, marker, opcode, args, count);
}

int32_t MxCheckTriggerCore(int32_t sound, const char *marker, int32_t opcode)
{
    return MxCheckTrigger(sound, marker, opcode);
}

int32_t MxClearTriggerCore(int32_t sound, const char *marker, int32_t opcode)
{
    return MxClearTrigger(sound, marker, opcode);
}

int32_t MxDeferCommandCore(int32_t ticks, int32_t opcode, const int32_t *args, int32_t count)
{
    return MxDeferCommand(ticks, opcode, args, count);
}

// A -6 here means every fade entry is taken; by then the earlier fade of the same parameter has
// already been cancelled.
int32_t MxFadeParamCore(int32_t sound, int32_t parameter, int32_t target, int32_t time)
{
    return MxFadeParam(sound, parameter, target, time);
}
