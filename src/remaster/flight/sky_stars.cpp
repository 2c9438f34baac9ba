#include "remaster/flight/sky_stars.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "platform/log.h"
#include "platform/render_backend.h"
#include "scene/scene.h"
#include "scene/scene_internal.h"

static const char channel[] = "qor.remaster";

QorRemasterSkyStars *QorRemasterSkyStars_Create(void)
{
    QorRemasterSkyStars *stars = (QorRemasterSkyStars *)calloc(1, sizeof *stars);
    if (stars) {
        const KelvoShaderDesc vertex = {"sky_stars.vert", 0, 0, 1, 0};
        const KelvoShaderDesc fragment = {"sky_stars.frag", 1, 0, 1, 0};
        stars->vertex = Kelvo_CreateShader(&vertex);
        stars->fragment = Kelvo_CreateShader(&fragment);
    }
    if (!stars || !stars->vertex || !stars->fragment) {
        Kelvo_LogError(channel, "starfield: GPU resource creation failed");
        QorRemasterSkyStars_Destroy(stars);
        return nullptr;
    }
    return stars;
}

void QorRemasterSkyStars_Destroy(QorRemasterSkyStars *stars)
{
    if (!stars) return;
    Kelvo_DestroyGraphicsPipeline(stars->pipeline);
    Kelvo_DestroyShader(stars->vertex);
    Kelvo_DestroyShader(stars->fragment);
    free(stars);
}

// The point of a cube face at face coordinates (px, py), as the vertex shader's face_direction.
static void face_point(uint32_t face, float px, float py, float d[3])
{
    switch (face) {
        case 0:
            d[0] = 1.0f, d[1] = py, d[2] = -px;
            break;
        case 1:
            d[0] = -1.0f, d[1] = py, d[2] = px;
            break;
        case 2:
            d[0] = px, d[1] = 1.0f, d[2] = -py;
            break;
        case 3:
            d[0] = px, d[1] = -1.0f, d[2] = py;
            break;
        case 4:
            d[0] = px, d[1] = py, d[2] = 1.0f;
            break;
        default:
            d[0] = -px, d[1] = py, d[2] = -1.0f;
            break;
    }
}

enum { STAR_PLANES = 5 };

// Where a direction lies against the view's planes: w > 0 and the four sides, widened by the
// largest star's reach. Each value is linear in the direction, so a cell (the cone over its four
// corners) whose corners all lie outside one plane holds no star that can touch the view.
static void plane_values(const float m[16], const float margin[2], const float d[3], float out[STAR_PLANES])
{
    const float x = m[0] * d[0] + m[1] * d[1] + m[2] * d[2];
    const float y = m[4] * d[0] + m[5] * d[1] + m[6] * d[2];
    const float w = m[12] * d[0] + m[13] * d[1] + m[14] * d[2];
    out[0] = w;
    out[1] = margin[0] * w - x;
    out[2] = margin[0] * w + x;
    out[3] = margin[1] * w - y;
    out[4] = margin[1] * w + y;
}

static int outside(const float a[STAR_PLANES], const float b[STAR_PLANES], const float c[STAR_PLANES],
                   const float d[STAR_PLANES])
{
    if (a[0] <= 0.0f && b[0] <= 0.0f && c[0] <= 0.0f && d[0] <= 0.0f) return 1;
    for (int k = 1; k < STAR_PLANES; ++k)
        if (a[k] < 0.0f && b[k] < 0.0f && c[k] < 0.0f && d[k] < 0.0f) return 1;
    return 0;
}

static void add_run(QorRemasterSkyStars *stars, uint32_t first, uint32_t count)
{
    stars->drawn_vertices += count;
    uint32_t n = stars->run_count;
    if (n && stars->run_first[n - 1] + stars->run_vertices[n - 1] == first) {
        stars->run_vertices[n - 1] += count;
        return;
    }
    stars->run_first[n] = first;
    stars->run_vertices[n] = count;
    stars->run_count = n + 1;
}

// For each row of each face, the cells from the first to the last that can show.
static void find_runs(QorRemasterSkyStars *stars, uint32_t grid)
{
    const QorRemasterSkyStarsVertexBlock *v = &stars->vertex_block;
    stars->run_count = stars->drawn_vertices = 0;
    // The largest quad the vertex shader makes, in pixels, and two more for rounding.
    const float flare = v->flare > 0.0f ? v->flare : 0.0f;
    const float scale = fabsf(v->pixel_scale);
    const float reach = 2.0f * fabsf(v->core_px) + 3.0f * scale + 8.0f * flare * scale + 2.0f;
    const float margin[2] = {1.001f + 2.0f * reach / v->render_width, 1.001f + 2.0f * reach / v->render_height};
    const float step = 2.0f / (float)grid;
    // The plane values along one edge between rows of cells: each edge serves the row above and
    // the row below it.
    float edges[2][257][STAR_PLANES];
    auto edge = [&](uint32_t face, uint32_t y, float(*out)[STAR_PLANES]) {
        float d[3];
        for (uint32_t x = 0; x <= grid; ++x) {
            face_point(face, (float)x * step - 1.0f, (float)y * step - 1.0f, d);
            plane_values(v->view_proj, margin, d, out[x]);
        }
    };
    for (uint32_t face = 0; face < 6; ++face) {
        edge(face, 0, edges[0]);
        for (uint32_t y = 0; y < grid; ++y) {
            float(*top)[STAR_PLANES] = edges[y & 1], (*bottom)[STAR_PLANES] = edges[(y + 1) & 1];
            edge(face, y + 1, bottom);
            uint32_t first = grid, last = 0;
            for (uint32_t x = 0; x < grid; ++x) {
                if (outside(top[x], top[x + 1], bottom[x], bottom[x + 1])) continue;
                if (first == grid) first = x;
                last = x;
            }
            if (first == grid) continue;
            const uint32_t cell = face * grid * grid + y * grid + first;
            add_run(stars, 6u * cell, 6u * (last - first + 1));
        }
    }
}

int QorRemasterSkyStars_Prepare(QorRemasterSkyStars *stars, const KelvoScene *scene, const float rotation[9],
                                const QorRemasterSkyStarSettings *settings)
{
    if (!stars || !scene || !settings) return 0;
    stars->vertex_count = stars->run_count = stars->drawn_vertices = 0;
    if (!(settings->grid >= 1.0f)) return 0;
    const float *vp = KelvoScene_JitteredViewProj(scene);
    int32_t rw = 0, rh = 0, tw = 0, th = 0;
    KelvoScene_RenderDims(scene, &rw, &rh);
    KelvoScene_RtDims(scene, &tw, &th);
    if (!vp || rw < 1 || rh < 1 || tw < 1 || th < 1) return 0;
    // A scene that never began has an all-zero view-projection.
    int any = 0;
    for (int i = 0; i < 16; ++i) any |= vp[i] != 0.0f;
    if (!any) return 0;

    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float *r = rotation ? rotation : identity;
    QorRemasterSkyStarsVertexBlock *v = &stars->vertex_block;
    memset(v, 0, sizeof *v);
    // Star directions live in the rotation's space: world = transpose(r) * star.
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col)
            v->view_proj[row * 4 + col] =
                vp[row * 4 + 0] * r[col * 3 + 0] + vp[row * 4 + 1] * r[col * 3 + 1] + vp[row * 4 + 2] * r[col * 3 + 2];
        v->view_proj[row * 4 + 3] = vp[row * 4 + 3];
    }
    // The share of the allocated target the render size uses keeps stars the same size on screen.
    const float share = (float)rw / (float)tw;
    const float grid = settings->grid > 256.0f ? 256.0f : truncf(settings->grid);
    v->render_width = (float)rw;
    v->render_height = (float)rh;
    v->grid = grid;
    v->density = settings->density;
    v->core_px = settings->core_px * share;
    v->pixel_scale = settings->pixel_scale * share;
    v->tick = (float)settings->tick;
    v->flare = settings->flare;
    v->brightness = (settings->exposure > 0.0f ? settings->exposure : 1.0f) * settings->brightness;
    v->one = 1.0f;
    stars->fragment_block = {settings->core_px * share, settings->pixel_scale * share, settings->feather * share, 0.0f};
    stars->vertex_count = 36u * (uint32_t)grid * (uint32_t)grid;
    find_runs(stars, (uint32_t)grid);
    return 1;
}

// Additive over the sky, behind everything: tested against the cleared far depth, never written.
static int ensure_pipeline(QorRemasterSkyStars *stars, KelvoRenderPass *pass, int32_t samples)
{
    if (stars->pipeline && stars->pipeline_samples == samples) return 1;
    Kelvo_DestroyGraphicsPipeline(stars->pipeline);
    stars->pipeline = nullptr;
    KelvoGraphicsPipelineDesc desc = {};
    desc.vertex_shader = stars->vertex;
    desc.fragment_shader = stars->fragment;
    desc.color_format = KELVO_TEXTURE_FORMAT_RGBA16F;
    KelvoSceneInternal_BlendMode(1, &desc.blend);
    KelvoTextureFormat depth = Kelvo_RenderPassGetDepthFormat(pass);
    desc.depth_format = depth != KELVO_TEXTURE_FORMAT_NONE ? depth : KELVO_TEXTURE_FORMAT_D32F;
    desc.depth_test = 1;
    desc.depth_write = 0;
    desc.depth_compare = 5;
    desc.sample_count = samples;
    stars->pipeline = Kelvo_CreateGraphicsPipeline(&desc);
    stars->pipeline_samples = samples;
    return stars->pipeline != nullptr;
}

void QorRemasterSkyStars_Draw(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, int32_t, int32_t,
                              QorRemasterSkyStars *stars)
{
    if (!stars || !pass || stars->vertex_count == 0 || stars->run_count == 0) return;
    int32_t samples = Kelvo_RenderPassGetSampleCount(pass);
    if (samples < 1) samples = 1;
    if (!ensure_pipeline(stars, pass, samples)) {
        Kelvo_CommandBufferSetFailure(command_buffer, "Procedural starfield pipeline preparation failed");
        return;
    }
    Kelvo_BindGraphicsPipeline(pass, stars->pipeline);
    Kelvo_BindUniformData(pass, 0, 0, &stars->vertex_block, sizeof stars->vertex_block);
    Kelvo_BindUniformData(pass, 1, 0, &stars->fragment_block, sizeof stars->fragment_block);
    for (uint32_t i = 0; i < stars->run_count; ++i) Kelvo_Draw(pass, stars->run_vertices[i], stars->run_first[i]);
}
