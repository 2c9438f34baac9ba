// The music engine's host: the table of services it is given (diagnostics to the debug channel,
// memory from the tagged allocator, files from the game's file interface, time from the flight
// clock), and its music resources: five sound ids (10000-10004), each an MCMP container read one
// decoded block at a time through a block index and a one-block cache, or a plain file.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "audio/mxcodec.h"
#include "platform/vfs.h"

struct SDL_Mutex;

enum {
    MX_HOST_SERVICE_SLOTS = 26,
    MX_HOST_LOG_SCRATCH_BYTES = 256,
    MX_RES_HANDLES = 5,
    MX_RES_FIRST_ID = 10000,
    MX_MCMP_STREAMS = 32,
    MX_MCMP_NAME_CHARS = 80,
    MX_MCMP_READ_BUFFER_MIN = 8192,
    // A block that decodes to more is refused at opening.
    MX_MCMP_BLOCK_LIMIT = 16 * 1024 * 1024,
    MX_SOUND_BUFFERS = 3,
};

// The 26 services in their order; only open, close, read, tell and seek are called by the engine.
struct MxHostServices {
    uint32_t header;
    float ticksPerSecond;  // 236.0; the engine does not read it
    int (*printStatus)(const char *format, ...);
    int (*printMessage)(const char *format, ...);
    int (*printWarning)(const char *format, ...);
    int (*printError)(const char *format, ...);
    int (*printDebug)(const char *format, ...);
    void (*assertFail)(const char *expression, const char *path, int32_t line);
    int (*registerAtExit)(void (*handler)(void));
    void *(*allocMem)(size_t size);
    void (*freeMem)(void *pointer);
    void *(*reallocMem)(void *pointer, size_t size);
    uint32_t (*getTime)(void);
    KelvoVfsFile *(*openFile)(const char *path, const char *mode);
    int32_t (*closeFile)(KelvoVfsFile *file);
    uint32_t (*readFile)(KelvoVfsFile *file, void *buffer, uint32_t count);
    char *(*readLine)(KelvoVfsFile *file, char *buffer, int32_t size);
    uint32_t (*writeFile)(KelvoVfsFile *file, const void *buffer, uint32_t count);
    int32_t (*atEof)(KelvoVfsFile *file);
    int32_t (*tellFile)(KelvoVfsFile *file);
    int32_t (*seekFile)(KelvoVfsFile *file, int32_t offset, int32_t whence);
    int32_t (*getFileSize)(const char *path);
    int (*filePrintf)(KelvoVfsFile *file, const char *format, ...);
    void *(*allocHandle)(size_t size);
    void (*freeHandle)(void *handle);
    void *(*reallocHandle)(void *handle, size_t size);
    void *(*lockHandle)(void *handle);
    void (*unlockHandle)(void *handle);
};
static_assert(offsetof(MxHostServices, printStatus) == 8 &&
                  sizeof(MxHostServices) == 8 + MX_HOST_SERVICE_SLOTS * sizeof(void *),
              "the services table is a header, the tick rate and 26 slots");

// Filled with the entries below; tests may swap a slot to watch the engine's file use.
extern MxHostServices g_mxHostServices;
extern char g_mxHostLogScratch[MX_HOST_LOG_SCRATCH_BYTES];

int MxHost_PrintStatus(const char *format, ...);
int MxHost_PrintMessage(const char *format, ...);
int MxHost_PrintWarning(const char *format, ...);
int MxHost_PrintError(const char *format, ...);
int MxHost_PrintDebug(const char *format, ...);
// Logs "ASSERT! (path:line) expression" and requests the fatal shutdown; returns, since it may run
// on the timer thread, and the port ends the run.
void MxHost_AssertFail(const char *expression, const char *path, int32_t line);
int MxHost_RegisterAtExit(void (*handler)(void));
void *MxHost_AllocMem(size_t size);
void MxHost_FreeMem(void *pointer);
void *MxHost_ReallocMem(void *pointer, size_t size);
uint32_t MxHost_GetTime(void);
// Root 1 (the user folder) for modes starting with "w" or "a", else root 0 (the game data).
KelvoVfsFile *MxHost_OpenFile(const char *path, const char *mode);
int32_t MxHost_CloseFile(KelvoVfsFile *file);
uint32_t MxHost_ReadFile(KelvoVfsFile *file, void *buffer, uint32_t count);
char *MxHost_ReadLine(KelvoVfsFile *file, char *buffer, int32_t size);
uint32_t MxHost_WriteFile(KelvoVfsFile *file, const void *buffer, uint32_t count);
int32_t MxHost_AtEof(KelvoVfsFile *file);
int32_t MxHost_TellFile(KelvoVfsFile *file);
int32_t MxHost_SeekFile(KelvoVfsFile *file, int32_t offset, int32_t whence);
int32_t MxHost_GetFileSize(const char *path);
// The length written, or -1; texts above 511 characters are formatted a second time into a block
// of their own.
int MxHost_FilePrintf(KelvoVfsFile *file, const char *format, ...);
void *MxHost_AllocHandle(size_t size);
void MxHost_FreeHandle(void *handle);
void *MxHost_ReallocHandle(void *handle, size_t size);
void *MxHost_LockHandle(void *handle);
void MxHost_UnlockHandle(void *handle);

// ---- Music resources -----------------------------------------------------------------------------

struct MxSoundBuffer {
    uint8_t *data;  // owned, tag "MXSOUNDBUFFER"
    int32_t size;
    int32_t refillChunk;
    int32_t threshold;
};
static_assert(sizeof(MxSoundBuffer) == 8 + 3 * 4 + 4, "a pointer and three sizes");

// The table through which the engine reaches its data. Every sound of this program is a stream:
// the two memory-resident slots (a sound's Melv block) answer null.
struct MxScriptHost {
    void *(*soundAddress)(int32_t id, void *data);
    void *(*resourceAddress)(int32_t id, int32_t slot);
    void (*markerCallback)(const char *marker, const int32_t *args);  // set by the script
    int32_t (*seek)(int32_t id, int32_t offset, int32_t whence);
    int32_t (*read)(int32_t id, void *buffer, int32_t count);
    MxSoundBuffer *(*soundBuffer)(int32_t index);
    void (*log)(const char *text);
    void *unused;
};
static_assert(sizeof(MxScriptHost) == 8 * sizeof(void *), "eight slots");

// One open MCMP container. The index block holds the codec names, then the name pointers and the
// decoded sizes, decoded offsets, packed sizes and file offsets, count + 1 entries each.
struct MxMcmpStream {
    KelvoVfsFile *file;  // null: the record is free
    int32_t totalSize;
    int32_t position;
    int32_t blockCount;
    uint8_t *index;  // tag "MXREADTEXT"
    const char **codecName;
    int32_t *decodedSize;
    int32_t *decodedOffset;  // [count] = total size
    int32_t *packedSize;
    int32_t *fileOffset;  // [count] = end of the last block
    int32_t cachedBlock;  // -1 none
    int32_t decodedCapacity;
    uint8_t *decodedBuffer;  // tag "MXSEGMENTDATA"
    MxVimaState codecState;
    char name[MX_MCMP_NAME_CHARS];
    uint8_t *readBuffer;  // tag "MXREADBUFFER"
    int32_t readCapacity;
};
static_assert(offsetof(MxMcmpStream, codecState) == 88 && offsetof(MxMcmpStream, name) == 94 &&
                  sizeof(MxMcmpStream) == 192,
              "the stream record keeps its layout");

extern MxScriptHost g_mxScriptHost;
extern void *g_mxResHandles[MX_RES_HANDLES];  // a stream record, a plain file or null
extern MxSoundBuffer g_mxSoundBuffers[MX_SOUND_BUFFERS];
extern MxMcmpStream g_mxMcmpStreams[MX_MCMP_STREAMS];
extern int32_t g_mxMcmpStreamCursor;
extern SDL_Mutex *g_mxMcmpCritSec;
extern int32_t g_mxMcmpCsInitialized;

void *MxScriptHostStub0(int32_t id, void *data);
void *MxScriptHostStub1(int32_t id, int32_t slot);
void MxLog(const char *text);

// Sound id 0 takes the first free handle; 10000-10004 reopen that handle (what it held is closed).
// The sound id, or 0 when nothing opened; any other id is returned and nothing opens.
int32_t MxHostOpenResource(const char *path, int32_t id, int32_t unused1, int32_t unused2);
// 0 closed, 1 no such open handle.
int32_t MxHostCloseResource(int32_t id);
int32_t MxHostReadResource(int32_t id, void *buffer, int32_t count);
// The new position (whence 2 and offset 0 give a stream's decoded size), 0 on failure.
int32_t MxHostSeekResource(int32_t id, int32_t offset, int32_t whence);
int32_t MxHostLoadResource(void);
int32_t MxHostFreeResource(void);
MxSoundBuffer *MxGetSoundBuffer(int32_t index);
uint8_t *MxAllocSoundBuffer(int32_t index, int32_t size, int32_t refill_chunk, int32_t threshold);

// A stream record, or the plain host file when the file is no MCMP container (or the mode
// writes); null when it does not open, does not fit its file or all 32 records are taken.
void *MxResFopen(const char *path, const char *mode);
int32_t MxMcmpRead(void *stream, void *buffer, int32_t count);
// 0, or 1 for a bad whence; positions are not bounded (a read past the end gives 0).
int32_t MxMcmpSeek(void *stream, int32_t offset, int32_t whence);
int32_t MxMcmpTell(void *stream);
int32_t MxMcmpClose(void *stream);
// The block holding a decoded offset, -1 past the end.
int32_t MxMcmpOffsetToBlock(const MxMcmpStream *stream, int32_t offset);
int32_t MxMcmpBlockCmp(int32_t offset, const int32_t *block_start);
// Of a container image in memory: its total decoded size (0 when not MCMP or empty), and the
// decoding of a two-block container into `destination` of `capacity` bytes (0, 1 when not MCMP
// or it does not fit).
int32_t MxMcmpDecodedSize(const uint8_t *image, size_t size);
int32_t MxDecodeMcmpBlock(uint8_t *destination, size_t capacity, const uint8_t *image, size_t size);

void *MxResAddr(int32_t id, int32_t slot);
void *MxMapSoundAddr(int32_t id, int32_t slot);
int32_t MxResSeek(int32_t id, int32_t offset, int32_t whence);
int32_t MxResRead(int32_t id, void *buffer, int32_t count);
MxSoundBuffer *MxResBufInfo(int32_t index);
