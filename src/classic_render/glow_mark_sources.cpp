// The glow-mark request queue and the sources that feed it: damage flicker, engine knock-outs
// and the local player's cockpit hits.
#include <math.h>
#include <string.h>

#include "classic_render/glow_mark.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/render_state.h"
#include "combat/collision.h"
#include "combat/effects.h"
#include "combat/render_batch_pool.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "host/capture/snapshot_flight.h"
#include "host/runtime/debug.h"
#include "host/runtime/memory.h"
#include "host/runtime/random.h"
#include "host/runtime/scalar.h"
#include "host/runtime/trig2.h"
#include "mission/object.h"
#include "mission/player.h"

// Hits and damage become small requests, which are then turned into patches of glow on an object's
// model. A request takes the next entry of a fixed pool and joins a list kept in the object's
// render state, either with a placement in model space or with a world segment to convert later.
// GlowMark_ProcessPendingRequests detaches that list, takes a patch for each request, builds its
// projector and collects the model's faces within reach. The random-surface source first runs its
// own collision sweep, and GlowMark_QueueRequest reads the collision globals, so it has to follow
// the test whose hit it records. Sources that need their patch at once, such as engine knock-outs
// and cockpit hits, process the list themselves.
GlowMarkRequest g_glowMarkRequestPool[GLOW_MARK_REQUESTS];
int32_t g_glowMarkRequestCount;

// The battle station's internal beam segments (type 550) leave no mark on what they strike; the
// mark kind of that number is refused as well.
enum { BEAM_SEGMENT = 550, MARK_REFUSED = 550, TYPE_WITHOUT_MARKS = 326, SPACE_BOMB = 293 };

// Gatekeeper for the slot numbers passed in: null covers tables not yet allocated, a slot out of
// range (-1 included) and an entry whose object type is 0. Once it returns an object,
// g_objRenderState[slot] may be indexed as well.
static ObjectSlot *live_object(int32_t slot)
{
    return g_objectTable && g_objRenderState && slot >= 0 && slot < g_objectTableSlotCount &&
                   g_objectTable[slot].objectType
               ? &g_objectTable[slot]
               : nullptr;
}

static CraftRecord *object_craft(const ObjectSlot *o)
{
    return o && o->mobileObject ? o->mobileObject->craft : nullptr;
}

static const ModelDef *type_model_def(int32_t type)
{
    const int32_t row = GetModelIndexFromType(type);
    return row >= 0 && row < MODEL_DEF_COUNT ? &g_modelDefs[row] : nullptr;
}

// ---------------------------------------------------------------- the queue

GlowMarkRequest *GlowMark_TakeRequest(int32_t slot)
{
    // Entries are handed out in pool order and not returned singly here;
    // GlowMark_ClearPendingRequests brings the count back to 0. Processing an object's list
    // therefore does not make room for new requests by itself.
    if (!live_object(slot) || g_glowMarkRequestCount >= GLOW_MARK_REQUESTS) return nullptr;
    GlowMarkRequest *r = &g_glowMarkRequestPool[g_glowMarkRequestCount++];
    // Callers set only the fields they need and rely on the zeroes for the rest: worldSegment 0
    // selects the local placement, frameGiven 0 makes an ordinary mark.
    memset(r, 0, sizeof *r);
    r->objectSlot = slot;
    ObjectRenderState *rs = &g_objRenderState[slot];
    // Pushing at the head leaves the list newest first, which decides the stacking order when the
    // patches are made.
    r->next = rs->glowMarkRequests;
    rs->glowMarkRequests = r;
    rs->glowMarkRequestsPending++;
    return r;
}

static float length3(const float *v) { return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Origin, normal, v axis and u axis from a hit found against model faces: u runs from the
// face's first vertex to the hit, v is u x normal.
static void local_placement(float out[12], const float scratch[9])
{
    // The nine floats are the hit point, the face normal and the face's first vertex. A hit at (3,
    // 4, 0) with that vertex at the origin gives a length of 5 and u = (0.6, 0.8, 0).
    float u[3] = {scratch[0] - scratch[6], scratch[1] - scratch[7], scratch[2] - scratch[8]};
    const float len = length3(u);
    // When the hit lies exactly on the vertex there is no direction to normalise, so u becomes (1,
    // 0, 0) instead of dividing by zero.
    for (int k = 0; k < 3; ++k) u[k] = len > 0 ? u[k] / len : (k == 0);
    const float *n = scratch + 3;
    const float v[3] = {u[1] * n[2] - u[2] * n[1], u[2] * n[0] - u[0] * n[2], u[0] * n[1] - u[1] * n[0]};
    memcpy(out, scratch, 6 * sizeof(float));
    memcpy(out + 6, v, sizeof v);
    memcpy(out + 9, u, sizeof u);
}

int32_t GlowMark_RoomForBlastMark(int32_t slot, const float hit[3])
{
    const GlowMarkPatch *p = g_objRenderState ? g_objRenderState[slot].glowMarks : nullptr;
    for (; p; p = p->nextOnObject) {
        // Distances stay squared to spare the root: offsets of (600, 300, 0) give 450000 and
        // refuse the mark, (600, 400, 0) give 520000 and pass. The age test applies at any
        // distance and to a mark of any type on the object. The slot is used as an index directly,
        // so the caller must pass one within the table.
        float d2 = 0.0f;
        for (int k = 0; k < 3; ++k) d2 += (p->origin[k] - hit[k]) * (p->origin[k] - hit[k]);
        if (p->age < 8 || d2 < 500000.0f) return 0;
    }
    return 1;
}

GlowMarkRequest *GlowMark_QueueRequest(int32_t slot, int32_t projectile_type, int32_t mark_type, float size_u,
                                       float size_v)
{
    // All refusals are tested before a request is taken, so a refused mark uses up no pool entry.
    const ObjectSlot *o = live_object(slot);
    if (!g_hitEffectsEnabled || projectile_type == BEAM_SEGMENT || mark_type == MARK_REFUSED || !o ||
        o->objectType == TYPE_WITHOUT_MARKS)
        return nullptr;
    GlowMarkRequest *r = GlowMark_TakeRequest(slot);
    if (!r) return nullptr;
    // The collision globals are copied now because the next test overwrites them. The two forms
    // share storage in a union, so worldSegment must match the branch that was filled.
    r->worldSegment = g_collisionHitInWorld != 0;
    if (r->worldSegment) {
        memcpy(r->segment, g_collisionHitSegmentStart, sizeof g_collisionHitSegmentStart);
        memcpy(r->segment + 3, g_collisionHitSegmentEnd, sizeof g_collisionHitSegmentEnd);
    } else {
        local_placement(r->placement, g_collisionHitPlane);
    }
    r->projectileType = (int16_t)projectile_type;
    r->markType = (int16_t)mark_type;
    r->sizes[0] = size_u;
    r->sizes[1] = size_v;
    return r;
}

void GlowMark_ClearPendingRequests(void)
{
    if (!g_useHardware3D) return;
    // Each object's list head is cleared along with the count. The pool entries are reused from
    // index 0, and a head left behind would lead into requests that belong to other objects.
    for (int32_t i = 0; i < g_glowMarkRequestCount; ++i) {
        const int32_t slot = g_glowMarkRequestPool[i].objectSlot;
        if (g_objRenderState && slot >= 0 && slot < g_objectTableSlotCount) {
            g_objRenderState[slot].glowMarkRequests = nullptr;
            g_objRenderState[slot].glowMarkRequestsPending = 0;
        }
    }
    g_glowMarkRequestCount = 0;
}

// Whether the request gives its own texture scales: a missing, non-positive or non-finite
// size takes the defaults.
static int scales_given(const GlowMarkRequest *r)
{
    // Both sizes must pass or neither is used. NaN fails the comparisons with 0, and infinity,
    // whose reciprocal would be 0, is caught by isfinite.
    return r->sizes[0] != -1.0f && r->sizes[0] > 0 && r->sizes[1] > 0 && isfinite(r->sizes[0]) && isfinite(r->sizes[1]);
}

// Stores reciprocals in globals, so it has to run for each request before its faces are collected.
// A size of 50 gives 0.02.
static void set_scales(const GlowMarkRequest *r, float fallback)
{
    const int given = scales_given(r);
    g_glowMarkInvScaleU = given ? 1.0f / r->sizes[0] : fallback;
    g_glowMarkInvScaleV = given ? 1.0f / r->sizes[1] : fallback;
}

static float larger_scale(const GlowMarkRequest *r) { return r->sizes[0] > r->sizes[1] ? r->sizes[0] : r->sizes[1]; }

// The orientation scratch of the object transforms, kept around the projector's own use of it
// so that the object being drawn keeps its frame.
struct OrientationScratch {
    int32_t rows[3][3], fwd[3], side[3], up[3], move[3];
};

static void save_orientation(OrientationScratch *s)
{
    memcpy(s->rows, g_curMat, sizeof s->rows);
    memcpy(s->fwd, g_fviewFwd_Q15, sizeof s->fwd);
    memcpy(s->side, g_fviewSide_Q15, sizeof s->side);
    memcpy(s->up, g_fviewUp_Q15, sizeof s->up);
    memcpy(s->move, g_fviewMove_Q15, sizeof s->move);
}

static void restore_orientation(const OrientationScratch *s)
{
    memcpy(g_curMat, s->rows, sizeof s->rows);
    memcpy(g_fviewFwd_Q15, s->fwd, sizeof s->fwd);
    memcpy(g_fviewSide_Q15, s->side, sizeof s->side);
    memcpy(g_fviewUp_Q15, s->up, sizeof s->up);
    memcpy(g_fviewMove_Q15, s->move, sizeof s->move);
}

// The object's forward, side and up vectors (Q15): a mobile object's stored ones, rebuilt first
// when stale, else those of the object's angles.
static void object_axes(int32_t slot, const ObjectSlot *o, int32_t fwd[3], int32_t side[3], int32_t up[3])
{
    const MobileObject *m = o->mobileObject;
    if (m) {
        FVIEW_RefreshObjectFrame(slot);
        for (int k = 0; k < 3; ++k) {
            fwd[k] = m->axes[OBJECT_AXIS_FORWARD][k];
            side[k] = m->axes[OBJECT_AXIS_SIDE][k];
            up[k] = m->axes[OBJECT_AXIS_UP][k];
        }
        return;
    }
    // An object without a mobile part has no stored axes, so they are computed in the shared
    // orientation scratch and copied out. This overwrites the scratch, which is why
    // world_projector saves it before calling here.
    FVIEW_calcrotatemove(o->pitch, o->yaw, -1);
    FVIEW_calcrotateorient(o->roll, 0, -1);
    memcpy(fwd, g_fviewFwd_Q15, 3 * sizeof *fwd);
    memcpy(side, g_fviewSide_Q15, 3 * sizeof *side);
    memcpy(up, g_fviewUp_Q15, 3 * sizeof *up);
}

// The sums are 64-bit, since world distances times Q15 components overflow 32 bits. The shift
// removes the Q15 scale and rounds down: 1000 along a full axis of 32767 gives 32767000 >> 15 =
// 999.
static int64_t dot_q15(const int64_t d[3], const int32_t v[3])
{
    return (d[0] * v[0] + d[1] * v[1] + d[2] * v[2]) >> 15;
}

static int32_t clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }

// The segment in the object's axes (side, -forward, up); the plane's normal runs from its end to
// its start, u and v are the first two rows of the frame its heading and pitch give. Returns the
// reach: half the segment's length and the mark's size.
static float world_projector(GlowMarkPatch *p, const GlowMarkRequest *r, int32_t slot, const ObjectSlot *o)
{
    const int given = scales_given(r);
    // Without given sizes the mark is scaled to the whole object: a largest extent of 400 gives a
    // fallback of 2 / 400 = 0.005. An extent of 0 is replaced by 1 to keep the division defined.
    const float size = given ? larger_scale(r) : (float)ModelBounds_GetMaxExtent(o->objectType);
    set_scales(r, 2.0f / (size > 0 ? size : 1.0f));
    OrientationScratch saved;
    save_orientation(&saved);
    int32_t fwd[3], side[3], up[3];
    object_axes(slot, o, fwd, side, up);
    int32_t local[2][3];
    // Both ends are made relative to the object in 64 bits before the dot products, so far-apart
    // coordinates cannot wrap; only the result is clamped to 32 bits.
    for (int e = 0; e < 2; ++e) {
        const int64_t d[3] = {(int64_t)r->segment[e * 3] - o->worldX, (int64_t)r->segment[e * 3 + 1] - o->worldY,
                              (int64_t)r->segment[e * 3 + 2] - o->worldZ};
        local[e][0] = clamp32(dot_q15(d, side));
        local[e][1] = clamp32(-dot_q15(d, fwd));
        local[e][2] = clamp32(dot_q15(d, up));
    }
    const int32_t dir[3] = {clamp32((int64_t)local[0][0] - local[1][0]), clamp32((int64_t)local[0][1] - local[1][1]),
                            clamp32((int64_t)local[0][2] - local[1][2])};
    // trig2_ctop returns the pitch and leaves heading and distance in globals. They are copied to
    // locals before the next rotation call can change them.
    const uint16_t pitch = trig2_ctop(dir[0], dir[1], dir[2]);
    const uint16_t heading = trig2_xyangle;
    const uint32_t length = trig2_polardistance;
    FVIEW_calcrotatemove(pitch, heading, -1);
    // The centre is the segment's middle, which half its length (the reach below) covers.
    for (int k = 0; k < 3; ++k) {
        // The sum is taken in 64 bits and halved: ends at 100 and -40 give a centre of 30.
        // Dividing the matrix rows by 32767 turns Q15 into unit floats, with the second and third
        // rows negated for v and the normal.
        p->origin[k] = (float)(((int64_t)local[0][k] + local[1][k]) >> 1);
        p->uAxis[k] = (float)g_curMat[0][k] / 32767.0f;
        p->vAxis[k] = (float)-g_curMat[1][k] / 32767.0f;
        p->planeNormal[k] = (float)-g_curMat[2][k] / 32767.0f;
    }
    // Has to come after the loop above, which still reads the projector's frame from g_curMat.
    restore_orientation(&saved);
    // With a segment 3000 long and a mark size of 50 the reach is 1550, so meshes near either end
    // are still considered.
    return (float)(length >> 1) + size;
}

// Builds the patch's projector from the request; returns the mark's reach around its centre.
static float build_projector(GlowMarkPatch *p, const GlowMarkRequest *r, int32_t slot, const ObjectSlot *o)
{
    float reach;
    if (r->worldSegment) {
        reach = world_projector(p, r, slot, o);
    } else {
        // The two defaults belong together: 0.002 is 1 / 500, the reciprocal of the default reach
        // on the next line. Change one and the other must follow.
        set_scales(r, 0.002f);
        reach = scales_given(r) ? larger_scale(r) : 500.0f;
        // The four copies follow the request's order, in which the v axis comes before the u axis.
        memcpy(p->origin, r->placement, sizeof p->origin);
        memcpy(p->planeNormal, r->placement + 3, sizeof p->planeNormal);
        memcpy(p->vAxis, r->placement + 6, sizeof p->vAxis);
        memcpy(p->uAxis, r->placement + 9, sizeof p->uAxis);
    }
    // Chosen so that normal . x + offset is 0 on the plane and the signed distance elsewhere for a
    // unit normal. Origin (0, 0, 10) with normal (0, 0, 1) gives -10.
    p->planeOffset =
        -(p->planeNormal[0] * p->origin[0] + p->planeNormal[1] * p->origin[1] + p->planeNormal[2] * p->origin[2]);
    QorSnapshot_NoteGlowMarkProjector(p, g_glowMarkInvScaleU, g_glowMarkInvScaleV, r->worldSegment);
    return reach;
}

// For the shield types only the projectile type is passed on; which of the shield numbers the
// request named plays no part in the choice of patch.
static GlowMarkPatch *alloc_for(const GlowMarkRequest *r)
{
    if (r->markType >= GLOW_MARK_SHIELD_FIRST && r->markType <= GLOW_MARK_SHIELD_LAST)
        return GlowMark_AllocShieldPatch(r->projectileType);
    return GlowMark_AllocAnimatedPatch(r->projectileType, r->markType);
}

// A bound taken as a whole number; non-finite and huge ones saturate.
static double whole_bound(float v)
{
    // NaN becomes 0, and the limits are tested before the cast because converting a float outside
    // the int32 range is undefined. Ordinary values are cut towards zero, so -3.7 becomes -3.
    if (!(v == v)) return 0.0;
    if (v >= 2147483647.0f) return 2147483647.0;
    if (v <= -2147483648.0f) return -2147483648.0;
    return (double)(int32_t)v;
}

// Whether the box centre +- reach overlaps the mesh's bounds on all three axes. A mesh without
// a descriptor has no bounds to rule it out.
static int mesh_in_reach(const OptModel *model, const OptMeshDescriptor *d, const float centre[3], float reach)
{
    // Two cases share this return: no descriptor at all lets the mesh through, while a descriptor
    // that does not fit inside the model's payload rules it out unread.
    if (!d || !OptModel_SpanInPayload(model, d, 1, sizeof *d, 0)) return d == nullptr;
    OptMeshDescriptor box;
    memcpy(&box, d, sizeof box);
    for (int k = 0; k < 3; ++k) {
        const double c = centre[k], r = reach;
        // Touching counts as overlap. A centre of 100 with reach 50 covers 50 to 150, so bounds of
        // 150 to 200 pass and 160 to 200 fail. The negated form also makes a NaN centre or reach
        // fail.
        if (!(whole_bound(box.bounds_min[k]) <= c + r && c - r <= whole_bound(box.bounds_max[k]))) return 0;
    }
    return 1;
}

// Collects the faces of every mesh the mark can reach, at most 16 meshes.
static void collect_model(GlowMarkPatch *p, OptModel *model, const ObjectSlot *o, int world_segment, float reach)
{
    // The hit flag is borrowed to tell the kind of placement during the collection and is put back
    // afterwards, so the caller's collision state survives.
    const int16_t saved_mode = g_collisionHitInWorld;
    g_collisionHitInWorld = (int16_t)world_segment;
    p->meshCount = 0;
    int32_t mesh = 0;
    for (int32_t i = 0; model->roots && i < model->root_count; ++i) {
        OptNode *root = model->roots[i];
        if (!root || ModelMesh_RootIsTexture(root)) continue;
        // Texture roots are not counted, but meshes later found out of reach are, so the number
        // stays in step with the model. Roots texture, hull, texture, wing give hull 0 and wing 1,
        // with ordinals 1 and 2.
        const int32_t m = mesh++;
        g_glowMarkMeshOrdinal = m + 1;
        // The craft record keeps no rotation flag of its own: a still mesh's byte is 0.
        g_glowMarkMeshRotationAngle = RenderScene_MeshRotationAngle(o, m);
        // The root's own descriptor: the bounds of the very mesh that is collected.
        if (!mesh_in_reach(model, ModelMesh_FindDescriptorNodeRecursive(root), p->origin, reach)) continue;
        g_glowMarkTraversalActive = 1;
        QorSnapshot_NoteGlowMarkMesh(p, m);
        GlowMark_CollectModelFaces(p, model, root);
        // The patch has no entry for a seventeenth mesh, so the walk ends here and later meshes go
        // without the mark.
        if (p->meshCount >= GLOW_MARK_MESHES) break;
    }
    g_glowMarkTraversalActive = 0;
    g_collisionHitInWorld = saved_mode;
}

void GlowMark_ProcessPendingRequests(int32_t slot)
{
    const ObjectSlot *o = live_object(slot);
    if (!o) return;
    ObjectRenderState *rs = &g_objRenderState[slot];
    // The list is detached first, so every way out below leaves the object with no pending
    // requests, whether or not they became patches.
    GlowMarkRequest *r = rs->glowMarkRequests;
    rs->glowMarkRequests = nullptr;
    rs->glowMarkRequestsPending = 0;
    const uint16_t handle = o->objectType < MODEL_TYPE_COUNT ? g_loadedModels[o->objectType] : 0;
    // The lock is held for the whole loop because the faces are read from the model's memory; the
    // unlock at the end pairs with it.
    OptModel *model = handle ? (OptModel *)Memory_LockHandle((MemHandle)handle) : nullptr;
    // Without a model the requests are dropped before any patch is taken.
    if (!model) return;
    OptModel_AdjustOptimizedPolyObjectPointers(model);
    // Requests come newest first and each patch goes to the head, so the order turns round: with A
    // queued before B, B is placed first and A ends up at the head.
    for (; r; r = r->next) {
        GlowMarkPatch *p = alloc_for(r);
        // A failed allocation ends the loop, so this request and the older ones behind it are
        // dropped, not retried.
        if (!p) break;
        p->objectSlot = (uint16_t)slot;
        p->permanent = r->frameGiven != 0;
        p->nextOnObject = rs->glowMarks;
        p->prevOnObject = nullptr;
        if (rs->glowMarks) rs->glowMarks->prevOnObject = p;
        rs->glowMarks = p;
        // The projector must be complete before the collection, which tests each mesh against the
        // patch's origin and this reach.
        const float reach = build_projector(p, r, slot, o);
        collect_model(p, model, o, r->worldSegment, reach);
    }
    Memory_UnlockHandle((MemHandle)handle);
}

// ---------------------------------------------------------------- the sources

// The collision globals a probe of our own changes, saved around it.
struct CollisionSave {
    // The fields are filled by one block copy from a list of nine values in save_collision, so
    // their order here and the order there must agree.
    int32_t start[3], probe[3], offset[3];
};

static void save_collision(CollisionSave *s)
{
    const int32_t v[9] = {g_collisionSegmentStartWorldX, g_collisionSegmentStartWorldY, g_collisionSegmentStartWorldZ,
                          g_collisionProbeWorldX,        g_collisionProbeWorldY,        g_collisionProbeWorldZ,
                          g_collisionHitOffsetX,         g_collisionHitOffsetY,         g_collisionHitOffsetZ};
    memcpy(s, v, sizeof v);
}

static void restore_collision(const CollisionSave *s)
{
    g_collisionSegmentStartWorldX = s->start[0], g_collisionSegmentStartWorldY = s->start[1];
    g_collisionSegmentStartWorldZ = s->start[2];
    g_collisionProbeWorldX = s->probe[0], g_collisionProbeWorldY = s->probe[1], g_collisionProbeWorldZ = s->probe[2];
    g_collisionHitOffsetX = s->offset[0], g_collisionHitOffsetY = s->offset[1], g_collisionHitOffsetZ = s->offset[2];
}

// Picks a point from the model's bounds, lays a segment of random direction through it and sweeps
// that segment against the object itself, so that the mark lands on real faces. The nine saved
// collision globals are restored at the end, which lets it be called amid other collision work.
void GlowMark_QueueRandomObjectSurfaceEffect(int32_t slot, int32_t mark_type, float size)
{
    const ObjectSlot *o = live_object(slot);
    if (!g_hitEffectsEnabled || !o) return;
    CollisionSave saved;
    save_collision(&saved);
    const int32_t type = o->objectType;
    const float *lo = ModelBounds_GetMinVector(type), *hi = ModelBounds_GetMaxVector(type);
    int32_t point[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const float r = Particle_RandSignedUnitFloat();
        // Without bounds the point stays at the model's origin, yet the random number is drawn all
        // the same.
        if (lo && hi) point[k] = Scalar_FloatToIntSaturated((double)lo[k] + ((double)hi[k] - lo[k]) * r);
    }
    // Model axes are side, -forward and up, hence the swapped arguments and the minus sign. The
    // result arrives in the g_rotated globals and is read at once.
    pai_RotateLocalVectorToWorldScratchMaybeStatic(slot, point[0], point[2], -point[1]);
    const int32_t w[3] = {g_rotatedX + o->worldX, g_rotatedY + o->worldY, g_rotatedZ + o->worldZ};
    // The type table's value is the distance from the point to each end of the segment, so the
    // whole sweep is twice that long. The offsets also come back in globals and are copied before
    // the sweep.
    trig2_rho = type < MODEL_TYPE_COUNT ? g_modelTypeTable[type].value : 0;
    trig2_theta = (uint16_t)GameRand2();
    trig2_phi = (uint16_t)GameRand2();
    trig2_ptoc3dim();
    const int32_t d[3] = {trig2_xoffset, trig2_yoffset, trig2_zoffset};
    g_collisionSegmentStartWorldX = w[0] + d[0], g_collisionSegmentStartWorldY = w[1] + d[1];
    g_collisionSegmentStartWorldZ = w[2] + d[2];
    g_collisionProbeWorldX = w[0] - d[0], g_collisionProbeWorldY = w[1] - d[1], g_collisionProbeWorldZ = w[2] - d[2];
    const int32_t hit = collide_CheckSweptModelCollision(slot, slot);
    // The obstacle course marks its targets even on a miss.
    if (hit || g_obstacleCourseModeActive) {
        if (g_collisionHitInWorld) {
            const int32_t off[3] = {g_collisionHitOffsetX, g_collisionHitOffsetY, g_collisionHitOffsetZ};
            const int has_offset = off[0] || off[1] || off[2];
            for (int k = 0; k < 3; ++k) {
                // The segment's end is where the sweep began. For a point at 1000 and an offset of
                // 200 the end is 1200 and the start 800; with a hit offset of -150 the start
                // becomes 1050 instead. The projector's normal runs from end to start.
                g_collisionHitSegmentEnd[k] = w[k] + d[k];
                g_collisionHitSegmentStart[k] = has_offset ? w[k] + d[k] + off[k] : w[k] - d[k];
            }
        }
        GlowMark_QueueRequest(slot, 0, mark_type, size, size);
    }
    restore_collision(&saved);
}

// The craft record keeps no tractor-beam hold yet: it reads 0.
static int held_by_tractor_beam(const CraftRecord *) { return 0; }

// Uses the low 16 bits, so both ends are reachable: 0 gives 0.0 and 65535 gives 1.0.
static float unit_draw(void) { return (float)(GameRand2() & 0xFFFF) / 65535.0f; }

// With chance 15/16 a mark of the type, sized by the radius and a fresh draw.
static void flicker(int32_t slot, int32_t mark_type, float radius)
{
    // Only a draw whose low four bits are all 0 stops the mark. For a radius of 200 the size then
    // lies between 0.1 and 150.1; the added 0.1 keeps it positive, as scales_given would treat 0
    // as a request for the defaults.
    if (!(GameRand2() & 15)) return;
    GlowMark_QueueRandomObjectSurfaceEffect(slot, mark_type, radius * unit_draw() * 0.75f + 0.1f);
}

void GlowMark_QueueCraftDamageSurfaceEffects(int32_t slot)
{
    const ObjectSlot *o = live_object(slot);
    const CraftRecord *c = object_craft(o);
    if (!c || !g_hitEffectsEnabled) return;
    const float radius = o->objectType < MODEL_TYPE_COUNT ? (float)g_modelTypeTable[o->objectType].value : 0.0f;
    const ModelDef *def = type_model_def(o->objectType);
    const int32_t damage = c->ionLevel, strength = def ? def->systemStrength : 0;
    // The conditions are independent, so one call can queue several marks for the same craft.
    if (c->pulseDisabledTicks || Craft_WeaponsDisrupted(c)) flicker(slot, GLOW_MARK_STUNWAVE, radius);
    // While any system flag is working the level must exceed the model's strength: with a strength
    // of 50, 50 gives nothing and 51 flickers. With no flag left, a level of 1 is enough.
    if (c->systemFlagsWorking ? damage > strength : damage != 0) flicker(slot, GLOW_MARK_HULL_LIGHT, radius);
    if (held_by_tractor_beam(c)) flicker(slot, GLOW_MARK_TRACTOR_BEAM, radius);
    // The random draw stands last, so it is consumed only when the other conditions hold; it then
    // passes one time in ten.
    if (g_obstacleCourseModeActive && (o->objectType == 381 || o->objectType == 389) && c->componentHp[4] == 0 &&
        GameRand2() % 100 < 10) {
        // A local player number outside 0 to 7 falls back to 0, which keeps the index into the
        // damage array within those eight.
        const int32_t player = g_localPlayer >= 0 && g_localPlayer < 8 ? g_localPlayer : 0;
        int32_t by_player;
        memcpy(&by_player, &c->damageByPlayer[player], sizeof by_player);
        const int32_t mark = by_player ? GLOW_MARK_STUNWAVE : GLOW_MARK_HULL_LIGHT;
        GlowMark_QueueRandomObjectSurfaceEffect(slot, mark, radius * unit_draw() * 2.75f + 0.1f);
    }
}

// Indexes the render state without a check, so callers must have validated the slot first. Null
// means that the engine has no knock-out yet.
static EngineKnockoutMark *find_knockout(int32_t slot, int32_t engine)
{
    for (EngineKnockoutMark *m = g_objRenderState[slot].knockouts; m; m = m->next)
        if (m->engine_index == engine) return m;
    return nullptr;
}

void GlowMark_CreateEngineKnockoutBlastMark(int32_t slot, int32_t engine)
{
    const ObjectSlot *o = live_object(slot);
    const ModelDef *def = o ? type_model_def(o->objectType) : nullptr;
    // The duplicate test stands last because it needs a valid slot, which a non-null def implies.
    // A second knock-out of the same engine changes nothing.
    if (!def || engine < 0 || engine >= def->engineGlowCount || engine >= MODEL_DEF_ENGINE_GLOWS ||
        find_knockout(slot, engine))
        return;
    EngineKnockoutMark *mark = EngineGlow_AllocKnockoutMark();
    if (!mark) return;
    ObjectRenderState *rs = &g_objRenderState[slot];
    // The slot fills the low 16 bits and the model row the high 16: slot 5 with row 3 gives
    // 0x00030005.
    mark->slot_and_row = (uint32_t)slot | (uint32_t)(def - g_modelDefs) << 16;
    mark->engine_index = (uint8_t)engine;
    mark->next = rs->knockouts;
    rs->knockouts = mark;
    const OptEngineGlow *glow = def->engineGlows[engine];
    GlowMarkRequest *r = glow && g_hitEffectsEnabled ? GlowMark_TakeRequest(slot) : nullptr;
    if (r) {
        r->projectileType = SPACE_BOMB;
        memcpy(r->placement, glow->position, sizeof glow->position);
        // One copy fills the normal, v and u places of the placement, so the glow's axes have to
        // be stored in that order.
        memcpy(r->placement + 3, glow->axes, sizeof glow->axes);
        r->sizes[0] = glow->extents[0] * 0.5f;
        r->sizes[1] = glow->extents[1] * 0.5f;
        r->markType = GLOW_MARK_BLAST;
        r->frameGiven = 1;
        // Remembers the old head so that the search below looks only at patches added by this call
        // and does not take another engine's older blast.
        GlowMarkPatch *before = rs->glowMarks;
        GlowMark_ProcessPendingRequests(slot);
        // Older pending requests of the object may have landed above it: the new permanent blast.
        for (GlowMarkPatch *p = rs->glowMarks; p && p != before && !mark->patch; p = p->nextOnObject)
            if (p->permanent && p->markType == GLOW_MARK_BLAST) mark->patch = p;
    }
    // One test covers every failure: hit effects off, no glow data, a full queue, no model or no
    // free patch. The mark is still the head of the list, so unlinking it takes one assignment.
    if (!mark->patch) {
        rs->knockouts = mark->next;
        EngineGlow_FreeKnockoutMark(mark);
        DebugPrintf("Didn't create a knockout for that model...\n");
    }
}

void GlowMark_ClearEngineKnockoutBlastMarks(int32_t slot)
{
    if (!live_object(slot)) return;
    ObjectRenderState *rs = &g_objRenderState[slot];
    for (EngineKnockoutMark *m = rs->knockouts; m; m = m->next) {
        GlowMarkPatch *p = m->patch;
        // An evicted patch may already carry another mark: only its own blast is let go.
        if (p && p->active && p->permanent && p->objectSlot == slot && p->markType == GLOW_MARK_BLAST) {
            // Both changes are needed, since a permanent patch does not expire by age. The age
            // becomes 10024, just past the limit of 10023, and the update then ends the patch in
            // the usual way.
            p->permanent = 0;
            p->age = GLOW_MARK_BLAST_LIFETIME + 1;
        }
        m->patch = nullptr;
    }
    EngineGlow_FreeKnockoutMarkList(rs->knockouts);
    rs->knockouts = nullptr;
}

// The spark hardpoint's point in collision axes (x, -z, y).
static void spark_point(int32_t index, float out[3])
{
    const float *h = g_cockpitSparkHardpoints[index].position;
    out[0] = h[0], out[1] = -h[2], out[2] = h[1];
}

// Queues a fixed placement without reading the collision scratch. The request comes zeroed, so
// worldSegment is already 0 and the placement is taken as model space; the hit-effects switch is
// left to the caller.
static void direct_cockpit_mark(int32_t slot, const float placement[12], float size)
{
    GlowMarkRequest *r = GlowMark_TakeRequest(slot);
    if (!r) return;
    memcpy(r->placement, placement, sizeof r->placement);
    r->sizes[0] = r->sizes[1] = size;
    r->markType = GLOW_MARK_HULL_LIGHT;
}

// The cockpit model the hit effects are laid on: the gunner seat's station, else the cockpit.
static uint16_t cockpit_model_for(const PlayerRecord *p, int32_t type, uint16_t current)
{
    // Seat 0 uses the cockpit model, and seats 1 and 2 map to entries 0 and 1 of the station
    // types. Any other seat, or a station type of 0 or out of range, keeps the model passed in.
    if (!p->seat) return g_cockpitModel;
    const ModelDef *def = type_model_def(type);
    const int32_t seat = p->seat - 1;
    const int32_t station = def && seat >= 0 && seat < 2 ? def->seat_cockpit_types[seat] : 0;
    if (station <= 0 || station >= MODEL_TYPE_COUNT) {
        DebugPrintf("No station model for gunner seat %d\n", (int)p->seat);
        return current;
    }
    return g_loadedModels[station];
}

void GlowMark_SpawnLocalPlayerHitEffects(void)
{
    const PlayerRecord *p = Player_Local();
    const int32_t slot = p ? p->craftSlot : -1;
    const ObjectSlot *o = live_object(slot);
    if (!g_hitEffectsEnabled || !o || o->objectType >= MODEL_TYPE_COUNT) return;
    CollisionSave saved;
    save_collision(&saved);
    const int32_t sparks = (int32_t)(GameRand2() % 5) + 5;
    const int32_t type = o->objectType;
    const uint16_t exterior = g_loadedModels[type];
    // The cockpit model stands in for the exterior one in the shared type table, so the sweeps and
    // the patch building below work on the cockpit. Other craft of this type read the same entry,
    // so no path may leave before it is put back.
    g_loadedModels[type] = cockpit_model_for(p, type, exterior);
    g_cockpitViewActive = 1;
    // Clamped to the size of the hardpoint array. A count of 0 skips both the loop and the
    // attached effect, which would otherwise take a remainder by zero.
    const int32_t count =
        g_cockpitSparkHardpointCount < FEDISKIO_COCKPIT_SPARKS ? g_cockpitSparkHardpointCount : FEDISKIO_COCKPIT_SPARKS;
    for (int32_t i = 0; i < sparks && count > 0; ++i) {
        float pt[3];
        spark_point((int32_t)(GameRand2() % (uint32_t)count), pt);
        if (g_cockpitUsesVyxHitEffectPlanes) {
            const float placement[12] = {pt[0], pt[1], pt[2], 0, 1, 0, 0, 0, 1, 1, 0, 0};
            direct_cockpit_mark(slot, placement, 50.0f);
            continue;
        }
        float eye[3];  // the player record is packed: copied out, never pointed into
        // Skips the first three floats of the eye offsets and takes the second three as the far
        // end of the sweep.
        memcpy(eye, (const uint8_t *)p->eyeOffsets + 3 * sizeof(float), sizeof eye);
        if (collide_CheckLocalSweepAgainstObjectModel(slot, slot, pt, eye, -1, 0)) {
            // A hit leaves its plane in the collision scratch, which GlowMark_QueueRequest reads
            // straight away. The size lies between 5 and 20.
            const float v = 5.0f + 15.0f * unit_draw();
            GlowMark_QueueRequest(slot, 0, GLOW_MARK_HULL_LIGHT, v, v);
        } else {
            const float placement[12] = {pt[0], pt[1], pt[2], 0, 0, 0, -1, 0, 0, 1, 0, 0};
            direct_cockpit_mark(slot, placement, 5.0f + 15.0f * unit_draw());
        }
    }
    if (count > 0) {
        float pt[3];
        spark_point((int32_t)(GameRand2() % (uint32_t)count), pt);
        const float direction[3] = {0, 0, 1};
        Particle_AttachEffectToObject((GameRand2() & 3) == 0 ? 4 : 2, slot, pt, direction);
    }
    // Must run before the table entry is restored, or the marks would be laid on the exterior
    // model. Requests already pending for this craft are processed here too.
    if (g_objRenderState[slot].glowMarkRequests) GlowMark_ProcessPendingRequests(slot);
    g_loadedModels[type] = exterior;
    g_cockpitViewActive = 0;
    restore_collision(&saved);
}
