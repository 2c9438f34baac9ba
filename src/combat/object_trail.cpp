/*
 * Gives fast-moving objects a visible trail by hanging a list of emitters on the render state of
 * their object slot, each emitter owning a chain of points. Creation finds the object type in one
 * table, takes an emitter from the pool, fills it from the row and pushes it on the slot's list.
 * The region walk then updates before it draws: a new point goes in at the head of the chain, so
 * the chain runs from newest to oldest, and the tail is cut by age in game ticks. Emitters and
 * points are pooled, so whatever drops a slot's list must hand both back.
 */
#include "combat/object_trail.h"

#include "classic_render/render_billboard.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_state.h"
#include "classic_render/renderer.h"
#include "combat/effects.h"
#include "combat/render_batch_pool.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/host_clock.h"
#include "mission/object.h"

// Values of one trail kind; the frame stride and point fade are single precision.
struct TrailKindRow {
    uint16_t object_type;
    // Copied to the emitter by ObjectTrail_CreateEmitter. It is not the row's index: the rocket's
    // row 4 has kind 7.
    int32_t kind;
    int32_t texture;
    int32_t max_age;
    float width;
    float taper;
    // Fade gained per tick since a point's birth: 5/125 reaches 1.0 after 25 ticks, while 1/125
    // reaches it only at the full age of 125.
    float point_fade;
    void (*set_up)(ObjectTrailEmitter *e);
};

// The set-up functions below name their rows by number, so a row moved here must be renumbered
// there.
static const TrailKindRow k_trail_kinds[OBJECT_TRAIL_KINDS] = {
    {286, 0, 538, 125, 35.0f, -0.75f, 5.0f / 125.0f, ObjectTrail_InitTorpedoEmitter},
    {287, 1, 542, 75, 35.0f, 0.0f, 1.0f / 75.0f, ObjectTrail_InitMissileEmitter},
    {291, 3, 541, 125, 35.0f, 1.0f, 1.0f / 125.0f, ObjectTrail_InitAdvancedTorpedoEmitter},
    {292, 2, 543, 75, 35.0f, 1.0f, 1.0f / 75.0f, ObjectTrail_InitAdvancedMissileEmitter},
    {294, 7, 542, 175, 100.0f, 0.75f, 1.0f / 175.0f, ObjectTrail_InitRocketEmitter},
    {295, 4, 539, 125, 36.0f, -0.5f, 5.0f / 125.0f, ObjectTrail_InitStunwaveEmitter},
    {296, 5, 540, 100, 35.0f, -0.5f, 5.0f / 100.0f, ObjectTrail_InitIonPulseEmitter},
};

static void set_up_kind(ObjectTrailEmitter *e, int32_t row)
{
    const TrailKindRow *k = &k_trail_kinds[row];
    e->maxAge = k->max_age;
    e->invMaxAge = 1.0f / (float)k->max_age;
    e->width = k->width;
    e->taper = k->taper;
    e->pointFade = k->point_fade;
    e->texture = k->texture;
    e->fadeStart = 0.2f;
    e->fadeRate = 1.25f;
    e->spawnOffset = OBJECT_TRAIL_SPAWN_OFFSET;
    e->colour = 0xFFFFFFFFu;
    e->frameCount = 0;
    e->animTicks = 0;
    e->animCycles = 1.0f;
    // Chosen from the filter setting at set-up; ObjectTrail_Update does not refresh it.
    e->renderFlags = g_bilinearEnabled == 1 ? 36754 : 36370;
}

void ObjectTrail_InitTorpedoEmitter(ObjectTrailEmitter *e) { set_up_kind(e, 0); }
void ObjectTrail_InitMissileEmitter(ObjectTrailEmitter *e) { set_up_kind(e, 1); }
void ObjectTrail_InitAdvancedTorpedoEmitter(ObjectTrailEmitter *e) { set_up_kind(e, 2); }
void ObjectTrail_InitAdvancedMissileEmitter(ObjectTrailEmitter *e) { set_up_kind(e, 3); }
void ObjectTrail_InitRocketEmitter(ObjectTrailEmitter *e) { set_up_kind(e, 4); }
void ObjectTrail_InitStunwaveEmitter(ObjectTrailEmitter *e) { set_up_kind(e, 5); }
void ObjectTrail_InitIonPulseEmitter(ObjectTrailEmitter *e) { set_up_kind(e, 6); }

static int32_t kind_row(int32_t object_type)
{
    for (int32_t i = 0; i < OBJECT_TRAIL_KINDS; ++i)
        if (k_trail_kinds[i].object_type == object_type) return i;
    return -1;
}

// The per-slot render state exists for slots up to the region's object end.
static ObjectRenderState *render_state(int32_t slot)
{
    if (!g_objRenderState || slot < 0 || slot > g_regionObjectSlotEnd) return nullptr;
    return &g_objRenderState[slot];
}

ObjectTrailEmitter *ObjectTrail_CreateEmitter(int32_t slot, int32_t object_type)
{
    const int32_t row = kind_row(object_type);
    ObjectRenderState *rs = render_state(slot);
    // These refusals come before the allocation, so none of them has an emitter to give back.
    if (!g_useHardware3D || !g_trailsEnabled || row < 0 || !rs) return nullptr;
    ObjectTrailEmitter *e = ObjectTrail_AllocEmitter();
    if (!e) return nullptr;
    k_trail_kinds[row].set_up(e);
    e->kind = k_trail_kinds[row].kind;
    FeDiskIo_SelectTextureFrame(e->texture, 1, 256);
    e->frame = e->texture >= 0 && e->texture < MODEL_TYPE_COUNT ? g_modelTypeTable[e->texture].resource : nullptr;
    e->ownerSlot = (uint16_t)slot;
    e->lastUpdateTime = (int32_t)g_gameTime;
    e->pointCount = 0;
    e->points = nullptr;
    e->next = rs->trails;
    rs->trails = e;
    return e;
}

static void free_points(ObjectTrailPoint *p)
{
    while (p) {
        // The link is read before the free, since the point belongs to the pool afterwards.
        ObjectTrailPoint *next = p->next;
        ObjectTrail_FreePoint(p);
        p = next;
    }
}

void ObjectTrail_Update(ObjectTrailEmitter *e)
{
    const int32_t now = (int32_t)g_gameTime;
    ObjectTrailPoint *p = ObjectTrail_AllocPoint();
    if (p) {
        const ObjectSlot *o = &g_objectTable[e->ownerSlot];
        const MobileObject *m = o->mobileObject;
        const int32_t at[3] = {o->worldX, o->worldY, o->worldZ};
        for (int k = 0; k < 3; ++k) {
            // The offset is negative and moveDir is Q15: -300 * 32767 >> 15 gives -300, a point
            // 300 units behind. An owner without a mobile object gets the point at its own
            // position.
            const int64_t along = m ? (int64_t)e->spawnOffset * m->moveDir[k] : 0;
            p->exactPos[k] = at[k] + (int32_t)(along >> 15);
            p->pos[k] = (float)p->exactPos[k];
        }
        p->birthTime = now;
        p->ageFraction = 0.0f;
        p->fade = 0.0f;
        p->next = e->points;
        e->points = p;
        e->pointCount++;
    }
    e->animTicks += g_elapsedTicks;
    const int32_t d = now - e->lastUpdateTime;
    e->lastUpdateTime = now;
    // The point just laid is already at age 0 and is skipped; when none could be laid, ageing
    // starts at the old head.
    for (ObjectTrailPoint *q = p ? p->next : e->points; q; q = q->next) {
        q->ageFraction += (float)d * e->invMaxAge;
        q->fade = (float)(now - q->birthTime) * e->pointFade;
        // Everything after the first over-age point is older still. With maxAge 75 and ages 40, 80
        // and 120, the point of 80 stays as the tail and the one of 120 is freed.
        if (now - q->birthTime > e->maxAge) {
            // The count walks the links, so it must come before the points are freed.
            for (ObjectTrailPoint *r = q->next; r; r = r->next) e->pointCount--;
            free_points(q->next);
            q->next = nullptr;
            break;
        }
    }
}

static void release_trails(ObjectRenderState *rs)
{
    for (ObjectTrailEmitter *e = rs->trails, *next; e; e = next) {
        next = e->next;
        free_points(e->points);
        e->points = nullptr;
        e->pointCount = 0;
        ObjectTrail_FreeEmitter(e);
    }
    rs->trails = nullptr;
}

void ObjectTrail_RenderObjectTrails(void)
{
    if (!g_objRenderState || !g_objectTable) return;
    for (int32_t slot = g_activeRegionObjectSlotStart; slot < g_regionStaticObjectSlotEnd; ++slot) {
        ObjectRenderState *rs = render_state(slot);
        // Slots rise, so once one lies past the render states the later ones do too.
        if (!rs) break;
        if (!rs->trails) continue;
        const uint16_t type = g_objectTable[slot].objectType;
        // A slot emptied or taken over by another sort of object still holds the old list; this is
        // where it is released.
        if (type < 280 || type > 307) {
            release_trails(rs);
            continue;
        }
        for (ObjectTrailEmitter *e = rs->trails; e; e = e->next) {
            ObjectTrail_Update(e);
            RenderBillboard_DrawObjectTrail(e);
        }
    }
}

void ObjectTrail_DrawEmittersForObject(int32_t slot)
{
    ObjectRenderState *rs = render_state(slot);
    for (ObjectTrailEmitter *e = rs ? rs->trails : nullptr; e; e = e->next) RenderBillboard_DrawObjectTrail(e);
}

void ObjectTrail_FreeEmittersForObject(int32_t slot)
{
    ObjectRenderState *rs = render_state(slot);
    if (rs) release_trails(rs);
}
