// Particle effects: pools with their snapshot mirror, the 13 types, update, drawing and lights.
// Object trails: what the snapshot reads of them.
#pragma once

#include <stdint.h>

struct ParticleEffect;
struct ParticleRecord;

// The constant looks of one of the 13 templates, built at flight start.
struct ParticleEffectTemplate {
    float accelScale;
    float drag;         // velocity damping per second
    float invLifetime;  // 1 / lifetime: colour and animation rate per tick
    float speed, speedSpread;
    float startColour[4], colourSpread[4], endColour[4];  // alpha, red, green, blue
    float size, sizeGrowth, sizeSpread;
    int32_t lifetime;   // a record's life in ticks
    int32_t ageSpread;  // a new record starts at a random age below it (0: always 0)
    uint16_t textureId;
    uint16_t sizeScale;
    const void *texture[2];  // the frame descriptor current when the template was built
    int32_t renderFlags;
    int32_t spreadOnEnd;
};
static_assert(sizeof(void *) != 8 || sizeof(ParticleEffectTemplate) == 120, "template layout");

struct ParticleRecord {
    float pos[3];     // world units, or the owner's frame for object-space effects
    uint32_t colour;  // ARGB
    float size;
    float vel[3];  // units per second
    int16_t age;   // ticks since emission
    ParticleEffect *children;
    ParticleRecord *next;
};
static_assert(sizeof(void *) != 8 || sizeof(ParticleRecord) == 56, "record layout");

struct ParticleRecordBlock {
    ParticleRecord *records;
    ParticleRecordBlock *next;
};

typedef void (*ParticleEmitCallback)(ParticleRecord *record, ParticleEffect *effect);
typedef void (*ParticleExpireCallback)(ParticleRecord *record);

struct ParticleEffect {
    ParticleRecord *freeRecords;
    ParticleRecord *recordBase;
    ParticleRecord *liveRecords;  // newest first
    int32_t liveCount, capacity;
    const ParticleEffectTemplate *tmpl;
    uint16_t frameCount;  // 0: the template's texture, not animated
    uint16_t textureId;   // the texture type animated per record
    float animCycles;
    int32_t type;       // 0-12
    int32_t blockSize;  // 0 blocks of 100, 1 of 50, 2 of 25
    ParticleRecordBlock *recordBlock;
    uint16_t ownerSlot;  // 0xFFFF for world and child effects
    ParticleRecord *parentRecord;
    ParticleEmitCallback onEmit;
    ParticleExpireCallback onExpire;
    uint16_t worldSpace;  // 1: world coordinates facing the camera; 0: the owner's frame
    int32_t lastUpdateTime;
    int32_t elapsed;
    int32_t lifetime;                                  // ticks, -1 unlimited
    int32_t emitPeriod;                                // ticks, -1 unlimited
    float pitchBase, pitchSpread, yawBase, yawSpread;  // radians
    float emitPerPass;
    float accel[3];
    float startColour[4], colourRate[4];
    float origin[3];
    float offset[3];
    float drift[3];
    float inherit;
    int32_t ringEmit;
    float ringRadius;
    int32_t stretched;
    ParticleEffect *next;
};
static_assert(sizeof(void *) != 8 || sizeof(ParticleEffect) == 240, "effect layout");

// The mirror of an effect or record for the snapshot: a stable id and, for world-space
// particles, a precise position as a whole part plus a fraction carried at +-1,024.
struct ParticleModernState {
    int32_t snapshotId;  // never 0 once assigned
    int32_t wholeX, wholeY, wholeZ;
    float fracX, fracY, fracZ;
    uint8_t valid;
    uint16_t subTicks;  // effects: ticks towards the next 8-tick emission boundary
};
static_assert(sizeof(ParticleModernState) == 32, "mirror layout");

enum {
    PARTICLE_EFFECTS = 36,
    PARTICLE_TYPES = 13,
    PARTICLE_BLOCKS_25 = 30,
    PARTICLE_BLOCKS_50 = 15,
    PARTICLE_BLOCKS_100 = 50,
    PARTICLE_RECORDS_25 = 750,
    PARTICLE_RECORDS_50 = 750,
    PARTICLE_RECORDS_100 = 5000,
};

extern ParticleEffectTemplate g_particleEffectTemplates[PARTICLE_TYPES];
extern ParticleEffect g_particleEffectPool[PARTICLE_EFFECTS];
extern ParticleEffect *g_particleEffectFreeList;
extern ParticleRecord g_particleRecordPool25[PARTICLE_RECORDS_25];
extern ParticleRecord g_particleRecordPool50[PARTICLE_RECORDS_50];
extern ParticleRecord g_particleRecordPool100[PARTICLE_RECORDS_100];
extern ParticleRecordBlock g_particleAuxBlockPool25[PARTICLE_BLOCKS_25];
extern ParticleRecordBlock g_particleAuxBlockPool50[PARTICLE_BLOCKS_50];
extern ParticleRecordBlock g_particleAuxBlockPool100[PARTICLE_BLOCKS_100];
extern ParticleRecordBlock *g_particleAuxBlockFreeList25;
extern ParticleRecordBlock *g_particleAuxBlockFreeList50;
extern ParticleRecordBlock *g_particleAuxBlockFreeList100;
extern ParticleModernState g_particleEffectModern[PARTICLE_EFFECTS];
extern ParticleModernState g_particleRecordModern25[PARTICLE_RECORDS_25];
extern ParticleModernState g_particleRecordModern50[PARTICLE_RECORDS_50];
extern ParticleModernState g_particleRecordModern100[PARTICLE_RECORDS_100];
extern int32_t g_particleSnapshotNextId;  // the last id handed out; ids skip 0

// Effects that belong to no object, newest first.
extern ParticleEffect *g_worldParticleEffects;
extern float g_particleDeltaScale;  // the frame's ticks in seconds

// Pools. Nothing here allocates memory; a refusal leaves the pools as they were. The reset
// gives every effect back, the world list included.
void Particle_ResetPools(void);
ParticleEffect *Particle_AllocEffect(int32_t type);
ParticleRecord *Particle_AllocRecord(ParticleEffect *effect);
// The release functions do not unlink the effect from its list: the caller does.
void Particle_FreeEffect(ParticleEffect *effect);
void Particle_FreeEffectWithChildren(ParticleEffect *effect);
void Particle_FreeEffectListWithChildren(ParticleEffect *first);
void Particle_FreeObjectEffects(int32_t slot);
void Particle_FreeAllEffects(void);
// Mirror accessors; foreign pointers (outside the pools or off a record boundary) answer 0 or null.
ParticleModernState *Particle_ModernRecordState(const ParticleRecord *record);
int32_t Particle_SnapshotEffectId(const ParticleEffect *effect);
int32_t Particle_SnapshotRecordId(const ParticleRecord *record);
int32_t Particle_SnapshotEffectPoint(const ParticleEffect *effect, int32_t *out_whole, float *out_frac);
int32_t Particle_SnapshotRecordPoint(const ParticleRecord *record, int32_t *out_whole, float *out_frac);
ParticleModernState *Particle_SetWorldEffectPreciseOrigin(ParticleEffect *effect, const int32_t *position);

// Creation; null when effects are off (all types but 10) or the pools are exhausted.
ParticleEffect *Particle_AttachEffectToObject(int32_t type, int32_t slot, const float offset[3],
                                              const float direction[3]);
ParticleEffect *Particle_CreateWorldEffect(int32_t type, const float position[3], const float drift[3]);
void Particle_SpawnChildEffectOnRecord(ParticleRecord *record, ParticleEffect *effect);
void Particle_SpawnTransientObjectFromRecord(ParticleRecord *record);

// One effect's step of the effects pass (combat/fx/particle_draw.h): ages its records by
// g_elapsedTicks and emits. Looks draw from GameRand2 only.
void Particle_UpdateEffect(ParticleEffect *effect);
// The slots whose effects the passes walk: the active region's, up to its static end inside the table.
void Particle_ObjectEffectSlots(int32_t *start, int32_t *end);
// A float world position as a whole unit: truncated, saturated, NaN 0.
int32_t Particle_TruncClamped(float v);

// At flight start: empties the world list, resets the pools and builds the 13 templates.
void Particle_InitEffectTemplates(void);
void Particle_InitEffectType(ParticleEffect *effect, int32_t type);

// Unit draws of GameRand2: -1 to 1 and 0 to 0.99999988.
double Particle_RandSignedUnitFloat(void);
double Particle_RandUnitFloat(void);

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

// The settings' effect switches.
extern uint8_t g_hitEffectsEnabled;
extern int32_t g_particleEffectsEnabled;
extern int32_t g_trailsEnabled;
