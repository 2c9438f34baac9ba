// Music decoding in bytes per second: VIMA ADPCM and WVSM blocks of a few seconds of stereo, and
// an MCMP file read through the music resources sequentially and as seek-then-read, the streamer's
// two ways of reading. Music plays at 88,200 bytes a second; decoding must run far above that.
#include <benchmark/benchmark.h>
#include <math.h>

#include <vector>

#include "audio/mxhost.h"
#include "formats/file_tree.h"
#include "formats/mcmp_writer.h"
#include "host/runtime/file_io.h"
#include "support/scratch_dir.h"

namespace {

enum { FRAMES = 22050 * 4, BYTES = FRAMES * 4 };

std::vector<int16_t> Music(void)
{
    std::vector<int16_t> pcm((size_t)FRAMES * 2);
    for (int i = 0; i < FRAMES; i++) {
        pcm[(size_t)i * 2] = (int16_t)(12000 * sin(i * 0.031) + 3000 * sin(i * 0.4));
        pcm[(size_t)i * 2 + 1] = (int16_t)(9000 * sin(i * 0.027 + 1.0));
    }
    return pcm;
}

void BlockDecode(benchmark::State &state, int mode)
{
    std::vector<int16_t> pcm = Music();
    std::vector<uint8_t> packed((size_t)BYTES * 2);
    int32_t size = MxVimaEncode(packed.data(), packed.size(), (const uint8_t *)pcm.data(), BYTES, mode);
    if (size <= 0) state.SkipWithError("the block did not encode");
    std::vector<uint8_t> out(BYTES);
    MxVimaState codec;
    for (auto _ : state) {
        MxVimaDecodeBlock(&codec, out.data(), packed.data(), (size_t)size, BYTES);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * BYTES);
}
void BM_VimaAdpcmDecode(benchmark::State &state) { BlockDecode(state, 4); }
void BM_WvsmDecode(benchmark::State &state) { BlockDecode(state, 2); }
BENCHMARK(BM_VimaAdpcmDecode);
BENCHMARK(BM_WvsmDecode);

// A music file of 64 KiB blocks, opened as a sound id once.
int32_t OpenMusic(void)
{
    static int32_t id = 0;
    if (id) return id;
    const std::string &root = velmora_test::ScratchGameData("music-codec-bench");
    std::vector<int16_t> pcm = Music();
    const uint8_t *bytes = (const uint8_t *)pcm.data();
    std::vector<uint8_t> header(80);
    MxBuildMap(header.data(), MX_SOUND_MELV, 22050, 16, 2, BYTES, nullptr);
    std::vector<formats::McmpBlock> blocks = {{0, 80, header}};
    for (int32_t at = 0; at < BYTES; at += 65536) {
        int32_t n = BYTES - at < 65536 ? BYTES - at : 65536;
        std::vector<uint8_t> packed((size_t)n * 2);
        packed.resize((size_t)MxVimaEncode(packed.data(), packed.size(), bytes + at, n, 2));
        blocks.push_back({1, (uint32_t)n, packed});
    }
    formats::WriteFile(root, "music/bench.mvc", formats::Mcmp(blocks, {"NONE", "VIMA"}));
    id = MxHostOpenResource("music/bench.mvc", 0, 0, 0);
    return id;
}

void BM_McmpSequentialRead(benchmark::State &state)
{
    int32_t id = OpenMusic();
    if (!id) state.SkipWithError("the music file did not open");
    std::vector<uint8_t> out(44000);
    int64_t total = 0;
    for (auto _ : state) {
        int32_t n = MxHostReadResource(id, out.data(), (int32_t)out.size());
        if (n == 0) {
            MxHostSeekResource(id, 0, 0);
            n = MxHostReadResource(id, out.data(), (int32_t)out.size());
        }
        total += n;
    }
    state.SetBytesProcessed(total);
}
BENCHMARK(BM_McmpSequentialRead);

void BM_McmpSeekThenRead(benchmark::State &state)
{
    int32_t id = OpenMusic();
    if (!id) state.SkipWithError("the music file did not open");
    int32_t size = MxHostSeekResource(id, 0, 2);
    std::vector<uint8_t> out(4096);
    uint32_t step = 0;
    int64_t total = 0;
    for (auto _ : state) {
        // Jumps across the file, so nearly every read decodes a block the cache does not hold.
        step = step * 1664525u + 1013904223u;
        MxHostSeekResource(id, (int32_t)(step % (uint32_t)(size - 4096)), 0);
        total += MxHostReadResource(id, out.data(), (int32_t)out.size());
    }
    state.SetBytesProcessed(total);
}
BENCHMARK(BM_McmpSeekThenRead);

}  // namespace
