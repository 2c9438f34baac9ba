// The narrow phase: a swept segment against the faces of another object's model, walked in that
// model's frame through its node tree, with face planes and point-in-polygon tests.
#include <math.h>
#include <string.h>

#include "classic_render/glow_mark.h"
#include "combat/collision.h"
#include "combat/collision_internal.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/opt_model.h"
#include "host/runtime/sim_math.h"
#include "mission/object.h"

// Tests a moving segment against the faces of one object's model and reports the nearest hit as a
// one-based mesh number, a fraction of the segment and a world offset. The world segment comes in
// through globals, collide_TransformSweepToModelLocal turns it into the target's frame, and the
// node walks compare it with vertex boxes and faces. The hit fraction starts at 2.0 and falls as
// nearer faces are found across the meshes. The state is global, so a sweep inside another needs
// collide_SaveStaging and collide_RestoreStaging around it.
int32_t g_collisionSegmentStartWorldX, g_collisionSegmentStartWorldY, g_collisionSegmentStartWorldZ;
// The probe is the far end of the world segment: a hit fraction of 0 lies at the segment start and
// 1 at the probe.
int32_t g_collisionProbeWorldX, g_collisionProbeWorldY, g_collisionProbeWorldZ;
int32_t g_collisionSweepStartX, g_collisionSweepStartY, g_collisionSweepStartZ;
int32_t g_collisionSweepEndX, g_collisionSweepEndY, g_collisionSweepEndZ;
// The way from the segment start to the backed-off hit, along world axes; it is a displacement,
// not a position.
int32_t g_collisionHitOffsetX, g_collisionHitOffsetY, g_collisionHitOffsetZ;
// The walker pair is the working copy that may be turned into a moving part's frame. The local
// pair below keeps the unturned segment, from which restore_walker puts the walker back.
float g_collideSweepWalkerStart[3], g_collideSweepWalkerEnd[3];
float g_collideSweepLocalStart[3], g_collideSweepLocalEnd[3];
// A real hit lies between 0 and 1, so 2.0 stands for no hit yet and lets the first face through.
float g_collideSweepHitFraction = 2.0f;
// Both count from 1 so that 0 can mean no mesh was hit.
int32_t g_collideSweepHitMeshOrdinal, g_collideSweepCurrentMeshOrdinal;
const OptNode *g_collideCurrentMeshVertsNode;
float g_collideCurrentMeshRotationAngle;
const void *g_collideCurrentRotScaleData;
// Half-width of the band in which an end point counts as lying on the plane. The two entry points
// set it differently, 10 for world sweeps and 0.0001 for local ones, so it must be set before a
// walk.
float g_collidePlaneEpsilonPos = 10.0f, g_collidePlaneEpsilonNeg = -10.0f;
float g_collideSweepHitBackoff = 0.1f;
float g_collideQ15ToUnitScale = 1.0f / 32768.0f;
float g_collideLooseSweepEdgeThreshold = 50.0f;
// For strict walks: 0 takes all children of a face group, a positive number that one child counted
// from 1, and a negative number none.
int32_t g_collideFaceGroupChildSelector = 1;
// When nonzero, collide_CheckSweptModelCollision ignores the mover's sweep points and tests the
// plain segment.
int32_t g_collisionStagedModelProbe;
int32_t g_collideSweepAllowUnownedTargets;
int32_t g_collideSweepRejectNearStartHits;
int32_t g_collideSweepSkipSdsMeshOrdinal = -1;
int32_t g_collideUpdateCollisionObjLink;
// Stays -1 when the plain segment was tested; otherwise it names the last sweep point tried, which
// is the one that hit if there was a hit.
int32_t g_collideSweepAuxHardpointIdx = -1;
int32_t g_collideSweepAuxHardpointWorldOffsetX, g_collideSweepAuxHardpointWorldOffsetY,
    g_collideSweepAuxHardpointWorldOffsetZ;
float g_collisionImpactEffectNormal[3], g_collisionImpactEffectCenter[3];

// The glow-mark scratch: hit point, face normal, the face's first vertex.
static float *scratch_point(void) { return &g_collisionHitPlane[0]; }
static float *scratch_normal(void) { return &g_collisionHitPlane[3]; }
static float *scratch_vertex(void) { return &g_collisionHitPlane[6]; }

// Copies the segment, the walker state and the hit result into s. The plane tolerances, the face
// group selector, g_curCraft and the hit plane scratch are not among the saved values, so they
// keep what a nested sweep put there.
void collide_SaveStaging(CollisionStaging *s)
{
    const int32_t *in[5][3] = {
        {&g_collisionProbeWorldX, &g_collisionProbeWorldY, &g_collisionProbeWorldZ},
        {&g_collisionSegmentStartWorldX, &g_collisionSegmentStartWorldY, &g_collisionSegmentStartWorldZ},
        {&g_collisionSweepStartX, &g_collisionSweepStartY, &g_collisionSweepStartZ},
        {&g_collisionSweepEndX, &g_collisionSweepEndY, &g_collisionSweepEndZ},
        {&g_collisionHitOffsetX, &g_collisionHitOffsetY, &g_collisionHitOffsetZ},
    };
    int32_t *out[5] = {s->probe, s->segmentStart, s->sweepStart, s->sweepEnd, s->hitOffset};
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 3; ++k) out[r][k] = *in[r][k];
    memcpy(s->walkerStart, g_collideSweepWalkerStart, sizeof s->walkerStart);
    memcpy(s->walkerEnd, g_collideSweepWalkerEnd, sizeof s->walkerEnd);
    memcpy(s->localStart, g_collideSweepLocalStart, sizeof s->localStart);
    memcpy(s->localEnd, g_collideSweepLocalEnd, sizeof s->localEnd);
    s->hitFraction = g_collideSweepHitFraction;
    s->hitMeshOrdinal = g_collideSweepHitMeshOrdinal;
    s->currentMeshOrdinal = g_collideSweepCurrentMeshOrdinal;
    s->stagedModelProbe = g_collisionStagedModelProbe;
    s->auxIndex = g_collideSweepAuxHardpointIdx;
    s->auxOffset[0] = g_collideSweepAuxHardpointWorldOffsetX;
    s->auxOffset[1] = g_collideSweepAuxHardpointWorldOffsetY;
    s->auxOffset[2] = g_collideSweepAuxHardpointWorldOffsetZ;
    s->worldSegmentMode = g_collisionHitInWorld;
}

// The rows must stand in the same order as in collide_SaveStaging, because values are paired by
// position alone.
void collide_RestoreStaging(const CollisionStaging *s)
{
    int32_t *out[5][3] = {
        {&g_collisionProbeWorldX, &g_collisionProbeWorldY, &g_collisionProbeWorldZ},
        {&g_collisionSegmentStartWorldX, &g_collisionSegmentStartWorldY, &g_collisionSegmentStartWorldZ},
        {&g_collisionSweepStartX, &g_collisionSweepStartY, &g_collisionSweepStartZ},
        {&g_collisionSweepEndX, &g_collisionSweepEndY, &g_collisionSweepEndZ},
        {&g_collisionHitOffsetX, &g_collisionHitOffsetY, &g_collisionHitOffsetZ},
    };
    const int32_t *in[5] = {s->probe, s->segmentStart, s->sweepStart, s->sweepEnd, s->hitOffset};
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 3; ++k) *out[r][k] = in[r][k];
    memcpy(g_collideSweepWalkerStart, s->walkerStart, sizeof s->walkerStart);
    memcpy(g_collideSweepWalkerEnd, s->walkerEnd, sizeof s->walkerEnd);
    memcpy(g_collideSweepLocalStart, s->localStart, sizeof s->localStart);
    memcpy(g_collideSweepLocalEnd, s->localEnd, sizeof s->localEnd);
    g_collideSweepHitFraction = s->hitFraction;
    g_collideSweepHitMeshOrdinal = s->hitMeshOrdinal;
    g_collideSweepCurrentMeshOrdinal = s->currentMeshOrdinal;
    g_collisionStagedModelProbe = s->stagedModelProbe;
    g_collideSweepAuxHardpointIdx = s->auxIndex;
    g_collideSweepAuxHardpointWorldOffsetX = s->auxOffset[0];
    g_collideSweepAuxHardpointWorldOffsetY = s->auxOffset[1];
    g_collideSweepAuxHardpointWorldOffsetZ = s->auxOffset[2];
    g_collisionHitInWorld = s->worldSegmentMode;
}

// ---- geometry ----

static float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

int32_t collide_IntersectSegmentWithFacePlane(const float n[3], const float p[3], const float start[3],
                                              const float end[3], float *out)
{
    const float ds[3] = {start[0] - p[0], start[1] - p[1], start[2] - p[2]};
    const float de[3] = {end[0] - p[0], end[1] - p[1], end[2] - p[2]};
    float u = dot3(ds, n), v = dot3(de, n);
    // A value inside the tolerance becomes exactly 0, which the next two tests take as touching.
    // With the tolerance at 10, a start 6 from the plane is a hit at fraction 0 even if the
    // segment then moves away.
    if (u > g_collidePlaneEpsilonNeg && u < g_collidePlaneEpsilonPos) u = 0.0f;
    if (v > g_collidePlaneEpsilonNeg && v < g_collidePlaneEpsilonPos) v = 0.0f;
    if (u == 0.0f) return *out = 0.0f, 1;
    if (v == 0.0f) return *out = 1.0f, 1;
    // Zeros have been dealt with above, so the signs are real: the same side means no crossing and
    // *out is left as it was. Opposite signs also keep the divisor below from being zero. A start
    // at 30 and an end at -90 give 30 / 120 = 0.25.
    if ((u < 0.0f) == (v < 0.0f)) return 0;
    *out = fabsf(u) / fabsf(v - u);
    return 1;
}

// The two axes kept when the normal's largest axis is dropped (z wins ties, then y over x).
static void projection_axes(const float n[3], int *a, int *b)
{
    // Dropping the largest axis keeps the flattened face from collapsing to a line. A normal of 0,
    // 0.9, 0.1 drops y and works in x and z.
    const float ax = fabsf(n[0]), ay = fabsf(n[1]), az = fabsf(n[2]);
    if (az >= ax && az >= ay)
        *a = 0, *b = 1;
    else if (ay >= ax)
        *a = 0, *b = 2;
    else
        *a = 1, *b = 2;
}

// The sign tells on which side of the edge v0 to v1 the point lies in the two kept axes; the size
// is twice the area of the triangle they form, not a distance.
static float edge_cross(const float *v0, const float *v1, const float p[3], int a, int b)
{
    return (v1[a] - v0[a]) * (p[b] - v0[b]) - (v1[b] - v0[b]) * (p[a] - v0[a]);
}

// A fourth index of -1 marks a triangle.
static int corner_count(const int32_t face[4]) { return face[3] == -1 ? 3 : 4; }

// Point-in-polygon with the closing edge's cross product left in `closing`.
static int32_t point_in_face(const float n[3], const float *verts, const int32_t face[4], const float point[3],
                             float *closing)
{
    int a, b;
    projection_axes(n, &a, &b);
    const int corners = corner_count(face);
    // The winding is not known here, so the first edge sets the sign and the rest must agree. A
    // point exactly on an edge gives 0 and counts as positive.
    int first_sign = 0, inside = 1;
    for (int k = 0; k < corners; ++k) {
        const float *v0 = verts + 3 * face[k], *v1 = verts + 3 * face[(k + 1) % corners];
        const float c = edge_cross(v0, v1, point, a, b);
        const int sign = c >= 0.0f;
        if (k == 0) first_sign = sign;
        if (sign != first_sign) inside = 0;
        // The loop does not stop at the first mismatch, because the loose test needs the last
        // edge's value for points outside too.
        if (k == corners - 1 && closing) *closing = c;
    }
    return inside;
}

int32_t collide_PointInFacePolygon(const float n[3], const float *verts, const int32_t face[4], const float point[3])
{
    return point_in_face(n, verts, face, point, nullptr);
}

// v turned about the rotation record's axis through its pivot by the angle (radians).
static void rotate_about_part(const OptRotationScale *r, float angle, float v[3])
{
    float k[3] = {r->rotation_axis[0] * g_collideQ15ToUnitScale, r->rotation_axis[1] * g_collideQ15ToUnitScale,
                  r->rotation_axis[2] * g_collideQ15ToUnitScale};
    const float len = sqrtf(dot3(k, k));
    // A zero axis gives no direction to turn about, so v stays as it is; this also avoids a
    // division by zero below.
    if (!(len > 0.0f)) return;
    for (int i = 0; i < 3; ++i) k[i] /= len;
    const float d[3] = {v[0] - r->pivot[0], v[1] - r->pivot[1], v[2] - r->pivot[2]};
    float cs, sn;
    SimMath_SinCosf(angle, &sn, &cs);
    const float kd = dot3(k, d);
    const float cross[3] = {k[1] * d[2] - k[2] * d[1], k[2] * d[0] - k[0] * d[2], k[0] * d[1] - k[1] * d[0]};
    // Rodrigues' rotation about the pivot. For the z axis, pivot 10, 0, 0 and a quarter turn, the
    // point 12, 0, 0 has d = 2, 0, 0 and a cross product of 0, 2, 0, and ends at 10, 2, 0.
    for (int i = 0; i < 3; ++i) v[i] = d[i] * cs + cross[i] * sn + k[i] * kd * (1.0f - cs) + r->pivot[i];
}

// A direction must not be moved by the pivot. Turning both the origin and the tip and subtracting
// them cancels it out and leaves the pure rotation.
static void rotate_direction(const OptRotationScale *r, float angle, float v[3])
{
    float origin[3] = {0, 0, 0}, tip[3] = {v[0], v[1], v[2]};
    rotate_about_part(r, angle, origin);
    rotate_about_part(r, angle, tip);
    for (int i = 0; i < 3; ++i) v[i] = tip[i] - origin[i];
}

// ---- node walks ----

// A hostile model may nest or share nodes without end: the walk stops at these limits.
enum { SWEEP_MAX_DEPTH = OPT_MAX_NODE_DEPTH, SWEEP_MAX_VISITS = 1 << 20 };
// Both model loops reset this once before their first root, so the visit limit covers the whole
// model and not one mesh.
static int32_t s_walkVisits;

// True when the whole block lies inside the model's payload. Node data is read only after this
// test, so a null pointer, a negative size or a block running over the end is refused.
static int in_payload(const OptModel *m, const void *data, int64_t bytes)
{
    if (!data || bytes < 0 || !m->payload) return 0;
    const uint8_t *p = (const uint8_t *)data;
    if (p < m->payload) return 0;
    return (p - m->payload) + bytes <= (int64_t)m->payload_size;
}

static int32_t vertex_count(const OptModel *m)
{
    const OptNode *v = g_collideCurrentMeshVertsNode;
    // Two vertices are the minimum because the last two serve as the box corners. The count is
    // capped before it is multiplied by 12, the size of three floats, and 0 means the list cannot
    // be used.
    if (!v || v->data_count < 2 || v->data_count > (1 << 24) || !in_payload(m, v->data, v->data_count * 12)) return 0;
    return (int32_t)v->data_count;
}

static int face_indices_valid(const int32_t face[4], int32_t verts)
{
    const int corners = corner_count(face);
    for (int k = 0; k < corners; ++k)
        if (face[k] < 0 || face[k] >= verts) return 0;
    return 1;
}

static const float *walker_start(void) { return g_collideSweepWalkerStart; }
static const float *walker_end(void) { return g_collideSweepWalkerEnd; }

// The vertex node's last two vertices are the mesh's corners: a segment wholly beyond one face
// of that box can hit nothing in the mesh.
static int vertex_box_misses(const OptModel *m)
{
    const int32_t n = vertex_count(m);
    // Without a usable vertex list the box cannot rule anything out, so the walk goes on;
    // test_faces then refuses the faces on the same count.
    if (!n) return 0;
    float lo[3], hi[3];
    memcpy(lo, (const uint8_t *)g_collideCurrentMeshVertsNode->data + (size_t)(n - 2) * 12, sizeof lo);
    memcpy(hi, (const uint8_t *)g_collideCurrentMeshVertsNode->data + (size_t)(n - 1) * 12, sizeof hi);
    const float *s = walker_start(), *e = walker_end();
    for (int k = 0; k < 3; ++k)
        if ((s[k] < lo[k] && e[k] < lo[k]) || (s[k] > hi[k] && e[k] > hi[k])) return 1;
    return 0;
}

static void record_face_hit(const float normal[3], const float *v0, float fraction, const float hit[3], int strict)
{
    g_collideSweepHitFraction = fraction;
    g_collideSweepHitMeshOrdinal = g_collideSweepCurrentMeshOrdinal;
    g_collisionHitInWorld = 0;
    float n[3] = {normal[0], normal[1], normal[2]}, v[3] = {v0[0], v0[1], v0[2]}, p[3] = {hit[0], hit[1], hit[2]};
    const OptRotationScale *r = (const OptRotationScale *)g_collideCurrentRotScaleData;
    // A turn does not change the fraction along the segment, so for a turned mesh the hit point is
    // taken again from the unturned local segment at that fraction. Loose hits are stored as they
    // were found.
    if (strict && g_collideCurrentMeshRotationAngle != 0.0f && r) {
        rotate_direction(r, g_collideCurrentMeshRotationAngle, n);
        rotate_about_part(r, g_collideCurrentMeshRotationAngle, v);
        for (int k = 0; k < 3; ++k)
            p[k] = g_collideSweepLocalStart[k] + (g_collideSweepLocalEnd[k] - g_collideSweepLocalStart[k]) * fraction;
    }
    memcpy(scratch_normal(), n, sizeof n);
    memcpy(scratch_vertex(), v, sizeof v);
    memcpy(scratch_point(), p, sizeof p);
}

static void test_faces(const OptModel *m, const OptNode *node, int strict)
{
    const int32_t verts = vertex_count(m);
    const int64_t n = node->data_count;
    // The block is 4 bytes, then n face records, then n normals of 12 bytes. The whole length is
    // checked once here, so the loop can read records and normals without further tests.
    if (!verts || n <= 0 || n > (1 << 22) || !in_payload(m, node->data, 4 + n * (OPT_FACE_RECORD_SIZE + 12))) return;
    const uint8_t *records = (const uint8_t *)node->data + 4;
    const uint8_t *normals = records + n * OPT_FACE_RECORD_SIZE;
    const float *vp = (const float *)g_collideCurrentMeshVertsNode->data;
    // The corners are copied here and numbered 0 to 3, which is why the polygon test gets the
    // index list in local and not the face's own.
    float vbuf[3 * 4];
    for (int64_t f = 0; f < n; ++f) {
        int32_t face[4];
        memcpy(face, records + f * OPT_FACE_RECORD_SIZE, sizeof face);
        // Faces that index past their vertex list are skipped rather than read out of bounds.
        if (!face_indices_valid(face, verts)) continue;
        float normal[3];
        memcpy(normal, normals + f * 12, sizeof normal);
        const int corners = corner_count(face);
        int32_t local[4] = {0, 1, 2, corners == 4 ? 3 : -1};
        for (int k = 0; k < corners; ++k) memcpy(vbuf + 3 * k, (const uint8_t *)vp + (size_t)face[k] * 12, 12);
        float fraction;
        if (!collide_IntersectSegmentWithFacePlane(normal, vbuf, walker_start(), walker_end(), &fraction)) continue;
        // With the flag set, hits in the first tenth of the segment are ignored, so a mover that
        // starts on a surface is not stopped by it.
        if (g_collideSweepRejectNearStartHits && fraction < g_collideSweepHitBackoff) continue;
        // A face at the same fraction does not replace an earlier one. The test comes before the
        // polygon test, so faces behind the best hit cost little.
        if (!(fraction < g_collideSweepHitFraction)) continue;
        float hit[3];
        for (int k = 0; k < 3; ++k) hit[k] = walker_start()[k] + (walker_end()[k] - walker_start()[k]) * fraction;
        float closing = 0.0f;
        if (point_in_face(normal, vbuf, local, hit, &closing)) {
            record_face_hit(normal, vbuf, fraction, hit, strict);
        } else if (!strict && fabsf(closing) < g_collideLooseSweepEdgeThreshold) {
            record_face_hit(normal, vbuf, fraction, vbuf + 3, 0);
        }
    }
}

// A nonzero result does not mean a hit. It says that the mesh's box was missed, and it passes up
// through every level so that the rest of the mesh is skipped.
static int32_t walk(OptModel *m, OptNode *node, int strict, int depth);

static int32_t walk_children(OptModel *m, const OptNode *node, int strict, int depth)
{
    if (!node->children) return 0;
    for (int32_t i = 0; i < node->child_count; ++i) {
        const int32_t r = walk(m, node->children[i], strict, depth + 1);
        if (r) return r;
    }
    return 0;
}

static int32_t walk_face_group(OptModel *m, const OptNode *node, int strict, int depth)
{
    if (!node->children || node->child_count <= 0) return 0;
    // The loose walk takes the first child whatever the selector says.
    if (!strict) return walk(m, node->children[0], strict, depth + 1);
    const int32_t sel = g_collideFaceGroupChildSelector;
    if (sel < 0) return 0;
    if (sel == 0) return walk_children(m, node, strict, depth);
    // A selector past the last child tests nothing: 2 in a group with one child leaves that group
    // out.
    return sel <= node->child_count ? walk(m, node->children[sel - 1], strict, depth + 1) : 0;
}

// The loose walk moves the walker into a turning part's frame where its rotation record stands.
static void enter_part_frame(void)
{
    const OptRotationScale *r = (const OptRotationScale *)g_collideCurrentRotScaleData;
    // With an angle of 0 nothing moves, which is the case for walks from
    // collide_CheckLocalSweepAgainstObjectModel, as it sets the angle to 0 for each mesh. A turned
    // walker stays turned for the nodes that follow, until the caller restores it.
    if (!r || g_collideCurrentMeshRotationAngle == 0.0f) return;
    rotate_about_part(r, g_collideCurrentMeshRotationAngle, g_collideSweepWalkerStart);
    rotate_about_part(r, g_collideCurrentMeshRotationAngle, g_collideSweepWalkerEnd);
}

static int32_t walk(OptModel *m, OptNode *node, int strict, int depth)
{
    // The depth limit ends endless nesting and the visit count ends wide sharing of nodes. Null
    // nodes and nodes that are too deep do not use up a visit.
    if (!node || depth > SWEEP_MAX_DEPTH || ++s_walkVisits > SWEEP_MAX_VISITS) return 0;
    // From here on the resolved node is used, so its type and its children count and not those of
    // the reference. It may resolve to nothing.
    if (node->type == OPT_NODE_REFERENCE) node = OptModel_ResolveNodeRef(node, m);
    if (!node) return 0;
    switch (node->type) {
        case OPT_NODE_MESH_VERTICES:
            // Later face nodes index into this list, so it must be met before them in the walk;
            // until then vertex_count gives 0 and faces are passed over.
            g_collideCurrentMeshVertsNode = node;
            if (vertex_box_misses(m)) return 1;
            break;
        case OPT_NODE_FACE_DATA:
        case 15:
        case 16:
        case 17:
            test_faces(m, node, strict);
            break;
        case OPT_NODE_FACE_GROUPING:
            // The group picks its own children, so it returns here and does not fall through to
            // walk_children, which would test the other groups as well.
            return walk_face_group(m, node, strict, depth);
        case OPT_NODE_ROTATION_SCALE:
            if (in_payload(m, node->data, (int64_t)sizeof(OptRotationScale))) {
                g_collideCurrentRotScaleData = node->data;
                if (!strict) enter_part_frame();
            }
            break;
        default:
            break;
    }
    return walk_children(m, node, strict, depth);
}

int32_t collide_TestSweepAgainstOptNode(OptModel *model, OptNode *node) { return walk(model, node, 1, 0); }
int32_t collide_TestSweepAgainstOptNodeLoose(OptModel *model, OptNode *node) { return walk(model, node, 0, 0); }

// ---- frames ----

static ObjectSlot *live(int32_t slot) { return Object_LiveSlot(slot); }

// Forward, side and up rows of the object: its cached frame, or rows built from its angles.
static void object_rows(int32_t slot, int32_t fwd[3], int32_t side[3], int32_t up[3])
{
    ObjectSlot *o = &g_objectTable[slot];
    if (o->mobileObject) {
        // The cached axes are read only after the refresh, or they could belong to an earlier
        // attitude.
        FVIEW_RefreshObjectFrame(slot);
        for (int k = 0; k < 3; ++k) {
            fwd[k] = o->mobileObject->axes[OBJECT_AXIS_FORWARD][k];
            side[k] = o->mobileObject->axes[OBJECT_AXIS_SIDE][k];
            up[k] = o->mobileObject->axes[OBJECT_AXIS_UP][k];
        }
        return;
    }
    // Objects without mobile data have no cached frame. Building one overwrites the shared g_fview
    // rows, so a caller still using those must copy them first.
    FVIEW_calcrotatemove(o->pitch, o->yaw, -1);
    FVIEW_calcrotateorient(o->roll, (int16_t)o->spin, -1);
    memcpy(fwd, g_fviewFwd_Q15, 3 * sizeof *fwd);
    memcpy(side, g_fviewSide_Q15, 3 * sizeof *side);
    memcpy(up, g_fviewUp_Q15, 3 * sizeof *up);
}

static int32_t dot_q15(const int32_t row[3], const int64_t d[3])
{
    // Rows are scaled by 32768, so the sum is shifted down by 15: a row value of 16384 and a
    // difference of 1000 give 500. The products are 64-bit because world differences times a row
    // would overflow.
    return (int32_t)((row[0] * d[0] + row[1] * d[1] + row[2] * d[2]) >> 15);
}

static void to_model_frame(const int32_t fwd[3], const int32_t side[3], const int32_t up[3], const int64_t d[3],
                           float out[3])
{
    out[0] = (float)dot_q15(side, d);
    // The model's y axis runs against the object's forward row, hence the minus; x follows the
    // side row and z the up row.
    out[1] = (float)-dot_q15(fwd, d);
    out[2] = (float)dot_q15(up, d);
}

void collide_TransformSweepToModelLocal(int32_t target, const int32_t probe[3], const int32_t start[3])
{
    const ObjectSlot *t = &g_objectTable[target];
    int32_t fwd[3], side[3], up[3];
    object_rows(target, fwd, side, up);
    const int32_t pos[3] = {t->worldX, t->worldY, t->worldZ};
    int64_t dp[3], ds[3];
    // Both ends are taken relative to the target, widened first so that distant positions do not
    // overflow. Only the target's attitude is used; the mover's does not enter here.
    for (int k = 0; k < 3; ++k) dp[k] = (int64_t)probe[k] - pos[k], ds[k] = (int64_t)start[k] - pos[k];
    to_model_frame(fwd, side, up, ds, g_collideSweepLocalStart);
    to_model_frame(fwd, side, up, dp, g_collideSweepLocalEnd);
    memcpy(g_collideSweepWalkerStart, g_collideSweepLocalStart, sizeof g_collideSweepWalkerStart);
    memcpy(g_collideSweepWalkerEnd, g_collideSweepLocalEnd, sizeof g_collideSweepWalkerEnd);
}

// ---- mesh walk ----

static int player_flown(int32_t slot) { return live(slot) && g_objectTable[slot].ownerPlayer != -1; }

static int guided_at_player(const MobileObject *m)
{
    const WarheadGuidance *g = m ? m->warheadGuidance : nullptr;
    if (!g) return 0;
    // A value other than the filler in one of these three fields counts as guided at a player
    // without looking at the target slot.
    if (g->byte0 != 0xFF || g->homingLevel != 0xFF || g->targetMesh != 0xFFFF) return 1;
    const uint16_t t = g->targetSlot;
    // The signature must match as well, since the slot may have been given to another object after
    // the shot was aimed.
    return t < 0x8000 && live(t) && g_objectTable[t].signature == g->targetSignature && player_flown(t);
}

static int32_t face_group_selector(int32_t mover, int32_t target)
{
    const ObjectSlot *m = &g_objectTable[mover], *t = &g_objectTable[target];
    if (!(g_modelTypeTable[t->objectType].list_flags & 0x20)) return 1;
    if (player_flown(mover) || player_flown(target) || m->genus == OBJECT_GENUS_PLAYER_PROJECTILE) return 1;
    if (m->genus == OBJECT_GENUS_PROJECTILE && guided_at_player(m->mobileObject)) return 1;
    // AI-only pairs walk the coarser second face group of flagged models.
    return 2;
}

static const OptRotationScale *find_rotation(const OptModel *model, const OptNode *node, int depth)
{
    // Searches depth first and takes the first record found. The depth limit of 8 ends cycles, and
    // reference nodes are not followed.
    if (!node || depth > 8) return nullptr;
    if (node->type == OPT_NODE_ROTATION_SCALE && in_payload(model, node->data, (int64_t)sizeof(OptRotationScale)))
        return (const OptRotationScale *)node->data;
    for (int32_t i = 0; node->children && i < node->child_count; ++i) {
        const OptRotationScale *r = find_rotation(model, node->children[i], depth + 1);
        if (r) return r;
    }
    return nullptr;
}

// A mesh's animation angle byte (256 a full turn); meshes past the record's bytes stay still.
static uint8_t mesh_rotation_byte(const CraftRecord *c, int32_t mesh)
{
    return mesh >= 0 && mesh < CRAFT_COMPONENT_STATES ? c->meshRotation[mesh] : 0;
}

static uint8_t mesh_alive_byte(const CraftRecord *c, int32_t mesh)
{
    // Meshes past the array have no hit points of their own and count as present. A value of 0
    // makes both sweeps pass the mesh by.
    return mesh >= 0 && mesh < CRAFT_COMPONENT_HP ? c->componentHp[mesh] : 255;
}

static int segment_misses_box(const OptMeshDescriptor *d, int truncate)
{
    const float *s = g_collideSweepWalkerStart, *e = g_collideSweepWalkerEnd;
    for (int k = 0; k < 3; ++k) {
        float lo = d->bounds_min[k], hi = d->bounds_max[k];
        // The cast cuts toward zero, so bounds of -3.7 and 5.9 become -3 and 5 and the box shrinks
        // slightly.
        if (truncate) lo = (float)(int32_t)lo, hi = (float)(int32_t)hi;
        // Rules the mesh out only when both ends lie beyond the same side. A slanting segment that
        // passes a corner is kept and left to the face tests.
        if ((s[k] < lo && e[k] < lo) || (s[k] > hi && e[k] > hi)) return 1;
    }
    return 0;
}

static void link_smallest_overlap(int32_t mover, int32_t target)
{
    MobileObject *m = g_objectTable[mover].mobileObject;
    // Acts only when the caller has switched linking on, and needs a mover with mobile data.
    if (!g_collideUpdateCollisionObjLink || !m || mover == target || m->containingObject == target) return;
    const int32_t cur = m->containingObject;
    // A link that is unset or points at a dead slot is replaced outright; otherwise the target
    // must be smaller than the current one. Of nested objects the smallest is kept, whatever the
    // order they are tested in.
    if (cur == 0xFFFF || !live(cur) ||
        ModelBounds_GetMaxExtent(g_objectTable[target].objectType) <
            ModelBounds_GetMaxExtent(g_objectTable[cur].objectType))
        m->containingObject = target;
}

static int skip_for_course(int32_t mover, int32_t target, int32_t index)
{
    if (!g_obstacleCourseModeActive) return 0;
    const uint16_t mt = g_objectTable[mover].objectType, tt = g_objectTable[target].objectType;
    // Mover type 301 against target type 382 tests just the mesh with zero-based index 9.
    if (mt == 301 && tt == 382) return index != 9;
    return 0;
}

static void restore_walker(void)
{
    memcpy(g_collideSweepWalkerStart, g_collideSweepLocalStart, sizeof g_collideSweepWalkerStart);
    memcpy(g_collideSweepWalkerEnd, g_collideSweepLocalEnd, sizeof g_collideSweepWalkerEnd);
}

void collide_TestSweepAgainstModelMeshes(int32_t mover, int32_t target, OptModel *model)
{
    if (!model || !model->roots) return;
    g_collideFaceGroupChildSelector = face_group_selector(mover, target);
    const ObjectSlot *t = &g_objectTable[target];
    const CraftRecord *craft = t->mobileObject ? t->mobileObject->craft : nullptr;
    int32_t index = -1;
    s_walkVisits = 0;
    for (int32_t r = 0; r < model->root_count; ++r) {
        OptNode *root = model->roots[r];
        // Texture roots are passed over before the count goes up, so index matches the craft's
        // per-mesh arrays and not the position in roots.
        if (!root || root->type == OPT_NODE_TEXTURE || root->type == OPT_NODE_HARDWARE_TEXTURE_REF) continue;
        ++index;
        g_collideSweepCurrentMeshOrdinal = index + 1;
        g_collideCurrentMeshRotationAngle = 0.0f;
        g_collideCurrentRotScaleData = nullptr;
        // Cleared for each mesh so that faces met before a vertex list are not read against the
        // previous mesh's vertices.
        g_collideCurrentMeshVertsNode = nullptr;
        const OptMeshDescriptor *d = ModelMesh_FindDescriptorNodeRecursive(root);
        const int32_t mesh_type = d ? d->mesh_type : 0;
        if (skip_for_course(mover, target, index)) continue;
        // In a test of an object against itself, meshes of types 4, 5 and 21 are left out.
        if (mover == target && (mesh_type == 4 || mesh_type == 5 || mesh_type == 21)) continue;
        if (mover == target && t->objectType == 140 && index == g_collideSweepSkipSdsMeshOrdinal) continue;
        if (craft) {
            if (!mesh_alive_byte(craft, index)) continue;
            const uint8_t turn = mesh_rotation_byte(craft, index);
            if (turn) {
                // Outside course mode a player's craft does not collide with a turned mesh. This
                // leaves before the walker is changed, so no restore is needed.
                if (!g_obstacleCourseModeActive && player_flown(mover)) continue;
                // The factor is a full turn over 256, so a byte of 64 gives about 1.571 radians, a
                // quarter turn.
                g_collideCurrentMeshRotationAngle = (float)turn * 0.024543673f;
                const OptRotationScale *rot = find_rotation(model, root, 0);
                g_collideCurrentRotScaleData = rot;
                if (rot) {
                    // The two segment ends are turned instead of all the mesh's vertices. It must
                    // happen before the box test, which compares in the same frame as the faces.
                    rotate_about_part(rot, g_collideCurrentMeshRotationAngle, g_collideSweepWalkerStart);
                    rotate_about_part(rot, g_collideCurrentMeshRotationAngle, g_collideSweepWalkerEnd);
                }
            }
        }
        if (d && segment_misses_box(d, 0)) {
            restore_walker();
            continue;
        }
        // Called once the box test is passed and before the faces, so the link rests on
        // overlapping bounds and not on a face hit.
        link_smallest_overlap(mover, target);
        walk(model, root, 1, 0);
        // Takes back the turn before the next mesh. The hit fraction is left alone, so a later
        // mesh wins only with a nearer hit.
        restore_walker();
    }
}

// ---- model sweep ----

static OptModel *lock_model(int32_t type)
{
    // A model that is returned stays locked, so the caller must unlock the same type once it has
    // finished with the nodes.
    OptModel *m = ModelMesh_LockModel(type, 0);
    if (m) OptModel_AdjustOptimizedPolyObjectPointers(m);
    return m;
}

static void back_off_and_offset(const int32_t probe[3], const int32_t start[3])
{
    // Stops a tenth of the segment short of the face, but not before its start: 0.6 becomes 0.5
    // and, over 1000 units of travel, an offset of 500; 0.05 becomes 0.
    float f = g_collideSweepHitFraction - g_collideSweepHitBackoff;
    if (f < 0.0f) f = 0.0f;
    g_collideSweepHitFraction = f;
    g_collisionHitOffsetX = (int32_t)((float)(probe[0] - start[0]) * f);
    g_collisionHitOffsetY = (int32_t)((float)(probe[1] - start[1]) * f);
    g_collisionHitOffsetZ = (int32_t)((float)(probe[2] - start[2]) * f);
}

static void run_walk(int32_t mover, int32_t target, OptModel *model, const int32_t probe[3], const int32_t start[3])
{
    collide_TransformSweepToModelLocal(target, probe, start);
    g_collideSweepHitMeshOrdinal = 0;
    g_collideSweepCurrentMeshOrdinal = 0;
    g_collideCurrentMeshVertsNode = nullptr;
    // Reset for each walk, so a hit from an earlier sweep or sweep point cannot hide a new one.
    g_collideSweepHitFraction = 2.0f;
    collide_TestSweepAgainstModelMeshes(mover, target, model);
}

// Sweeps the staged world segment of mover against target's model and returns the one-based mesh
// hit, or 0. Callers should use this result: when it leaves early for a dead slot or an unlocked
// model, the global mesh number keeps its former value.
int32_t collide_CheckSweptModelCollision(int32_t mover, int32_t target)
{
    ObjectSlot *m = live(mover), *t = live(target);
    if (!m || !t) return 0;
    if (g_obstacleCourseModeActive && m->objectType >= 376 && m->objectType <= 390) return 0;
    // Set for the target before the model is locked, and not put back afterwards.
    if (t->mobileObject) g_curCraft = t->mobileObject->craft;
    OptModel *model = lock_model(t->objectType);
    if (!model) return 0;
    g_collidePlaneEpsilonPos = 10.0f, g_collidePlaneEpsilonNeg = -10.0f;
    g_collideSweepAuxHardpointIdx = -1;
    const int32_t probe[3] = {g_collisionProbeWorldX, g_collisionProbeWorldY, g_collisionProbeWorldZ};
    const int32_t start[3] = {g_collisionSegmentStartWorldX, g_collisionSegmentStartWorldY,
                              g_collisionSegmentStartWorldZ};
    const ModelDef *def = m->mobileObject ? collide_ModelDefOf(m->objectType) : nullptr;
    // Sweep points are used for a player's mover, or for others when bit 0 of the allow flag is
    // set. The count is cut to the array's size.
    const int points =
        def && (m->ownerPlayer != -1 || (g_collideSweepAllowUnownedTargets & 1)) && !g_collisionStagedModelProbe &&
                def->sweepPointCount
            ? (def->sweepPointCount > MODEL_DEF_SWEEP_POINTS ? MODEL_DEF_SWEEP_POINTS : def->sweepPointCount)
            : 0;
    if (!points) {
        run_walk(mover, target, model, probe, start);
        if (g_collideSweepHitMeshOrdinal) back_off_and_offset(probe, start);
    }
    for (int32_t i = 0; i < points; ++i) {
        // Each extra point shifts the whole segment; the unshifted one is then not tested.
        const int32_t *sp = def->sweepPoints[i];
        // The second and third coordinates are swapped for the rotation call. The result arrives
        // in globals, so it is copied before the walk runs.
        pai_RotateLocalVectorToWorldScratch(mover, sp[0], sp[2], sp[1]);
        const int32_t off[3] = {g_rotatedX, g_rotatedY, g_rotatedZ};
        g_collideSweepAuxHardpointWorldOffsetX = off[0];
        g_collideSweepAuxHardpointWorldOffsetY = off[1];
        g_collideSweepAuxHardpointWorldOffsetZ = off[2];
        g_collideSweepAuxHardpointIdx = i;
        const int32_t p2[3] = {probe[0] + off[0], probe[1] + off[1], probe[2] + off[2]};
        const int32_t s2[3] = {start[0] + off[0], start[1] + off[1], start[2] + off[2]};
        run_walk(mover, target, model, p2, s2);
        if (g_collideSweepHitMeshOrdinal) {
            // The plain ends serve as well as the shifted ones, because both were moved by the
            // same offset and their difference is unchanged. The first point that hits ends the
            // loop, even if a later one would hit sooner.
            back_off_and_offset(probe, start);
            break;
        }
    }
    ModelMesh_Unlock(t->objectType);
    return g_collideSweepHitMeshOrdinal;
}

void collide_StageSegmentAgainstStillModel(int32_t target, const int32_t from[3], const int32_t to[3])
{
    const ObjectSlot *t = &g_objectTable[target];
    g_collisionSegmentStartWorldX = from[0], g_collisionSegmentStartWorldY = from[1];
    g_collisionSegmentStartWorldZ = from[2];
    g_collisionProbeWorldX = to[0], g_collisionProbeWorldY = to[1], g_collisionProbeWorldZ = to[2];
    // Start and end are both the target's present position, which stages it as not moving during
    // the sweep.
    g_collisionSweepStartX = g_collisionSweepEndX = t->worldX;
    g_collisionSweepStartY = g_collisionSweepEndY = t->worldY;
    g_collisionSweepStartZ = g_collisionSweepEndZ = t->worldZ;
}

int32_t collide_CheckSegmentAgainstStillModel(int32_t mover, int32_t target, const int32_t from[3], const int32_t to[3])
{
    if (!live(target)) return 0;
    CollisionStaging saved;
    // Saved before staging and restored after the test, so the caller's sweep in progress is kept.
    // The fraction and offset of this test are lost with the restore; only the mesh number comes
    // back.
    collide_SaveStaging(&saved);
    collide_StageSegmentAgainstStillModel(target, from, to);
    const int32_t hit = collide_CheckSweptModelCollision(mover, target);
    collide_RestoreStaging(&saved);
    return hit;
}

int32_t collide_CheckLocalSweepAgainstObjectModel(int32_t viewer, int32_t target, const float end[3],
                                                  const float start[3], int32_t skipped_node, int32_t strict)
{
    ObjectSlot *t = live(target);
    if (!t) return 0;
    OptModel *model = lock_model(t->objectType);
    if (!model) return 0;
    // Tighter than the world sweep's 10. It is not put back here, and
    // collide_CheckSweptModelCollision sets its own before walking.
    g_collidePlaneEpsilonPos = 0.0001f, g_collidePlaneEpsilonNeg = -0.0001f;
    g_collideLooseSweepEdgeThreshold = 50.0f;
    // Both ends are already in the model's frame, so no transform is made; the end comes before
    // the start in the parameters.
    memcpy(g_collideSweepLocalStart, start, sizeof g_collideSweepLocalStart);
    memcpy(g_collideSweepLocalEnd, end, sizeof g_collideSweepLocalEnd);
    restore_walker();
    g_collideSweepHitMeshOrdinal = 0;
    g_collideSweepHitFraction = 2.0f;
    const CraftRecord *craft = t->mobileObject ? t->mobileObject->craft : nullptr;
    int32_t index = -1;
    s_walkVisits = 0;
    for (int32_t r = 0; model->roots && r < model->root_count; ++r) {
        OptNode *root = model->roots[r];
        if (!root || root->type == OPT_NODE_TEXTURE || root->type == OPT_NODE_HARDWARE_TEXTURE_REF) continue;
        ++index;
        // Compared with the position in roots, texture roots included, and not with the mesh
        // index. The index has gone up already, so later meshes keep their numbers.
        if (r == skipped_node) continue;
        g_collideSweepCurrentMeshOrdinal = index + 1;
        g_collideCurrentMeshRotationAngle = 0.0f;
        g_collideCurrentRotScaleData = nullptr;
        g_collideCurrentMeshVertsNode = nullptr;
        if (craft && !mesh_alive_byte(craft, index)) continue;
        // A turned mesh is left out for a player-flown viewer outside course mode. For other
        // viewers it is tested with the angle still at 0.
        if (craft && mesh_rotation_byte(craft, index) && !g_obstacleCourseModeActive && player_flown(viewer)) continue;
        const OptMeshDescriptor *d = ModelMesh_FindDescriptorNodeRecursive(root);
        if (d && segment_misses_box(d, 1)) continue;
        walk(model, root, strict, 0);
        restore_walker();
    }
    if (g_collideSweepHitMeshOrdinal) {
        const int32_t probe[3] = {g_collisionProbeWorldX, g_collisionProbeWorldY, g_collisionProbeWorldZ};
        const int32_t seg[3] = {g_collisionSegmentStartWorldX, g_collisionSegmentStartWorldY,
                                g_collisionSegmentStartWorldZ};
        // The offset is measured along the staged world segment, not the local one, so the caller
        // must have staged the matching world segment before the call.
        back_off_and_offset(probe, seg);
    }
    ModelMesh_Unlock(t->objectType);
    return g_collideSweepHitMeshOrdinal;
}

// Weights the object's side, forward and up rows by the stored components and adds them, which is
// the reverse of to_model_frame. The results lie along world axes and do not include the object's
// position. A dead slot leaves the outputs untouched.
void collide_TransformHitIntoObjectLocalFrame(int32_t slot, int32_t *nx, int32_t *ny, int32_t *nz, int32_t *px,
                                              int32_t *py, int32_t *pz)
{
    ObjectSlot *o = live(slot);
    if (!o) return;
    FVIEW_calcrotatemove(o->pitch, o->yaw, -1);
    FVIEW_calcrotateorient(o->roll, (int16_t)o->spin, -1);
    const int32_t *side = g_fviewSide_Q15, *fwd = g_fviewFwd_Q15, *up = g_fviewUp_Q15;
    // The unit normal is scaled to 15 fraction bits, 1.0 becoming 32767. Its y is negated because
    // the model's y runs against the forward row.
    const int64_t n[3] = {(int64_t)(g_collisionImpactEffectNormal[0] * 32767.0f),
                          (int64_t)(-g_collisionImpactEffectNormal[1] * 32767.0f),
                          (int64_t)(g_collisionImpactEffectNormal[2] * 32767.0f)};
    const int64_t p[3] = {(int64_t)(int32_t)g_collisionImpactEffectCenter[0],
                          (int64_t)(int32_t)g_collisionImpactEffectCenter[1],
                          (int64_t)(int32_t)g_collisionImpactEffectCenter[2]};
    int32_t outn[3], outp[3];
    for (int k = 0; k < 3; ++k) {
        // Each product is shifted down on its own before adding, so small fractions are lost:
        // 32767 times 32767 comes out as 32766.
        outn[k] = (int32_t)(((side[k] * n[0]) >> 15) + ((fwd[k] * n[1]) >> 15) + ((up[k] * n[2]) >> 15));
        outp[k] = (int32_t)(((side[k] * p[0]) >> 15) + ((fwd[k] * p[1]) >> 15) + ((up[k] * p[2]) >> 15));
    }
    *nx = outn[0], *ny = outn[1], *nz = outn[2];
    *px = outp[0], *py = outp[1], *pz = outp[2];
}
