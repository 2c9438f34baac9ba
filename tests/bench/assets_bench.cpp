// Texture throughput: reading a zstd-compressed KTX2 (bytes of level data per second), BC7
// encoding at each quality and BC6H encoding by thread count (blocks per second).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <vector>

#include "assets/block_codec.h"
#include "assets/ktx2.h"

// Measures asset decoding and encoding on generated input, so no asset files are needed. The image
// source is a xorshift generator with a fixed seed, which gives the same bytes on every run; its
// state must start nonzero, since zero would only produce zeros. Each benchmark prepares its input
// and output buffers before the timed loop and reports a rate from what the loop processed.
static std::vector<uint8_t> noise_image(int w, int h)
{
    std::vector<uint8_t> px((size_t)w * h * 4);
    uint32_t x = 2463534242u;
    for (uint8_t &b : px) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = (uint8_t)(x >> 24);
    }
    return px;
}

static void BM_Ktx2ReadZstd(benchmark::State &state)
{
    std::vector<uint8_t> px = noise_image(512, 512);
    uint8_t *bytes = nullptr;
    size_t size = 0;
    if (!write_ktx2_rgba_with_generated_mips_to_buffer(px.data(), 512, 512, 0, 1, &bytes, &size)) {
        state.SkipWithError("write failed");
        return;
    }
    uint64_t level_bytes = 0;
    for (auto _ : state) {
        Ktx2Reader *r = ktx2_open_mem(bytes, size, "bench");
        if (!r) {
            state.SkipWithError("read failed");
            break;
        }
        // Adds up the size of every mip level, so the reported rate counts level data and not the
        // size of the compressed file.
        for (uint32_t l = 0; l < ktx2_level_count(r); ++l) level_bytes += ktx2_level(r, l).size;
        ktx2_close(r);
    }
    state.SetBytesProcessed((int64_t)level_bytes);
    free(bytes);
}
BENCHMARK(BM_Ktx2ReadZstd)->Unit(benchmark::kMillisecond);

static void BM_Bc7Encode(benchmark::State &state)
{
    const int side = 128, quality = (int)state.range(0);
    std::vector<uint8_t> px = noise_image(side, side), out(bc7_codec_image_size(side, side));
    for (auto _ : state)
        benchmark::DoNotOptimize(bc7_codec_encode_image(out.data(), out.size(), px.data(), side, side, quality));
    // Blocks are 4x4 pixels: a 128x128 image is 32 * 32 = 1,024 blocks per iteration.
    state.SetItemsProcessed(state.iterations() * (side / 4) * (side / 4));
}
BENCHMARK(BM_Bc7Encode)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The codec's callback takes no argument, so the benchmark's thread count reaches it through this
// variable.
static int bench_threads;
static int bench_thread_count() { return bench_threads; }

static void BM_Bc6hEncode(benchmark::State &state)
{
    const int side = 256;
    bench_threads = (int)state.range(0);
    bc6h_codec_set_thread_count_fn(bench_thread_count);
    std::vector<float> rgb((size_t)side * side * 3);
    // Values run from 0 to 12.5, well above 1.0, as HDR input does.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = (float)(i % 251) * 0.05f;
    std::vector<uint8_t> out(bc6h_codec_image_size(side, side));
    for (auto _ : state)
        benchmark::DoNotOptimize(bc6h_codec_encode_image(out.data(), out.size(), rgb.data(), side, side));
    state.SetItemsProcessed(state.iterations() * (side / 4) * (side / 4));
    // Takes the callback out again so that later encodes do not use this benchmark's count.
    bc6h_codec_set_thread_count_fn(nullptr);
}
// Wall time is the base for the rate, because the main thread's CPU time would leave out work done
// on other threads.
BENCHMARK(BM_Bc6hEncode)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
