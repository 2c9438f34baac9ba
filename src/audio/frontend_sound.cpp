#include "audio/frontend_sound.h"
#include "flight/flight_trace.h"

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
// Plays nothing until the sound bank is built; notes the request for tests.
int FrontendSound_PlayUISound(const char *, int, int, int, int, int)
{
    FlightTrace_Note("FrontendSound_PlayUISound");
    return 0;
}
void FrontendFileStream_ServiceSlots(void) {}
// Pumps nothing until the music engine is built; notes the call for tests.
void Music_Update(void) { FlightTrace_Note("Music_Update"); }
// Loads nothing until the sound bank is built; notes the call for tests.
int FrontendSound_LoadList(const char *)
{
    FlightTrace_Note("FrontendSound_LoadList");
    return 0;
}
// No device object until the sound bank is built.
void *FrontendSound_GetDirectSound(void) { return nullptr; }
// Sets up nothing until the file streamer is built; notes the call for tests.
int FrontendFileStream_InitSlotBuffer(int32_t, int32_t, int32_t)
{
    FlightTrace_Note("FrontendFileStream_InitSlotBuffer");
    return 0;
}
