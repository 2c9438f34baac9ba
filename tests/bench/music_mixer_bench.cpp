// The music heartbeat's mixing: 4 blocks of 2,048 frames, each the sum of 8 sources over every
// mixer path (mono and stereo, both byte orders, the 1:1, 2:1, 1:2 and other rate ratios), then the
// downmix. A heartbeat comes every 20 ms; this must take a small part of that, with no allocation.
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/mxsound.h"

namespace {

void BM_MusicHeartbeatMix(benchmark::State &state)
{
    MxMixerInit();
    std::vector<int16_t> source((size_t)MX_MIX_FRAMES * 4);
    for (size_t i = 0; i < source.size(); i++) source[i] = (int16_t)(i * 37 % 20000 - 10000);
    // Source frames for 2,048 output frames: equal rate, twice, half and an odd ratio.
    static const int32_t frames[4] = {MX_MIX_FRAMES, MX_MIX_FRAMES * 2, MX_MIX_FRAMES / 2, 1500};
    std::vector<int16_t> block((size_t)MX_MIX_FRAMES * 2);
    for (auto _ : state) {
        for (int b = 0; b < 4; b++) {
            MxClearMixBuffer();
            for (int track = 0; track < 8; track++)
                MxMixSource(source.data(), frames[track % 4], 16, 1 + track / 4, track & 1, MX_MIX_FRAMES, 0, 100,
                            track * 16);
            MxDownmixOutput(block.data(), MX_MIX_FRAMES);
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed((int64_t)state.iterations() * 4 * MX_MIX_FRAMES);
}
BENCHMARK(BM_MusicHeartbeatMix);

}  // namespace
