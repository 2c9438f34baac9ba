/*
 * Turns the glow marks of a snapshot into textured overlays on the mesh of the object that owns
 * them. A submit walks the marks, keeps those of its object, resolves their texture frame and
 * looks up their triangles in a cache; on a miss the triangles are picked from the mesh's retained
 * vertices and indices. The cache and its replacement counter are file-wide and have no lock, so
 * calls must come one at a time. Entries remember a mesh by its address, so a mesh has to be
 * invalidated here before it is destroyed.
 */
#include "remaster/flight/glow_marks.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "host/snapshot/snapshot.h"
#include "remaster/flight/effects.h"
#include "remaster/flight/flight_pose.h"
#include "remaster/ui/assets.h"
#include "scene/scene_mesh.h"

// An entry with null vertices counts as empty, whatever its other fields hold.
static QorRemasterGlowMarkEntry g_cache[QOR_REMASTER_GLOW_MARK_CACHE];
static uint32_t g_counter;

static float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Whole triangles are kept and not clipped, so coordinates outside -0.5 to 0.5 are normal in the
// output. A kept triangle writes three vertices, so the result cannot exceed the index count. A
// mesh without its retained arrays gives 0.
uint32_t fl_glow_mark_build(const QorSnapshotGlowMark *m, const KelvoSceneMesh *mesh, KelvoSceneMeshOverlayVertex *out)
{
    if (!m || !mesh || !out || !mesh->retained_vertices || !mesh->retained_indices) return 0;
    const float *vertices = mesh->retained_vertices;
    const uint16_t *indices = mesh->retained_indices;
    const float su = m->inverse_scale[0], sv = m->inverse_scale[1];
    const float *normal = m->vector1, *axis_u = m->vector2, *axis_v = m->vector3;
    uint32_t count = 0;
    for (uint32_t i = 0; i + 2 < mesh->index_count; i += 3) {
        const float *v[3];
        int bad = 0;
        for (int k = 0; k < 3; ++k) {
            // Once an index is out of range, bad stays set and the rest of the triangle points at
            // vertex 0, so no pointer is formed from a wild index.
            if (indices[i + k] >= mesh->vertex_count) bad = 1;
            v[k] = vertices + (size_t)(bad ? 0 : indices[i + k]) * 7;
        }
        if (bad) continue;
        // The seventh float of a vertex is its mesh number, rounded here: 2.9999 gives 3. The
        // negated range test also drops NaN, and the limit of 64 is checked before the shift
        // below.
        const float index = floorf(v[0][6] + 0.5f);
        if (!(index >= 0.0f && index < 64.0f)) continue;
        const uint32_t mesh_index = (uint32_t)index;
        // A mask of 0 selects all meshes; a mask of 5 selects meshes 0 and 2.
        if (m->meshes && !(m->meshes >> mesh_index & 1u)) continue;
        const float e1[3] = {v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
        const float e2[3] = {v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
        float face[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float length = sqrtf(dot3(face, face));
        if (!(length >= 0.000001f)) continue;
        for (float &c : face) c /= length;
        // The winding alone does not settle which way the face looks, so the cross product is
        // turned to agree with the summed vertex normals. The facing test and the depth correction
        // below depend on this sign.
        const float sum[3] = {v[0][3] + v[1][3] + v[2][3], v[0][4] + v[1][4] + v[2][4], v[0][5] + v[1][5] + v[2][5]};
        if (dot3(face, sum) < 0.0f)
            for (float &c : face) c = -c;
        float u[3], w[3], d[3];
        int outcode[3];
        for (int k = 0; k < 3; ++k) {
            float p[3];
            for (int c = 0; c < 3; ++c) p[c] = v[k][c] * QOR_REMASTER_MODEL_UNIT - m->centre[c];
            d[k] = dot3(p, normal);
            float q[3];
            for (int c = 0; c < 3; ++c) q[c] = p[c] - normal[c] * d[k];
            u[k] = dot3(q, axis_u) * su;
            w[k] = dot3(q, axis_v) * sv;
            outcode[k] =
                (u[k] < -0.5f ? 1 : 0) | (u[k] > 0.5f ? 2 : 0) | (w[k] < -0.5f ? 4 : 0) | (w[k] > 0.5f ? 8 : 0);
        }
        // A projected mark skips the rejections and the correction: it takes all sound triangles
        // of its meshes, far ones and back faces included.
        if (!m->projected) {
            // Outcodes 2, 6 and 2 share a bit, so the triangle lies wholly past u = 0.5 and is
            // dropped. Outcodes 1, 2 and 0 share none and it stays, since it may span the patch
            // with no vertex inside.
            if (outcode[0] & outcode[1] & outcode[2]) continue;
            if (dot3(face, normal) < 0.0f) continue;
            // One vertex within 1 unit of the plane is enough to keep the triangle.
            if (fabsf(d[0]) > 1.0f && fabsf(d[1]) > 1.0f && fabsf(d[2]) > 1.0f) continue;
            // The depth correction: the patch follows the face rather than its own plane.
            const float cu = dot3(axis_u, face) * su, cv = dot3(axis_v, face) * sv;
            // If axis_u and the face normal have a dot product of 0.5, su is 0.1 and the vertex is
            // 0.4 off the plane, u moves by 0.02. A face parallel to the plane is not shifted.
            for (int k = 0; k < 3; ++k) u[k] -= cu * d[k], w[k] -= cv * d[k];
        }
        for (int k = 0; k < 3; ++k) {
            KelvoSceneMeshOverlayVertex *o = &out[count++];
            memcpy(o->position, v[k], sizeof o->position);
            o->uv[0] = u[k], o->uv[1] = w[k];
            o->mesh_index = v[k][6];
        }
    }
    return count;
}

static void free_entry(QorRemasterGlowMarkEntry *e)
{
    free(e->vertices);
    memset(e, 0, sizeof *e);
}

// The cache entry of the mark on the mesh, taken over in turn on a miss.
static QorRemasterGlowMarkEntry *entry_for(const QorSnapshotGlowMark *m, const KelvoSceneMesh *mesh)
{
    // An entry built with no triangles is still a hit, so a mark that misses the mesh is not
    // rebuilt on later frames. The mark's centre, axes and scale are not compared; a change in
    // them shows only through the generation.
    for (QorRemasterGlowMarkEntry &e : g_cache)
        if (e.vertices && e.owner_signature == m->owner_signature && e.kind == m->pool && e.patch == m->index &&
            e.generation == m->generation && e.mesh == mesh)
            return &e;
    // Slots are replaced in turn, without regard to their last use: at counter 57, slot 1 loses
    // its triangles.
    QorRemasterGlowMarkEntry *e = &g_cache[g_counter % QOR_REMASTER_GLOW_MARK_CACHE];
    g_counter++;
    free_entry(e);
    e->owner_signature = m->owner_signature;
    e->kind = m->pool, e->patch = m->index;
    e->generation = m->generation;
    e->mesh = mesh;
    return e;
}

uint32_t fl_glow_marks_submit(KelvoScene *scene, const QorSnapshot *snap, const QorSnapshotFlightObject *object,
                              const KelvoSceneMesh *mesh, const float model[16], const QorRemasterMeshTable *table,
                              float strength, const FlEffectFrames *frames)
{
    if (!snap || !object || !mesh || !model || !frames || !frames->resolve) return 0;
    const uint32_t marks = snap->glow_mark_count < QOR_SNAPSHOT_MAX_GLOW_MARKS ? snap->glow_mark_count
                                                                               : (uint32_t)QOR_SNAPSHOT_MAX_GLOW_MARKS;
    uint32_t added = 0;
    for (uint32_t i = 0; i < marks; ++i) {
        const QorSnapshotGlowMark *m = &snap->glow_marks[i];
        if (m->owner_slot != object->slot || m->owner_signature != object->signature || m->frame == 0 ||
            m->inverse_scale[0] == 0.0f || m->inverse_scale[1] == 0.0f)
            continue;
        QorRemasterSpriteFrame frame = {};
        // Resolved before the cache is asked, so a mark without a texture takes no slot from
        // another.
        if (!frames->resolve(frames->user, m->type, m->frame, &frame) || !frame.texture) continue;
        QorRemasterGlowMarkEntry *e = entry_for(m, mesh);
        if (!e->vertices && mesh->retained_vertices && mesh->retained_indices && mesh->index_count >= 3) {
            // Allocation failure leaves the entry empty; a later frame tries again.
            e->vertices = (KelvoSceneMeshOverlayVertex *)malloc((size_t)mesh->index_count * sizeof *e->vertices);
            if (e->vertices) e->vertex_count = fl_glow_mark_build(m, mesh, e->vertices);
        }
        if (!e->vertices || e->vertex_count == 0) continue;
        const float s = m->pool == 0 ? strength : 1.0f;
        KelvoSceneMeshOverlay overlay = {};
        overlay.vertices = e->vertices;
        overlay.vertex_count = e->vertex_count;
        overlay.texture = frame.texture;
        memcpy(overlay.model, model, sizeof overlay.model);
        overlay.mesh_table = table;
        // The first row holds the centre and size of the frame in its texture: u0 0.25, u1 0.5 and
        // layer 1 give 0.375 and 0.25.
        const float params[3][4] = {{(frame.u0 + frame.u1) * 0.5f, (frame.v0 + frame.v1) * 0.5f,
                                     m->layer * (frame.u1 - frame.u0), m->layer * (frame.v1 - frame.v0)},
                                    {0, 0, 0, 0},
                                    {s, s, s, 1.0f}};
        memcpy(overlay.fragment_params, params, sizeof params);
        overlay.vertex_param = 0.05f;
        overlay.blend = 2;
        overlay.cull = 2;
        if (scene) KelvoScene_AddMeshOverlay(scene, &overlay, nullptr, nullptr);
        added++;
    }
    return added;
}

static int resolve_mark_frame(void *user, int32_t type, int32_t frame, QorRemasterSpriteFrame *out)
{
    return QorRemasterAssets_FlightModelFrame((QorRemasterAssets *)user, type, frame, out) && out->texture;
}

void QorRemasterGlowMarks_SubmitObject(KelvoScene *scene, KelvoCommandBuffer *command_buffer, QorRemasterAssets *assets,
                                       const QorSnapshot *snapshot, const QorSnapshotFlightObject *object,
                                       const KelvoSceneMesh *mesh, const float model[16],
                                       const QorRemasterMeshTable *mesh_table, float glow_strength)
{
    if (!scene || !command_buffer || !assets || !snapshot || !object || !mesh || !model) return;
    const FlEffectFrames frames = {resolve_mark_frame, assets};
    fl_glow_marks_submit(scene, snapshot, object, mesh, model, mesh_table, glow_strength, &frames);
}

// The mesh address is part of the cache key: a new mesh allocated at an old address would
// otherwise match a stale entry and receive the old mesh's triangles.
void QorRemasterGlowMarks_InvalidateMesh(const KelvoSceneMesh *mesh)
{
    if (!mesh) return;
    for (QorRemasterGlowMarkEntry &e : g_cache)
        if (e.mesh == mesh) free_entry(&e);
}

void QorRemasterGlowMarks_Shutdown(void)
{
    for (QorRemasterGlowMarkEntry &e : g_cache) free_entry(&e);
    g_counter = 0;
}

const QorRemasterGlowMarkEntry *fl_glow_mark_cache_entry(uint32_t index)
{
    return index < QOR_REMASTER_GLOW_MARK_CACHE ? &g_cache[index] : nullptr;
}

uint32_t fl_glow_mark_cache_counter(void) { return g_counter; }
