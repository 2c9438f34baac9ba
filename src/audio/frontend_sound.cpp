#include "audio/frontend_sound.h"

void *g_frontendSoundBuffers;
void *g_frontendSoundVoices;
static int sound_running;

int FrontendSound_InitDirectSound(void *)
{
    if (!g_frontendSoundBuffers || !g_frontendSoundVoices) return 0;
    sound_running = 1;
    return 1;
}

int FrontendSound_ShutdownDirectSound(void)
{
    sound_running = 0;
    return 1;
}

int FrontendSound_IsRunning(void) { return sound_running; }
void FrontendFileStream_ServiceSlots(void) {}
void Music_Update(void) {}
