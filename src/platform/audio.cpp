#include "platform/audio.h"

#include <SDL3/SDL_audio.h>
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_init.h>

#include "platform/log.h"

// The mixer's device state; the mixer itself runs on SDL's audio thread.
static struct {
    SDL_AudioDeviceID device;
    int subsystem_started;
} audio_state;

int Kelvo_AudioInit(void)
{
    // Audio starts apart from the other SDL subsystems, so a machine without any audio
    // driver still starts the program (silently) instead of failing SDL_Init as a whole.
    if (!SDL_InitSubSystem(SDL_INIT_AUDIO)) {
        Kelvo_LogError("kelvo.audio", "SDL audio could not start: %s", SDL_GetError());
        return 0;
    }
    audio_state.subsystem_started = 1;
    SDL_AudioSpec spec = {SDL_AUDIO_F32, 2, 48000};
    audio_state.device = SDL_OpenAudioDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec);
    if (!audio_state.device) {
        Kelvo_LogError("kelvo.audio", "SDL_OpenAudioDevice failed: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_state.subsystem_started = 0;
        return 0;
    }
    return 1;
}

void Kelvo_AudioShutdown(void)
{
    if (audio_state.device) SDL_CloseAudioDevice(audio_state.device);
    if (audio_state.subsystem_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_state.device = 0;
    audio_state.subsystem_started = 0;
}

void Kelvo_AudioSetPaused(int paused)
{
    if (!audio_state.device) return;
    if (paused)
        SDL_PauseAudioDevice(audio_state.device);
    else
        SDL_ResumeAudioDevice(audio_state.device);
}

int Kelvo_AudioAvailable(void) { return audio_state.device != 0; }
