// The interactive music engine as the game calls it.
#pragma once

#include <stdint.h>

// Starts the interactive music engine on the sound device.
void Music_Init(void *sound_device);
// Stops the engine and frees its output buffer. Until the interactive music is built: does nothing.
void Music_Shutdown(void);
void Music_PauseIfInitialized(void);
void Music_ResumeIfInitialized(void);
void Music_SetState(int32_t state);
void Music_Stop(void);
// Volume 0 to 127.
void Music_SetVolume(int32_t volume);
extern int32_t g_musicVolume;  // the volume last set
extern int32_t g_selectedMusicState;
// Triggers a music sequence for the team of the player or region; flag 2 skips the cool-down,
// flag 1 allows a repeat.
void Music_TriggerSequence(int32_t sequence, int32_t player_or_region, int32_t flags);
// Cues the out-of-hyperspace sequence for the object. Until the music follows the flight: notes
// the slots cued, the first 16 since tests cleared the count.
void Music_TriggerOutOfHyperspaceSequenceForObject(int32_t slot, int32_t allowed);
enum { MUSIC_CUE_LOG = 16 };
extern int32_t g_musicHyperspaceCueLog[MUSIC_CUE_LOG];
extern int32_t g_musicHyperspaceCueCount;
