// The mixer's busy load, shared by its benchmark and the test that pins the mixed samples: 96
// looping voices (half of them 3D with Doppler, the others panned and pitched), 4 rings of 8-
// and 16-bit sound and 8 streams. The mixer must be started (Kelvo_AudioInitWithoutDevice).
#pragma once

#include <stdint.h>

#include <vector>

#include "platform/audio.h"

namespace mixer_load {

const uint64_t stream_capacity = 48000;

struct Load {
    std::vector<int16_t> samples;  // the clips' and rings' sound
    std::vector<int16_t> frames;   // what tops the streams up
    KelvoAudioHandle streams[KELVO_AUDIO_MAX_STREAMS];
};

inline void fill_stream(KelvoAudioHandle stream, const std::vector<int16_t> &frames)
{
    uint64_t room = Kelvo_AudioStreamWritableFrames(stream);
    Kelvo_AudioStreamWrite(stream, frames.data(), room < stream_capacity ? room : stream_capacity);
}

// `stream_value` 0 fills the streams with a changing wave instead of one constant.
inline void open(Load *load, int16_t stream_value = 1200)
{
    load->samples.resize(22050 * 2);
    for (size_t i = 0; i < load->samples.size(); ++i) load->samples[i] = (int16_t)((i * 37) % 20000 - 10000);
    KelvoAudioHandle mono = Kelvo_AudioClipCreate(load->samples.data(), 44100, 22050, 1, 1);
    KelvoAudioHandle stereo = Kelvo_AudioClipCreate(load->samples.data(), 22050, 44100, 2, 1);
    Kelvo_AudioSetListener(0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 0);
    for (int i = 0; i < KELVO_AUDIO_MAX_VOICES; ++i) {
        KelvoAudioHandle clip = i % 3 ? mono : stereo;
        if (i % 2) {
            const float position[3] = {(float)(i * 7 % 50) - 25, (float)(i * 11 % 80) - 40, (float)(i % 5)};
            const float velocity[3] = {(float)(i % 9) - 4, -30.0f + i, 2.0f};
            KelvoAudioHandle voice = Kelvo_AudioVoicePlay3D(clip, 0.3f, 1.0f, 1, position, 2.0f, 500.0f);
            Kelvo_AudioVoiceSet3DVelocity(voice, velocity);
        } else {
            Kelvo_AudioVoicePlay(clip, 0.2f, (float)(i % 21) / 10.0f - 1.0f, 0.8f + (float)(i % 5) * 0.1f, 1);
        }
    }
    for (int i = 0; i < KELVO_AUDIO_MAX_RINGS; ++i) {
        KelvoAudioHandle ring = Kelvo_AudioRingOpen(i % 2 ? 22050 : 44100, 2, i % 2 ? 16 : 8, 32768, 0.25f);
        Kelvo_AudioRingWrite(ring, 0, load->samples.data(), 32768);
        Kelvo_AudioRingPlay(ring, 1);
    }
    load->frames.assign(stream_capacity * 2, stream_value);
    if (!stream_value)
        for (size_t i = 0; i < load->frames.size(); ++i) load->frames[i] = (int16_t)((i * 113) % 30000 - 15000);
    for (int i = 0; i < KELVO_AUDIO_MAX_STREAMS; ++i) {
        load->streams[i] =
            Kelvo_AudioStreamOpen(i % 2 ? 44100 : 48000, 2, KELVO_AUDIO_FORMAT_S16, stream_capacity, 0.2f);
        fill_stream(load->streams[i], load->frames);
        Kelvo_AudioStreamPlay(load->streams[i]);
    }
}

inline void top_up(Load *load)
{
    for (KelvoAudioHandle stream : load->streams) fill_stream(stream, load->frames);
}

}  // namespace mixer_load
