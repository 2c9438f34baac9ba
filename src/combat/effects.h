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
// Advance and draw the particles in the effects pass; draw nothing until particles are drawn.
void Particle_UpdateWorldEffects(void);
void Particle_UpdateObjectEffects(void);

uint32_t Particle_SnapshotEffectId(const ParticleEffect *effect);
uint32_t Particle_SnapshotRecordId(const ParticleRecord *record);
int32_t Particle_SnapshotEffectPoint(const ParticleEffect *effect, int32_t *out_int, float *out_frac);
int32_t Particle_SnapshotRecordPoint(const ParticleRecord *record, int32_t *out_int, float *out_frac);

// One point of a warhead trail, newest first on its emitter.
struct ObjectTrailPoint {
    float pos[3];
    int32_t birthTime;       // g_gameTime when laid
    float ageFraction;       // grows by the elapsed time over maxAge at every update
    float fade;              // (now - birthTime) x pointFade
    ObjectTrailPoint *next;  // the next older point, or the next free one
    int32_t exactPos[3];     // pos in integer world units
};
static_assert(sizeof(void *) != 8 || sizeof(ObjectTrailPoint) == 48, "trail point layout");

// One trail of one object (the slot's trails list in its render state).
struct ObjectTrailEmitter {
    int32_t maxAge;  // ticks after which a point ends the trail
    float invMaxAge;
    uint16_t ownerSlot;
    ObjectTrailPoint *points;  // newest first
    float width;
    int32_t lastUpdateTime;
    float taper;  // width x (1 + taper x age fraction)
    float fadeStart, fadeRate;
    uint16_t frameCount, animTexture;
    int32_t animTicks;
    float animCycles;
    int32_t spawnOffset;  // along the move direction, -300: behind the warhead
    uint32_t colour;      // ARGB
    void *frame;          // the drawn frame's SpriteTexLevelImage
    int32_t texture;      // texture object type
    float pointFade;
    int32_t renderFlags;
    int32_t kind;  // 0-7
    uint16_t pointCount;
    ObjectTrailEmitter *next;  // the object's next trail, or the next free emitter
};
static_assert(sizeof(void *) != 8 || sizeof(ObjectTrailEmitter) == 104, "trail emitter layout");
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
