// Particle effects' hot paths: one frame's update and draw of the world list with every one of
// the 36 effects holding a full block of live records (as many as the pools can hand out to 36
// effects), at the classic 8-tick step and at high-rate stepping; and the per-object point-light
// build from a full scene list of 128 lights over 64 visible objects.
#include <benchmark/benchmark.h>

#define FLIGHT_WORLD_NO_GTEST
#include "combat/effects.h"
#include "combat/fx/particle_draw.h"
#include "flight/flight_light.h"
#include "support/flight_world.h"

namespace {

// 36 world effects of type 1 (100 records each), every record live; their records never age out
// during the run.
void fill_pools(void)
{
    flight_world::open_world();
    g_particleEffectsEnabled = 1;
    Particle_InitEffectTemplates();
    g_particleEffectTemplates[11].lifetime = 30000;
    for (int32_t i = 0; i < PARTICLE_EFFECTS; i++) {
        const float at[3] = {1000.0f * (float)i, 0.0f, 500.0f};
        ParticleEffect *e = Particle_CreateWorldEffect(1, at, nullptr);
        if (!e) return;
        while (ParticleRecord *r = Particle_AllocRecord(e)) {
            r->vel[0] = 10.0f, r->vel[1] = 5.0f, r->age = 0, r->size = 1.0f;
        }
    }
}

int32_t live_records(void)
{
    int32_t n = 0;
    for (const ParticleEffect *e = g_worldParticleEffects; e; e = e->next) n += e->liveCount;
    return n;
}

void rejuvenate(void)
{
    for (ParticleEffect *e = g_worldParticleEffects; e; e = e->next)
        for (ParticleRecord *r = e->liveRecords; r; r = r->next) r->age = 0;
}

void BM_UpdateFullPools(benchmark::State &state)
{
    const int32_t step = (int32_t)state.range(0);
    fill_pools();
    QorModernFlightTiming_Configure(step);
    QorModernFlightTiming_BeginSession(1);
    g_elapsedTicks = (uint16_t)step;
    state.counters["records"] = live_records();
    int32_t frames = 0;
    for (auto _ : state) {
        Particle_UpdateWorldEffects();
        // Kept alive: the ages start over long before they would end the records or wrap.
        if (++frames == 1000) rejuvenate(), frames = 0;
    }
    if (live_records() < 3000) state.SkipWithError("the pools were not kept full");
    Particle_InitEffectTemplates();
    flight_world::reset_globals();
}
BENCHMARK(BM_UpdateFullPools)->Arg(8)->Arg(4);

void BM_BuildObjectPointLights(benchmark::State &state)
{
    flight_world::open_world();
    g_localLightsLevel = 2;
    FlightLight_ClearScenePointLights();
    for (int32_t i = 0; i < FLIGHT_MAX_SCENE_POINT_LIGHTS; i++) {
        FlightPointLight l = {};
        l.x = (i % 16) * 4000, l.y = (i / 16) * 4000;
        l.intensity = 100.0f, l.range = 6000, l.alpha = l.red = l.blue = l.green = 1.0f;
        FlightLight_AppendScenePointLight(&l);
    }
    for (int32_t s = 0; s < 64; s++) {
        flight_world::place(s, 4, 0, (s % 8) * 8000, (s / 8) * 4000, 0);
        flight_world::give_mobile(s);
    }
    int32_t lit = 0;
    for (auto _ : state) {
        for (int32_t s = 0; s < 64; s++) {
            FlightLight_BuildObjectPointLights(s);
            lit += g_objectPointLightCount;
        }
    }
    benchmark::DoNotOptimize(lit);
    g_objectPointLightCount = 0;
    FlightLight_ClearScenePointLights();
    flight_world::reset_globals();
}
BENCHMARK(BM_BuildObjectPointLights);

}  // namespace
