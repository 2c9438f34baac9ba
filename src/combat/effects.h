// Particle effects and object trails: what the snapshot reads of them.
#pragma once

#include <stdint.h>

// Template bit: the effect's particles are drawn stretched along their motion.
enum { PARTICLE_TEMPLATE_STRETCHED = 0x1 };

struct ParticleTemplate {
    uint16_t base_size;
    float frame_rate;
    uint16_t texture;
    uint32_t flags;
};

struct ParticleEffect;

struct ParticleRecord {
    float position[3];
    uint32_t colour;  // ARGB
    float scale;
    int16_t age;
    float velocity[3];
    ParticleEffect *child;  // an effect hanging off this particle, or null
    ParticleRecord *next;
};

struct ParticleEffect {
    ParticleRecord *particles;
    int32_t record_count;
    int32_t has_children;  // nonzero when particle records may carry child effects
    int32_t type;          // 0-12
    int16_t animation_frames;
    uint16_t texture_override;  // 0 uses the template's texture
    float rate;
    const ParticleTemplate *tmpl;
    int16_t has_mirror;  // positions are mirrored for the snapshot in full precision
    int16_t second_phase;
    float world_position[3];
    float local_offset[3];
    ParticleEffect *next;
};

// Pools of effects and records; their members have snapshot ids (index + 1) and mirrors.
enum { PARTICLE_EFFECT_POOL = 64, PARTICLE_RECORD_POOL = 4096 };

struct ParticleMirror {
    uint8_t valid;
    int32_t position_int[3];
    float position_frac[3];
};

extern ParticleEffect g_particleEffectPool[PARTICLE_EFFECT_POOL];
extern ParticleRecord g_particleRecordPool[PARTICLE_RECORD_POOL];
extern ParticleMirror g_particleEffectMirrors[PARTICLE_EFFECT_POOL];
extern ParticleMirror g_particleRecordMirrors[PARTICLE_RECORD_POOL];

// Effects that belong to no object.
extern ParticleEffect *g_worldParticleEffects;
// Advance and draw the particles and trails in the effects pass; draw nothing until particles
// and trails are drawn.
void Particle_UpdateWorldEffects(void);
void Particle_UpdateObjectEffects(void);
void ObjectTrail_RenderObjectTrails(void);

uint32_t Particle_SnapshotEffectId(const ParticleEffect *effect);
uint32_t Particle_SnapshotRecordId(const ParticleRecord *record);
int32_t Particle_SnapshotEffectPoint(const ParticleEffect *effect, int32_t *out_int, float *out_frac);
int32_t Particle_SnapshotRecordPoint(const ParticleRecord *record, int32_t *out_int, float *out_frac);

struct ObjectTrailPoint {
    int32_t position[3];
    int32_t spawn_time;
    float age;
    float texture_v;
};

struct ObjectTrailEmitter {
    uint8_t kind;
    int16_t texture;
    uint32_t colour;
    float width, bias, fade_start, fade_end;
    uint32_t value;
    ObjectTrailPoint *points;  // oldest first
    int32_t point_count;
    ObjectTrailEmitter *next;
};

void RenderBatch_FreeDataPoolsThunk(void);
int32_t Debris_InitRubbleModelTables(void);
void Particle_InitEffectTemplates(void);

// A random float between -1 and 1 from one GameRand2 draw.
float Particle_RandSignedUnitFloat(void);
// Attaches a particle effect of the type to the object at a point of its model (x, -z, y axes),
// facing `direction`. Until particle effects are built: notes the call for tests.
void Particle_AttachEffectToObject(int32_t type, int32_t slot, const float position[3], const float direction[3]);

// The settings' effect switches.
extern uint8_t g_hitEffectsEnabled;
extern int32_t g_particleEffectsEnabled;
extern int32_t g_trailsEnabled;
