// The integer trigonometry and fixed-point calls the flight step makes for every object.
#include <benchmark/benchmark.h>

#include "host/runtime/math2.h"
#include "host/runtime/trig2.h"

namespace {

// A spread of offsets like those between craft in one region.
struct Offsets {
    // The shifts bound the values: x and y lie in -0x800000..0x7FFFFF, z in the sixteen times
    // narrower -0x80000..0x7FFFF.
    int32_t x[256], y[256], z[256];
    Offsets()
    {
        uint32_t s = 12345;
        for (int i = 0; i < 256; ++i) {
            // The generator starts from a fixed seed and wraps in unsigned arithmetic, so each run
            // times the same 256 triples and results stay comparable.
            s = s * 1103515245u + 12345u;
            x[i] = (int32_t)(s >> 8) - 0x800000;
            s = s * 1103515245u + 12345u;
            y[i] = (int32_t)(s >> 8) - 0x800000;
            s = s * 1103515245u + 12345u;
            z[i] = (int32_t)(s >> 12) - 0x80000;
        }
    }
};
const Offsets offsets;

void BM_Ctop(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(trig2_ctop(offsets.x[i], offsets.y[i], offsets.z[i]));
        // The mask wraps the index without a division; it works because 256 is a power of two and
        // must change with the array size.
        i = (i + 1) & 255;
    }
}
BENCHMARK(BM_Ctop);

void BM_Arctan(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(trig2_arctan(offsets.x[i], offsets.y[i]));
        i = (i + 1) & 255;
    }
}
BENCHMARK(BM_Arctan);

void BM_Movexyz(benchmark::State &state)
{
    uint16_t a = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(trig2_movexyz(1000, a, (uint16_t)(a * 3)));
        // An odd step visits all 65,536 angles before one repeats, so the timing does not rest on
        // a few favourable angles.
        a = (uint16_t)(a + 0x0123);
    }
}
BENCHMARK(BM_Movexyz);

void BM_WordMultiplies(benchmark::State &state)
{
    uint16_t a = 0;
    int16_t v = 1234;
    for (auto _ : state) {
        benchmark::DoNotOptimize(trig2_sinewordmult(v, a));
        benchmark::DoNotOptimize(trig2_cosinewordmult(v, a));
        // The product is computed as int: at most 32,768 x 1000 in size, which fits 32 bits even
        // after v has wrapped.
        benchmark::DoNotOptimize(trig2_sinedwordmult(v * 1000, a));
        benchmark::DoNotOptimize(trig2_cosinedwordmult(v * 1000, a));
        a = (uint16_t)(a + 0x0321);
        v = (int16_t)(v + 77);
    }
}
BENCHMARK(BM_WordMultiplies);

void BM_Fractions(benchmark::State &state)
{
    uint32_t a = 100000, f = 0x1234;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MATH2_fraction(a, f));
        benchmark::DoNotOptimize(MATH2_longfraction(a, f));
        benchmark::DoNotOptimize(MATH2_ABoverC32((int32_t)a, 3000, 7));
        // Both operands grow without a limit and wrap as unsigned, which is well defined however
        // many iterations run.
        a += 977;
        f += 31;
    }
}
BENCHMARK(BM_Fractions);

}  // namespace
