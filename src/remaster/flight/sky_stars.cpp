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

int QorRemasterSkyStars_Prepare(QorRemasterSkyStars *stars, const KelvoScene *scene, const float rotation[9],
                                const QorRemasterSkyStarSettings *settings)
{
    if (!stars || !scene || !settings) return 0;
    stars->vertex_count = 0;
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
    if (!stars || !pass || stars->vertex_count == 0) return;
    int32_t samples = Kelvo_RenderPassGetSampleCount(pass);
    if (samples < 1) samples = 1;
    if (!ensure_pipeline(stars, pass, samples)) {
        Kelvo_CommandBufferSetFailure(command_buffer, "Procedural starfield pipeline preparation failed");
        return;
    }
    Kelvo_BindGraphicsPipeline(pass, stars->pipeline);
    Kelvo_BindUniformData(pass, 0, 0, &stars->vertex_block, sizeof stars->vertex_block);
    Kelvo_BindUniformData(pass, 1, 0, &stars->fragment_block, sizeof stars->fragment_block);
    Kelvo_Draw(pass, stars->vertex_count, 0);
}
