/*
 * Draws the hyperspace passage, either star streaks with a flash or a full tunnel, and works out
 * the light it throws on meshes. Prepare runs first for a frame, outside any render pass, because
 * it records uploads, a compute pass and texture copies; it leaves a uniform block, a vertex count
 * and a lighting record in the object. Draw and GetPreparedLighting then read that state without
 * changing it, apart from the two graphics pipelines, which Draw builds when it first learns the
 * pass's sample count. Settings are copied into the object and read by the next Prepare.
 */
#include "remaster/flight/hyperspace.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "platform/log.h"
#include "platform/render_backend.h"
#include "remaster/flight/flight_pose.h"
#include "scene/scene_internal.h"

static const char channel[] = "qor.remaster";

enum {
    // Six faces of 32 side by side make 192. Both sizes must stay multiples of 8, the compute
    // group size, or the dispatch would leave an edge of the strip unwritten.
    STRIP_WIDTH = 192,
    FACE = 32,
    STREAK_BUFFER_FIRST = 65536,
    STREAK_BYTES = 6 * (int)sizeof(QorRemasterHyperspaceStreakVertex),
};

// ---- Creation ----

void QorRemasterHyperspace_Destroy(QorRemasterHyperspace *h)
{
    // Create also comes here with a partly built object, or with null when the allocation itself
    // failed. Handles that were not reached or not made are null then, thanks to calloc.
    if (!h) return;
    Kelvo_DestroyGraphicsPipeline(h->streak_pipeline);
    Kelvo_DestroyGraphicsPipeline(h->tunnel_pipeline);
    Kelvo_DestroyComputePipeline(h->environment_pipeline);
    Kelvo_DestroyShader(h->streak_vertex);
    Kelvo_DestroyShader(h->streak_fragment);
    Kelvo_DestroyShader(h->tunnel_vertex);
    Kelvo_DestroyShader(h->tunnel_fragment);
    Kelvo_DestroyTexture(h->environment_strip);
    Kelvo_DestroyTexture(h->environment_cube);
    Kelvo_DestroySampler(h->sampler);
    Kelvo_DestroyBuffer(h->streak_buffer);
    free(h);
}

// All or nothing: if one resource fails, the others are released and null is returned. Null
// settings leave the parameters at zero until SetParams. The graphics pipelines and the streak
// buffer are not made here, since they depend on the pass and on the number of streaks.
QorRemasterHyperspace *QorRemasterHyperspace_Create(const QorRemasterHyperspaceTunnelSettings *settings)
{
    QorRemasterHyperspace *h = (QorRemasterHyperspace *)calloc(1, sizeof *h);
    int ok = h != nullptr;
    if (ok) {
        if (settings) h->settings = *settings;
        const KelvoShaderDesc streak_vertex = {"hyperspace_streak.vert", 0, 0, 1, 0};
        const KelvoShaderDesc streak_fragment = {"hyperspace_streak.frag", 1, 0, 0, 0};
        const KelvoShaderDesc tunnel_vertex = {"hyperspace_tunnel.vert", 0, 0, 0, 0};
        const KelvoShaderDesc tunnel_fragment = {"hyperspace_tunnel.frag", 1, 0, 1, 0};
        h->streak_vertex = Kelvo_CreateShader(&streak_vertex);
        h->streak_fragment = Kelvo_CreateShader(&streak_fragment);
        h->tunnel_vertex = Kelvo_CreateShader(&tunnel_vertex);
        h->tunnel_fragment = Kelvo_CreateShader(&tunnel_fragment);
        KelvoComputePipelineDesc compute = {};
        compute.stem = "hyperspace_environment.comp";
        compute.readwrite_storage_texture_count = 1;
        compute.uniform_buffer_count = 2;
        // Must agree with the divisor 8 in render_environment: 192 / 8 by 32 / 8 gives 24 by 4
        // groups, which cover the strip exactly once.
        compute.thread_count_x = compute.thread_count_y = 8;
        compute.thread_count_z = 1;
        h->environment_pipeline = Kelvo_CreateComputePipeline(&compute);
        // The compute shader writes to this flat strip; the cube has no compute-write usage and is
        // filled from it by copies.
        const KelvoTextureDesc strip = {STRIP_WIDTH,
                                        FACE,
                                        1,
                                        KELVO_TEXTURE_FORMAT_RGBA16F,
                                        KELVO_TEXTURE_USAGE_SAMPLED | KELVO_TEXTURE_USAGE_COMPUTE_WRITE,
                                        0,
                                        "qor.hyperspace.environment_strip"};
        const KelvoTextureDesc cube = {
            FACE, FACE, 1, KELVO_TEXTURE_FORMAT_RGBA16F, KELVO_TEXTURE_USAGE_SAMPLED, 1, "qor.hyperspace.environment"};
        h->environment_strip = Kelvo_CreateTexture(&strip);
        h->environment_cube = Kelvo_CreateTexture(&cube);
        KelvoSamplerDesc sampler = {};
        sampler.min_filter = sampler.mag_filter = 1;
        h->sampler = Kelvo_CreateSampler(&sampler);
        ok = h->streak_vertex && h->streak_fragment && h->tunnel_vertex && h->tunnel_fragment &&
             h->environment_pipeline && h->environment_strip && h->environment_cube && h->sampler;
    }
    if (!ok) {
        Kelvo_LogError(channel, "hyperspace: GPU resource creation failed");
        QorRemasterHyperspace_Destroy(h);
        return nullptr;
    }
    return h;
}

// Takes effect at the next Prepare. A block already filled for the current frame keeps the values
// it was built from.
void QorRemasterHyperspace_SetParams(QorRemasterHyperspace *h, const QorRemasterHyperspaceTunnelSettings *settings)
{
    if (h && settings) h->settings = *settings;
}

// ---- Streaks ----

static float quantised_flash(double x) { return (float)(uint16_t)(int32_t)trunc(x * 255.0) / 255.0f; }

// Length, backward shift and flash strength of the streaks at tick t of phase 2 or 3. Another
// phase returns 0 and leaves the outputs untouched; a null output is skipped.
int fl_hyperspace_streak_shape(uint32_t phase, uint32_t t, float *length, int32_t *shift, float *flash)
{
    float l = 0.0f, f = 0.0f;
    int32_t s = 0;
    if (phase == 2) {
        if (t <= 471) {
            // The integer division comes first, so the length grows in steps of four ticks: 0 for
            // ticks 0 to 3, 1 for 4 to 7, and 117 * 117 = 13689 at tick 471.
            l = (float)((t / 4) * (t / 4));
        } else {
            l = 20000.0f;
            // The shift starts from 0 at tick 472 and grows with the square: tick 531 gives d =
            // 118 and a shift of 13924.
            const double d = 2.0 * (double)t - 944.0;
            s = (int32_t)trunc(d * d);
            // The flash is cut down to steps of 1/255: at tick 531 the ratio 0.5 becomes 127/255,
            // about 0.498. It reaches 1 at tick 590 and passes it afterwards, which is why Prepare
            // clamps the value it gives to the shader.
            f = quantised_flash(((double)t - 472.0) / 118.0);
        }
    } else if (phase == 3) {
        // Signed and in floating point, since t may pass 236. The negative shift runs from -178227
        // at tick 0 to 0 at tick 236, so the streaks slow into place.
        const double m = 236.0 - (double)t;
        if (t < 119) {
            l = 10000.0f;
            s = (int32_t)trunc(-3.2 * m * m);
            f = quantised_flash(1.0 - (double)t / 118.0);
        } else if (t <= 236) {
            // From tick 119 the length falls in a straight line, from about 9958 to exactly 5000
            // at tick 236, where the last branch takes over without a jump.
            l = (float)(10000.0 - (1.0 - m / 118.0) * 5000.0);
            s = (int32_t)trunc(-3.2 * m * m);
        } else {
            l = 5000.0f;
        }
    } else {
        return 0;
    }
    if (length) *length = l;
    if (shift) *shift = s;
    if (flash) *flash = f;
    return 1;
}

// How much wider than 4:3 the picture is, at least 1: 1920 by 1080 gives 1.333, while 4:3,
// narrower or empty sizes give 1.
float fl_hyperspace_aspect(int32_t width, int32_t height)
{
    if (width < 1 || height < 1) return 1.0f;
    const float a = (float)width / (float)height;
    return a > 4.0f / 3.0f ? a / (4.0f / 3.0f) : 1.0f;
}

// With the camera rotation, stored by rows, this takes a world vector into camera space.
static void rotate(const float m[9], const float v[3], float out[3])
{
    for (int i = 0; i < 3; ++i) out[i] = m[i * 3 + 0] * v[0] + m[i * 3 + 1] * v[1] + m[i * 3 + 2] * v[2];
}

// Multiplies by the transpose, which undoes rotate only while the matrix is a pure rotation.
static void rotate_back(const float m[9], const float v[3], float out[3])
{
    for (int i = 0; i < 3; ++i) out[i] = m[0 * 3 + i] * v[0] + m[1 * 3 + i] * v[1] + m[2 * 3 + i] * v[2];
}

// Writes two triangles, six vertices, for each streak, so out needs room for six times the streak
// count, itself capped at the maximum. The result is a multiple of six, which Prepare relies on
// for its byte count.
uint32_t fl_hyperspace_streak_vertices(const QorSnapshot *snap, float length, int32_t shift, float aspect,
                                       const float camera_rotation[9], QorRemasterHyperspaceStreakVertex *out)
{
    if (!snap || !camera_rotation || !out) return 0;
    const uint32_t n = snap->streak_count < QOR_REMASTER_HYPERSPACE_MAX_STREAKS
                           ? snap->streak_count
                           : (uint32_t)QOR_REMASTER_HYPERSPACE_MAX_STREAKS;
    static const int order[6] = {0, 1, 2, 0, 2, 3};
    uint32_t count = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const QorSnapshotStreak *st = &snap->streaks[i];
        // A streak is a quad model turned a quarter up and rolled by its own angle.
        QorSnapshotFlightObject pose = {};
        pose.orientation_stale = 1;
        pose.yaw = 0, pose.pitch = 16384, pose.roll = st->roll;
        float model[16];
        QorRemasterFlight_ObjectModelMatrixForCameraDelta(&pose, nullptr, 0, model);
        const float w = (float)st->half_length / QOR_REMASTER_MODEL_UNIT, l = length / QOR_REMASTER_MODEL_UNIT;
        const float corners[4][3] = {{w, 0, 0}, {w, l, 0}, {-w, l, 0}, {-w, 0, 0}};
        // The subtraction is done in 64 bits, so a large offset and a shift of opposite sign
        // cannot overflow before the conversion to float.
        const float at[3] = {(float)st->offset[0], (float)((int64_t)st->offset[1] - shift), (float)st->offset[2]};
        float points[4][3];
        for (int c = 0; c < 4; ++c) {
            // Only the 3 by 3 part of the matrix is applied; the streak's offset takes the place
            // of its translation.
            for (int r = 0; r < 3; ++r)
                points[c][r] = model[r * 4 + 0] * corners[c][0] + model[r * 4 + 1] * corners[c][1] +
                               model[r * 4 + 2] * corners[c][2] + at[r];
            if (aspect > 1.0f) {
                // The widening has to follow the screen's horizontal, so the point goes into
                // camera space, has its x stretched and comes back. At 16:9 a camera x of 300
                // becomes 400, while height and depth stay as they were.
                float cam[3];
                rotate(camera_rotation, points[c], cam);
                cam[0] *= aspect;
                rotate_back(camera_rotation, cam, points[c]);
            }
        }
        for (int k = 0; k < 6; ++k) {
            QorRemasterHyperspaceStreakVertex *v = &out[count++];
            memcpy(v->position, points[order[k]], sizeof v->position);
            v->color[0] = v->color[1] = v->color[2] = v->color[3] = 1.0f;
        }
    }
    return count;
}

// ---- Tunnel ----

static float linear_to_srgb(float c) { return c <= 0.0031308f ? 12.92f * c : 1.055f * powf(c, 1.0f / 2.4f) - 0.055f; }

// Derives the mesh lighting from the tunnel: its axes in world space turn the environment, and the
// third one gives the direction of a light in the cap colour. A basis that cannot be normalised
// returns 0 before anything is written to out.
int fl_hyperspace_tunnel_lighting(const QorRemasterHyperspaceTunnelSettings *t,
                                  const QorRemasterHyperspaceTunnelFrame *frame, const float camera_rotation[9],
                                  QorRemasterHyperspaceLighting *out)
{
    float world[3][3];
    for (int a = 0; a < 3; ++a) {
        float w[3];
        rotate_back(camera_rotation, &frame->basis[a * 3], w);
        const float length = sqrtf(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        // The finite test is needed besides the length test: a NaN compares false with 0.0001 and
        // would get through.
        if (!isfinite(length) || length <= 0.0001f) return 0;
        for (int i = 0; i < 3; ++i) world[a][i] = w[i] / length;
    }
    memcpy(out->environment.rotation, world, sizeof out->environment.rotation);
    out->environment.intensity = t->mesh_ambient_strength;
    memcpy(out->light.direction, world[2], sizeof out->light.direction);
    const float k = t->brightness * t->highlight_strength * t->mesh_key_strength;
    // The scaled cap colour is split into a strength, its largest channel, and a colour whose
    // largest channel is 1. With a cap of (0.5, 0.25, 0.1) and k = 4 the products are 2, 1 and
    // 0.4, so the intensity is 2 and the colour (1, 0.5, 0.2) before the sRGB encoding.
    float intensity = fmaxf(fmaxf(t->cap_color[0] * k, t->cap_color[1] * k), fmaxf(t->cap_color[2] * k, 0.0f));
    if (!isfinite(intensity)) intensity = 0.0f;
    out->light.intensity = intensity;
    out->light.backdrop_type = 0;
    // Guards the divisions below. With no intensity the light count is not touched, so the caller
    // must pass a zeroed record, as Prepare does.
    if (intensity > 0.0f) {
        out->light.red = linear_to_srgb(t->cap_color[0] * k / intensity);
        out->light.green = linear_to_srgb(t->cap_color[1] * k / intensity);
        out->light.blue = linear_to_srgb(t->cap_color[2] * k / intensity);
        out->light_count = 1;
    }
    return 1;
}

static void set3(float out[4], const float c[3]) { out[0] = c[0], out[1] = c[1], out[2] = c[2], out[3] = 0.0f; }

// Grows by doubling and does not shrink: a need of 200000 bytes gives 262144. Old contents are
// dropped, which is fine because Prepare uploads all vertices again.
static int ensure_streak_buffer(QorRemasterHyperspace *h, uint32_t bytes)
{
    if (h->streak_buffer && h->streak_capacity >= bytes) return 1;
    uint32_t capacity = h->streak_capacity ? h->streak_capacity : (uint32_t)STREAK_BUFFER_FIRST;
    while (capacity < bytes) capacity *= 2;
    Kelvo_DestroyBuffer(h->streak_buffer);
    // Cleared before the creation, so that a failure does not leave a capacity without a buffer.
    h->streak_capacity = 0;
    const KelvoBufferDesc desc = {capacity, KELVO_BUFFER_USAGE_VERTEX, 0, "qor.hyperspace.streak_vertices"};
    h->streak_buffer = Kelvo_CreateBuffer(&desc);
    if (!h->streak_buffer) return 0;
    h->streak_capacity = capacity;
    return 1;
}

// The diffuse environment: the tunnel seen in every direction, written as six tiles of a strip
// and copied face by face into the cube.
static int render_environment(QorRemasterHyperspace *h, KelvoCommandBuffer *cb)
{
    // Needs h->block filled for this frame, since the shader is given the same block that Draw
    // uses for the tunnel.
    KelvoStorageTextureBinding written = {h->environment_strip, 0, 0, 1};
    const KelvoComputePassDesc desc = {cb, &written, 1, nullptr, 0, "Hyperspace diffuse environment"};
    KelvoComputePass *pass = Kelvo_BeginComputePass(&desc);
    if (!pass) return 0;
    const float roughness[4] = {h->settings.mesh_environment_roughness, 0, 0, 0};
    Kelvo_BindComputePipeline(pass, h->environment_pipeline);
    Kelvo_BindComputeUniformData(pass, 0, &h->block, sizeof h->block);
    Kelvo_BindComputeUniformData(pass, 1, roughness, sizeof roughness);
    Kelvo_DispatchCompute(pass, STRIP_WIDTH / 8, FACE / 8, 1);
    Kelvo_EndComputePass(pass);
    // The copies are recorded after the compute pass has ended, as they read what it wrote. Face 5
    // comes from columns 160 to 191.
    for (uint32_t face = 0; face < 6; ++face) {
        KelvoTextureCopy copy = {};
        copy.source = h->environment_strip;
        copy.source_x = FACE * face;
        copy.destination = h->environment_cube;
        copy.dest_layer = face;
        copy.width = copy.height = FACE;
        if (!Kelvo_CopyTextureCmd(cb, &copy)) return 0;
    }
    return 1;
}

// Returns 1 when there is something to draw. A 0 can mean an idle phase or a failure;
// prepare_failed tells them apart. A non-zero tunnel argument forces the tunnel at time_seconds,
// whatever the snapshot's phase.
int QorRemasterHyperspace_Prepare(QorRemasterHyperspace *h, KelvoCommandBuffer *cb, const QorSnapshot *snap,
                                  const float view_proj[16], const float camera_rotation[9], int32_t width,
                                  int32_t height, int32_t tunnel, float time_seconds,
                                  const QorRemasterHyperspaceTunnelFrame *frame)
{
    if (!h || !cb || !snap || !view_proj || !camera_rotation || !frame) return 0;
    // Last frame's results are cleared first, so an idle phase that returns early leaves Draw
    // nothing to repeat.
    memset(&h->block, 0, sizeof h->block);
    memset(&h->lighting, 0, sizeof h->lighting);
    h->lighting_valid = 0;
    h->prepare_failed = 0;
    h->draw_tunnel = 0;
    h->vertex_count = 0;
    QorRemasterHyperspaceBlock *b = &h->block;
    b->size[0] = (float)width, b->size[1] = (float)height;
    b->centre[0] = 0.5f;
    const QorSnapshotCamera *c = &snap->camera;
    // The vertical centre is measured from the other edge: a height of 480, a centre of 240 and an
    // offset of 40 give 1 - 200 / 480, about 0.583. A zero height falls back to the middle.
    b->centre[1] = c->viewport_height ? 1.0f - ((float)c->viewport_center_y - (float)c->projection_y_offset) /
                                                   (float)c->viewport_height
                                      : 0.5f;
    memcpy(h->view_proj, view_proj, sizeof h->view_proj);

    float time = time_seconds;
    if (!tunnel) {
        const uint32_t phase = snap->hyperspace_phase, ticks = snap->hyperspace_ticks;
        if (phase == 4) {
            // In phase 4 the tick count replaces the caller's time: 590 ticks give 2.5.
            time = (float)ticks / 236.0f;
        } else {
            float length = 0.0f, flash = 0.0f;
            int32_t shift = 0;
            if (!fl_hyperspace_streak_shape(phase, ticks, &length, &shift, &flash)) return 0;
            // The flash uses the tunnel's pipeline, so draw_tunnel is set, but the flag marks the
            // block as a flash and the tunnel fields stay zero.
            if (flash > 0.0f) {
                h->draw_tunnel = 1;
                b->flash = flash < 1.0f ? flash : 1.0f;
                b->flash_flag = 1.0f;
            }
            const QorRemasterHyperspaceTunnelSettings *t = &h->settings;
            // All six directions get the same light, which fades with the flash. At flash 0 the
            // lighting is black yet still valid, so a caller receives darkness rather than a
            // refusal.
            const float ambient = t->brightness * t->highlight_strength * t->mesh_ambient_strength * flash;
            for (int face = 0; face < 6; ++face)
                for (int i = 0; i < 3; ++i) h->lighting.ambient[face][i] = t->cap_color[i] * ambient;
            h->lighting_valid = 1;
            const uint32_t n = fl_hyperspace_streak_vertices(snap, length, shift, fl_hyperspace_aspect(width, height),
                                                             camera_rotation, h->vertices);
            if (n) {
                const uint32_t bytes = n / 6 * (uint32_t)STREAK_BYTES;
                if (!ensure_streak_buffer(h, bytes) ||
                    !Kelvo_UploadBufferDataCmd(cb, h->streak_buffer, 0, h->vertices, bytes)) {
                    h->prepare_failed = 1;
                    return 0;
                }
                h->vertex_count = n;
            }
            return h->draw_tunnel || h->vertex_count > 0;
        }
    }

    const QorRemasterHyperspaceTunnelSettings *t = &h->settings;
    memcpy(b->tan_half, frame->tan_half, sizeof b->tan_half);
    memcpy(b->offset, frame->offset, sizeof b->offset);
    b->time = time;
    b->travel_speed = t->travel_speed, b->rotation_speed = t->rotation_speed, b->noise_scale = t->noise_scale;
    b->brightness = t->brightness, b->highlight_strength = t->highlight_strength;
    b->focal_length = t->focal_length, b->twist = t->twist, b->cap_radius = t->cap_radius;
    b->cap_falloff = t->cap_falloff;
    // The axes go to the shader as the frame gives them; fl_hyperspace_tunnel_lighting makes its
    // own world-space copies.
    for (int a = 0; a < 3; ++a) set3(b->axes[a], &frame->basis[a * 3]);
    set3(b->dark, t->dark_color);
    set3(b->body, t->body_color);
    set3(b->highlight, t->highlight_color);
    set3(b->cap, t->cap_color);
    // Must come after the block is filled. At zero ambient strength the pass is skipped, and the
    // cube's older contents are then paired with an environment intensity of 0.
    if (t->mesh_ambient_strength > 0.0f && !render_environment(h, cb)) {
        h->prepare_failed = 1;
        return 0;
    }
    // An unusable basis costs the meshes their light but not the picture: the tunnel is still
    // drawn and the lighting reported as valid, with no environment and no light.
    if (fl_hyperspace_tunnel_lighting(t, frame, camera_rotation, &h->lighting)) {
        h->lighting.environment.cube = h->environment_cube;
        h->lighting.environment.sampler = h->sampler;
    } else {
        memset(&h->lighting.environment, 0, sizeof h->lighting.environment);
        memset(&h->lighting.light, 0, sizeof h->lighting.light);
        h->lighting.light_count = 0;
    }
    h->lighting_valid = 1;
    h->draw_tunnel = 1;
    return 1;
}

int QorRemasterHyperspace_GetPreparedLighting(const QorRemasterHyperspace *h, QorRemasterHyperspaceLighting *out)
{
    // On 0 out is left untouched. The record is copied, but the cube and sampler in it still
    // belong to h and must not outlive it.
    if (!h || !out || !h->lighting_valid) return 0;
    *out = h->lighting;
    return 1;
}

// ---- Drawing ----

// Both over the cleared sky, tested against nothing and writing no depth: the tunnel opaque but
// for the flash, which brightens what it covers; the streaks added.
static KelvoGraphicsPipeline *make_pipeline(KelvoShader *vertex, KelvoShader *fragment, KelvoRenderPass *pass,
                                            int32_t samples, int streaks)
{
    static const KelvoVertexBufferLayout layout = {0, (uint32_t)sizeof(QorRemasterHyperspaceStreakVertex), 0};
    // The colour starts at byte 12, right after three position floats; a change to the vertex
    // struct has to be repeated here.
    static const KelvoVertexAttribute attributes[2] = {{0, 0, 2, 0}, {1, 0, 3, 12}};
    KelvoGraphicsPipelineDesc desc = {};
    desc.vertex_shader = vertex;
    desc.fragment_shader = fragment;
    if (streaks) {
        desc.vertex_buffers = &layout;
        desc.vertex_buffer_count = 1;
        desc.vertex_attributes = attributes;
        desc.vertex_attribute_count = 2;
    }
    desc.color_format = KELVO_TEXTURE_FORMAT_RGBA16F;
    // A pipeline has to match the depth format of its pass even though it neither tests nor writes
    // depth; D32F stands in when the pass reports none.
    const KelvoTextureFormat depth = Kelvo_RenderPassGetDepthFormat(pass);
    desc.depth_format = depth != KELVO_TEXTURE_FORMAT_NONE ? depth : KELVO_TEXTURE_FORMAT_D32F;
    KelvoSceneInternal_BlendMode(streaks ? 1 : 2, &desc.blend);
    desc.sample_count = samples;
    return Kelvo_CreateGraphicsPipeline(&desc);
}

static int ensure_pipelines(QorRemasterHyperspace *h, KelvoRenderPass *pass, int32_t samples)
{
    // Only the sample count is compared, so the passes given to Draw are expected to share one
    // depth format.
    if (h->streak_pipeline && h->tunnel_pipeline && h->pipeline_samples == samples) return 1;
    Kelvo_DestroyGraphicsPipeline(h->streak_pipeline);
    Kelvo_DestroyGraphicsPipeline(h->tunnel_pipeline);
    h->streak_pipeline = make_pipeline(h->streak_vertex, h->streak_fragment, pass, samples, 1);
    h->tunnel_pipeline = make_pipeline(h->tunnel_vertex, h->tunnel_fragment, pass, samples, 0);
    h->pipeline_samples = samples;
    if (h->streak_pipeline && h->tunnel_pipeline) return 1;
    Kelvo_DestroyGraphicsPipeline(h->streak_pipeline);
    Kelvo_DestroyGraphicsPipeline(h->tunnel_pipeline);
    // Both are nulled even if one was built, so the next Draw tries again and neither handle is
    // destroyed twice.
    h->streak_pipeline = h->tunnel_pipeline = nullptr;
    return 0;
}

void QorRemasterHyperspace_Draw(KelvoCommandBuffer *cb, KelvoRenderPass *pass, int32_t width, int32_t height,
                                QorRemasterHyperspace *h)
{
    if (!h || !pass || (!h->draw_tunnel && h->vertex_count == 0)) return;
    int32_t samples = Kelvo_RenderPassGetSampleCount(pass);
    if (samples < 1) samples = 1;
    if (!ensure_pipelines(h, pass, samples)) {
        // Draw returns nothing, so the failure is recorded on the command buffer for its owner to
        // find.
        Kelvo_CommandBufferSetFailure(cb, "Hyperspace pipeline preparation failed");
        return;
    }
    const KelvoRect rect = {0, 0, width, height};
    Kelvo_SetViewport(pass, &rect);
    if (h->draw_tunnel) {
        Kelvo_BindGraphicsPipeline(pass, h->tunnel_pipeline);
        Kelvo_BindUniformData(pass, 1, 0, &h->block, sizeof h->block);
        // No vertex buffer is bound: the tunnel's vertex shader has to place its three vertices
        // from their index.
        Kelvo_Draw(pass, 3, 0);
    }
    // The streaks follow the tunnel because they are added to the colour already there; drawn
    // first, the flash would cover them.
    if (h->vertex_count && h->streak_buffer) {
        Kelvo_BindGraphicsPipeline(pass, h->streak_pipeline);
        Kelvo_BindVertexBuffer(pass, 0, h->streak_buffer, 0);
        Kelvo_BindUniformData(pass, 0, 0, h->view_proj, sizeof h->view_proj);
        Kelvo_Draw(pass, h->vertex_count, 0);
    }
}
