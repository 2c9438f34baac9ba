// The front end's sound bank, its file streamer and the music engine.
#pragma once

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
void Music_Update(void);
