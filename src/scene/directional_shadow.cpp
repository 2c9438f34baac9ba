/*
 * Fits, draws and binds the depth maps of one directional light: an atlas of cascades along the
 * view, plus an optional extra map for a marked group of receivers. Prepare creates the GPU
 * objects and runs Fit, which cleans the stored request, measures bounding spheres in light space,
 * places the cascades and fills caster lists and shader blocks. Render then draws those lists, and
 * the Bind functions hand block and map to later passes. Everything shared lives in
 * scene->shadows, so the order within a frame is Prepare, Render, Bind. Where no usable map
 * exists, a zeroed block and a cleared fallback texture are bound instead.
 */
#include "scene/directional_shadow.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "platform/log.h"
#include "platform/render_backend.h"
#include "scene/scene.h"
#include "scene/scene_internal.h"
#include "scene/scene_mesh.h"
#include "scene/scene_pbr.h"
#include "scene/scene_post.h"
#include "scene/scene_storage.h"
#include "scene/scene_temporal.h"

static const char *const channel = "kelvo.scene";

static const int32_t LOCAL = KELVO_SCENE_SHADOW_LOCAL_SIZE;
// Side of the area drawn into, once the guard border is taken off both edges.
static const int32_t LOCAL_INNER = KELVO_SCENE_SHADOW_LOCAL_SIZE - 2 * KELVO_SCENE_SHADOW_GUARD;
// The receiver-local map's caster list sits right after the cascades' lists, which use the indices
// 0 to KELVO_SCENE_SHADOW_CASCADES - 1.
static const uint32_t LOCAL_LIST = KELVO_SCENE_SHADOW_CASCADES;
static const double MAX_SHADOW_DISTANCE = 1.0e7;

// ---- The request ------------------------------------------------------------------------------

void KelvoScene_SetDirectionalShadow(KelvoScene *scene, const KelvoSceneDirectionalShadow *shadow)
{
    if (!scene) return;
    // The request is stored raw; Fit later cleans it in place. A null shadow zeroes it, which
    // clears `enabled`, so the next Fit turns shadows off and forgets the fit history.
    if (shadow)
        scene->shadows.request = *shadow;
    else
        memset(&scene->shadows.request, 0, sizeof scene->shadows.request);
}

void KelvoScene_GetDirectionalShadowStats(const KelvoScene *scene, KelvoSceneDirectionalShadowStats *out)
{
    // Fit clears the stats and refills them, while the triangle counts stay zero until Render has
    // recorded its draws.
    if (!out) return;
    if (scene)
        *out = scene->shadows.stats;
    else
        memset(out, 0, sizeof *out);
}

// Rounds up to a power of two between 1024 and 8192 by doubling: 3000 goes 1024, 2048, 4096. The
// result is even, so it halves exactly into tiles.
int32_t KelvoSceneDirectionalShadow_AtlasSize(int32_t requested)
{
    if (requested <= 1024) return 1024;
    if (requested >= 8192) return 8192;
    int32_t size = 1024;
    while (size < requested) size *= 2;
    return size;
}

// NaN goes to the lower bound, like any value below it.
static float clamp_f(float v, float lo, float hi) { return !(v >= lo) ? lo : v > hi ? hi : v; }
static int32_t clamp_i(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Brings the request into the ranges that the fits and shaders rely on. The order matters, because
// later bounds are built from fields cleaned earlier: each split from the one before, the two
// extra filter radii from filter_radius, and debug_cascade from cascade_count.
static void normalise(KelvoSceneDirectionalShadow *r)
{
    for (double &o : r->world_origin)
        if (!isfinite(o)) o = 0.0;
    r->atlas_size = KelvoSceneDirectionalShadow_AtlasSize(r->atlas_size);
    r->cascade_count = clamp_i(r->cascade_count, 1, KELVO_SCENE_SHADOW_CASCADES);
    if (r->fit_mode < 0 || r->fit_mode > 2) r->fit_mode = 0;
    r->split_lambda = clamp_f(r->split_lambda, 0.0f, 1.0f);
    // The splits are forced to rise by at least 0.001. With split_1 = 0.5 and split_2 = 0.3,
    // split_2 becomes 0.501; the upper bounds 0.997, 0.998 and 0.999 leave room for the ones that
    // follow.
    r->split_1 = clamp_f(r->split_1, 0.001f, 0.997f);
    r->split_2 = clamp_f(r->split_2, r->split_1 + 0.001f, 0.998f);
    r->split_3 = clamp_f(r->split_3, r->split_2 + 0.001f, 0.999f);
    r->filter_quality = clamp_i(r->filter_quality, 0, 3);
    r->filter_radius = clamp_f(r->filter_radius, 0.5f, 3.0f);
    r->light_angular_radius_degrees = clamp_f(r->light_angular_radius_degrees, 0.0f, 5.0f);
    r->max_filter_radius = clamp_f(r->max_filter_radius, r->filter_radius, 16.0f);
    r->pcss_min_filter_radius = clamp_f(r->pcss_min_filter_radius, 0.5f, r->filter_radius);
    r->normal_bias_texels = clamp_f(r->normal_bias_texels, 0.0f, 4.0f);
    r->depth_bias_texels = clamp_f(r->depth_bias_texels, 0.0f, 4.0f);
    r->transition_fraction = clamp_f(r->transition_fraction, 0.0f, 0.5f);
    r->distance_fade_fraction = clamp_f(r->distance_fade_fraction, 0.0f, 0.5f);
    // -1 is kept as a value of its own, below the first cascade's index.
    r->debug_cascade = clamp_i(r->debug_cascade, -1, r->cascade_count - 1);
}

static int contact_hardening_active(const KelvoSceneDirectionalShadow *r)
{
    // Both the filter margins and the shader's switch go through this test, so they agree on which
    // radius applies. Without filtering, or with a light of zero angular size, the plain filter
    // radius counts.
    return r->contact_hardening && r->filter_quality > 0 && r->light_angular_radius_degrees > 0.0f;
}

// ---- Vector helpers ---------------------------------------------------------------------------

static double dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

static void cross3(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Returns the length from before the division. A zero or NaN length leaves the vector as it was,
// so callers have to test the result.
static double normalise3(double v[3])
{
    double length = sqrt(dot3(v, v));
    if (length > 0.0)
        for (int i = 0; i < 3; ++i) v[i] /= length;
    return length;
}

// The frame's light axes: right, up and the direction towards the light.
struct Basis {
    // Unit vectors at right angles to each other. A larger coordinate along `dir` means nearer to
    // the light, which holds for all light-space depths below.
    double right[3], up[3], dir[3];
    double origin[3];  // the world origin's coordinates on the three axes
};

static int light_basis(const KelvoSceneDirectionalShadow *r, Basis *b)
{
    for (int i = 0; i < 3; ++i) b->dir[i] = r->direction[i];
    double length = normalise3(b->dir);
    // Written as a negated comparison so that a NaN length fails too; the caller then treats the
    // light as absent.
    if (!(length > 0.00001) || !isfinite(length)) return 0;
    double reference[3] = {0, 0, 1};
    // The cross product needs an axis well away from the light, so z gives way to y once the light
    // is within 0.9 of it. For dir = (0, 0, 1) the reference is (0, 1, 0), giving right = (1, 0,
    // 0) and up = (0, 1, 0). Crossing 0.9 can turn the axes abruptly, which history_matches
    // notices through `up`.
    if (fabs(b->dir[2]) >= 0.9) reference[1] = 1, reference[2] = 0;
    cross3(reference, b->dir, b->right);
    if (!(normalise3(b->right) >= 0.00001)) return 0;
    cross3(b->dir, b->right, b->up);
    normalise3(b->up);
    b->origin[0] = dot3(r->world_origin, b->right);
    b->origin[1] = dot3(r->world_origin, b->up);
    b->origin[2] = dot3(r->world_origin, b->dir);
    return 1;
}

// A coordinate snapped to the world-fixed grid of `step`: through the origin's offset on that
// grid, so that huge origins lose no precision.
static double snap(double value, double origin, double step)
{
    // Example: value 24, origin 1003, step 10. The offset is 3, 27 rounds to 30, and the result is
    // 27, which lies at 1030 in the world, a multiple of 10. The grid thus stays put in the world
    // when the origin moves.
    double offset = fmod(origin, step);
    return floor((value + offset) / step + 0.5) * step - offset;
}

// Like snap, but the result is not above the value, which suits a lower depth bound. Value 24 with
// origin 1003 and step 10 gives 17, or 1020 in the world.
static double floor_to_grid(double value, double origin, double step)
{
    double offset = fmod(origin, step);
    return floor((value + offset) / step) * step - offset;
}

// ---- Candidates -------------------------------------------------------------------------------

static const KelvoSceneMeshInstance *reference(const KelvoScene *scene, uint32_t ref)
{
    // A reference is one number for two arrays: below KELVO_SCENE_SHADOW_CASTER_BASE it indexes
    // the instances, from there on the shadow-only casters. An index past the end of either gives
    // null.
    if (ref < KELVO_SCENE_SHADOW_CASTER_BASE) return ref < scene->instance_count ? &scene->instances[ref] : nullptr;
    uint32_t caster = ref - KELVO_SCENE_SHADOW_CASTER_BASE;
    return caster < scene->caster_count ? &scene->casters[caster] : nullptr;
}

// The frame's references in order: the instances, then the shadow-only casters.
static uint32_t ref_total(const KelvoScene *scene) { return scene->instance_count + scene->caster_count; }
// Turns a running position into a reference. With 3 instances, position 2 is instance 2 and
// position 4 is the base plus 1, the second caster.
static uint32_t ref_at(const KelvoScene *scene, uint32_t k)
{
    return k < scene->instance_count ? k : KELVO_SCENE_SHADOW_CASTER_BASE + (k - scene->instance_count);
}

// Centre: the model's translation; radius: the mesh's reach through its bounds and its enabled
// parts' translations, times the model's largest row scale.
static float bounding_sphere(const KelvoSceneMeshInstance *instance, float centre[3])
{
    const KelvoSceneMesh *mesh = instance->mesh;
    // The centre stays unwritten here, so whoever reads a sphere has to check its radius first;
    // the loops below do.
    if (!mesh) return 0.0f;
    float reach = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Takes the farther of the two bounds on each axis, measured from the mesh's own origin
        // because the sphere is centred there and not on the box. Extents of 3, 2 and 0 reach
        // sqrt(13), about 3.6.
        float e = fmaxf(fabsf(mesh->bounds[i]), fabsf(mesh->bounds[3 + i]));
        reach += e * e;
    }
    reach = sqrtf(reach);
    const QorRemasterMeshTable *table = instance->mesh_table ? instance->mesh_table : KelvoScenePbr_IdentityTable();
    float part = 0.0f;
    for (int c = 0; c < KELVO_SCENE_MESH_COMPONENTS; ++c) {
        // Hidden parts must not enlarge the sphere; a NaN visibility counts as hidden.
        if (!(table->visible[c] >= 0.5f)) continue;
        const float *t = table->transform[c];
        // Elements 3, 7 and 11 hold the translation of a row-major matrix, as they do in the model
        // matrix below.
        part = fmaxf(part, sqrtf(t[3] * t[3] + t[7] * t[7] + t[11] * t[11]));
    }
    const float *m = instance->model;
    float scale = 0.0f;
    for (int row = 0; row < 3; ++row)
        scale = fmaxf(
            scale, sqrtf(m[row * 4] * m[row * 4] + m[row * 4 + 1] * m[row * 4 + 1] + m[row * 4 + 2] * m[row * 4 + 2]));
    float radius = (reach + part) * scale;
    centre[0] = m[3], centre[1] = m[7], centre[2] = m[11];
    // Beyond any world's reach a sphere is a broken record: it casts and receives nothing.
    const float reach_limit = 1.0e30f;
    // The negated comparisons reject NaN as well as infinite or huge values, any of which would
    // spoil the boxes built from this sphere.
    if (!(radius > 0.0f) || !(radius < reach_limit) || !(fabsf(centre[0]) < reach_limit) ||
        !(fabsf(centre[1]) < reach_limit) || !(fabsf(centre[2]) < reach_limit))
        return 0.0f;
    return radius;
}

static int has_geometry(const KelvoSceneMesh *mesh)
{
    // Index counts alone are not enough, since drawing also needs both buffers.
    return mesh && mesh->vertex_buffer && mesh->index_buffer && (mesh->opaque_count || mesh->mask_count);
}

// A caster candidate: a sphere, no flag 1 and opaque or alpha-mask geometry.
static int is_candidate(const KelvoSceneShadowState *s, const KelvoSceneMeshInstance *instance, uint32_t ref)
{
    return instance && s->spheres[ref][3] > 0.0f && !(instance->flags & 1) && has_geometry(instance->mesh);
}

// Has to run before the cascades and the local map are fitted, since both read these spheres and
// light-space centres instead of working them out again.
static void gather_spheres(KelvoScene *scene, const Basis *b)
{
    KelvoSceneShadowState *s = &scene->shadows;
    for (uint32_t k = 0; k < ref_total(scene); ++k) {
        const uint32_t ref = ref_at(scene, k);
        const KelvoSceneMeshInstance *instance = reference(scene, ref);
        float *sphere = s->spheres[ref];
        // Fills the centre through the pointer and the radius through the return value. The
        // candidate test below reads this radius, so it has to be stored first.
        sphere[3] = bounding_sphere(instance, sphere);
        const double c[3] = {sphere[0], sphere[1], sphere[2]};
        s->light_space[ref][0] = (float)dot3(c, b->right);
        s->light_space[ref][1] = (float)dot3(c, b->up);
        s->light_space[ref][2] = (float)dot3(c, b->dir);
        if (is_candidate(s, instance, ref)) s->stats.candidates++;
    }
}

// The next caster candidate from position *k of the frame's references, or UINT32_MAX.
static uint32_t next_candidate(const KelvoScene *scene, uint32_t *k)
{
    // *k is moved past the match before returning, so calling again with the same variable resumes
    // the walk. A walk starts with *k = 0 and ends at UINT32_MAX.
    for (; *k < ref_total(scene); ++*k) {
        const uint32_t ref = ref_at(scene, *k);
        if (is_candidate(&scene->shadows, reference(scene, ref), ref)) {
            ++*k;
            return ref;
        }
    }
    return UINT32_MAX;
}

// Appends to a list unless it is full; full lists drop further casters silently.
static void append(KelvoSceneShadowState *s, uint32_t list, uint32_t ref)
{
    // References are stored in 16 bits, so every reference in use has to fit in a uint16_t.
    if (s->list_counts[list] < KELVO_SCENE_SHADOW_LIST_CAP) s->lists[list][s->list_counts[list]++] = (uint16_t)ref;
}

// ---- The fits ---------------------------------------------------------------------------------

struct Box {
    // Extents along the light's right, up and towards-light axes.
    double x0, x1, y0, y1, z0, z1;
};

// The inverted infinite extents make the first box_add set both ends of each axis without a
// special case.
static void box_empty(Box *b)
{
    b->x0 = b->y0 = b->z0 = INFINITY;
    b->x1 = b->y1 = b->z1 = -INFINITY;
}

static void box_add(Box *b, double x, double y, double z, double r)
{
    b->x0 = fmin(b->x0, x - r), b->x1 = fmax(b->x1, x + r);
    b->y0 = fmin(b->y0, y - r), b->y1 = fmax(b->y1, y + r);
    b->z0 = fmin(b->z0, z - r), b->z1 = fmax(b->z1, z + r);
}

// Testing x is enough for a box filled by box_add, since all three axes are widened together.
static int box_valid(const Box *b) { return b->x0 <= b->x1; }

// The camera of the frame: position, rotation rows (right, down, forward), frustum slopes.
struct View {
    // Doubles are used although the camera's data goes through a float matrix, so that the corner
    // and plane sums below add little rounding error.
    double position[3], rows[3][3];
    double tx, ty, ox, oy;
};

static void frame_view(const KelvoScene *scene, View *v)
{
    const KelvoSceneCamera *c = &scene->camera;
    float r[9];
    KelvoSceneInternal_QuatToMat3(c->orientation, r);
    for (int i = 0; i < 3; ++i) {
        v->position[i] = c->position[i];
        for (int j = 0; j < 3; ++j) v->rows[i][j] = r[i * 3 + j];
    }
    // Slopes: how far the frustum's half-width and half-height grow per unit of view depth. The
    // offsets shift the frustum sideways in units of those half sizes.
    v->tx = tan((double)c->half_angle_x);
    v->ty = tan((double)c->half_angle_y);
    v->ox = c->offset_x;
    v->oy = c->offset_y;
}

// The slice between view depths d0 and d1: its corners' light-space box and its sphere.
static void slice_of(const View *v, const Basis *b, double d0, double d1, Box *box, double centre[3], double *radius)
{
    double corners[8][3];
    for (int n = 0; n < 8; ++n) {
        // The bits of n choose the corner: 1 for left or right, 2 for bottom or top, 4 for far or
        // near. The offset moves both sides alike: with ox = 0.25, tx = 1 and d = 10 the left edge
        // is at -12.5 and the right at 7.5, still 20 wide.
        const double d = n & 4 ? d1 : d0;
        const double local[3] = {n & 1 ? d * (-1.0 - v->ox) * v->tx : d * (1.0 - v->ox) * v->tx,
                                 n & 2 ? d * (1.0 + v->oy) * v->ty : -d * (1.0 - v->oy) * v->ty, d};
        for (int i = 0; i < 3; ++i)
            corners[n][i] =
                v->position[i] + v->rows[0][i] * local[0] + v->rows[1][i] * local[1] + v->rows[2][i] * local[2];
    }
    centre[0] = centre[1] = centre[2] = 0.0;
    for (const double *c : corners)
        for (int i = 0; i < 3; ++i) centre[i] += c[i] / 8.0;
    // Distances from the centroid do not change when the camera moves or turns, and rounding the
    // radius up to a whole number, at least 1, hides small numeric noise. fit_stable depends on
    // this for a constant texel size.
    double largest = 0.0;
    box_empty(box);
    for (const double *c : corners) {
        double d[3] = {c[0] - centre[0], c[1] - centre[1], c[2] - centre[2]};
        largest = fmax(largest, sqrt(dot3(d, d)));
        box_add(box, dot3(c, b->right), dot3(c, b->up), dot3(c, b->dir), 0.0);
    }
    *radius = ceil(fmax(largest, 1.0));
}

// Whether a sphere touches the slice: within its view depths and not wholly outside a side plane.
static int sphere_in_slice(const View *v, const float sphere[4], double d0, double d1)
{
    // Moves the centre into view space, where the slice has simple bounds: z is the view depth,
    // and each side plane passes through the camera.
    double rel[3] = {sphere[0] - v->position[0], sphere[1] - v->position[1], sphere[2] - v->position[2]};
    double x = dot3(v->rows[0], rel), y = dot3(v->rows[1], rel), z = dot3(v->rows[2], rel), r = sphere[3];
    if (z < d0 - r || z > d1 + r) return 0;
    // The same slopes as the corners in slice_of, with y pointing down; the two have to stay in
    // step.
    const double right = (1.0 - v->ox) * v->tx, left = (-1.0 - v->ox) * v->tx;
    const double top = -(1.0 - v->oy) * v->ty, bottom = (1.0 + v->oy) * v->ty;
    // The signed distance to the side plane, positive outside. With a slope of 1 and a centre at x
    // = 12, z = 10 it is 2 / sqrt(2), about 1.41, so a radius of 1 is rejected and 2 is kept. Near
    // the frustum's edges a sphere outside may still pass, which costs tightness but loses no
    // receiver.
    if ((x - right * z) / sqrt(1.0 + right * right) > r) return 0;
    if ((left * z - x) / sqrt(1.0 + left * left) > r) return 0;
    if ((top * z - y) / sqrt(1.0 + top * top) > r) return 0;
    if ((y - bottom * z) / sqrt(1.0 + bottom * bottom) > r) return 0;
    return 1;
}

// One cascade's placement: centre, half-extents, depth bounds and texel sizes.
struct Fit {
    // ex and ey are half sizes in world units and span the map's inner area, so a texel is 2 * ex
    // / inner. z0 and z1 bound what receives shadow; casters may reach further towards the light.
    double cx, cy, ex, ey, z0, z1, texel_x, texel_y;
};

// A held half-extent: growth at once, a shrink beyond q / 2 only after 30 frames of it.
static double hold(double needed, float *held, uint16_t *counter, double q)
{
    // A held value of zero means a fresh history and is taken over at once. Growth cannot wait,
    // because the box would no longer be covered.
    if (*held <= 0.0f || needed > (double)*held) {
        *held = (float)needed;
        *counter = 0;
    } else if (needed < (double)*held - q * 0.5) {
        // The frames must follow one another. With 100 held and q = 4, a need of 97 counts up and
        // is adopted on the 30th call in a row, while a need of 98.5 falls in the dead band and
        // sets the counter back to zero. This keeps the texel size from flickering.
        if (++*counter > 29) {
            *held = (float)needed;
            *counter = 0;
        }
    } else {
        *counter = 0;
    }
    return (double)*held;
}

// Held extents make sense only for the same mode, tile size, light axes and slice radius.
// Comparison is with the values stored at the last reset, so a slow drift of the light adds up
// until it passes the limit.
static int history_matches(const KelvoSceneShadowFitHistory *h, int32_t mode, int32_t tile, const Basis *b, double r)
{
    if (!h->valid || h->fit_mode != mode || h->tile != tile) return 0;
    double d = 0.0, u = 0.0;
    for (int i = 0; i < 3; ++i) d += h->direction[i] * b->dir[i], u += h->up[i] * b->up[i];
    // A dot product of 0.9999 is a turn of about 0.8 degrees. The radius may differ by 0.1
    // percent, but by at least 0.01: by 0.5 at radius 500, and by 0.01 at radius 5.
    return d > 0.9999 && u > 0.9999 && fabs((double)h->radius - r) <= fmax(0.001 * r, 0.01);
}

static void history_reset(KelvoSceneShadowFitHistory *h, int32_t mode, int32_t tile, const Basis *b, double r)
{
    // Clearing also zeroes the held extents and shrink counters, so the next hold takes the needed
    // size directly.
    memset(h, 0, sizeof *h);
    h->valid = 1;
    h->fit_mode = mode;
    h->tile = tile;
    for (int i = 0; i < 3; ++i) h->direction[i] = (float)b->dir[i], h->up[i] = (float)b->up[i];
    h->radius = (float)r;
}

static int scene_requests_reset(const KelvoScene *scene)
{
    // The second flag counts only while a temporal mode is active.
    return scene->temporal.reset_history || (scene->active_temporal_mode != 0 && scene->history_reset);
}

// Scene-dependent fitting: the slice box narrowed to the receivers touching the slice and the
// casters that can shade them; the receivers' depth range, or none.
static int narrow_to_receivers(KelvoScene *scene, const View *v, double d0, double d1, double distance, Box *box,
                               int32_t *receivers)
{
    KelvoSceneShadowState *s = &scene->shadows;
    Box recv;
    box_empty(&recv);
    *receivers = 0;
    // Only instances are looked at, since shadow-only casters receive nothing. Flag 2 keeps an
    // instance out of the receivers.
    for (uint32_t i = 0; i < scene->instance_count; ++i) {
        const float *sphere = s->spheres[i];
        if (sphere[3] <= 0.0f || (scene->instances[i].flags & 2) || !sphere_in_slice(v, sphere, d0, d1)) continue;
        box_add(&recv, s->light_space[i][0], s->light_space[i][1], s->light_space[i][2], sphere[3]);
        (*receivers)++;
    }
    // With no receivers the box is left as it came in, and fit_box uses the whole slice.
    if (!*receivers) return 0;
    Box cast;
    box_empty(&cast);
    for (uint32_t k = 0, ref; (ref = next_candidate(scene, &k)) != UINT32_MAX;) {
        const float *l = s->light_space[ref];
        double r = s->spheres[ref][3];
        // Casters beside the slice cannot shade it, because light travels along z and leaves x and
        // y unchanged.
        if (l[0] + r < box->x0 || l[0] - r > box->x1 || l[1] + r < box->y0 || l[1] - r > box->y1) continue;
        // Drops casters that lie wholly behind the deepest receiver, and those more than the
        // shadow distance beyond the nearest one towards the light.
        if (l[2] + r < recv.z0 || l[2] - r > recv.z1 + distance) continue;
        box_add(&cast, l[0], l[1], l[2], r);
    }
    // Shadows can appear only where slice, receivers and casters overlap. On x, a slice of -50 to
    // 50, receivers from -20 to 80 and casters from -5 to 10 leave -5 to 10. Without casters the
    // receivers' bounds stand.
    box->x0 = fmax(box->x0, recv.x0), box->x1 = fmin(box->x1, recv.x1);
    box->y0 = fmax(box->y0, recv.y0), box->y1 = fmin(box->y1, recv.y1);
    if (box_valid(&cast)) {
        box->x0 = fmax(box->x0, cast.x0), box->x1 = fmin(box->x1, cast.x1);
        box->y0 = fmax(box->y0, cast.y0), box->y1 = fmin(box->y1, cast.y1);
    }
    // Depth is replaced and not intersected: it has to span the receivers in full, even where
    // their spheres reach out of the slice.
    box->z0 = recv.z0;
    box->z1 = recv.z1;
    return 1;
}

// The next multiple of q that is not below the value: 10.3 with q = 0.5 gives 10.5.
static double quantise_up(double value, double q) { return ceil(value / q) * q; }

// Frustum and scene-dependent fits: the box quantised, grown by the filter's margin, held, and
// snapped with its cover kept.
static void fit_box(KelvoScene *scene, int32_t c, const Basis *b, const Box *slice, const Box *narrowed,
                    int narrowed_ok, double r, Fit *fit)
{
    KelvoSceneShadowState *s = &scene->shadows;
    const KelvoSceneDirectionalShadow *req = &s->request;
    const Box *box = narrowed_ok ? narrowed : slice;
    // The size step follows the slice's radius, so small changes of the box leave the extents
    // alone: radius 64 gives steps of 2.
    double q = fmax(r / 32.0, 0.001);
    double inner = s->inner;
    // A first size, needed because the margin is counted in texels and the texel size depends on
    // the extent. The floor of 1 also covers a narrowed box that came out empty or inverted.
    double ex = quantise_up(fmax((box->x1 - box->x0) * 0.5, 1.0), q);
    double ey = quantise_up(fmax((box->y1 - box->y0) * 0.5, 1.0), q);
    double tx = 2.0 * ex / inner, ty = 2.0 * ey / inner;
    // Border in texels that keeps filter taps near the box's edge on valid map data. With contact
    // hardening the widest possible radius has to fit.
    double margin = req->filter_quality == 0
                        ? 3.0
                        : 2.0 + fmax(contact_hardening_active(req) ? req->max_filter_radius : req->filter_radius, 1.0);
    // The offset along the normal can move a lookup sideways by this much, measured with the
    // coarser axis.
    double bias = fmax(tx, ty) * req->normal_bias_texels;
    double gx = tx * margin + bias, gy = ty * margin + bias;
    Box grown = *box;
    grown.x0 -= gx, grown.x1 += gx, grown.y0 -= gy, grown.y1 += gy;
    ex = quantise_up(fmax((grown.x1 - grown.x0) * 0.5, 1.0), q);
    ey = quantise_up(fmax((grown.y1 - grown.y0) * 0.5, 1.0), q);

    KelvoSceneShadowFitHistory *h = &s->history[c];
    // Must come before the holds, or extents from another light direction or tile size would carry
    // over.
    if (!history_matches(h, req->fit_mode, s->tile, b, r) || scene_requests_reset(scene))
        history_reset(h, req->fit_mode, s->tile, b, r);
    ex = hold(ex, &h->held_x, &h->shrink_x, q);
    ey = hold(ey, &h->held_y, &h->shrink_y, q);

    double bx = (grown.x0 + grown.x1) * 0.5, by = (grown.y0 + grown.y1) * 0.5;
    double wx = (grown.x1 - grown.x0) * 0.5, wy = (grown.y1 - grown.y0) * 0.5;
    // Snapping to whole texels keeps the map's sample points fixed in the world, but moves the
    // centre by up to half a texel, so the box may stick out on one side.
    fit->cx = snap(bx, b->origin[0], 2.0 * ex / inner);
    fit->cy = snap(by, b->origin[1], 2.0 * ey / inner);
    // A few rounds settle it: each growth moves the grid by less than a texel.
    for (int round = 0; round < 4; ++round) {
        // Example with inner = 16, q = 0.5, ex = 8: a box centred on 10.3 with half width 8 snaps
        // to 10 and needs 8.3, so ex grows to 8.5. The centre then snaps to 10.625, needs 8.325,
        // and the loop ends.
        double need_x = fabs(fit->cx - bx) + wx, need_y = fabs(fit->cy - by) + wy;
        if (need_x <= ex && need_y <= ey) break;
        // The growth goes into the history too, so the next frame starts from the larger size
        // instead of repeating it.
        if (need_x > ex) ex = h->held_x = (float)quantise_up(need_x, q);
        if (need_y > ey) ey = h->held_y = (float)quantise_up(need_y, q);
        fit->cx = snap(bx, b->origin[0], 2.0 * ex / inner);
        fit->cy = snap(by, b->origin[1], 2.0 * ey / inner);
    }
    fit->ex = ex, fit->ey = ey;
    fit->texel_x = 2.0 * ex / inner, fit->texel_y = 2.0 * ey / inner;
    fit->z0 = box->z0, fit->z1 = box->z1;
}

static void fit_stable(const KelvoSceneShadowState *s, const Basis *b, const double centre[3], double r, Fit *fit)
{
    // A square around the slice's sphere, so its size does not depend on where the camera looks.
    // With r = 100 and 2000 inner texels a texel is 0.1, and the snapped centre moves in whole
    // texels. No history is needed.
    double texel = 2.0 * r / (double)s->inner;
    fit->ex = fit->ey = r;
    fit->texel_x = fit->texel_y = texel;
    fit->cx = snap(dot3(centre, b->right), b->origin[0], texel);
    fit->cy = snap(dot3(centre, b->up), b->origin[1], texel);
    double cz = dot3(centre, b->dir);
    fit->z0 = cz - r, fit->z1 = cz + r;
}

// Whether a candidate's sphere reaches into the fit's square and depth span (its depth range
// and the shadow distance towards the light).
static int overlaps(const KelvoSceneShadowState *s, uint32_t ref, const Fit *fit, double distance)
{
    // In depth the test is one-sided on purpose: casters between the receivers and the light are
    // kept up to the shadow distance, while those wholly below z0 cannot shade anything in the
    // fit.
    const float *l = s->light_space[ref];
    double r = s->spheres[ref][3];
    return fabs(l[0] - fit->cx) <= r + fit->ex && fabs(l[1] - fit->cy) <= r + fit->ey && l[2] + r >= fit->z0 &&
           l[2] - r <= fit->z1 + distance;
}

// The candidates inside the fit's square and depth span go to the list; the deepest reach
// towards the light.
static double cull_casters(KelvoScene *scene, uint32_t list, const Fit *fit, double distance)
{
    KelvoSceneShadowState *s = &scene->shadows;
    double zmax = fit->z1;
    for (uint32_t k = 0, ref; (ref = next_candidate(scene, &k)) != UINT32_MAX;) {
        // A full list also skips the zmax update, so a caster that will not be drawn does not
        // stretch the depth range.
        if (!overlaps(s, ref, fit, distance) || s->list_counts[list] >= KELVO_SCENE_SHADOW_LIST_CAP) continue;
        append(s, list, ref);
        zmax = fmax(zmax, (double)s->light_space[ref][2] + s->spheres[ref][3]);
    }
    return zmax;
}

// The depth range from `near` (snapped to a world-fixed step) over the casters.
static void depth_range(const Fit *fit, double origin_depth, double zmax, int stable, double r, double distance,
                        double *near, double *range)
{
    double texel = fmax(fit->texel_x, fit->texel_y);
    // Both grow with the texel, so the range keeps its place and size while the fit does: a texel
    // of 0.1 gives a pad of 1 and a step of 1.6.
    double pad = fmax(8.0 * texel, 1.0), step = fmax(16.0 * texel, 1.0);
    *near = floor_to_grid(fit->z0 - pad, origin_depth, step);
    // The stable range ignores zmax, so casters coming and going do not change the depth scale.
    // With r = 100, distance 200, pad 1 and step 1.6 it is (252 + 1) * 1.6 = 404.8; the extra step
    // makes up for what flooring `near` took away. The other modes end just above the highest
    // listed caster.
    if (stable)
        *range = (ceil((2.0 * r + distance + 2.0 * pad) / step) + 1.0) * step;
    else
        *range = ceil(fmax(step, zmax + pad - *near) / step) * step;
}

// A row-major affine matrix from position to map space: x and y run from -1 to 1 across the fit,
// depth from 0 at `near` to 1 at the end towards the light. With cx = 10 and ex = 5, x = 15 gives
// 3 - 2 = 1.
static void write_matrix(float out[16], const Basis *b, const Fit *fit, double near, double range)
{
    for (int i = 0; i < 3; ++i) {
        out[i] = (float)(b->right[i] / fit->ex);
        out[4 + i] = (float)(b->up[i] / fit->ey);
        out[8 + i] = (float)(b->dir[i] / range);
        out[12 + i] = 0.0f;
    }
    out[3] = (float)(-fit->cx / fit->ex);
    out[7] = (float)(-fit->cy / fit->ey);
    out[11] = (float)(-near / range);
    out[15] = 1.0f;
}

static void fit_cascades(KelvoScene *scene, const Basis *b, const View *v, const double split[5], double distance)
{
    KelvoSceneShadowState *s = &scene->shadows;
    const KelvoSceneDirectionalShadow *req = &s->request;
    KelvoSceneShadowBlock *k = &s->block;
    KelvoSceneDirectionalShadowStats *st = &s->stats;
    const double atlas = req->atlas_size;
    for (int32_t c = 0; c < req->cascade_count; ++c) {
        double d0 = split[c], d1 = split[c + 1];
        // Later cascades start early, to cover the zone where the previous one blends into them.
        // With splits 10 and 30 and a fraction of 0.1, the second cascade starts at 28, the same
        // depth at which sr[2] starts the first one's blend.
        if (c > 0) d0 -= req->transition_fraction * (split[c] - split[c - 1]);
        Box slice;
        double centre[3], r;
        slice_of(v, b, d0, d1, &slice, centre, &r);
        Fit fit;
        // Mode 0 fits the sphere, 1 the slice's box, and 2 the box narrowed to receivers and
        // casters, with the slice as its fallback.
        if (req->fit_mode == 0) {
            fit_stable(s, b, centre, r, &fit);
        } else {
            Box narrowed = slice;
            int narrowed_ok =
                req->fit_mode == 2 && narrow_to_receivers(scene, v, d0, d1, distance, &narrowed, &st->receivers[c]);
            fit_box(scene, c, b, &slice, &narrowed, narrowed_ok, r, &fit);
        }
        // Needs the finished fit, and supplies the zmax that depth_range takes next.
        double zmax = cull_casters(scene, (uint32_t)c, &fit, distance);
        double near, range;
        depth_range(&fit, b->origin[2], zmax, req->fit_mode == 0, r, distance, &near, &range);
        write_matrix(k->light_matrix[c], b, &fit, near, range);

        // Tiles fill the atlas two to a row: cascade 3 goes to column 1, row 1. Render places its
        // viewports by the same rule, and both must change together.
        double column = c % 2, row = c / 2;
        float *t = k->atlas_transform[c], *clamp = k->clamp_rect[c];
        // Scale and offset in atlas units map the 0 to 1 square onto the tile's inner area, inside
        // the guard.
        t[0] = t[1] = (float)(s->inner / atlas);
        t[2] = (float)((column * s->tile + KELVO_SCENE_SHADOW_GUARD) / atlas);
        t[3] = (float)((row * s->tile + KELVO_SCENE_SHADOW_GUARD) / atlas);
        // Half a texel inside the inner area, so that a clamped lookup stays on the centres of
        // this tile's edge texels.
        clamp[0] = t[2] + (float)(0.5 / atlas), clamp[1] = t[3] + (float)(0.5 / atlas);
        clamp[2] = t[2] + t[0] - (float)(0.5 / atlas), clamp[3] = t[3] + t[1] - (float)(0.5 / atlas);
        double world_texel = fmax(fit.texel_x, fit.texel_y);
        float *sr = k->split[c], *tr = k->texel[c];
        sr[0] = (float)split[c], sr[1] = (float)split[c + 1];
        sr[2] = (float)(split[c + 1] - (split[c + 1] - split[c]) * req->transition_fraction);
        // The size of a texel as a share of the depth range, which lets a bias given in texels be
        // applied to stored depth.
        sr[3] = (float)(world_texel / range);
        tr[0] = (float)fit.texel_x, tr[1] = (float)fit.texel_y;
        tr[2] = (float)(fit.texel_x / range), tr[3] = (float)(fit.texel_y / range);

        st->split_near[c] = sr[0], st->split_far[c] = sr[1];
        st->world_texel[c] = (float)world_texel;
        st->texel_x[c] = tr[0], st->texel_y[c] = tr[1];
        // Compares the sphere fit's texel with the geometric mean of the actual ones: 1 in mode 0,
        // above 1 where the fit is finer than that.
        st->texel_ratio[c] = (float)(2.0 * r / (double)s->inner / sqrt(fit.texel_x * fit.texel_y));
        st->casters[c] = (int32_t)s->list_counts[c];
    }
}

// Fills the fields that do not depend on the cascade. Has to run before prepare_local, which
// copies them into its own block.
static void write_header(KelvoScene *scene, const Basis *b, double distance)
{
    KelvoSceneShadowState *s = &scene->shadows;
    const KelvoSceneDirectionalShadow *req = &s->request;
    KelvoSceneShadowBlock *k = &s->block;
    // Tells this block apart from the zeroed one that bind_set uses when there are no shadows.
    k->enabled = 1.0f;
    k->cascade_count = (float)req->cascade_count;
    k->filter_quality = (float)req->filter_quality;
    k->debug_cascades = req->debug_cascades ? 1.0f : 0.0f;
    float r[9];
    KelvoSceneInternal_QuatToMat3(scene->camera.orientation, r);
    memcpy(k->camera_position, scene->camera.position, sizeof k->camera_position);
    // The third row of the rotation is the forward axis.
    memcpy(k->camera_forward, &r[6], sizeof k->camera_forward);
    k->filter_radius = req->filter_radius;
    k->normal_bias_texels = req->normal_bias_texels;
    k->depth_bias_texels = req->depth_bias_texels;
    k->shadow_distance = k->shadow_distance_again = (float)distance;
    // With a distance of 200 and a fade fraction of 0.1, fading starts at 180.
    k->fade_start = (float)((1.0 - req->distance_fade_fraction) * distance);
    k->inv_atlas_size = 1.0f / (float)req->atlas_size;
    k->contact_hardening = contact_hardening_active(req) ? 1.0f : 0.0f;
    k->tan_angular_radius = tanf(req->light_angular_radius_degrees * 3.14159265f / 180.0f);
    k->max_filter_radius = req->max_filter_radius;
    k->pcss_min_filter_radius = req->pcss_min_filter_radius;
    k->temporal = scene->active_temporal_mode != 0 ? 1.0f : 0.0f;
    // The wrap keeps the counter small enough for a float to hold it exactly.
    k->frame = (float)(scene->frame_counter % 4096u);
    for (int i = 0; i < 3; ++i) k->light_direction[i] = (float)b->dir[i];
}

// ---- The receiver-local map -------------------------------------------------------------------

static void prepare_local(KelvoScene *scene, const Basis *b, double distance)
{
    KelvoSceneShadowState *s = &scene->shadows;
    const KelvoSceneDirectionalShadow *req = &s->request;
    Box group;
    box_empty(&group);
    for (uint32_t i = 0; i < scene->instance_count; ++i) {
        const uint8_t flags = scene->instances[i].flags;
        // Flag 8 marks the group's members; those that receive no shadow or have no valid sphere
        // are left out.
        if (!(flags & 8) || (flags & 2) || s->spheres[i][3] <= 0.0f) continue;
        box_add(&group, s->light_space[i][0], s->light_space[i][1], s->light_space[i][2], s->spheres[i][3]);
    }
    // Without a group local_active stays 0, and the cascades serve all receivers.
    if (!box_valid(&group)) return;
    double m = req->filter_quality == 0
                   ? 1.0
                   : fmax(contact_hardening_active(req) ? req->max_filter_radius : req->filter_radius, 1.0);
    // One square around the whole group, so both axes share a single texel size.
    double u = fmax(fmax((group.x1 - group.x0) * 0.5, (group.y1 - group.y0) * 0.5), 1.0);
    // Adds the normal offset, the filter radius and two spare texels on each side, counted in
    // texels of the size before growth.
    u += (req->normal_bias_texels + m + 2.0) * (2.0 * u / LOCAL_INNER);
    double texel = 2.0 * u / LOCAL_INNER;
    Fit fit = {};
    fit.cx = snap((group.x0 + group.x1) * 0.5, b->origin[0], texel);
    fit.cy = snap((group.y0 + group.y1) * 0.5, b->origin[1], texel);
    fit.ex = fit.ey = u;
    fit.texel_x = fit.texel_y = texel;
    fit.z0 = group.z0, fit.z1 = group.z1;

    int needed = 0;
    double zmax = fit.z1;
    for (uint32_t k = 0, ref; (ref = next_candidate(scene, &k)) != UINT32_MAX;) {
        if (!overlaps(s, ref, &fit, distance)) continue;
        // Flag 4 casters are left out of this map, though the cascades still hold them. The map is
        // worth having only if at least one of them overlaps the group.
        if (reference(scene, ref)->flags & 4) {
            needed = 1;
            continue;
        }
        if (s->list_counts[LOCAL_LIST] >= KELVO_SCENE_SHADOW_LIST_CAP) continue;
        append(s, LOCAL_LIST, ref);
        zmax = fmax(zmax, (double)s->light_space[ref][2] + s->spheres[ref][3]);
    }
    // Casters may already have been appended, so the list is emptied for the map that will not be
    // drawn.
    if (!needed) {
        s->list_counts[LOCAL_LIST] = 0;
        return;
    }
    double near, range;
    // The range follows the casters here, so the radius argument goes unused.
    depth_range(&fit, b->origin[2], zmax, 0, 0.0, distance, &near, &range);
    KelvoSceneShadowBlock *k = &s->local_block;
    // Copies the shared settings from `enabled` to the end of the block. It has to come first,
    // because the lines below overwrite some of the copied fields for this map.
    memcpy(&k->enabled, &s->block.enabled, sizeof *k - offsetof(KelvoSceneShadowBlock, enabled));
    write_matrix(k->light_matrix[0], b, &fit, near, range);
    const float scale = (float)LOCAL_INNER / LOCAL, offset = (float)KELVO_SCENE_SHADOW_GUARD / LOCAL;
    const float t[4] = {scale, scale, offset, offset};
    memcpy(k->atlas_transform[0], t, sizeof t);
    // These bounds are literal texel positions; they fit a map of 1024 with a guard of 4 (4 + 0.5
    // and 1024 - 4 - 0.5), so changing either constant means changing them too.
    const float clamp[4] = {4.5f / LOCAL, 4.5f / LOCAL, 1019.5f / LOCAL, 1019.5f / LOCAL};
    memcpy(k->clamp_rect[0], clamp, sizeof clamp);
    // One cascade covers the full distance. The blend starts at its far end, as fade_start does
    // below, so nothing is faded before the limit.
    const float split[4] = {0.0f, (float)distance, (float)distance, (float)(texel / range)};
    memcpy(k->split[0], split, sizeof split);
    const float texels[4] = {(float)texel, (float)texel, (float)(texel / range), (float)(texel / range)};
    memcpy(k->texel[0], texels, sizeof texels);
    k->cascade_count = 1.0f;
    k->debug_cascades = 0.0f;
    k->fade_start = (float)distance;
    k->inv_atlas_size = 1.0f / LOCAL;
    s->local_active = 1;
    s->stats.local_active = 1;
    s->stats.local_size = LOCAL;
    s->stats.local_casters = (int32_t)s->list_counts[LOCAL_LIST];
}

// ---- GPU objects ------------------------------------------------------------------------------

static KelvoTexture *depth_target(int32_t size, const char *name)
{
    KelvoRenderTargetDesc desc = {size, size, KELVO_TEXTURE_FORMAT_D32F, 1, 1, name};
    return Kelvo_CreateDepthTarget(&desc);
}

// A depth-only pass on a map cleared to 0: nothing nearer the light than the far end.
static KelvoRenderPass *begin_map_pass(KelvoCommandBuffer *cb, KelvoTexture *target, const char *label)
{
    KelvoRenderPassDesc desc = {};
    desc.depth_target = target;
    desc.depth_clear = 1;
    desc.clear_depth = 0.0f;
    desc.command_buffer = cb;
    desc.label = label;
    return Kelvo_BeginRenderPass(&desc);
}

static int clear_depth(KelvoCommandBuffer *cb, KelvoTexture *target, const char *label)
{
    // Beginning and ending an empty pass is what performs the clear.
    KelvoRenderPass *pass = begin_map_pass(cb, target, label);
    if (!pass) return 0;
    Kelvo_EndRenderPass(pass);
    return 1;
}

// Each object is created once and kept; one that failed is tried again at the next Prepare.
static int ensure_basics(KelvoSceneShadowState *s, KelvoCommandBuffer *cb)
{
    if (!s->compare_sampler) {
        KelvoSamplerDesc desc = {};
        desc.min_filter = desc.mag_filter = 1;
        desc.compare = 1;
        desc.compare_op = 5;  // lit where the receiver is at least as near the light as the map
        s->compare_sampler = Kelvo_CreateSampler(&desc);
    }
    if (!s->point_sampler) {
        KelvoSamplerDesc desc = {};
        s->point_sampler = Kelvo_CreateSampler(&desc);
    }
    if (!s->fallback) {
        s->fallback = depth_target(1, "scene.shadow_fallback");
        // A fallback that was not cleared would hold undefined depth, so it is dropped and created
        // anew next time.
        if (s->fallback && !clear_depth(cb, s->fallback, "Shadow fallback clear")) {
            Kelvo_DestroyDepthTarget(s->fallback);
            s->fallback = nullptr;
        }
    }
    return s->compare_sampler && s->point_sampler && s->fallback;
}

static void destroy_pipelines(KelvoSceneShadowState *s)
{
    for (auto &kind : s->pipelines)
        for (KelvoGraphicsPipeline *&p : kind) {
            Kelvo_DestroyGraphicsPipeline(p);
            // The null marks the slot as missing, which makes ensure_pipelines rebuild the set.
            p = nullptr;
        }
}

static int ensure_pipelines(KelvoSceneShadowState *s)
{
    // A shader failure is remembered until Release, so a broken shader is not compiled again every
    // frame. A failed pipeline is not remembered and will be retried.
    if (s->shaders_failed) return 0;
    // Vertex and fragment shaders alternate, opaque pair first: the pipelines below pick entries
    // kind * 2 and kind * 2 + 1.
    static const struct {
        const char *file;
        int32_t stage;
        uint32_t samplers, uniforms, storage;
    } specs[4] = {{"scene_directional_shadow.vert", 0, 0, 1, 1},
                  {"scene_directional_shadow.frag", 1, 0, 0, 0},
                  {"scene_directional_shadow_mask.vert", 0, 0, 1, 1},
                  {"scene_directional_shadow_mask.frag", 1, 1, 0, 2}};
    for (int i = 0; i < 4; ++i)
        if (!s->shaders[i])
            s->shaders[i] = KelvoSceneInternal_CompileShader(specs[i].file, specs[i].stage, specs[i].samplers,
                                                             specs[i].uniforms, specs[i].storage);
    for (KelvoShader *shader : s->shaders)
        if (!shader) {
            s->shaders_failed = 1;
            return 0;
        }
    int complete = 1;
    for (auto &kind : s->pipelines)
        for (KelvoGraphicsPipeline *p : kind) complete = complete && p;
    if (complete) return 1;
    // A partly filled set is thrown away first, so the loop below cannot overwrite a live
    // pipeline.
    destroy_pipelines(s);
    static const KelvoVertexBufferLayout layout = {0, 56, 0};
    static const KelvoVertexAttribute opaque[2] = {{0, 0, 2, 0}, {1, 0, 0, 48}};
    static const KelvoVertexAttribute mask[4] = {{0, 0, 2, 0}, {1, 0, 1, 40}, {2, 0, 0, 48}, {3, 0, 7, 52}};
    for (int kind = 0; kind < 2; ++kind)
        for (int32_t cull = 0; cull < 3; ++cull) {
            KelvoGraphicsPipelineDesc desc = KelvoSceneInternal_VertexPipeline(
                s->shaders[kind * 2], s->shaders[kind * 2 + 1], &layout, kind ? mask : opaque, kind ? 4 : 2, 1);
            desc.depth_write = 1;
            desc.cull_mode = cull;
            s->pipelines[kind][cull] = Kelvo_CreateGraphicsPipeline(&desc);
            if (!s->pipelines[kind][cull]) {
                Kelvo_LogError(channel, "directional-shadow pipeline creation failed: %s", Kelvo_RenderLastError());
                destroy_pipelines(s);
                return 0;
            }
        }
    return 1;
}

static int ensure_atlas(KelvoSceneShadowState *s, int32_t size)
{
    if (s->atlas && s->atlas->width == size) return 1;
    // The old atlas goes first, so two sizes are not held at once. If creation then fails, the
    // pointer is null and cascades_usable reports no shadows.
    Kelvo_DestroyDepthTarget(s->atlas);
    s->atlas = depth_target(size, "scene.directional_shadow_atlas");
    if (!s->atlas) {
        Kelvo_LogError(channel, "directional shadow atlas (%d x %d) creation failed: %s", size, size,
                       Kelvo_RenderLastError());
        return 0;
    }
    Kelvo_LogInfo(channel, "directional shadow atlas: %d x %d", size, size);
    return 1;
}

static int ensure_local_map(KelvoSceneShadowState *s)
{
    // The size is a constant, so an existing map fits and is reused.
    if (s->local_map) return 1;
    KelvoRenderTargetDesc desc = {LOCAL, LOCAL, KELVO_TEXTURE_FORMAT_D32F, 1, 1, "scene.receiver_local_shadow"};
    s->local_map = Kelvo_CreateDepthTarget(&desc);
    if (!s->local_map)
        Kelvo_LogError(channel, "receiver-local shadow map creation failed: %s", Kelvo_RenderLastError());
    return s->local_map != nullptr;
}

// ---- Prepare ----------------------------------------------------------------------------------

static void splits_of(const KelvoSceneDirectionalShadow *req, double near, double distance, double split[5])
{
    const int32_t n = req->cascade_count;
    const float fractions[3] = {req->split_1, req->split_2, req->split_3};
    split[0] = near;
    for (int32_t i = 1; i < n; ++i) {
        // Explicit splits are fractions of the span from near to the shadow distance, and
        // normalise has put them in rising order.
        if (req->explicit_splits) {
            split[i] = near + (distance - near) * fractions[i - 1];
        } else {
            double f = (double)i / n;
            // Blends even spacing with logarithmic spacing. For near 1, distance 100 and two
            // cascades, the uniform split is 50.5 and the logarithmic one 10; a lambda of 0.5
            // gives 30.25. The division and the power need near above zero, which Fit ensures.
            double uniform = near + f * (distance - near), logarithmic = near * pow(distance / near, f);
            split[i] = uniform + (logarithmic - uniform) * req->split_lambda;
        }
    }
    // Set exactly, so the last cascade ends at the shadow distance. Entries past n stay unset and
    // must not be read.
    split[n] = distance;
}

int KelvoSceneDirectionalShadow_Fit(KelvoScene *scene)
{
    if (!scene) return 0;
    KelvoSceneShadowState *s = &scene->shadows;
    // State from the last frame is cleared up front, so an early return leaves no stale lists,
    // blocks or counts. The request and the fit history survive.
    memset(&s->block, 0, sizeof s->block);
    memset(&s->local_block, 0, sizeof s->local_block);
    memset(&s->stats, 0, sizeof s->stats);
    memset(s->list_counts, 0, sizeof s->list_counts);
    s->active = s->local_active = 0;
    KelvoSceneDirectionalShadow *req = &s->request;
    Basis b;
    // The direction is checked before the request is cleaned. With shadows off, the held extents
    // are dropped, so switching them on again starts afresh.
    if (!req->enabled || !light_basis(req, &b)) {
        memset(s->history, 0, sizeof s->history);
        return 0;
    }
    normalise(req);
    for (int i = 0; i < 3; ++i) req->direction[i] = (float)b.dir[i];
    light_basis(req, &b);  // again, for the origin's coordinates after its cleaning
    // Kept above zero for the logarithmic splits.
    double near = fmax((double)scene->camera_in_use.near_plane, 0.001);
    // A NaN or infinite distance falls back to the shortest range. The next line guarantees a span
    // of at least 1: near 0.5 with max_distance 0 gives 1.5.
    double wanted = isfinite(req->max_distance) ? fmin((double)req->max_distance, MAX_SHADOW_DISTANCE) : near + 1.0;
    double distance = fmax(near + 1.0, wanted);
    // A single cascade takes the whole atlas; two or more each take a quarter.
    s->tile = req->cascade_count == 1 ? req->atlas_size : req->atlas_size / 2;
    s->inner = s->tile - 2 * KELVO_SCENE_SHADOW_GUARD;

    View view;
    frame_view(scene, &view);
    double split[KELVO_SCENE_SHADOW_CASCADES + 1];
    splits_of(req, near, distance, split);
    gather_spheres(scene, &b);
    write_header(scene, &b, distance);
    fit_cascades(scene, &b, &view, split, distance);
    prepare_local(scene, &b, distance);

    KelvoSceneDirectionalShadowStats *st = &s->stats;
    st->active = 1;
    st->atlas_size = req->atlas_size;
    st->cascade_count = req->cascade_count;
    st->fit_mode = req->fit_mode;
    st->caster_drops = (int32_t)scene->casters_dropped;
    s->active = 1;
    return 1;
}

int KelvoSceneDirectionalShadow_Prepare(KelvoScene *scene, KelvoCommandBuffer *command_buffer)
{
    if (!scene) return 0;
    KelvoSceneShadowState *s = &scene->shadows;
    // Switched off first, so that a failure below cannot leave last frame's shadows in use.
    s->active = s->local_active = 0;
    // Comes before the fit, because the fallback and samplers are needed for binding even when
    // shadows are off.
    if (!ensure_basics(s, command_buffer)) return 0;
    // No shadows to draw is a normal result, so it counts as success.
    if (!KelvoSceneDirectionalShadow_Fit(scene)) return 1;
    // The atlas size is read after Fit, which has rounded it to a supported value.
    if (!ensure_pipelines(s) || !ensure_atlas(s, s->request.atlas_size)) {
        s->active = s->local_active = 0;
        s->stats.active = s->stats.local_active = 0;
        return 0;
    }
    // Without its target the receiver-local map is left out; the group falls back on the cascades.
    if (s->local_active && !ensure_local_map(s)) {
        s->local_active = 0;
        s->list_counts[LOCAL_LIST] = 0;
        memset(&s->local_block, 0, sizeof s->local_block);
        s->stats.local_active = s->stats.local_size = s->stats.local_casters = 0;
    }
    return 1;
}

// ---- Render -----------------------------------------------------------------------------------

struct ShadowDrawUniform {
    float light_matrix[16];
    float model[16];
    // `table` selects the instance's row set in the mesh table buffer; the other three locate its
    // variant's material rows.
    int32_t table, material_base, variant_stride, material_count;
};
// Two matrices of 64 bytes and four 4-byte integers make 144. The struct is passed on byte for
// byte, so added members or padding would shift what the shader reads.
static_assert(sizeof(ShadowDrawUniform) == 144, "shadow draw uniform");

struct ShadowBound {
    // What the current record_list call bound last. It starts as null, so the first draw binds
    // everything.
    KelvoGraphicsPipeline *pipeline;
    const KelvoSceneMesh *mesh;
};

// One list's geometry of one class (0 opaque, 1 alpha mask); the triangles it drew.
static uint32_t record_list(KelvoScene *scene, KelvoRenderPass *pass, uint32_t list, int mask, const float light[16])
{
    KelvoSceneShadowState *s = &scene->shadows;
    ShadowBound bound = {nullptr, nullptr};
    uint32_t triangles = 0;
    for (uint32_t i = 0; i < s->list_counts[list]; ++i) {
        uint32_t ref = s->lists[list][i];
        const KelvoSceneMeshInstance *instance = reference(scene, ref);
        const KelvoSceneMesh *mesh = instance ? instance->mesh : nullptr;
        if (!mesh || !mesh->vertex_buffer || !mesh->index_buffer) continue;
        uint32_t first = mask ? mesh->mask_first : 0, count = mask ? mesh->mask_count : mesh->opaque_count;
        // Masked geometry reads its material and variant buffers in the fragment stage, so without
        // them it is skipped.
        if (!count || (mask && (!mesh->material_buffer || !mesh->variant_buffer))) continue;
        // A cull value outside 0 to 2 falls back to mode 0 instead of indexing past the array.
        KelvoGraphicsPipeline *pipeline = s->pipelines[mask][instance->cull > 2 ? 0 : instance->cull];
        // Only changes are bound. When the pipeline changes but the mesh does not, the buffers and
        // textures bound earlier are expected to stay in place.
        if (pipeline != bound.pipeline) {
            Kelvo_BindGraphicsPipeline(pass, pipeline);
            bound.pipeline = pipeline;
        }
        if (mesh != bound.mesh) {
            bound.mesh = mesh;
            Kelvo_BindVertexBuffer(pass, 0, mesh->vertex_buffer, 0);
            Kelvo_BindIndexBuffer(pass, mesh->index_buffer, 2, 0);
            if (mask) {
                KelvoTexture *base = mesh->atlases[0] ? mesh->atlases[0] : KelvoSceneInternal_WhiteTexture();
                Kelvo_BindTextureSampler(pass, 1, 0, base, KelvoScenePbr_MeshSampler(scene));
                Kelvo_BindStorageBuffer(pass, 1, 0, mesh->material_buffer);
                Kelvo_BindStorageBuffer(pass, 1, 1, mesh->variant_buffer);
            }
        }
        ShadowDrawUniform u;
        memcpy(u.light_matrix, light, sizeof u.light_matrix);
        memcpy(u.model, instance->model, sizeof u.model);
        u.table = (int32_t)KelvoSceneStorage_ShadowTableIndex(scene, ref);
        // The variant is clamped, then turned into a first row: variant 2 with 5 rows per variant
        // starts at row 10.
        u.material_base = KelvoSceneMesh_ClampVariant(mesh, instance->variant) * (int32_t)mesh->rows_per_variant;
        u.variant_stride = (int32_t)mesh->rows_per_variant;
        u.material_count = (int32_t)mesh->material_count;
        Kelvo_BindUniformData(pass, 0, 0, &u, sizeof u);
        Kelvo_DrawIndexed(pass, count, first, 0);
        triangles += count / 3;
    }
    return triangles;
}

static uint32_t record_both(KelvoScene *scene, KelvoRenderPass *pass, uint32_t list, const float light[16])
{
    // Both classes read the same table buffer, so it is bound once per list.
    Kelvo_BindStorageBuffer(pass, 0, 0, scene->mesh_table_buffer.buffer);
    // C++ does not fix which of the two calls runs first. Each starts with nothing remembered as
    // bound, so either order works.
    return record_list(scene, pass, list, 0, light) + record_list(scene, pass, list, 1, light);
}

static void set_tile(KelvoRenderPass *pass, int32_t x, int32_t y, int32_t size)
{
    // Viewport and scissor leave out the guard, which therefore keeps its cleared depth, and
    // neighbouring tiles are not drawn into. The size equals the inner size the fits used, so
    // texels line up with the snapped grid.
    const KelvoRect rect = {x + KELVO_SCENE_SHADOW_GUARD, y + KELVO_SCENE_SHADOW_GUARD,
                            size - 2 * KELVO_SCENE_SHADOW_GUARD, size - 2 * KELVO_SCENE_SHADOW_GUARD};
    Kelvo_SetViewport(pass, &rect);
    Kelvo_SetScissor(pass, &rect);
}

int KelvoSceneDirectionalShadow_Render(KelvoScene *scene, KelvoCommandBuffer *command_buffer)
{
    if (!scene) return 0;
    KelvoSceneShadowState *s = &scene->shadows;
    if (!s->active) return 1;
    // The draws index the mesh table buffer, so the scene's storage must have been prepared first.
    if (!scene->storage_prepared || !s->atlas) return 0;
    // One pass clears the whole atlas, and the cascades are drawn into it as tiles; a pass for
    // each would clear the earlier ones.
    KelvoRenderPass *pass = begin_map_pass(command_buffer, s->atlas, "Directional shadows");
    if (!pass) return 0;
    for (int32_t c = 0; c < s->request.cascade_count; ++c) {
        char label[32];
        snprintf(label, sizeof label, "Cascade %u", (unsigned)c);
        Kelvo_GpuDebugMarker(pass, label);
        set_tile(pass, (c % 2) * s->tile, (c / 2) * s->tile, s->tile);
        s->stats.triangles[c] = (int32_t)record_both(scene, pass, (uint32_t)c, s->block.light_matrix[c]);
    }
    Kelvo_EndRenderPass(pass);
    // The cascades are finished at this point, so a missing local map still counts as success.
    if (!s->local_active || !s->local_map) return 1;
    pass = begin_map_pass(command_buffer, s->local_map, "Receiver-local directional shadow");
    if (!pass) return 0;
    set_tile(pass, 0, 0, LOCAL);
    s->stats.local_triangles = (int32_t)record_both(scene, pass, LOCAL_LIST, s->local_block.light_matrix[0]);
    Kelvo_EndRenderPass(pass);
    return 1;
}

// ---- Binds ------------------------------------------------------------------------------------

static void bind_set(KelvoScene *scene, KelvoRenderPass *pass, uint32_t uniform, uint32_t compare_slot,
                     const KelvoSceneShadowBlock *block, KelvoTexture *map)
{
    static const KelvoSceneShadowBlock zero = {};
    KelvoSceneShadowState *s = &scene->shadows;
    // Without a block the map argument is not looked at, so it may be null.
    KelvoTexture *texture = block ? Kelvo_DepthTargetGetTexture(map) : nullptr;
    // The zero block and the fallback go together: the shader's slots are filled, while `enabled`
    // reads 0.
    if (!texture) {
        block = &zero;
        texture = Kelvo_DepthTargetGetTexture(s->fallback);
    }
    if (!texture || !s->compare_sampler || !s->point_sampler) return;  // before any prepare
    Kelvo_BindUniformData(pass, 1, uniform, block, sizeof *block);
    // The same depth goes into two neighbouring slots: one for filtered comparison, the next for
    // reading raw depth.
    Kelvo_BindTextureSampler(pass, 1, compare_slot, texture, s->compare_sampler);
    Kelvo_BindTextureSampler(pass, 1, compare_slot + 1, texture, s->point_sampler);
}

static int cascades_usable(const KelvoScene *scene) { return scene->shadows.active && scene->shadows.atlas; }

void KelvoSceneDirectionalShadow_Bind(KelvoScene *scene, KelvoRenderPass *pass)
{
    if (!scene || !pass) return;
    KelvoSceneShadowState *s = &scene->shadows;
    bind_set(scene, pass, 0, 5, cascades_usable(scene) ? &s->block : nullptr, s->atlas);
}

void KelvoSceneDirectionalShadow_BindForInstance(KelvoScene *scene, KelvoRenderPass *pass, uint8_t flags)
{
    if (!scene || !pass) return;
    KelvoSceneShadowState *s = &scene->shadows;
    // Flag 8 receivers take the local map when there is one. Others, and flag 8 receivers without
    // it, use the cascades through Bind, which may itself end up on the fallback.
    if ((flags & 8) && s->active && s->local_active && s->local_map)
        bind_set(scene, pass, 0, 5, &s->local_block, s->local_map);
    else
        KelvoSceneDirectionalShadow_Bind(scene, pass);
}

int KelvoSceneDirectionalShadow_ScreenMaskInUse(const KelvoScene *scene)
{
    // Both debug views switch the screen mask off; BindScreen then binds the disabled set.
    return scene && cascades_usable(scene) && !scene->shadows.request.debug_cascades && !scene->post.ssao.debug_viz;
}

void KelvoSceneDirectionalShadow_BindScreen(KelvoScene *scene, KelvoRenderPass *pass)
{
    if (!scene || !pass) return;
    KelvoSceneShadowState *s = &scene->shadows;
    // Uses other slots than Bind does: uniform 1 and textures 2 and 3, where the mesh binds use
    // uniform 0 and textures 5 and 6.
    bind_set(scene, pass, 1, 2, KelvoSceneDirectionalShadow_ScreenMaskInUse(scene) ? &s->block : nullptr, s->atlas);
}

void KelvoSceneDirectionalShadow_BindDisabled(KelvoScene *scene, KelvoRenderPass *pass)
{
    if (!scene || !pass) return;
    bind_set(scene, pass, 0, 5, nullptr, nullptr);
}

// ---- Debug view and release -------------------------------------------------------------------

static KelvoGraphicsPipeline *debug_pipeline(KelvoScene *scene)
{
    KelvoSceneShadowState *s = &scene->shadows;
    // Built on first use. A failure is remembered until Release, so null is returned without
    // compiling again.
    if (s->debug_pipeline || s->debug_failed) return s->debug_pipeline;
    s->debug_vertex = KelvoSceneInternal_CompileShader("scene_fullscreen_quad.vert", 0, 0, 0, 0);
    s->debug_fragment = KelvoSceneInternal_CompileShader("scene_directional_shadow_debug.frag", 1, 1, 1, 0);
    s->debug_pipeline = KelvoScenePost_FullscreenPipeline(s->debug_vertex, s->debug_fragment, scene->color_format);
    s->debug_failed = s->debug_pipeline == nullptr;
    return s->debug_pipeline;
}

int KelvoSceneDirectionalShadow_DebugVisualize(KelvoScene *scene, KelvoCommandBuffer *command_buffer)
{
    if (!scene) return 0;
    KelvoSceneShadowState *s = &scene->shadows;
    // Nothing to show counts as success; 0 is left for real failures.
    if (!s->request.debug_view || !cascades_usable(scene)) return 1;
    KelvoGraphicsPipeline *pipeline = debug_pipeline(scene);
    // The view is drawn into the scene's output, so that has to be made writable first.
    if (!pipeline || !KelvoSceneTemporal_EnsureMutableOutput(scene, command_buffer)) return 0;
    const float uniform[4] = {(float)scene->max_width, (float)scene->max_height, (float)s->request.cascade_count,
                              (float)s->request.debug_cascade};
    KelvoTexture *textures[1] = {Kelvo_DepthTargetGetTexture(s->atlas)};
    KelvoSampler *samplers[1] = {s->point_sampler};
    if (!KelvoScenePost_Fullscreen(command_buffer, pipeline, scene->output_rt, textures, samplers, 1, uniform,
                                   sizeof uniform, "Directional shadow atlas visualization"))
        return 0;
    KelvoSceneInternal_NotePass(scene, "Directional shadow atlas visualization");
    return 1;
}

void KelvoSceneDirectionalShadow_Release(KelvoScene *scene)
{
    if (!scene) return;
    KelvoSceneShadowState *s = &scene->shadows;
    destroy_pipelines(s);
    Kelvo_DestroyGraphicsPipeline(s->debug_pipeline);
    for (KelvoShader *shader : s->shaders) Kelvo_DestroyShader(shader);
    Kelvo_DestroyShader(s->debug_vertex);
    Kelvo_DestroyShader(s->debug_fragment);
    Kelvo_DestroySampler(s->compare_sampler);
    Kelvo_DestroySampler(s->point_sampler);
    Kelvo_DestroyDepthTarget(s->atlas);
    Kelvo_DestroyDepthTarget(s->local_map);
    Kelvo_DestroyDepthTarget(s->fallback);
    // Clears the request, history and failure flags along with the pointers. A later Prepare can
    // rebuild the objects, but the caller has to set the shadow again.
    memset(s, 0, sizeof *s);
}
