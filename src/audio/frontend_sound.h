// The front end's sound bank, its file streamer and the music engine.
#pragma once

#include <stdint.h>

extern void *g_frontendSoundBuffers;  // 42,112 bytes: 128 named buffers
extern void *g_frontendSoundVoices;   // 192 bytes: 12 voices

// 1 when the bank is up; 0 without its blocks.
int FrontendSound_InitDirectSound(void *window);
int FrontendSound_ShutdownDirectSound(void);
int FrontendSound_IsRunning(void);
// A named sound of the front-end bank: restart and loop flags, priority, volume 0-127 and pan
// 0-127 (63 the centre); 1 when it plays.
int FrontendSound_PlayUISound(const char *name, int restart, int loop, int priority, int volume, int pan);
void FrontendFileStream_ServiceSlots(void);
// Loads a sound list (lines of a sound name and a file name) into the bank.
int FrontendSound_LoadList(const char *file_name);
// The front end's sound device object, or null when sound is off.
void *FrontendSound_GetDirectSound(void);
// Sets up a streaming slot; capacity and preload in bytes, rounded to 8,192-byte chunks.
int FrontendFileStream_InitSlotBuffer(int32_t slot, int32_t capacity, int32_t preload);
void Music_Update(void);
