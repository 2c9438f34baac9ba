// The craft turn: every steering craft applies it at every flight step.
#include <benchmark/benchmark.h>

#include "options/orientation.h"

static void BM_ApplyPitchYaw(benchmark::State &state)
{
    QorOrientation o = {1000, 2000, 3000};
    int16_t step = 0;
    for (auto _ : state) {
        step = (int16_t)(step + 37);
        QorOrientation_ApplyPitchYaw(&o, &o, (int16_t)(step & 0x3FF), (int16_t)(-step & 0x1FF));
        benchmark::DoNotOptimize(o);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyPitchYaw);
