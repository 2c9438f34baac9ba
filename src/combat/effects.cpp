#include "combat/effects.h"

#include "flight/flight_trace.h"
#include "host/runtime/random.h"

#include <string.h>

ParticleEffect g_particleEffectPool[PARTICLE_EFFECT_POOL];
ParticleRecord g_particleRecordPool[PARTICLE_RECORD_POOL];
ParticleMirror g_particleEffectMirrors[PARTICLE_EFFECT_POOL];
ParticleMirror g_particleRecordMirrors[PARTICLE_RECORD_POOL];
ParticleEffect *g_worldParticleEffects;

// Index + 1 of a pointer into the pool, 0 for any other pointer.
template <typename T, int N>
static uint32_t pool_id(const T (&pool)[N], const T *item)
{
    if (item < pool || item >= pool + N) return 0;
    return (uint32_t)(item - pool) + 1;
}

static int32_t mirror_point(const ParticleMirror *mirrors, uint32_t id, int32_t *out_int, float *out_frac)
{
    if (!id || !mirrors[id - 1].valid) return 0;
    memcpy(out_int, mirrors[id - 1].position_int, sizeof mirrors[0].position_int);
    memcpy(out_frac, mirrors[id - 1].position_frac, sizeof mirrors[0].position_frac);
    return 1;
}

uint32_t Particle_SnapshotEffectId(const ParticleEffect *effect) { return pool_id(g_particleEffectPool, effect); }

uint32_t Particle_SnapshotRecordId(const ParticleRecord *record) { return pool_id(g_particleRecordPool, record); }

int32_t Particle_SnapshotEffectPoint(const ParticleEffect *effect, int32_t *out_int, float *out_frac)
{
    return mirror_point(g_particleEffectMirrors, Particle_SnapshotEffectId(effect), out_int, out_frac);
}

int32_t Particle_SnapshotRecordPoint(const ParticleRecord *record, int32_t *out_int, float *out_frac)
{
    return mirror_point(g_particleRecordMirrors, Particle_SnapshotRecordId(record), out_int, out_frac);
}

// No debris yet: loads no rubble models.
int32_t Debris_InitRubbleModelTables(void) { return 0; }
// Does nothing until particles are built.
void Particle_InitEffectTemplates(void) {}

float Particle_RandSignedUnitFloat(void) { return 2.0f * ((float)(GameRand2() & 0xFFFF) * 1.525902e-05f) - 1.0f; }

void Particle_AttachEffectToObject(int32_t, int32_t, const float *, const float *)
{
    FlightTrace_Note("Particle_AttachEffectToObject");
}

uint8_t g_hitEffectsEnabled = 1;
int32_t g_particleEffectsEnabled = 1;
int32_t g_trailsEnabled = 1;

// Notes the call for tests until particles are drawn.
void Particle_UpdateWorldEffects(void) { FlightTrace_Note("Particle_UpdateWorldEffects"); }
// Notes the call for tests until particles are drawn.
void Particle_UpdateObjectEffects(void) { FlightTrace_Note("Particle_UpdateObjectEffects"); }
