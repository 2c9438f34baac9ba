// The front end's sound bank: the program's one sound device, 128 named sounds kept sorted by
// name and 12 voices that play duplicates of them; the WAV loader and the thin buffer routines
// that the flight sound engine and the wave stream share. The music pump sits beside it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "legacy_api/dsound.h"

enum {
    FRONTEND_SOUND_BANK_CAPACITY = 128,
    FRONTEND_SOUND_VOICE_COUNT = 12,
    FRONTEND_SOUND_NAME_BYTES = 64,
    FRONTEND_SOUND_FILE_BYTES = 256,
};

#pragma pack(push, 1)
// One named sound; never played itself, every play duplicates it.
struct FrontendSoundBuffer {
    char name[FRONTEND_SOUND_NAME_BYTES];
    char file[FRONTEND_SOUND_FILE_BYTES];
    DSoundBuffer *buffer;
    uint8_t priority;  // 0 for every loaded sound
};
#pragma pack(pop)
static_assert(sizeof(FrontendSoundBuffer) == 329 && offsetof(FrontendSoundBuffer, buffer) == 320,
              "the bank record is 329 bytes: 128 make the 42,112-byte block");

struct FrontendSoundVoice {
    int32_t bankIndex;  // -1 free
    int32_t serial;     // smallest = oldest
    DSoundBuffer *buffer;
};
static_assert(sizeof(FrontendSoundVoice) == 16, "12 voices make the 192-byte block");

// The blocks the front-end task allocates once; the bank never frees them.
extern FrontendSoundBuffer *g_frontendSoundBuffers;
extern FrontendSoundVoice *g_frontendSoundVoices;
extern int32_t g_frontendSoundBufferCount;
extern int32_t g_frontendActiveVoiceCount;
extern int32_t g_frontendSoundPlaySerial;
extern DSoundDevice *g_frontendDirectSound;  // null while sound is off
extern DSoundBuffer *g_frontendPrimarySoundBuffer;

// 1 when the device exists or was created; 0 without both blocks or when the device fails.
int FrontendSound_InitDirectSound(void *window);
// Shuts the music and wave stream down, releases the device and empties bank and voices.
int FrontendSound_ShutdownDirectSound(void);
// The device, null while sound is off; the flight engine and the wave stream borrow it.
void *FrontendSound_GetDirectSound(void);
int FrontendSound_LoadSound(const char *path, const char *name);
// 1 when loaded or already in the bank; 0 for an empty argument, a full bank, no device or a
// failed load.
int FrontendSound_LoadSoundFile(const char *path, const char *name, int kind);
// A sound list from the game data: a header line, then "path name" lines. 1 at the end of the
// file; 0 when it does not open or a line holds a single word (reading stops there).
int FrontendSound_LoadList(const char *list_path);
int FrontendSound_UnloadBufferByName(const char *name);
int FrontendSound_UnloadList(const char *list_path);
// A named sound: restart flag, loop, priority, volume 0-127 and pan 0-127 (63 the centre); 1 when
// a voice started or restarted.
int FrontendSound_PlayUISound(const char *name, int restart, int loop, int priority, int volume, int pan);
int FrontendSound_StopOldestVoiceByName(const char *name);
int32_t FrontendSound_FindBufferByName(const char *name);
int32_t FrontendSound_BinarySearchBufferByName(const FrontendSoundBuffer *records, int32_t last, const char *name);
// Inserts at the sorted place; the caller checks the capacity. Voices keep their sounds.
void FrontendSound_InsertSortedBuffer(const FrontendSoundBuffer *record);
void FrontendSound_RemoveBufferRecord(int32_t index);
int FrontendSound_GetPlayingCount(void);
// The device stays through flights: both do nothing.
int FrontendSound_ReleaseForFlight(void);
int FrontendSound_RecreateAfterFlight(void);

// The format and samples of a WAV file image: the first "fmt " chunk (at least 14 bytes) goes
// into a zeroed 18-byte record, the first "data" chunk with bytes is cut to the file. 1 when
// both are found.
int DirectSound_FindFormatAndDataChunks(const uint8_t *image, size_t size, WAVEFORMATEX *format, const uint8_t **data,
                                        uint32_t *data_size);
// Loads a WAV of the game data into a new static buffer; kind nonzero drops the software flag.
// Logs on "qor.audio" and returns null on failure.
DSoundBuffer *DirectSound_LoadWaveBuffer(DSoundDevice *device, const char *path, int kind);
int DirectSound_LoadWaveBufferIntoPtr(const char *path, int kind, DSoundBuffer **out);
int DirectSound_PlayBuffer(DSoundBuffer *buffer, uint32_t position, int loop, int volume);
int DirectSound_StopBuffer(DSoundBuffer *buffer);
int DirectSound_LockBuffer(DSoundBuffer *buffer, uint32_t offset, uint32_t bytes, void **part1, uint32_t *size1,
                           void **part2, uint32_t *size2);
int DirectSound_UnlockBuffer(DSoundBuffer *buffer, void *part1, uint32_t size1, void *part2, uint32_t size2);
uint32_t DirectSound_GetPlayCursor(DSoundBuffer *buffer);
void DirectSound_ReleaseBufferPtr(DSoundBuffer **buffer);
// The wave stream's ring of `size` bytes: reads the file's first 90 bytes from the streamer slot,
// creates the ring in the file's format (22,050 Hz mono 8-bit without a "fmt " chunk), stores the
// offset of the first sample and copies the samples of those 90 bytes to the ring's start: their
// count, or -1.
int32_t DirectSound_CreateStreamingWaveBuffer(DSoundDevice *device, DSoundBuffer **out, uint32_t size,
                                              int32_t *data_offset, int32_t slot);
// An empty buffer; 22,050 Hz mono 8-bit without a format.
DSoundBuffer *DirectSound_CreateWaveBuffer(uint32_t bytes, const WAVEFORMATEX *format);
// Reloading a lost buffer is not supported: always 0.
int DirectSound_ReloadWaveBuffer(DSoundBuffer *buffer);
// Millibels of a game volume 0-127 on a logarithmic table (0 is silence).
int32_t DirectSound_VolumeToMillibels(int32_t volume);
extern const int32_t g_directSoundVolumeMillibelTable[128];
