// One mixer chunk (1,024 frames, 21.3 ms of sound) with every source kind busy: 96 voices, half of
// them 3D with Doppler, 4 rings and 8 streams. The mixer must not allocate while it mixes, and a
// chunk must cost a small fraction of the time it lasts.
#include <SDL3/SDL_stdinc.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <vector>

#include "platform/audio.h"

namespace {

std::atomic<long> allocations{0};
SDL_malloc_func real_malloc;
SDL_calloc_func real_calloc;
SDL_realloc_func real_realloc;
SDL_free_func real_free;

void *SDLCALL counting_malloc(size_t size)
{
    allocations++;
    return real_malloc(size);
}
void *SDLCALL counting_calloc(size_t count, size_t size)
{
    allocations++;
    return real_calloc(count, size);
}
void *SDLCALL counting_realloc(void *memory, size_t size)
{
    allocations++;
    return real_realloc(memory, size);
}

// Installed before anything of SDL's is allocated.
const int memory_hooked = [] {
    SDL_GetOriginalMemoryFunctions(&real_malloc, &real_calloc, &real_realloc, &real_free);
    return SDL_SetMemoryFunctions(counting_malloc, counting_calloc, counting_realloc, real_free) ? 1 : 0;
}();

const double chunk_seconds = 1024.0 / 48000.0;
const uint64_t stream_capacity = 48000;

void fill_stream(KelvoAudioHandle stream, const std::vector<int16_t> &frames)
{
    uint64_t room = Kelvo_AudioStreamWritableFrames(stream);
    Kelvo_AudioStreamWrite(stream, frames.data(), room < stream_capacity ? room : stream_capacity);
}

uint64_t thread_cpu_ns()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

void BM_MixChunkAllSources(benchmark::State &state)
{
    if (!Kelvo_AudioInitWithoutDevice(1024)) {
        state.SkipWithError("mixer did not start");
        return;
    }
    std::vector<int16_t> samples(22050 * 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = (int16_t)((i * 37) % 20000 - 10000);
    KelvoAudioHandle mono = Kelvo_AudioClipCreate(samples.data(), 44100, 22050, 1, 1);
    KelvoAudioHandle stereo = Kelvo_AudioClipCreate(samples.data(), 22050, 44100, 2, 1);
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
        Kelvo_AudioRingWrite(ring, 0, samples.data(), 32768);
        Kelvo_AudioRingPlay(ring, 1);
    }
    KelvoAudioHandle streams[KELVO_AUDIO_MAX_STREAMS];
    std::vector<int16_t> frames(stream_capacity * 2, 1200);
    for (int i = 0; i < KELVO_AUDIO_MAX_STREAMS; ++i) {
        streams[i] = Kelvo_AudioStreamOpen(i % 2 ? 44100 : 48000, 2, KELVO_AUDIO_FORMAT_S16, stream_capacity, 0.2f);
        fill_stream(streams[i], frames);
        Kelvo_AudioStreamPlay(streams[i]);
    }

    int16_t out[KELVO_AUDIO_CHUNK_FRAMES * 2];
    long allocated = 0;
    int chunk = 0;
    uint64_t total_ns = 0, worst_ns = 0;
    for (auto _ : state) {
        long before = allocations.load();
        // The thread's own CPU time: a loaded machine stretches wall time, not the mixer's work.
        uint64_t start = thread_cpu_ns();
        Kelvo_AudioMixChunk(out, KELVO_AUDIO_CHUNK_FRAMES);
        uint64_t spent = thread_cpu_ns() - start;
        allocated += allocations.load() - before;
        total_ns += spent;
        if (spent > worst_ns) worst_ns = spent;
        benchmark::DoNotOptimize(out);
        // The streams hold a second of sound; top them up now and then, outside the timing.
        if (++chunk % 40 == 0) {
            state.PauseTiming();
            for (KelvoAudioHandle stream : streams) fill_stream(stream, frames);
            state.ResumeTiming();
        }
    }
    int active = 0;
    for (const KelvoAudioVoice &voice : g_audio.voices) active += voice.in_use;
    uint64_t underruns = 0;
    for (KelvoAudioHandle stream : streams) underruns += Kelvo_AudioStreamUnderrunCount(stream);
    Kelvo_AudioShutdown();

    state.counters["allocations"] = (double)allocated;
    state.counters["voices"] = active;
    state.counters["underruns"] = (double)underruns;
    // The share of the chunk's own 21.3 ms that mixing it takes, in percent, on average and at worst.
    double mean_ns = state.iterations() ? (double)total_ns / (double)state.iterations() : 0.0;
    state.counters["share_pct"] = mean_ns / (chunk_seconds * 1e9) * 100.0;
    state.counters["worst_share_pct"] = (double)worst_ns / (chunk_seconds * 1e9) * 100.0;
    if (!memory_hooked) state.SkipWithError("could not count allocations");
    if (allocated) state.SkipWithError("the mixer allocated while mixing");
    if (active != KELVO_AUDIO_MAX_VOICES) state.SkipWithError("a voice stopped");
    if (mean_ns > chunk_seconds * 1e9 * 0.25) state.SkipWithError("mixing takes more than a quarter of the chunk");
}
BENCHMARK(BM_MixChunkAllSources)->Unit(benchmark::kMicrosecond);

}  // namespace
