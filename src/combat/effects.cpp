/*
 * Runs particle effects on fixed pools: an effect borrows one block of records, emits records from
 * it and gives the block back when freed. Particle_InitEffectTemplates must come first, since it
 * links the free lists and builds the templates that Particle_InitEffectType reads. Effects hang
 * in lists from the world head, an object's render state or a parent record, and
 * Particle_UpdateEffect ages the live records before it emits new ones. Beside the float
 * positions, a parallel set of states holds each point as a whole number plus a fraction, from
 * which the snapshot functions read. Random values here come from GameRand2, and even discarded
 * draws belong to the sequence.
 */
#include "combat/effects.h"

#include <math.h>
#include <string.h>

#include "classic_render/render_state.h"
#include "classic_render/renderer.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_trace.h"
#include "gamedata/model/model_type.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/debug.h"
#include "host/runtime/random.h"
#include "host/runtime/sim_math.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"

ParticleEffectTemplate g_particleEffectTemplates[PARTICLE_TYPES];
ParticleEffect g_particleEffectPool[PARTICLE_EFFECTS];
ParticleEffect *g_particleEffectFreeList;
ParticleRecord g_particleRecordPool25[PARTICLE_RECORDS_25];
ParticleRecord g_particleRecordPool50[PARTICLE_RECORDS_50];
ParticleRecord g_particleRecordPool100[PARTICLE_RECORDS_100];
ParticleRecordBlock g_particleAuxBlockPool25[PARTICLE_BLOCKS_25];
ParticleRecordBlock g_particleAuxBlockPool50[PARTICLE_BLOCKS_50];
ParticleRecordBlock g_particleAuxBlockPool100[PARTICLE_BLOCKS_100];
ParticleRecordBlock *g_particleAuxBlockFreeList25;
ParticleRecordBlock *g_particleAuxBlockFreeList50;
ParticleRecordBlock *g_particleAuxBlockFreeList100;
// These four arrays run parallel to the effect and record pools: item i of a pool has its state at
// index i. They must keep the same lengths as their pools.
ParticleModernState g_particleEffectModern[PARTICLE_EFFECTS];
ParticleModernState g_particleRecordModern25[PARTICLE_RECORDS_25];
ParticleModernState g_particleRecordModern50[PARTICLE_RECORDS_50];
ParticleModernState g_particleRecordModern100[PARTICLE_RECORDS_100];
int32_t g_particleSnapshotNextId;
ParticleEffect *g_worldParticleEffects;
// Seconds covered by the current update, set by Particle_UpdateEffect and read by age_record.
float g_particleDeltaScale;

uint8_t g_hitEffectsEnabled = 1;
int32_t g_particleEffectsEnabled = 1;
int32_t g_trailsEnabled = 1;

static const float TICK_SECONDS = 0.004237288f;  // 1 / 236
// Eight ticks of 1/236 second, the length of one emission pass at high rate.
static const float HIGH_RATE_PASS_SECONDS = 0.033898305f;
static const float TWO_PI = 6.2831845f;
static const float DEGREE = 0.017453291f;

// ---------------------------------------------------------------- pools and mirrors

// The three record-block pools, indexed by an effect's blockSize.
struct BlockPool {
    ParticleRecordBlock *descriptors;
    ParticleRecordBlock **freeList;
    int32_t blocks, perBlock;
    ParticleRecord *records;
    ParticleModernState *modern;
    int32_t recordCount;
};

// The order matters: blockSize 0 means blocks of 100, 1 blocks of 50 and 2 blocks of 25, as
// entered in s_typeValues.
static const BlockPool s_blockPools[3] = {
    {g_particleAuxBlockPool100, &g_particleAuxBlockFreeList100, PARTICLE_BLOCKS_100, 100, g_particleRecordPool100,
     g_particleRecordModern100, PARTICLE_RECORDS_100},
    {g_particleAuxBlockPool50, &g_particleAuxBlockFreeList50, PARTICLE_BLOCKS_50, 50, g_particleRecordPool50,
     g_particleRecordModern50, PARTICLE_RECORDS_50},
    {g_particleAuxBlockPool25, &g_particleAuxBlockFreeList25, PARTICLE_BLOCKS_25, 25, g_particleRecordPool25,
     g_particleRecordModern25, PARTICLE_RECORDS_25},
};

static const BlockPool *block_pool(int32_t block_size)
{
    return block_size >= 0 && block_size < 3 ? &s_blockPools[block_size] : nullptr;
}

// Index of a pointer into an array of n items of the given size, -1 when it is outside or
// off an item boundary (addresses compared as integers, so any pointer is safe to ask about).
static int32_t member_index(const void *item, const void *base, int32_t n, size_t size)
{
    const uintptr_t a = (uintptr_t)item, b = (uintptr_t)base;
    if (!item || a < b) return -1;
    const uintptr_t off = a - b;
    if (off >= (uintptr_t)n * size || off % size) return -1;
    return (int32_t)(off / size);
}

// Finds the state by the effect's index in the pool, so an effect that does not live in the pool
// has none and callers must expect null.
static ParticleModernState *effect_state(const ParticleEffect *effect)
{
    const int32_t i = member_index(effect, g_particleEffectPool, PARTICLE_EFFECTS, sizeof(ParticleEffect));
    return i < 0 ? nullptr : &g_particleEffectModern[i];
}

// A record does not know which pool it came from, so the three pools are tried in turn by address.
ParticleModernState *Particle_ModernRecordState(const ParticleRecord *record)
{
    for (int32_t p = 0; p < 3; p++) {
        const BlockPool *bp = &s_blockPools[p];
        const int32_t i = member_index(record, bp->records, bp->recordCount, sizeof(ParticleRecord));
        if (i >= 0) return &bp->modern[i];
    }
    return nullptr;
}

static int32_t fresh_id(void)
{
    int32_t id = g_particleSnapshotNextId + 1;
    // Zero is skipped because the snapshot id functions return 0 for an item without a state.
    if (id == 0) id = 1;
    g_particleSnapshotNextId = id;
    return id;
}

static void split_axis(float v, int32_t *whole, float *frac)
{
    // Truncation is toward zero, so both parts have the same sign: -3.25 becomes -3 and -0.25. A
    // value outside the 32-bit range, or NaN, goes entirely into the fraction with a whole of 0,
    // which avoids an undefined conversion.
    const double d = (double)v;
    if (d >= -2147483648.0 && d <= 2147483647.0) {
        *whole = (int32_t)trunc(d);
        *frac = (float)(d - (double)*whole);
    } else {
        *whole = 0;
        *frac = v;
    }
}

static void split_point(ParticleModernState *m, const float v[3])
{
    split_axis(v[0], &m->wholeX, &m->fracX);
    split_axis(v[1], &m->wholeY, &m->fracY);
    split_axis(v[2], &m->wholeZ, &m->fracZ);
    m->valid = 1;
}

// Moves the whole part of a fraction beyond +-1,024 into the whole, unless that would overflow it.
static void carry_axis(int32_t *whole, float *frac)
{
    const float f = *frac;
    // Written as a negated test so that NaN leaves here too. A fraction of 1,500.75 moves 1,500
    // into the whole and keeps 0.75; one within the band stays as it is, because the two parts are
    // only meaningful as a sum.
    if (!(f > 1024.0f || f < -1024.0f)) return;
    const double t = trunc((double)f);
    // Keeps infinity and huge values away from the conversion to int64_t below.
    if (!(fabs(t) < 4294967296.0)) return;
    const int64_t w = (int64_t)*whole + (int64_t)t;
    if (w < INT32_MIN || w > INT32_MAX) return;
    *whole = (int32_t)w;
    *frac = (float)((double)f - t);
}

static void add_and_carry(ParticleModernState *m, const float d[3])
{
    m->fracX += d[0];
    m->fracY += d[1];
    m->fracZ += d[2];
    carry_axis(&m->wholeX, &m->fracX);
    carry_axis(&m->wholeY, &m->fracY);
    carry_axis(&m->wholeZ, &m->fracZ);
}

static int32_t copy_point(const ParticleModernState *m, int32_t *out_whole, float *out_frac)
{
    // On failure the output arrays are left untouched, so the caller has to test the result before
    // using them.
    if (!m || !m->valid) return 0;
    out_whole[0] = m->wholeX, out_whole[1] = m->wholeY, out_whole[2] = m->wholeZ;
    out_frac[0] = m->fracX, out_frac[1] = m->fracY, out_frac[2] = m->fracZ;
    return 1;
}

int32_t Particle_SnapshotEffectId(const ParticleEffect *effect)
{
    const ParticleModernState *m = effect_state(effect);
    return m ? m->snapshotId : 0;
}

int32_t Particle_SnapshotRecordId(const ParticleRecord *record)
{
    const ParticleModernState *m = Particle_ModernRecordState(record);
    return m ? m->snapshotId : 0;
}

int32_t Particle_SnapshotEffectPoint(const ParticleEffect *effect, int32_t *out_whole, float *out_frac)
{
    return copy_point(effect_state(effect), out_whole, out_frac);
}

int32_t Particle_SnapshotRecordPoint(const ParticleRecord *record, int32_t *out_whole, float *out_frac)
{
    return copy_point(Particle_ModernRecordState(record), out_whole, out_frac);
}

// Replaces the stored point with exact integers. A float holds whole numbers exactly only up to
// 16,777,216, so a point split from the float origin can be off by several units far out. The
// effect's float origin is not changed, and a null position just returns the state.
ParticleModernState *Particle_SetWorldEffectPreciseOrigin(ParticleEffect *effect, const int32_t *position)
{
    ParticleModernState *m = effect_state(effect);
    if (!m || !position) return m;
    m->wholeX = position[0], m->wholeY = position[1], m->wholeZ = position[2];
    m->fracX = m->fracY = m->fracZ = 0.0f;
    m->valid = 1;
    return m;
}

// Rebuilds every free list from scratch without running any callbacks. Pointers to effects or
// records obtained earlier must not be used afterwards. The lists in the objects' render states
// are not touched here.
void Particle_ResetPools(void)
{
    g_worldParticleEffects = nullptr;  // every effect of the list goes back to the pools
    for (int32_t p = 0; p < 3; p++) {
        const BlockPool *bp = &s_blockPools[p];
        for (int32_t i = 0; i < bp->blocks; i++) {
            // Block i owns the records from i * perBlock onward: in the pool of 25, block 2 starts
            // at record 50.
            bp->descriptors[i].records = &bp->records[i * bp->perBlock];
            bp->descriptors[i].next = i + 1 < bp->blocks ? &bp->descriptors[i + 1] : nullptr;
        }
        *bp->freeList = &bp->descriptors[0];
    }
    for (int32_t i = 0; i < PARTICLE_EFFECTS; i++) {
        ParticleEffect *e = &g_particleEffectPool[i];
        e->next = i + 1 < PARTICLE_EFFECTS ? &g_particleEffectPool[i + 1] : nullptr;
        e->tmpl = nullptr;
        e->recordBase = nullptr;
        e->recordBlock = nullptr;
    }
    g_particleEffectFreeList = &g_particleEffectPool[0];
}

// Takes an effect and a record block together or neither. The type is initialised between the two
// steps because it sets blockSize, which picks the pool, and capacity. The result is in no list
// yet; the caller links it. Null means that one of the pools is exhausted.
ParticleEffect *Particle_AllocEffect(int32_t type)
{
    ParticleEffect *e = g_particleEffectFreeList;
    if (!e) return nullptr;
    g_particleEffectFreeList = e->next;
    ParticleModernState *m = effect_state(e);
    if (m) {
        // A new id per allocation lets a reader of snapshots tell a reused pool slot from the
        // effect that held it before.
        m->snapshotId = fresh_id();
        m->valid = 0;
        m->subTicks = 0;
    }
    e->next = nullptr;
    if (type >= 0 && type < PARTICLE_TYPES) Particle_InitEffectType(e, type);
    const BlockPool *bp = block_pool(e->blockSize);
    if (!bp) DebugPrintf("BADBADMORE\n");
    ParticleRecordBlock *d = bp ? *bp->freeList : nullptr;
    if (!d) {
        // Refused: the effect goes back untouched by any block.
        e->next = g_particleEffectFreeList;
        // The type was already initialised at this point, so a refused effect has still used its
        // random draws.
        g_particleEffectFreeList = e;
        return nullptr;
    }
    *bp->freeList = d->next;
    e->recordBlock = d;
    e->recordBase = d->records;
    // A type never asks for more than its block holds; a larger count would run into the next block.
    if (e->capacity > bp->perBlock) e->capacity = bp->perBlock;
    if (e->capacity < 0) e->capacity = 0;
    // Only the first `capacity` records are chained; the rest of the block stays unused while this
    // effect holds it.
    for (int32_t i = 0; i < e->capacity; i++) {
        d->records[i].next = i + 1 < e->capacity ? &d->records[i + 1] : nullptr;
        d->records[i].children = nullptr;
    }
    e->freeRecords = e->capacity > 0 ? e->recordBase : nullptr;
    e->liveRecords = nullptr;
    e->liveCount = 0;
    return e;
}

// Moves a record from the effect's free list to the front of its live list. Position, velocity,
// age, colour and size still hold old values, which emit_record overwrites. Null means the effect
// is full.
ParticleRecord *Particle_AllocRecord(ParticleEffect *effect)
{
    if (!effect || effect->liveCount >= effect->capacity || !effect->freeRecords) return nullptr;
    ParticleRecord *r = effect->freeRecords;
    effect->freeRecords = r->next;
    ParticleModernState *m = Particle_ModernRecordState(r);
    if (m) {
        m->snapshotId = fresh_id();
        // Marks the stored point as unset, so a snapshot cannot report the position of the
        // record's former use.
        m->valid = 0;
    }
    r->next = effect->liveRecords;
    effect->liveRecords = r;
    effect->liveCount++;
    r->children = nullptr;
    return r;
}

// Does not unlink the effect from the list it hangs in, and overwrites `next` with the free-list
// link. A caller must therefore unlink it, or save `next`, beforehand. The block goes back to the
// pool chosen by blockSize, so that value must not change between allocation and freeing.
void Particle_FreeEffect(ParticleEffect *effect)
{
    if (!effect) return;
    if (effect->recordBlock) {
        const BlockPool *bp = block_pool(effect->blockSize);
        if (bp) {
            effect->recordBlock->next = *bp->freeList;
            *bp->freeList = effect->recordBlock;
        } else {
            DebugPrintf("BADBADBAD\n");
        }
    }
    effect->recordBase = nullptr;
    effect->recordBlock = nullptr;
    // The records went back with the block: nothing may walk them through this effect again.
    effect->liveRecords = nullptr;
    effect->freeRecords = nullptr;
    effect->liveCount = 0;
    effect->next = g_particleEffectFreeList;
    g_particleEffectFreeList = effect;
}

static void free_record_children(ParticleRecord *r)
{
    ParticleEffect *c = r->children;
    // Detached before freeing, so the record no longer points at effects that are on the free
    // list.
    r->children = nullptr;
    Particle_FreeEffectListWithChildren(c);
}

// Child effects arise only from onEmit, so the records are walked only for an effect with a
// callback. The recursion through free_record_children is shallow: the one emit callback set here
// creates type 9 effects, which have none themselves. Live records also run onExpire here, before
// their block goes back.
void Particle_FreeEffectWithChildren(ParticleEffect *effect)
{
    if (!effect) return;
    if (effect->onEmit || effect->onExpire) {
        for (ParticleRecord *r = effect->liveRecords; r; r = r->next) {
            free_record_children(r);
            if (effect->onExpire) effect->onExpire(r);
        }
    }
    Particle_FreeEffect(effect);
}

void Particle_FreeEffectListWithChildren(ParticleEffect *first)
{
    while (first) {
        // Read first, because freeing the effect reuses its `next` field for the free list.
        ParticleEffect *next = first->next;
        Particle_FreeEffectWithChildren(first);
        first = next;
    }
}

void Particle_FreeObjectEffects(int32_t slot)
{
    ObjectRenderState *rs = RenderState_ForSlot(slot);
    if (!rs) return;
    ParticleEffect *list = rs->effects;
    rs->effects = nullptr;
    Particle_FreeEffectListWithChildren(list);
}

// Gives a half-open slot range, cut to the object table: the start is at least 0 and the end at
// most the slot count. The end may lie at or below the start, in which case loops over it do
// nothing.
void Particle_ObjectEffectSlots(int32_t *start, int32_t *end)
{
    *start = g_activeRegionObjectSlotStart > 0 ? g_activeRegionObjectSlotStart : 0;
    *end = g_regionStaticObjectSlotEnd < g_objectTableSlotCount ? g_regionStaticObjectSlotEnd : g_objectTableSlotCount;
}

// Covers the world list and the objects of the range given by Particle_ObjectEffectSlots; effects
// on objects outside that range stay.
void Particle_FreeAllEffects(void)
{
    ParticleEffect *list = g_worldParticleEffects;
    g_worldParticleEffects = nullptr;
    Particle_FreeEffectListWithChildren(list);
    int32_t start, end;
    Particle_ObjectEffectSlots(&start, &end);
    for (int32_t slot = start; slot < end; slot++) Particle_FreeObjectEffects(slot);
}

// ---------------------------------------------------------------- draws

double Particle_RandSignedUnitFloat(void)
{
    // The factor is about 1/65535, so u runs from 0 to a hair under 1 and the result from -1 to
    // just under 1.
    const float u = (float)(GameRand2() & 0xFFFF) * 1.525902e-05f;
    return (double)(2.0f * u - 1.0f);
}

double Particle_RandUnitFloat(void) { return (double)((float)(GameRand2() & 0xFFFF) * 1.525902e-05f); }

static float draw_s(void) { return (float)Particle_RandSignedUnitFloat(); }

// ---------------------------------------------------------------- templates and types

struct TemplateValues {
    uint16_t textureId;
    uint16_t frame;
    float k;
    float speed, speedSpread;
    float start[4], spread[4], end[4];
    float size, sizeSpread, growth;
    int32_t lifetime, ageSpread;
    float drag;
    int32_t flags;
};

static const TemplateValues s_templateValues[PARTICLE_TYPES] = {
    {547, 0, 512, 0.85f, 0.15f, {1, 1, 1, 1}, {0}, {1, 1, 1, 1}, 0.005f, 0, 0, 708, 236, 0.005f, 36754},
    {237,
     1,
     512,
     30,
     20,
     {0.8f, 0.9f, 0.6f, 0.2f},
     {0.15f, 0.1f, 0.25f, 0.15f},
     {0, 0.2f, 0.2f, 0.2f},
     0.085f,
     0,
     0.0005084746f,
     157,
     0,
     0,
     36754},
    {277,
     1,
     1664,
     0.5f,
     0.03f,
     {1, 0.8f, 0.8f, 0.8f},
     {0, 0.2f, 0.2f, 0.2f},
     {0, 0, 0, 0},
     0.001f,
     0,
     2.5423728e-06f,
     393,
     275,
     0.04f,
     36752},
    {233, 2, 512, 30, 15, {1, 1, 1, 1}, {0}, {0.5f, 1, 1, 1}, 0.95f, 0.3f, 0, 236, 39, 0.012f, 36754},
    {267, 5, 2560, 40, 20, {1, 1, 0.7f, 0}, {0}, {0.8f, 0, 0, 0}, 0.075f, 0, 0, 629, 157, 0.0025f, 36754},
    {544, 1, 512, 80, 40, {1, 1, 1, 1}, {0}, {1, 1, 1, 1}, 1.4f, 0.6f, 0, 393, 39, 0.3f, 36754},
    {233, 1, 1024, 30, 10, {1, 1, 1, 1}, {0}, {1, 1, 1, 1}, 2, 1, 0, 236, 157, 0.009f, 3986},
    {237,
     1,
     512,
     12.5f,
     3.5f,
     {1, 1, 0.7f, 0.2f},
     {0},
     {0.1f, 0.5f, 0, 0},
     0.25f,
     0,
     -0.0025423728f,
     78,
     15,
     0.02f,
     36754},
    {277, 1, 2664, 10, 4, {0.8f, 0.9f, 0, 0.9f}, {0}, {0.2f, 0, 0, 0}, 0.2f, 0, 9.533899e-06f, 236, 78, 0.0025f, 36754},
    {275,
     1,
     512,
     12.5f,
     3.5f,
     {1, 1, 1, 1},
     {0},
     {0, 0.75f, 0.75f, 0.75f},
     4.5f,
     0,
     -0.03177966f,
     78,
     15,
     0.02f,
     36754},
    {275, 1, 1024, 25, 7, {1, 1, 1, 1}, {0}, {0, 1, 1, 1}, 1.05f, 0, 0.0038135592f, 78, 0, 0.04f, 36754},
    {277,
     1,
     1664,
     40,
     5,
     {0.75f, 0.75f, 0.75f, 0.75f},
     {0, 0.25f, 0.25f, 0.25f},
     {0.2f, 0.2f, 0.2f, 0.2f},
     0.2f,
     0,
     0.0006355932f,
     157,
     0,
     0.04f,
     36752},
    {277, 1, 1664, 20, 5, {1, 0.2f, 0.8f, 1}, {0.2f, 0.2f, 0, 0}, {0, 0, 0.5f, 0}, 0.05f, 0, 0, 78, 15, 0.1f, 36754},
};

// Names each template once. The order can show in the texture frames: templates 3 and 6 may both
// select a frame of texture 233, but different ones, and the later selection comes last.
static const int32_t s_templateBuildOrder[PARTICLE_TYPES] = {3, 10, 2, 11, 0, 1, 5, 9, 4, 7, 8, 6, 12};

static void build_template(int32_t index)
{
    const TemplateValues *v = &s_templateValues[index];
    ParticleEffectTemplate *t = &g_particleEffectTemplates[index];
    // Leaves both texture entries empty for a template whose frame is 0 or whose texture id is out
    // of range.
    memset(t, 0, sizeof *t);
    t->textureId = v->textureId;
    // The smoke template picks one of four textures for the whole flight.
    if (index == 6) t->textureId = (uint16_t)(233 + (GameRand2() & 3));
    t->accelScale = 1.0f;
    t->drag = v->drag;
    t->lifetime = v->lifetime;
    t->invLifetime = 1.0f / (float)v->lifetime;
    t->speed = v->speed;
    t->speedSpread = v->speedSpread;
    memcpy(t->startColour, v->start, sizeof t->startColour);
    memcpy(t->colourSpread, v->spread, sizeof t->colourSpread);
    memcpy(t->endColour, v->end, sizeof t->endColour);
    t->size = v->size;
    t->sizeGrowth = v->growth;
    t->sizeSpread = v->sizeSpread;
    t->ageSpread = v->ageSpread;
    // For g_projScale 1,024 and k 512 the scale is 1,024. Results that do not fit 16 bits become
    // 0, since converting them would be undefined.
    const double scale = (double)g_projScale / 512.0 * (double)v->k;
    t->sizeScale = scale > 0.0 && scale < 65536.0 ? (uint16_t)scale : 0;
    if (v->frame != 0 && t->textureId < MODEL_TYPE_COUNT) {
        FeDiskIo_SelectTextureFrame(t->textureId, v->frame, 256);
        // Read directly after the frame is selected, so that the entry belongs to that frame.
        t->texture[0] = g_modelTypeTable[t->textureId].resource;
        if (index != 12) t->texture[1] = t->texture[0];
    }
    // 384 is bits 7 and 8, and every flag value in the table has both set, so the subtraction
    // clears exactly those two. A new table value without them would borrow from higher bits.
    t->renderFlags = g_bilinearEnabled == 1 ? v->flags : v->flags - 384;
    // With 0 here type_colour applies the random spread to the start colour and not to the end
    // colour.
    t->spreadOnEnd = 0;
}

// Must run before effects are created: type capacities are computed from template lifetimes, and
// those are 0 until the templates are built.
void Particle_InitEffectTemplates(void)
{
    Particle_ResetPools();
    for (int32_t i = 0; i < PARTICLE_TYPES; i++) build_template(s_templateBuildOrder[i]);
}

// Per type: template, block size, records per pass, lifetime, emit period, inherit, space.
struct TypeValues {
    int8_t tmpl;
    int8_t blockSize;  // 0 blocks of 100, 1 of 50, 2 of 25
    float perPass;
    // Counted in ticks. An emit period of -1 never stops emission. A child effect with a lifetime
    // of -1 is kept for as long as it has a free record.
    int32_t lifetime, emitPeriod;
    float pitchSpread, yawSpread;
    // The share of the emitter's motion that new records take over, from 0 for none to 1 for all
    // of it.
    float inherit;
    // When 0, records stay in coordinates relative to the emitter, with the origin at zero, and
    // get no precise point.
    uint16_t worldSpace;
};

static const float PI_6 = 0.52359873f, PI_2 = 1.5707961f;

// Indexed by effect type. Several lifetimes are the emit period plus the record lifetime, so that
// the last records can fade: type 9 has 394 + 78 = 472. The zero times of type 5 are filled in by
// type_angles, and the zero counts of types 0 and 8 are replaced by the capacity.
static const TypeValues s_typeValues[PARTICLE_TYPES] = {
    {3, 2, 0, 243, 15, TWO_PI, TWO_PI, 1.0f, 1},
    {11, 0, 2, -1, -1, PI_6, PI_6, 1.0f, 1},
    {2, 0, 4, 472, 78, 0.43633226f, 0.43633226f, 1.0f, 0},
    {10, 2, 2, -1, -1, 0, 0, 1.0f, 1},
    {0, 0, 15, 747, 47, 0, 0, 0.0f, 0},
    {1, 0, 5, 0, 0, 0, 0, 1.0f, 1},
    {5, 0, 10, 432, 39, TWO_PI, TWO_PI, 1.0f, 1},
    {9, 1, 3, 629, 551, TWO_PI, TWO_PI, 0.75f, 1},
    {4, 2, 0, 660, 31, TWO_PI, TWO_PI, 1.0f, 1},
    {7, 1, 5, 472, 394, TWO_PI, TWO_PI, 0.5f, 1},
    {12, 0, 20, 93, 15, TWO_PI, TWO_PI, 0.0f, 1},
    {6, 2, 0, 243, 15, PI_2, PI_2, 1.0f, 1},
    {8, 1, 1, -1, -1, TWO_PI, TWO_PI, 0.8f, 1},
};

static int32_t min_i(int32_t a, int32_t b) { return a < b ? a : b; }

static int32_t template_lifetime(int32_t t) { return g_particleEffectTemplates[t].lifetime; }

// Records of a type: those that fit its emit period (or the template's lifetime), at most its block.
static int32_t type_capacity(ParticleEffect *e, int32_t type)
{
    switch (type) {
        case 0: {
            // The first count is tested against the block and then drawn again.
            (void)(12 - (int32_t)trunc(Particle_RandSignedUnitFloat() * -5.0));
            // Gives 7 to 16 records: a draw of -1 yields 12 - 5 = 7, and one just under 1 yields
            // 12 + 4 = 16. The discarded draw above keeps later draws in step.
            return 12 - (int32_t)trunc(Particle_RandSignedUnitFloat() * -5.0);
        }
        case 1:
            return min_i(2 * template_lifetime(11), 100);
        case 2:
            return min_i(4 * template_lifetime(2), 100);
        case 3:
            // Two records per pass for 78 ticks would be 156, so the block size of 25 decides.
            return min_i(2 * template_lifetime(10), 25);
        case 4:
            return min_i((int32_t)(47.0f * 15.0f), 100);
        case 5:
            return min_i((int32_t)(157.0f * 5.0f), 100);
        case 6:
            // 39 ticks at 30 passes a second and 10 records a pass come to 49.6, which is cut to
            // 49.
            return min_i((int32_t)(39.0f * 30.0f * TICK_SECONDS * 10.0f), 100);
        case 7:
            return min_i(3 * template_lifetime(9), 50);
        case 8: {
            (void)((int32_t)trunc(Particle_RandUnitFloat()) + 1);
            // The draw stays below 1, so the truncated part is 0 and the effect holds a single
            // record.
            return (int32_t)trunc(Particle_RandUnitFloat()) + 1;
        }
        case 9:
            return min_i(5 * template_lifetime(7), 50);
        case 10:
            return min_i(20 * template_lifetime(12), 100);
        case 11: {
            (void)GameRand2();
            // The mask leaves 0 or 2, so the result is 3 or 5.
            return (int32_t)((GameRand2() & 2) + 3);
        }
        default:
            (void)e;
            return 50;
    }
}

static void animate_with(ParticleEffect *e, int32_t texture_type, float cycles_per_frame)
{
    e->textureId = (uint16_t)texture_type;
    // An id outside the model type table gives 0 frames, and with that 0 animation cycles.
    e->frameCount = texture_type > 0 && texture_type < MODEL_TYPE_COUNT ? g_modelTypeTable[texture_type].line : 0;
    e->animCycles = (float)e->frameCount * cycles_per_frame;
}

static void type_animation(ParticleEffect *e, int32_t type)
{
    e->frameCount = 0;
    e->textureId = 0;
    e->animCycles = 1.0f;
    switch (type) {
        case 0:
        case 11:
            // Picked anew for each effect, unlike the smoke template's texture, which is fixed
            // when the templates are built.
            animate_with(e, 233 + (int32_t)(GameRand2() & 3), 0.5f);
            break;
        case 3:
        case 7:
        case 8:
            animate_with(e, 275, 1.0f);
            break;
        case 6:
            animate_with(e, 544, 1.0f);
            break;
        case 4:
            animate_with(e, g_particleEffectTemplates[0].textureId, 1.0f);
            break;
        default:
            break;
    }
}

static void type_angles(ParticleEffect *e, int32_t type)
{
    if (type == 3) {
        // The base lies within 90 degrees either way and the spread between 15 and 75 degrees. A
        // direction passed to Particle_AttachEffectToObject later replaces both bases but keeps
        // the spreads.
        e->pitchBase = draw_s() * 90.0f * DEGREE;
        e->pitchSpread = (30.0f * draw_s() + 45.0f) * DEGREE;
        e->yawBase = draw_s() * 90.0f * DEGREE;
        e->yawSpread = (30.0f * draw_s() + 45.0f) * DEGREE;
    } else if (type == 4) {
        e->pitchSpread = (20.0f + 10.0f * (float)Particle_RandUnitFloat()) * DEGREE;
        e->yawSpread = (20.0f + 10.0f * (float)Particle_RandUnitFloat()) * DEGREE;
    } else if (type == 5) {
        // The bracket runs from 50 to 89 thirtieths of a second, so the lifetime is 393 to 700
        // ticks. Emission ends one record lifetime of 157 ticks earlier, at 236 to 543, which lets
        // the last records run out before the effect does.
        e->lifetime = (70 - (int32_t)trunc(Particle_RandSignedUnitFloat() * -20.0)) * 236 / 30;
        e->emitPeriod = e->lifetime - template_lifetime(1);
        e->pitchSpread = (10.0f + 3.0f * draw_s()) * DEGREE;
        e->yawSpread = (10.0f + 3.0f * draw_s()) * DEGREE;
    }
}

static void type_colour(ParticleEffect *e)
{
    const ParticleEffectTemplate *t = e->tmpl;
    if (!t->spreadOnEnd) {
        // Drawn once per effect, so all its records start with the same colour. The rate is per
        // tick and reaches the end colour at the template's lifetime: from 1 to 0.5 over 236
        // ticks, age 118 gives 0.75.
        for (int32_t c = 0; c < 4; c++) e->startColour[c] = t->startColour[c] + draw_s() * t->colourSpread[c];
        for (int32_t c = 0; c < 4; c++) e->colourRate[c] = (t->endColour[c] - e->startColour[c]) * t->invLifetime;
    } else {
        float end[4];
        memcpy(e->startColour, t->startColour, sizeof e->startColour);
        for (int32_t c = 0; c < 4; c++) end[c] = t->endColour[c] + draw_s() * t->colourSpread[c];
        for (int32_t c = 0; c < 4; c++) e->colourRate[c] = (end[c] - e->startColour[c]) * t->invLifetime;
    }
}

// Fills in what depends on the type alone; owner, offset, origin and drift are left to the
// creating function. The order of the steps counts: the capacity reads the template lifetimes,
// type_angles may replace the lifetime set earlier, and type_colour needs `tmpl`. The helpers draw
// random numbers, so moving them also changes the results.
void Particle_InitEffectType(ParticleEffect *e, int32_t type)
{
    if (!e || type < 0 || type >= PARTICLE_TYPES) return;
    const TypeValues *v = &s_typeValues[type];
    e->tmpl = &g_particleEffectTemplates[v->tmpl];
    e->liveRecords = nullptr;
    e->liveCount = 0;
    e->type = type;
    e->blockSize = v->blockSize;
    // Cleared here, so a creator that wants a parent has to set it after allocation.
    e->parentRecord = nullptr;
    e->onEmit = type == 8 ? Particle_SpawnChildEffectOnRecord : nullptr;
    e->onExpire = type == 11 ? Particle_SpawnTransientObjectFromRecord : nullptr;
    e->elapsed = 0;
    e->lifetime = v->lifetime;
    e->emitPeriod = v->emitPeriod;
    e->pitchBase = e->yawBase = 0.0f;
    e->pitchSpread = v->pitchSpread;
    e->yawSpread = v->yawSpread;
    e->accel[0] = e->accel[1] = 0.0f;
    // Only types 2 and 4 have an acceleration of their own, along z; age_record adds it to the
    // records' velocity.
    e->accel[2] = type == 2 ? 0.0125f : type == 4 ? -20.0f : 0.0f;
    e->worldSpace = v->worldSpace;
    e->inherit = v->inherit;
    e->ringEmit = type == 5;
    e->ringRadius = type == 5 ? 25.0f : 1.0f;
    e->stretched = type == 4 || type == 10;
    e->next = nullptr;
    // Has to precede emitPerPass, which takes the capacity for the burst types.
    e->capacity = type_capacity(e, type);
    // The bursts emit all their records at once.
    e->emitPerPass = type == 0 || type == 8 ? (float)e->capacity : v->perPass;
    type_animation(e, type);
    type_angles(e, type);
    type_colour(e);
}

// ---------------------------------------------------------------- creation

ParticleEffect *Particle_AttachEffectToObject(int32_t type, int32_t slot, const float offset[3],
                                              const float direction[3])
{
    FlightTrace_Note("Particle_AttachEffectToObject");
    // Type 10 is created even when particle effects are switched off.
    if (!g_particleEffectsEnabled && type != 10) return nullptr;
    ObjectRenderState *rs = RenderState_ForSlot(slot);
    if (!rs) return nullptr;
    ParticleEffect *e = Particle_AllocEffect(type);
    if (!e) return nullptr;
    e->ownerSlot = (uint16_t)slot;
    e->elapsed = 0;
    // Kept in the object's own frame; emitter_origin turns it with the object at each update that
    // emits.
    for (int32_t k = 0; k < 3; k++) e->offset[k] = offset ? offset[k] : 0.0f;
    if (direction) {
        // The inverse of the direction formula in emit_record: (1, 0, 0) gives a yaw of -90
        // degrees, from which emit_record gets (1, 0, 0) back.
        e->yawBase = (float)-SimMath_Atan2((double)direction[0], (double)direction[1]);
        // A direction longer than a unit would make asin fail: it is read as pointing straight up or down.
        double z = (double)direction[2];
        z = z > 1.0 ? 1.0 : z < -1.0 ? -1.0 : z;
        e->pitchBase = (float)SimMath_Asin(z);
    }
    e->lastUpdateTime = (int32_t)g_gameTime;
    e->next = rs->effects;
    rs->effects = e;
    return e;
}

ParticleEffect *Particle_CreateWorldEffect(int32_t type, const float position[3], const float drift[3])
{
    if (!g_particleEffectsEnabled && type != 10) return nullptr;
    ParticleEffect *e = Particle_AllocEffect(type);
    if (!e) return nullptr;
    e->elapsed = 0;
    e->ownerSlot = 0xFFFF;
    e->next = g_worldParticleEffects;
    g_worldParticleEffects = e;
    for (int32_t k = 0; k < 3; k++) {
        // Both are set because emitter_origin copies the offset into the origin again whenever an
        // effect without owner or parent emits.
        e->origin[k] = e->offset[k] = position ? position[k] : 0.0f;
        e->drift[k] = drift ? drift[k] : 0.0f;
    }
    e->lastUpdateTime = (int32_t)g_gameTime;
    ParticleModernState *m = effect_state(e);
    // Starts from the float position; Particle_SetWorldEffectPreciseOrigin can replace it with
    // exact integers afterwards.
    if (m) split_point(m, e->origin);
    return e;
}

// Hangs a type 9 effect on a record that was just emitted. The record owns the child:
// update_children advances it, and it is freed when the record expires, so parentRecord does not
// outlive its record. When the pools are empty the record simply goes without a child.
void Particle_SpawnChildEffectOnRecord(ParticleRecord *record, ParticleEffect *)
{
    if (!record) return;
    ParticleEffect *c = Particle_AllocEffect(9);
    if (!c) return;
    c->elapsed = 0;
    memset(c->offset, 0, sizeof c->offset);
    memset(c->drift, 0, sizeof c->drift);
    c->parentRecord = record;
    c->lastUpdateTime = (int32_t)g_gameTime;
    c->ownerSlot = 0xFFFF;
    c->next = record->children;
    record->children = c;
    (void)GameRand2();
}

int32_t Particle_TruncClamped(float v)
{
    // NaN fails every comparison, so it lands in this branch and becomes 0. Values at or below
    // -2^31 become INT32_MIN and those from 2^31 up INT32_MAX, because a plain cast would be
    // undefined there.
    if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
    if (!(v < 2147483648.0f)) return INT32_MAX;
    return (int32_t)v;
}

enum { SPARK_OBJECT_TYPE = 271, MOTION_EFFECT = 5 };

// Turns an expiring record into an object at the record's place, facing along its velocity. It
// must run while position and velocity are still intact, which is why both callers invoke it
// before the record is given up. Without a free transient slot nothing happens.
void Particle_SpawnTransientObjectFromRecord(ParticleRecord *record)
{
    if (!record || !g_objectTable) return;
    const uint16_t slot = Object_AllocLocalTransientSlot();
    if (slot == OBJECT_SLOT_NONE || slot >= g_objectTableSlotCount) return;
    ObjectSlot *o = &g_objectTable[slot];
    o->objectType = SPARK_OBJECT_TYPE;
    o->genus = OBJECT_GENUS_EXPLOSION;
    o->worldX = Particle_TruncClamped(record->pos[0]);
    o->worldY = Particle_TruncClamped(record->pos[1]);
    o->worldZ = Particle_TruncClamped(record->pos[2]);
    const int32_t v[3] = {Particle_TruncClamped(record->vel[0]), Particle_TruncClamped(record->vel[1]),
                          Particle_TruncClamped(record->vel[2])};
    trig2_ctop(v[0], v[1], v[2]);
    o->yaw = trig2_xyangle;
    o->pitch = targetPitch;
    o->roll = (uint16_t)GameRand2();
    MobileObject *m = o->mobileObject;
    if (!m) return;
    m->motionClass = MOTION_EFFECT;
    int32_t fastest = v[0] > v[1] ? v[0] : v[1];
    fastest = fastest > v[2] ? fastest : v[2];
    // A frame of no ticks is taken as one tick, so the speed stays finite.
    const int32_t ticks = g_elapsedTicks ? g_elapsedTicks : 1;
    m->speed = (uint16_t)((int64_t)fastest * 236 / ticks << 8);
    m->orientDirty = 1;
    m->moveDirDirty = 1;
}

// ---------------------------------------------------------------- update

static uint32_t pack_colour(const float start[4], const float rate[4], int32_t age)
{
    // Channel 0 ends up in the top byte. Start (1, 1, 1, 1) at age 0 packs to 0xFFFFFFFF; with
    // channel 0 down to 0.75 it is 191, giving 0xBFFFFFFF. Channels are expected within 0 to 1,
    // since a larger product does not fit its byte and carries into the next.
    uint32_t k[4];
    for (int32_t c = 0; c < 4; c++)
        k[c] = (uint32_t)Particle_TruncClamped((rate[c] * (float)age + start[c]) * 255.0f) & 0xFFFF;
    return ((k[0] * 256u + k[1]) * 256u + k[2]) * 256u + k[3];
}

static void age_record(ParticleEffect *e, ParticleRecord *r, int32_t old, int32_t ticks, int high_rate)
{
    const ParticleEffectTemplate *t = e->tmpl;
    const float dt = g_particleDeltaScale;
    ParticleModernState *m = Particle_ModernRecordState(r);
    // Steps the precise point by the same velocity as the float position, so it has to come before
    // the loop below changes that velocity.
    if (m && m->valid) {
        const float d[3] = {r->vel[0] * dt, r->vel[1] * dt, r->vel[2] * dt};
        add_and_carry(m, d);
    }
    for (int32_t k = 0; k < 3; k++) {
        // The position moves with the old velocity, then acceleration and drag act on it; swapping
        // the two lines would shift every path.
        r->pos[k] += r->vel[k] * dt;
        r->vel[k] += (e->accel[k] * t->accelScale - t->drag * r->vel[k]) * dt;
    }
    r->colour = pack_colour(e->startColour, e->colourRate, r->age);
    // The low-rate form adds the age once per update. The high-rate form gives the same sum as
    // 8-tick updates however the ticks are split: from age 0, one step of 8 adds 8 times the
    // growth, and two steps of 4 add 3 and then 5.
    if (!high_rate)
        r->size += (float)r->age * t->sizeGrowth;
    else
        r->size += ((float)(2 * old + ticks + 8) * (float)ticks * 0.0625f) * t->sizeGrowth;
}

// Child effects get their elapsed time advanced here, because Particle_UpdateEffect does not do
// it. Walking by the address of the link lets an entry be cut out without tracking its
// predecessor.
static void update_children(ParticleRecord *r, int32_t ticks)
{
    ParticleEffect **link = &r->children;
    while (*link) {
        ParticleEffect *c = *link;
        if (ticks) c->elapsed += ticks;
        c->lastUpdateTime = (int32_t)g_gameTime;
        // A timed child ends when its lifetime is over. One with lifetime -1 ends when all its
        // records are in use.
        if (c->elapsed < c->lifetime || (c->lifetime == -1 && c->freeRecords)) {
            Particle_UpdateEffect(c);
            link = &c->next;
        } else {
            *link = c->next;
            Particle_FreeEffectWithChildren(c);
        }
    }
}

static void age_records(ParticleEffect *e, int32_t ticks, int high_rate)
{
    ParticleRecord **link = &e->liveRecords;
    while (*link) {
        ParticleRecord *r = *link;
        const int32_t old = r->age;
        r->age = (int16_t)(old + ticks);
        if (r->age >= e->tmpl->lifetime) {
            // Called while the record is still in the live list with its data whole. The link is
            // passed on before `next` is reused for the free list, or the rest of the live list
            // would be lost.
            if (e->onExpire) e->onExpire(r);
            *link = r->next;
            r->next = e->freeRecords;
            e->freeRecords = r;
            e->liveCount--;
            free_record_children(r);
            continue;
        }
        age_record(e, r, old, ticks, high_rate);
        update_children(r, ticks);
        link = &r->next;
    }
}

struct EmitStep {
    int32_t passes;
    float seconds;  // per pass
    int32_t ticks;  // per pass
};

// Decides how many emission passes this update makes. At low rate it is one pass spanning the
// whole update; at high rate it is one pass for every 8 ticks completed, with the remainder kept
// in subTicks. `elapsed` must already include this update's ticks.
static EmitStep emission_passes(ParticleEffect *e, int32_t ticks, int high_rate)
{
    EmitStep s = {0, 0.0f, 0};
    if (!high_rate) {
        s.passes = e->emitPeriod != -1 && e->elapsed >= e->emitPeriod ? 0 : 1;
        s.seconds = (float)ticks * TICK_SECONDS;
        s.ticks = ticks;
        return s;
    }
    ParticleModernState *m = effect_state(e);
    const int32_t a = m ? m->subTicks : 0;
    // With 5 ticks left over and 4 new ones, 9 ticks complete one pass and leave 1.
    const int32_t boundaries = (a + ticks) >> 3;
    if (m) m->subTicks = (uint16_t)((a + ticks) & 7);
    // The effect's age when the first pass falls due. With elapsed 20, 4 ticks and a remainder of
    // 5, the update began at 16 and the pass is due 3 ticks later, at 19. Each pass is tested
    // against the emit period at its own time.
    const int32_t first = e->elapsed - ticks + 8 - a;
    for (int32_t i = 0; i < boundaries; i++) {
        if (e->emitPeriod != -1 && first + 8 * i >= e->emitPeriod) break;
        s.passes++;
    }
    s.seconds = HIGH_RATE_PASS_SECONDS;
    s.ticks = 8;
    return s;
}

// The object's frame as rows of world vectors for model x (side), y (back) and z (up).
static void object_rows(const MobileObject *m, float rows[3][3])
{
    // About 1/32767, which scales the 16-bit axis values to unit length.
    const float unit = 3.051851e-05f;
    for (int32_t k = 0; k < 3; k++) {
        rows[0][k] = (float)m->axes[OBJECT_AXIS_SIDE][k] * unit;
        rows[1][k] = -(float)m->axes[OBJECT_AXIS_FORWARD][k] * unit;
        rows[2][k] = (float)m->axes[OBJECT_AXIS_UP][k] * unit;
    }
}

static void rotate_by_rows(const float rows[3][3], const float v[3], float out[3])
{
    // `v` is read again for every component, so `out` must be a different array.
    for (int32_t k = 0; k < 3; k++) out[k] = v[0] * rows[0][k] + v[1] * rows[1][k] + v[2] * rows[2][k];
}

static const ObjectSlot *owner_of(const ParticleEffect *e)
{
    if (e->ownerSlot == 0xFFFF || !g_objectTable || e->ownerSlot >= g_objectTableSlotCount) return nullptr;
    return &g_objectTable[e->ownerSlot];
}

// The emitter's origin and the motion new records inherit, once per update with a pass.
static void emitter_origin(ParticleEffect *e, const EmitStep *s, float inherited[3], int *rotate_dir, float rows[3][3])
{
    inherited[0] = inherited[1] = inherited[2] = 0.0f;
    *rotate_dir = 0;
    ParticleModernState *em = effect_state(e);
    // The cases are tested in order: local space, parent record, no owner, owning object. `rows`
    // is filled only in the last, and only when the object has a mobile part.
    if (!e->worldSpace) {
        memset(e->origin, 0, sizeof e->origin);
        return;
    }
    if (e->parentRecord) {
        const ParticleRecord *r = e->parentRecord;
        for (int32_t k = 0; k < 3; k++) {
            e->origin[k] = r->pos[k];
            // The record's velocity is per second, so this is the distance it covers in one pass.
            inherited[k] = r->vel[k] * s->seconds * e->inherit;
        }
        const ParticleModernState *rm = Particle_ModernRecordState(r);
        if (em && rm && rm->valid) {
            // The point is copied from the parent record, but the effect keeps its own id and its
            // own tick remainder; losing them would confuse the snapshots and the pass timing.
            const int32_t id = em->snapshotId;
            const uint16_t sub = em->subTicks;
            *em = *rm;
            em->snapshotId = id, em->subTicks = sub;
        } else if (em) {
            split_point(em, e->origin);
        }
        return;
    }
    const ObjectSlot *o = owner_of(e);
    if (!o) {
        // The precise point is left alone here, so exact integers set after creation stay in
        // force. The drift is used as it is, without the length of the pass.
        for (int32_t k = 0; k < 3; k++) {
            e->origin[k] = e->offset[k];
            inherited[k] = e->drift[k] * e->inherit;
        }
        return;
    }
    const MobileObject *m = o->mobileObject;
    float rotated[3] = {e->offset[0], e->offset[1], e->offset[2]};
    if (m) {
        object_rows(m, rows);
        rotate_by_rows(rows, e->offset, rotated);
        *rotate_dir = 1;
    }
    if (em) {
        // Begins with the object's integer position and adds only the small turned offset, so
        // nothing is rounded off far from the origin as it is in the float sum below.
        em->wholeX = o->worldX, em->wholeY = o->worldY, em->wholeZ = o->worldZ;
        em->fracX = em->fracY = em->fracZ = 0.0f;
        em->valid = 1;
        add_and_carry(em, rotated);
    }
    const int32_t pos[3] = {o->worldX, o->worldY, o->worldZ};
    for (int32_t k = 0; k < 3; k++) e->origin[k] = rotated[k] + (float)pos[k];
    if (e->inherit == 0.0f || !m || m->speed == 0) return;
    // Distance moved in one pass, with 0x80 added for rounding. Speed 96 over 8 ticks: 447,488 >>
    // 8 = 1,748, times 8 over 236 = 59. A direction component of 32,767 then gives 58 after the
    // shift.
    const uint32_t q = (((uint32_t)m->speed * 0x1234u + 0x80u) >> 8) * (uint32_t)s->ticks / 236u;
    const int16_t *dir = m->driftActive ? m->driftDir : m->moveDir;
    for (int32_t k = 0; k < 3; k++) inherited[k] = (float)(((int64_t)dir[k] * (int64_t)q) >> 15) * e->inherit;
}

static void emit_record(ParticleEffect *e, int32_t k, const float inherited[3], int rotate_dir, const float rows[3][3])
{
    const ParticleEffectTemplate *t = e->tmpl;
    ParticleRecord *r = Particle_AllocRecord(e);
    if (!r) return;
    // Speed, pitch and yaw are drawn in this order, then the ring angle if there is one, the age
    // and the size.
    const float sp = t->speed + draw_s() * t->speedSpread;
    const float pitch = e->pitchBase + draw_s() * e->pitchSpread;
    const float yaw = e->yawBase + draw_s() * e->yawSpread;
    double sy, cy, spitch, cp;
    SimMath_SinCos((double)yaw, &sy, &cy);
    SimMath_SinCos((double)pitch, &spitch, &cp);
    // Yaw 0 and pitch 0 point along +y. For an owner with a mobile part the vector is then turned
    // from model to world axes.
    float dir[3] = {(float)(-sy * cp), (float)(cy * cp), (float)spitch};
    if (rotate_dir) {
        float d[3];
        rotate_by_rows(rows, dir, d);
        memcpy(dir, d, sizeof dir);
    }
    // Spreads the records of a pass along the emitter's motion. With 5 per pass, k runs from 5 to
    // 1 and the launch includes 0, 0.2, 0.4, 0.6 and 0.8 of the inherited step. The caller's loop
    // needs at least 1 per pass to get here, so the division is by a nonzero value.
    const float f = (float)k * (1.0f / e->emitPerPass);
    float launch[3];
    for (int32_t a = 0; a < 3; a++) {
        r->vel[a] = dir[a] * sp + inherited[a];
        launch[a] = r->vel[a] - f * inherited[a];
        r->pos[a] = e->origin[a] + launch[a];
    }
    if (e->ringEmit) {
        const double theta = (double)(draw_s() * TWO_PI);
        double st, ct;
        SimMath_SinCos(theta, &st, &ct);
        const float ring[2] = {(float)(-st) * e->ringRadius, (float)ct * e->ringRadius};
        for (int32_t a = 0; a < 2; a++) r->pos[a] += ring[a], launch[a] += ring[a];
    }
    // Records in local space get no precise point, and their snapshot point stays invalid.
    ParticleModernState *rm = e->worldSpace ? Particle_ModernRecordState(r) : nullptr;
    if (rm) {
        const ParticleModernState *em = effect_state(e);
        if (em && em->valid) {
            rm->wholeX = em->wholeX, rm->wholeY = em->wholeY, rm->wholeZ = em->wholeZ;
            rm->fracX = em->fracX, rm->fracY = em->fracY, rm->fracZ = em->fracZ;
            rm->valid = 1;
            // Built from the emitter's precise point and the same launch vector as the float
            // position, ring shift included, so that the two agree without the float's loss.
            add_and_carry(rm, launch);
        } else {
            split_point(rm, r->pos);
        }
    }
    // Until here the velocity was a step per pass and served to place the record; now it becomes
    // units per second, which age_record expects. Scaling it earlier would throw the record 30
    // times too far.
    for (int32_t a = 0; a < 3; a++) r->vel[a] *= 30.0f;
    // Starting at a random age makes records of one pass expire at different times.
    r->age = (int16_t)(t->ageSpread > 0 ? (int32_t)(GameRand2() & 0xFFFF) % t->ageSpread : 0);
    r->colour = pack_colour(e->startColour, e->colourRate, 0);
    r->size = t->size + draw_s() * t->sizeSpread;
    // Comes last, because the callback gets the finished record.
    if (e->onEmit) e->onEmit(r, e);
}

// Advances one effect by g_elapsedTicks. Ageing comes first, so records that expire can be emitted
// again in the same update, and new ones are not aged until the next. The caller advances
// `elapsed` beforehand and decides when to free the effect, as update_children does for child
// effects.
void Particle_UpdateEffect(ParticleEffect *e)
{
    if (!e || !e->tmpl) return;
    const int32_t ticks = g_elapsedTicks;
    g_particleDeltaScale = (float)ticks * TICK_SECONDS;
    const int high_rate = QorModernFlightTiming_IsHighRate() != 0;
    age_records(e, ticks, high_rate);
    const EmitStep s = emission_passes(e, ticks, high_rate);
    if (s.passes <= 0) return;
    float inherited[3], rows[3][3] = {};
    int rotate_dir;
    // Worked out once, so all passes of one update share the same origin and inherited step.
    emitter_origin(e, &s, inherited, &rotate_dir, rows);
    const int32_t per_pass = Particle_TruncClamped(e->emitPerPass);
    for (int32_t p = 0; p < s.passes; p++) {
        // Counts down, because emit_record uses k to place the record along the emitter's motion.
        // A full effect just ends the pass early.
        for (int32_t k = per_pass; k >= 1 && e->liveCount < e->capacity; k--) {
            if (!e->freeRecords) {
                DebugPrintf("badparticle\n");
                break;
            }
            emit_record(e, k, inherited, rotate_dir, rows);
        }
    }
}
