// One mixer chunk (1,024 frames, 21.3 ms of sound) with every source kind busy: 96 voices, half of
// them 3D with Doppler, 4 rings and 8 streams. The mixer must not allocate while it mixes, and a
// chunk must cost a small fraction of the time it lasts.
#include <SDL3/SDL_stdinc.h>
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>
#include <time.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "support/mixer_load.h"

#if VELMORA_BENCH_OPENAL
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#endif

namespace {

// Times the mixer under a full load and, when VELMORA_BENCH_OPENAL is set, times OpenAL Soft on a
// matching one. Counting wrappers are installed as SDL's memory functions during static
// initialisation, so allocations made by a mix call show up as a change in one shared counter. The
// benchmarks that use the mixer start it without a device, open the load, mix chunk after chunk
// into a local buffer and refill the streams every 40 chunks. Voice or source states are read
// before shutdown, and cost is taken as CPU time of the calling thread.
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
    // The original functions must be fetched first, because the wrappers forward to them as soon
    // as they are installed. Freeing is passed through uncounted.
    SDL_GetOriginalMemoryFunctions(&real_malloc, &real_calloc, &real_realloc, &real_free);
    return SDL_SetMemoryFunctions(counting_malloc, counting_calloc, counting_realloc, real_free) ? 1 : 0;
}();

const double chunk_seconds = 1024.0 / 48000.0;

uint64_t thread_cpu_ns()
{
    timespec t;
    // This clock advances only while the calling thread runs, so a measured call has to do its
    // work on this thread to be counted.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Widening the seconds to 64 bits before multiplying keeps the product from overflowing.
    return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

void BM_MixChunkAllSources(benchmark::State &state)
{
    if (!Kelvo_AudioInitWithoutDevice(1024)) {
        state.SkipWithError("mixer did not start");
        return;
    }
    mixer_load::Load load;
    mixer_load::open(&load);

    // Interleaved stereo, two samples per frame.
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
        // Only the difference across the mix call is added, so allocations made while opening or
        // topping up the load do not count.
        allocated += allocations.load() - before;
        total_ns += spent;
        if (spent > worst_ns) worst_ns = spent;
        benchmark::DoNotOptimize(out);
        // The streams hold a second of sound; top them up now and then, outside the timing.
        if (++chunk % 40 == 0) {
            state.PauseTiming();
            mixer_load::top_up(&load);
            state.ResumeTiming();
        }
    }
    // Voices and underrun counts have to be read before the shutdown below.
    int active = 0;
    for (const KelvoAudioVoice &voice : g_audio.voices) active += voice.in_use;
    uint64_t underruns = 0;
    for (KelvoAudioHandle stream : load.streams) underruns += Kelvo_AudioStreamUnderrunCount(stream);
    Kelvo_AudioShutdown();

    state.counters["allocations"] = (double)allocated;
    state.counters["voices"] = active;
    state.counters["underruns"] = (double)underruns;
    // The share of the chunk's own 21.3 ms that mixing it takes, in percent, on average and at worst.
    double mean_ns = state.iterations() ? (double)total_ns / (double)state.iterations() : 0.0;
    // For example, a mean of 1.07 ms per chunk gives about 5 percent of 21.33 ms.
    state.counters["share_pct"] = mean_ns / (chunk_seconds * 1e9) * 100.0;
    state.counters["worst_share_pct"] = (double)worst_ns / (chunk_seconds * 1e9) * 100.0;
    if (!memory_hooked) state.SkipWithError("could not count allocations");
    if (allocated) state.SkipWithError("the mixer allocated while mixing");
    if (active != KELVO_AUDIO_MAX_VOICES) state.SkipWithError("a voice stopped");
    // A quarter of the chunk is about 5.33 ms of CPU time. The limit applies to the mean; the
    // worst chunk is reported but not checked.
    if (mean_ns > chunk_seconds * 1e9 * 0.25) state.SkipWithError("mixing takes more than a quarter of the chunk");
}
BENCHMARK(BM_MixChunkAllSources)->Unit(benchmark::kMicrosecond);

#if VELMORA_BENCH_OPENAL
// The same load through OpenAL Soft's own software mixer, rendered into memory by its loopback
// device at 48 kHz, 16-bit stereo: 96 looping sources (the 2D ones as listener-relative mono
// sources placed by their pan, the 3D ones with the inverse clamped distance model and Doppler),
// 4 looping buffers for the rings and 8 sources fed by queued buffers for the streams. Every source
// uses the linear resampler, as ours does.
struct OpenAlLoad {
    ALCdevice *device = nullptr;
    ALCcontext *context = nullptr;
    // Buffer 0 is the mono sample, buffer 1 the stereo one, and the ring buffers follow from index
    // 2.
    ALuint buffers[2 + KELVO_AUDIO_MAX_RINGS] = {};
    // Voices come first, then rings, then streams: with 96, 4 and 8 of them, indices 0-95, 96-99
    // and 100-107. The loops below find a source's kind from its index alone.
    ALuint sources[KELVO_AUDIO_MAX_VOICES + KELVO_AUDIO_MAX_RINGS + KELVO_AUDIO_MAX_STREAMS] = {};
    std::vector<ALuint> stream_buffers;
    std::vector<int16_t> stream_frames;
    // Stays "default" when no linear resampler is found, so the benchmark's label tells which one
    // was used.
    const char *resampler = "default";
};

// Twelve buffers hold 49,152 frames, 1.02 s at 48 kHz. The 40 chunks between top-ups use up 40,960
// of them, ten buffers, which leaves two in the queue.
enum { STREAM_BUFFER_FRAMES = 4096, STREAM_BUFFERS = 12 };

// Returns 1 when everything was set up. On 0 the device or context may already exist, so the
// caller must still pass the struct to openal_close.
int openal_open(OpenAlLoad *al, const mixer_load::Load &load)
{
    al->device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!al->device) return 0;
    // Key and value pairs ended by a zero. HRTF is switched off so that its filtering does not add
    // to the cost of plain stereo output.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 48000,
                                 ALC_MONO_SOURCES,
                                 128,
                                 ALC_STEREO_SOURCES,
                                 64,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
    if (!alcIsRenderFormatSupportedSOFT(al->device, 48000, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) return 0;
    al->context = alcCreateContext(al->device, attributes);
    if (!al->context || !alcMakeContextCurrent(al->context)) return 0;
    // -1 means not found; the sources then keep the library's default resampler.
    ALint linear = -1;
    if (alIsExtensionPresent("AL_SOFT_source_resampler")) {
        const ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
        for (ALint i = 0; i < count; ++i)
            if (strstr(alGetStringiSOFT(AL_RESAMPLER_NAME_SOFT, i), "Linear")) linear = i;
        if (linear >= 0) al->resampler = "linear";
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alDopplerFactor(1.0f);
    alSpeedOfSound(343.0f);
    // The first three values are the forward direction, +y, and the last three are up, +z, which
    // puts +x on the right.
    const ALfloat orientation[6] = {0, 1, 0, 0, 0, 1};
    alListener3f(AL_POSITION, 0, 0, 0);
    alListener3f(AL_VELOCITY, 0, 5, 0);
    alListenerfv(AL_ORIENTATION, orientation);

    alGenBuffers(2 + KELVO_AUDIO_MAX_RINGS, al->buffers);
    // Sizes are in bytes: 88,200 bytes are 44,100 mono frames, or 2 s at 22,050 Hz. The stereo
    // buffer below reads the same number of bytes as 22,050 frames, so load.samples must hold at
    // least 44,100 samples.
    alBufferData(al->buffers[0], AL_FORMAT_MONO16, load.samples.data(), 44100 * 2, 22050);
    alBufferData(al->buffers[1], AL_FORMAT_STEREO16, load.samples.data(), 22050 * 4, 44100);
    // Both ring formats last equally long: 32,768 bytes are 16,384 8-bit stereo frames at 44,100
    // Hz or 8,192 16-bit ones at 22,050 Hz, about 0.37 s each.
    for (int i = 0; i < KELVO_AUDIO_MAX_RINGS; ++i)
        alBufferData(al->buffers[2 + i], i % 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8, load.samples.data(), 32768,
                     i % 2 ? 22050 : 44100);
    const int total = (int)(sizeof al->sources / sizeof al->sources[0]);
    alGenSources(total, al->sources);
    for (int i = 0; i < total; ++i) {
        const ALuint s = al->sources[i];
        if (linear >= 0) alSourcei(s, AL_SOURCE_RESAMPLER_SOFT, linear);
        if (i < KELVO_AUDIO_MAX_VOICES) {
            alSourcei(s, AL_BUFFER, (ALint)al->buffers[i % 3 ? 0 : 1]);
            alSourcei(s, AL_LOOPING, AL_TRUE);
            // Odd indices are the 3D sources and even ones the 2D sources, which splits the voices
            // in half.
            if (i % 2) {
                alSourcef(s, AL_GAIN, 0.3f);
                alSource3f(s, AL_POSITION, (float)(i * 7 % 50) - 25, (float)(i * 11 % 80) - 40, (float)(i % 5));
                // The y velocity rises from -29 at source 1 to 65 at source 95, so the Doppler
                // shift differs from source to source.
                alSource3f(s, AL_VELOCITY, (float)(i % 9) - 4, -30.0f + i, 2.0f);
                alSourcef(s, AL_REFERENCE_DISTANCE, 2.0f);
                alSourcef(s, AL_MAX_DISTANCE, 500.0f);
            } else {
                const float pan = (float)(i % 21) / 10.0f - 1.0f;
                alSourcef(s, AL_GAIN, 0.2f);
                alSourcef(s, AL_PITCH, 0.8f + (float)(i % 5) * 0.1f);
                alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
                // A rolloff of zero turns distance attenuation off, leaving the gain as set.
                alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
                // The point lies on a unit circle in front of the listener, whose own forward axis
                // is -z: pan 0 gives (0, 0, -1) and pan 1 gives (1, 0, 0).
                alSource3f(s, AL_POSITION, pan, 0.0f, -sqrtf(1.0f - pan * pan));
            }
        } else if (i < KELVO_AUDIO_MAX_VOICES + KELVO_AUDIO_MAX_RINGS) {
            alSourcei(s, AL_BUFFER, (ALint)al->buffers[2 + i - KELVO_AUDIO_MAX_VOICES]);
            alSourcei(s, AL_LOOPING, AL_TRUE);
            alSourcef(s, AL_GAIN, 0.25f);
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
        } else {
            alSourcef(s, AL_GAIN, 0.2f);
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
        }
    }
    al->stream_frames.assign(STREAM_BUFFER_FRAMES * 2, 1200);
    al->stream_buffers.resize(KELVO_AUDIO_MAX_STREAMS * STREAM_BUFFERS);
    alGenBuffers((ALsizei)al->stream_buffers.size(), al->stream_buffers.data());
    for (int i = 0; i < KELVO_AUDIO_MAX_STREAMS; ++i) {
        const ALuint s = al->sources[KELVO_AUDIO_MAX_VOICES + KELVO_AUDIO_MAX_RINGS + i];
        for (int b = 0; b < STREAM_BUFFERS; ++b) {
            const ALuint buffer = al->stream_buffers[(size_t)(i * STREAM_BUFFERS + b)];
            // A 16-bit stereo frame takes 4 bytes. Odd streams run at 44,100 Hz and so have to be
            // resampled to the 48 kHz output.
            alBufferData(buffer, AL_FORMAT_STEREO16, al->stream_frames.data(), STREAM_BUFFER_FRAMES * 4,
                         i % 2 ? 44100 : 48000);
            alSourceQueueBuffers(s, 1, &buffer);
        }
    }
    // Playing starts only after the stream queues are filled, since a source with nothing queued
    // would stop at once.
    alSourcePlayv(total, al->sources);
    // OpenAL keeps an error until it is asked for, so this one check covers the setup calls above.
    return alGetError() == AL_NO_ERROR;
}

// Hands the streams' played buffers back to their queues, as a streaming writer does.
void openal_top_up(OpenAlLoad *al)
{
    for (int i = 0; i < KELVO_AUDIO_MAX_STREAMS; ++i) {
        const ALuint s = al->sources[KELVO_AUDIO_MAX_VOICES + KELVO_AUDIO_MAX_RINGS + i];
        ALint processed = 0;
        alGetSourcei(s, AL_BUFFERS_PROCESSED, &processed);
        // The oldest played buffer comes off the front and goes to the back with its samples
        // unchanged, so nothing has to be uploaded again.
        while (processed-- > 0) {
            ALuint buffer;
            alSourceUnqueueBuffers(s, 1, &buffer);
            alSourceQueueBuffers(s, 1, &buffer);
        }
        ALint playing = 0;
        alGetSourcei(s, AL_SOURCE_STATE, &playing);
        // A source that used up its queue has stopped by itself and does not resume when buffers
        // are added, so it is started again.
        if (playing != AL_PLAYING) alSourcePlay(s);
    }
}

void openal_close(OpenAlLoad *al)
{
    if (al->context) {
        // Sources go first, because a buffer still attached to a source cannot be deleted.
        alDeleteSources((ALsizei)(sizeof al->sources / sizeof al->sources[0]), al->sources);
        alDeleteBuffers((ALsizei)al->stream_buffers.size(), al->stream_buffers.data());
        alDeleteBuffers(2 + KELVO_AUDIO_MAX_RINGS, al->buffers);
        // The context must not be current when it is destroyed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(al->context);
    }
    if (al->device) alcCloseDevice(al->device);
}

// Both mixers chunk by chunk in one loop, so that the machine's load weighs on both alike; the
// counters give each one's mean CPU time per chunk and the ratio ours / OpenAL Soft's.
void BM_MixChunkAgainstOpenAlSoft(benchmark::State &state)
{
    if (!Kelvo_AudioInitWithoutDevice(1024)) return state.SkipWithError("mixer did not start");
    mixer_load::Load load;
    mixer_load::open(&load);
    OpenAlLoad al;
    if (!openal_open(&al, load)) {
        openal_close(&al);
        Kelvo_AudioShutdown();
        return state.SkipWithError("OpenAL Soft's loopback device did not open");
    }
    int16_t out[KELVO_AUDIO_CHUNK_FRAMES * 2], al_out[KELVO_AUDIO_CHUNK_FRAMES * 2];
    uint64_t ours_ns = 0, theirs_ns = 0;
    int chunk = 0;
    for (auto _ : state) {
        uint64_t start = thread_cpu_ns();
        Kelvo_AudioMixChunk(out, KELVO_AUDIO_CHUNK_FRAMES);
        // One reading ends our measurement and begins OpenAL Soft's, so no work falls between the
        // two.
        uint64_t middle = thread_cpu_ns();
        alcRenderSamplesSOFT(al.device, al_out, KELVO_AUDIO_CHUNK_FRAMES);
        theirs_ns += thread_cpu_ns() - middle;
        ours_ns += middle - start;
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(al_out);
        if (++chunk % 40 == 0) {
            state.PauseTiming();
            mixer_load::top_up(&load);
            openal_top_up(&al);
            state.ResumeTiming();
        }
    }
    ALint playing = 0;
    // Source states must be read before openal_close deletes the sources. With the full load
    // playing, the count is 108.
    for (ALuint s : al.sources) {
        ALint st = 0;
        alGetSourcei(s, AL_SOURCE_STATE, &st);
        playing += st == AL_PLAYING;
    }
    openal_close(&al);
    Kelvo_AudioShutdown();
    // Falls back to 1 so that a run without iterations does not divide by zero.
    const double n = state.iterations() ? (double)state.iterations() : 1.0;
    state.counters["velmora_us"] = (double)ours_ns / n / 1000.0;
    state.counters["openal_us"] = (double)theirs_ns / n / 1000.0;
    state.counters["ratio"] = theirs_ns ? (double)ours_ns / (double)theirs_ns : 0.0;
    state.counters["openal_playing"] = playing;
    state.SetLabel(std::string("OpenAL Soft, ") + al.resampler + " resampler");
}
BENCHMARK(BM_MixChunkAgainstOpenAlSoft)->Unit(benchmark::kMicrosecond);

// OpenAL Soft alone on the load, for instruction counts under callgrind.
void BM_OpenAlSoftMixChunk(benchmark::State &state)
{
    mixer_load::Load load;
    // Only the sample data is filled in, because the mixer is not started here. The 44,100 samples
    // are exactly the 88,200 bytes that openal_open reads for its first two buffers.
    load.samples.resize(22050 * 2);
    // The subtraction is unsigned and wraps, but narrowing to 16 bits brings back the signed
    // value: i = 0 gives -10000 and i = 1 gives -9963.
    for (size_t i = 0; i < load.samples.size(); ++i) load.samples[i] = (int16_t)((i * 37) % 20000 - 10000);
    OpenAlLoad al;
    if (!openal_open(&al, load)) {
        openal_close(&al);
        return state.SkipWithError("OpenAL Soft's loopback device did not open");
    }
    int16_t al_out[KELVO_AUDIO_CHUNK_FRAMES * 2];
    int chunk = 0;
    for (auto _ : state) {
        alcRenderSamplesSOFT(al.device, al_out, KELVO_AUDIO_CHUNK_FRAMES);
        benchmark::DoNotOptimize(al_out);
        if (++chunk % 40 == 0) {
            state.PauseTiming();
            openal_top_up(&al);
            state.ResumeTiming();
        }
    }
    openal_close(&al);
}
BENCHMARK(BM_OpenAlSoftMixChunk)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
