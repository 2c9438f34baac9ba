/*
 * Computes a normal for each triangle corner, smoothing across neighbouring faces whose bend stays
 * within an angle limit. A first pass checks the indices and records each face's normal and corner
 * angles; a counting pass and a fill then list the faces around each position. For every corner, a
 * flood fill over shared edges collects a group of faces, and the angle-weighted sum of their
 * normals becomes the result. Group membership lives in a stamp array shared by the fill and the
 * summing, so a corner's sums must be taken before the next corner advances the stamp.
 */
#include "assets/mesh_normals.h"

#include <SDL3/SDL_stdinc.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

struct TriangleRecord {
    uint32_t index[3];
    float normal[3];  // unit, or zero/tiny for a degenerate face
    float angle[3];   // corner angles in radians
};

// One face touching a position, with the corner where it does. Entries for one position are
// contiguous, bounded by starts[v] and starts[v + 1].
struct Incidence {
    uint32_t triangle;
    uint8_t corner;
};

// Borrowed view of the builder's arrays. Triangle t is in the current group exactly when stamps[t]
// equals stamp.
struct NormalsState {
    const TriangleRecord *triangles;
    const Incidence *incidence;
    const uint32_t *stamps;
    uint32_t stamp;
};

}  // namespace

static bool normals_error(KelvoMeshNormalsError *error, int32_t code, const char *format, ...)
    __attribute__((format(__printf__, 3, 4)));
// Returns false even when there is nowhere to write the error, so callers can return or assign the
// result directly. Long messages are cut to fit.
static bool normals_error(KelvoMeshNormalsError *error, int32_t code, const char *format, ...)
{
    if (!error) return false;
    error->code = code;
    va_list args;
    va_start(args, format);
    vsnprintf(error->message, sizeof error->message, format, args);
    va_end(args);
    return false;
}

// The index must already be range-checked. The copy through memcpy lets the stride place positions
// at addresses not aligned for float.
static void position_at(const KelvoMeshNormalsInput *in, uint32_t index, double out[3])
{
    float p[3];
    memcpy(p, (const uint8_t *)in->positions + (uint64_t)index * in->stride, sizeof p);
    for (int k = 0; k < 3; ++k) out[k] = p[k];
}

static bool is_zero(const float v[3]) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; }

static double dot3(const float a[3], const float b[3])
{
    return (double)a[0] * b[0] + (double)a[1] * b[1] + (double)a[2] * b[2];
}

// For (0,0,0), (1,0,0), (0,1,0) the cross product gives normal (0,0,1), and the angles are about
// 1.571, 0.785 and 0.785.
static void describe_triangle(const KelvoMeshNormalsInput *in, TriangleRecord *rec)
{
    double p[3][3];
    for (int k = 0; k < 3; ++k) position_at(in, rec->index[k], p[k]);
    double e1[3], e2[3];
    for (int k = 0; k < 3; ++k) {
        e1[k] = p[1][k] - p[0][k];
        e2[k] = p[2][k] - p[0][k];
    }
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    double length = sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // The length is twice the face's area. Legs of 1e-5 at a right angle give 1e-10, so that
    // normal stays unnormalised and has almost no weight in a sum.
    for (int k = 0; k < 3; ++k) rec->normal[k] = (float)(length > 1e-9 ? n[k] / length : n[k]);
    for (int corner = 0; corner < 3; ++corner) {
        const double *o = p[corner], *a = p[(corner + 2) % 3], *b = p[(corner + 1) % 3];
        double u[3] = {a[0] - o[0], a[1] - o[1], a[2] - o[2]}, v[3] = {b[0] - o[0], b[1] - o[1], b[2] - o[2]};
        double lu = sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]), lv = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (lu <= 1e-12 || lv <= 1e-12) {
            rec->angle[corner] = 0.0f;
            continue;
        }
        double c = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (lu * lv);
        // Rounding can push the cosine just past 1 for nearly parallel edges, where acos would
        // return NaN.
        rec->angle[corner] = (float)acos(c < -1.0 ? -1.0 : c > 1.0 ? 1.0 : c);
    }
}

// The angle-weighted, normalised sum of the group's faces over incidence entries first..end-1;
// with the seed filter, faces more than 90 degrees (or the threshold) from the seed are left out.
static void normal_sum_fan(double out[3], const NormalsState *state, uint32_t first, uint32_t end,
                           const TriangleRecord *seed, bool seed_filter, float threshold)
{
    out[0] = out[1] = out[2] = 0.0;
    const double floor = threshold > 0.0f ? threshold : 0.0;
    for (uint32_t e = first; e < end; ++e) {
        const Incidence &entry = state->incidence[e];
        if (state->stamps[entry.triangle] != state->stamp) continue;
        const TriangleRecord &b = state->triangles[entry.triangle];
        if (seed_filter && dot3(b.normal, seed->normal) + 1e-6 < floor) continue;
        // Weighting by angle makes the result independent of how a flat face is split: a 90 degree
        // corner counts the same as one triangle or as two of 45 degrees.
        for (int k = 0; k < 3; ++k) out[k] += (double)b.angle[entry.corner] * b.normal[k];
    }
    double length = sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (length > 1e-9)
        for (int k = 0; k < 3; ++k) out[k] /= length;
}

// v must be one of t's indices. With a repeated index the first match wins, the same corner the
// incidence list stores.
static void other_positions(const TriangleRecord &t, uint32_t v, uint32_t out[2])
{
    int corner = t.index[0] == v ? 0 : t.index[1] == v ? 1 : 2;
    out[0] = t.index[(corner + 1) % 3];
    out[1] = t.index[(corner + 2) % 3];
}

static double dot_seed(const double v[3], const float n[3]) { return v[0] * n[0] + v[1] * n[1] + v[2] * n[2]; }

static void fallback(double out[3], const TriangleRecord &seed)
{
    if (!is_zero(seed.normal)) {
        for (int k = 0; k < 3; ++k) out[k] = seed.normal[k];
    } else {
        out[0] = out[1] = 0.0;
        out[2] = 1.0;
    }
}

// `out` needs three entries per triangle, in corner order. It is written only after all checks and
// allocations succeed, so a failure leaves it untouched.
bool Kelvo_MeshNormalsBuildCorners(const KelvoMeshNormalsInput *in, float (*out)[3], KelvoMeshNormalsError *error)
{
    if (error) memset(error, 0, sizeof *error);
    if (!in || !out || !in->positions || !in->triangles || in->positionCount == 0 || in->triangleCount == 0 ||
        in->stride <= 11 || !isfinite(in->smoothingAngle) || in->smoothingAngle < 0.0f || in->smoothingAngle > 180.0f)
        return normals_error(error, KELVO_MESH_NORMALS_INVALID_INPUT, "invalid normal-builder input");
    // 1431655765 * 3 is 4294967295, the largest 32-bit value, so corner counts and incidence
    // offsets fit in uint32_t.
    if (in->triangleCount > 1431655765u || in->stride > UINT64_MAX / in->positionCount)
        return normals_error(error, KELVO_MESH_NORMALS_INVALID_INPUT, "normal-builder input size overflow");

    const uint32_t triangle_count = in->triangleCount, position_count = in->positionCount;
    TriangleRecord *triangles = (TriangleRecord *)SDL_malloc((size_t)triangle_count * sizeof *triangles);
    uint32_t *starts = (uint32_t *)SDL_calloc((size_t)position_count + 1, sizeof *starts);
    uint32_t *stamps = (uint32_t *)SDL_calloc(triangle_count, sizeof *stamps);
    // A triangle is stamped before it is pushed, so it enters the stack at most once per corner
    // and one slot per triangle is enough.
    uint32_t *stack = (uint32_t *)SDL_malloc((size_t)triangle_count * sizeof *stack);
    Incidence *incidence = nullptr;
    bool ok = triangles && starts && stamps && stack;
    if (!ok) normals_error(error, KELVO_MESH_NORMALS_ALLOCATION, "normal-builder allocation failed");

    // Per triangle: its indices, incidence counts of its distinct positions, face normal, angles.
    for (uint32_t t = 0; ok && t < triangle_count; ++t) {
        TriangleRecord *rec = &triangles[t];
        for (uint32_t corner = 0; corner < 3; ++corner) {
            uint32_t index = in->triangles[(size_t)t * 3 + corner];
            if (index >= position_count) {
                ok = normals_error(error, KELVO_MESH_NORMALS_BAD_INDEX,
                                   "triangle %u corner %u has position index %u, count is %u", t, corner, index,
                                   position_count);
                break;
            }
            rec->index[corner] = index;
        }
        if (!ok) break;
        // Counts go one slot late so the running sum can turn them into offsets. A triangle
        // (5,5,7) counts once for 5 and once for 7; the fill below must skip repeats by the same
        // tests, or runs would overlap.
        ++starts[rec->index[0] + 1];
        if (rec->index[1] != rec->index[0]) ++starts[rec->index[1] + 1];
        if (rec->index[2] != rec->index[0] && rec->index[2] != rec->index[1]) ++starts[rec->index[2] + 1];
        describe_triangle(in, rec);
    }
    if (ok) {
        // Counts 2, 3, 1 are stored as 0, 2, 3, 1 and become 0, 2, 5, 6, so position 1 owns
        // entries 2 to 4.
        for (uint32_t v = 0; v < position_count; ++v) starts[v + 1] += starts[v];
        incidence = (Incidence *)SDL_malloc((size_t)starts[position_count] * sizeof *incidence);
        if (!incidence) ok = normals_error(error, KELVO_MESH_NORMALS_ALLOCATION, "normal-builder allocation failed");
    }
    if (ok) {
        // The fill walks triangles in order, so each position's run stays in triangle order.
        uint32_t *next = (uint32_t *)SDL_malloc((size_t)position_count * sizeof *next);
        if (!next) {
            ok = normals_error(error, KELVO_MESH_NORMALS_ALLOCATION, "normal-builder allocation failed");
        } else {
            // The cursors advance during the fill, while starts must keep the run bounds for the
            // smoothing pass.
            memcpy(next, starts, (size_t)position_count * sizeof *next);
            for (uint32_t t = 0; t < triangle_count; ++t) {
                const uint32_t *ix = triangles[t].index;
                incidence[next[ix[0]]++] = {t, 0};
                if (ix[1] != ix[0]) incidence[next[ix[1]]++] = {t, 1};
                if (ix[2] != ix[0] && ix[2] != ix[1]) incidence[next[ix[2]]++] = {t, 2};
            }
            SDL_free(next);
        }
    }
    if (!ok) {
        SDL_free(triangles);
        SDL_free(starts);
        SDL_free(stamps);
        SDL_free(stack);
        SDL_free(incidence);
        return false;
    }

    // A larger cosine means a smaller bend: 60 degrees gives 0.5, and 180 gives -1, which accepts
    // any bend.
    const float w = cosf(in->smoothingAngle * 3.1415927f / 180.0f);
    NormalsState state = {triangles, incidence, stamps, 0};
    for (uint32_t t = 0; t < triangle_count; ++t) {
        const TriangleRecord &seed = triangles[t];
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t v = seed.index[c], first = starts[v], end = starts[v + 1];
            // A new stamp empties the group without clearing the array. Zero is reserved for
            // triangles not yet marked.
            if (++state.stamp == 0) {
                memset(stamps, 0, (size_t)triangle_count * sizeof *stamps);
                state.stamp = 1;
            }
            stamps[t] = state.stamp;
            uint32_t depth = 0;
            stack[depth++] = t;
            // The group: faces around v reachable from the seed across shared edges that bend
            // no more than the angle, checked edge by edge.
            while (depth) {
                const TriangleRecord &a = triangles[stack[--depth]];
                // Only the seed can have a zero normal here, since such neighbours are never
                // pushed; its group is then itself alone.
                if (is_zero(a.normal)) continue;
                uint32_t a_other[2];
                other_positions(a, v, a_other);
                for (uint32_t e = first; e < end; ++e) {
                    const uint32_t bi = incidence[e].triangle;
                    const TriangleRecord &b = triangles[bi];
                    if (stamps[bi] == state.stamp || is_zero(b.normal)) continue;
                    const uint32_t k = incidence[e].corner;
                    const uint32_t b1 = b.index[(k + 1) % 3], b2 = b.index[(k + 2) % 3];
                    // Both faces contain v, so one more common index makes a shared edge. Indices
                    // are compared, not coordinates, so duplicated positions split the smoothing.
                    bool shares_edge = a_other[0] == b1 || a_other[0] == b2 || a_other[1] == b1 || a_other[1] == b2;
                    // The bend is measured against the adjacent face, not the seed: with a 30
                    // degree limit, faces at 0, 25 and 50 degrees form one group. The 1e-6
                    // allowance keeps coplanar faces together at a limit of 0 despite rounding.
                    if (!shares_edge || !(w <= dot3(a.normal, b.normal) + 1e-6)) continue;
                    stamps[bi] = state.stamp;
                    stack[depth++] = bi;
                }
            }
            double sum[3];
            normal_sum_fan(sum, &state, first, end, &seed, false, w);
            double d;
            if (sum[0] != 0.0 || sum[1] != 0.0 || sum[2] != 0.0) {
                d = dot_seed(sum, seed.normal);
            } else {
                fallback(sum, seed);
                d = is_zero(seed.normal) ? seed.normal[2] : dot3(seed.normal, seed.normal);
            }
            // A chain of small bends can carry the average perpendicular to the seed or behind it.
            // The second sum keeps only group members close to the seed's direction, and if that
            // also fails, the seed's own normal or +Z is used.
            if (d <= 1e-4) {
                normal_sum_fan(sum, &state, first, end, &seed, true, w);
                if (!(dot_seed(sum, seed.normal) > 1e-4)) fallback(sum, seed);
            }
            for (int k = 0; k < 3; ++k) out[(size_t)t * 3 + c][k] = (float)sum[k];
        }
    }
    SDL_free(triangles);
    SDL_free(starts);
    SDL_free(stamps);
    SDL_free(stack);
    SDL_free(incidence);
    return true;
}
