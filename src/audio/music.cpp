#include "audio/music.h"
#include "flight/flight_trace.h"

// Starts nothing until the interactive music is built; notes the call for tests.
void Music_Init(void *) { FlightTrace_Note("Music_Init"); }
void Music_Shutdown(void) {}
// Does nothing until the interactive music is built.
void Music_PauseIfInitialized(void) {}
// Does nothing until the interactive music is built.
void Music_ResumeIfInitialized(void) {}
// Does nothing until the interactive music is built.
void Music_SetState(int32_t state) { (void)state; }
int32_t g_musicVolume = 127;
int32_t g_selectedMusicState;
// Stops nothing until the interactive music is built; notes the call for tests.
void Music_Stop(void) { FlightTrace_Note("Music_Stop"); }
// Only keeps the volume until the interactive music is built.
void Music_SetVolume(int32_t volume) { g_musicVolume = volume; }
// Plays nothing until the interactive music is built; notes the call for tests.
void Music_TriggerSequence(int32_t sequence, int32_t player_or_region, int32_t flags)
{
    (void)sequence, (void)player_or_region, (void)flags;
    FlightTrace_Note("Music_TriggerSequence");
}
int32_t g_musicHyperspaceCueLog[MUSIC_CUE_LOG];
int32_t g_musicHyperspaceCueCount;
// Cues nothing until the music follows the flight; notes the slot for tests.
void Music_TriggerOutOfHyperspaceSequenceForObject(int32_t slot, int32_t allowed)
{
    (void)allowed;
    if (g_musicHyperspaceCueCount >= 0 && g_musicHyperspaceCueCount < MUSIC_CUE_LOG)
        g_musicHyperspaceCueLog[g_musicHyperspaceCueCount++] = slot;
}
