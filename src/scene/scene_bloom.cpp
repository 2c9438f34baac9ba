/*
 * Builds a bloom texture from a source image using a chain of render targets, each about half the
 * size of the one before. Creation makes the shaders, pipelines and levels in one go and gives
 * back either a ready object or null. Applying runs a bright pass into level 0, resamples down to
 * the smallest level, then adds each level back onto the next larger one, so the result ends up in
 * level 0. Each pass reads what the previous one wrote, so their order is fixed and a failure
 * stops the chain. The intensity is one value for the whole program, and the passes do not read
 * it.
 */
#include "scene/scene_bloom.h"

#include <stdio.h>
#include <stdlib.h>

#include "platform/log.h"
#include "platform/render_backend.h"
#include "scene/scene_internal.h"

static const char *const channel = "kelvo.scene";
static float bloom_intensity = 0.5f;

float KelvoSceneBloom_Intensity(void) { return bloom_intensity; }
// Negative values become 0, and so does NaN, because its comparison with 0 is false.
void KelvoSceneBloom_SetIntensity(float intensity) { bloom_intensity = intensity > 0.0f ? intensity : 0.0f; }

// Level 0 is already half the given size: 1920x1080 gives 960x540, then 480x270, 240x135 and
// 120x67, rounding down. Either output pointer may be null.
void KelvoSceneBloom_LevelSize(int32_t width, int32_t height, int32_t level, int32_t *out_width, int32_t *out_height)
{
    int32_t shift = level + 1;
    // Shifting a 32-bit value by 32 or more is undefined, so large levels skip the shift and end
    // at the minimum of 1 texel.
    int32_t w = shift < 31 ? width >> shift : 0, h = shift < 31 ? height >> shift : 0;
    if (out_width) *out_width = w > 1 ? w : 1;
    if (out_height) *out_height = h > 1 ? h : 1;
}

// Scales the valid rows of the source to rows of level 0: 720 valid of 1080 with a 540-row level
// gives 360. A valid height below 1 or not below the source height means the whole level.
int32_t KelvoSceneBloom_BrightHeight(int32_t level_height, int32_t source_height, int32_t valid_height)
{
    if (valid_height < 1 || valid_height >= source_height || source_height < 1) return level_height;
    // The product is taken in 64 bits because two large heights could overflow 32. The division
    // rounds down, so a thin strip could reach 0 and is raised to one row.
    int64_t h = (int64_t)valid_height * level_height / source_height;
    if (h < 1) h = 1;
    return h > level_height ? level_height : (int32_t)h;
}

// Frees the object and everything it owns. It also runs on half-built objects, whose unset members
// are null from calloc, so the destroy calls have to accept null.
void KelvoSceneBloom_Destroy(KelvoSceneBloom *bloom)
{
    if (!bloom) return;
    for (KelvoTexture *level : bloom->levels) Kelvo_DestroyRenderTarget(level);
    Kelvo_DestroyGraphicsPipeline(bloom->bright);
    Kelvo_DestroyGraphicsPipeline(bloom->down);
    Kelvo_DestroyGraphicsPipeline(bloom->up);
    Kelvo_DestroyGraphicsPipeline(bloom->down_halved);
    Kelvo_DestroyGraphicsPipeline(bloom->up_halved);
    Kelvo_DestroyShader(bloom->vertex);
    Kelvo_DestroyShader(bloom->bright_fragment);
    Kelvo_DestroyShader(bloom->down_fragment);
    Kelvo_DestroyShader(bloom->up_fragment);
    Kelvo_DestroyShader(bloom->down_halved_fragment);
    Kelvo_DestroyShader(bloom->up_halved_fragment);
    Kelvo_DestroySampler(bloom->sampler);
    free(bloom);
}

static KelvoGraphicsPipeline *fullscreen_pipeline(KelvoShader *vertex, KelvoShader *fragment, int additive)
{
    KelvoGraphicsPipelineDesc desc = {};
    desc.vertex_shader = vertex;
    desc.fragment_shader = fragment;
    desc.primitive_type = 3;  // triangle strip
    // Has to match the format the levels are created with, since every pass here renders into one
    // of them.
    desc.color_format = KELVO_TEXTURE_FORMAT_RG11B10F;
    KelvoSceneInternal_BlendOpaque(&desc.blend);
    // Only the up passes use this: they add to what the target already holds, while the bright and
    // down passes replace it.
    if (additive) {
        desc.blend.enabled = 1;
        desc.blend.src_color = desc.blend.dst_color = desc.blend.src_alpha = desc.blend.dst_alpha = 1;
    }
    desc.sample_count = 1;
    return Kelvo_CreateGraphicsPipeline(&desc);
}

static KelvoSceneBloom *fail(KelvoSceneBloom *bloom) { return KelvoSceneBloom_Destroy(bloom), nullptr; }

// Returns null for a size below 1 or when any required part fails, after releasing what was
// already made. The caller owns the result and ends it with KelvoSceneBloom_Destroy.
KelvoSceneBloom *KelvoSceneBloom_Create(int32_t width, int32_t height)
{
    if (width < 1 || height < 1) return nullptr;
    KelvoSceneBloom *bloom = (KelvoSceneBloom *)calloc(1, sizeof(KelvoSceneBloom));
    if (!bloom) return nullptr;
    bloom->width = width;
    bloom->height = height;
    KelvoShaderDesc shaders[4] = {{"scene_fullscreen_quad.vert", 0, 0, 0, 0},
                                  {"scene_bloom_brightpass.frag", 1, 1, 1, 0},
                                  {"scene_bloom_downsample.frag", 1, 1, 1, 0},
                                  {"scene_bloom_upsample.frag", 1, 1, 1, 0}};
    bloom->vertex = Kelvo_CreateShader(&shaders[0]);
    bloom->bright_fragment = Kelvo_CreateShader(&shaders[1]);
    bloom->down_fragment = Kelvo_CreateShader(&shaders[2]);
    bloom->up_fragment = Kelvo_CreateShader(&shaders[3]);
    if (!bloom->vertex || !bloom->bright_fragment || !bloom->down_fragment || !bloom->up_fragment) {
        Kelvo_LogError(channel, "bloom shader compilation failed");
        return fail(bloom);
    }
    bloom->bright = fullscreen_pipeline(bloom->vertex, bloom->bright_fragment, 0);
    bloom->down = fullscreen_pipeline(bloom->vertex, bloom->down_fragment, 0);
    bloom->up = fullscreen_pipeline(bloom->vertex, bloom->up_fragment, 1);
    if (!bloom->bright || !bloom->down || !bloom->up) {
        Kelvo_LogError(channel, "bloom pipeline creation failed");
        return fail(bloom);
    }
    // The fewer-tap forms are only a saving: without them the general ones draw the same.
    KelvoShaderDesc halved[2] = {{"scene_bloom_downsample_halved.frag", 1, 1, 1, 0},
                                 {"scene_bloom_upsample_halved.frag", 1, 1, 1, 0}};
    bloom->down_halved_fragment = Kelvo_CreateShader(&halved[0]);
    bloom->up_halved_fragment = Kelvo_CreateShader(&halved[1]);
    // A failure here is neither logged nor fatal: the pipeline stays null and resampling() falls
    // back to the general one.
    if (bloom->down_halved_fragment)
        bloom->down_halved = fullscreen_pipeline(bloom->vertex, bloom->down_halved_fragment, 0);
    if (bloom->up_halved_fragment) bloom->up_halved = fullscreen_pipeline(bloom->vertex, bloom->up_halved_fragment, 1);
    KelvoSamplerDesc sampler = {};
    sampler.min_filter = sampler.mag_filter = 1;
    sampler.max_lod = 1000.0f;
    bloom->sampler = Kelvo_CreateSampler(&sampler);
    if (!bloom->sampler) {
        Kelvo_LogError(channel, "bloom sampler creation failed");
        return fail(bloom);
    }
    for (int32_t n = 0; n < KELVO_SCENE_BLOOM_LEVELS; ++n) {
        int32_t w = 0, h = 0;
        KelvoSceneBloom_LevelSize(width, height, n, &w, &h);
        char name[32];
        snprintf(name, sizeof name, "bloom.level%d", n);
        bloom->levels[n] = KelvoSceneInternal_CreateColorRt(KELVO_TEXTURE_FORMAT_RG11B10F, w, h, name);
        if (!bloom->levels[n]) {
            Kelvo_LogError(channel, "bloom mip %d (%dx%d) creation failed", n, w, h);
            return fail(bloom);
        }
        // The stored sizes later give the viewports, the texel sizes and the exact-half test, so
        // they have to be those the target was created with.
        bloom->level_width[n] = w;
        bloom->level_height[n] = h;
    }
    // Set last, because Apply and ColorRt take it as proof that all levels and required pipelines
    // exist.
    bloom->ready = 1;
    return bloom;
}

// How a pass starts on its target: adding onto its content, clearing it (a viewport over part
// of it leaves the rest black), or neither when the draw writes every texel of it.
enum { BLOOM_KEEP, BLOOM_CLEAR, BLOOM_OVERWRITE };

// One pass onto `target` reading `source`.
static int pass(KelvoCommandBuffer *cb, KelvoGraphicsPipeline *pipeline, KelvoTexture *target, KelvoRect viewport,
                KelvoTexture *source, KelvoSampler *sampler, const float uniform[4], int start, const char *label)
{
    KelvoRenderPassDesc desc = {};
    desc.color_target = target;
    // BLOOM_KEEP sets neither flag, which leaves the target's content in place for the additive
    // draw.
    desc.color_clear = start == BLOOM_CLEAR;
    desc.color_discard = start == BLOOM_OVERWRITE;
    desc.viewport = viewport;
    desc.scissor = viewport;
    desc.command_buffer = cb;
    desc.label = label;
    KelvoRenderPass *rp = Kelvo_BeginRenderPass(&desc);
    // The only failure reported. Callers use the 0 to stop the chain, since the next pass would
    // read a target that was not written.
    if (!rp) return 0;
    Kelvo_BindGraphicsPipeline(rp, pipeline);
    Kelvo_BindTextureSampler(rp, 1, 0, source, sampler);
    Kelvo_BindUniformData(rp, 1, 0, uniform, 4 * sizeof(float));
    // Four vertices make one triangle strip covering the viewport. No vertex buffer is bound, so
    // the vertex shader has to produce the corners itself.
    Kelvo_Draw(rp, 4, 0);
    Kelvo_EndRenderPass(rp);
    return 1;
}

static KelvoRect whole(const KelvoSceneBloom *bloom, int n)
{
    return {0, 0, bloom->level_width[n], bloom->level_height[n]};
}

// The pipeline between levels n - 1 and n: the fewer-tap form when level n - 1 is exactly twice
// level n on both axes and that form was made, else the general one.
static KelvoGraphicsPipeline *resampling(const KelvoSceneBloom *bloom, int n, KelvoGraphicsPipeline *general,
                                         KelvoGraphicsPipeline *halved)
{
    // Rounding down makes odd sizes inexact: heights 270 and 135 qualify, but 135 and 67 do not,
    // as twice 67 is 134. Requires n of at least 1.
    const int exact = bloom->level_width[n - 1] == 2 * bloom->level_width[n] &&
                      bloom->level_height[n - 1] == 2 * bloom->level_height[n];
    return exact && halved ? halved : general;
}

// Records all bloom passes into the command buffer and returns 1 when each of them could be
// started. After a 0, level 0 may hold only part of the result.
int KelvoSceneBloom_Apply(KelvoSceneBloom *bloom, KelvoCommandBuffer *cb, KelvoTexture *source, int32_t source_width,
                          int32_t source_height, int32_t valid_height)
{
    if (!bloom || !bloom->ready || !cb || !source || source_width < 1 || source_height < 1) return 0;
    Kelvo_GpuDebugPush(cb, "Bloom");
    KelvoRect bright = whole(bloom, 0);
    bright.h = KelvoSceneBloom_BrightHeight(bloom->level_height[0], source_height, valid_height);
    bloom->bright_viewport_height = bright.h;
    float uniform[4] = {1.0f, 0.3f, 1.0f / (float)source_width, 1.0f / (float)source_height};
    // A software rasterizer pays for a clear by the texel; the passes that write their whole
    // target without blending need none.
    const int bright_start = bright.h == bloom->level_height[0] ? BLOOM_OVERWRITE : BLOOM_CLEAR;
    int ok = pass(cb, bloom->bright, bloom->levels[0], bright, source, bloom->sampler, uniform, bright_start,
                  "Bloom brightpass");
    char label[32];
    for (int n = 1; ok && n < KELVO_SCENE_BLOOM_LEVELS; ++n) {
        // The first two values are the texel size of the level being read, which the shader can
        // use to space its samples.
        float down[4] = {1.0f / (float)bloom->level_width[n - 1], 1.0f / (float)bloom->level_height[n - 1], 0.0f, 0.0f};
        snprintf(label, sizeof label, "Bloom down %d->%d", n - 1, n);
        ok = pass(cb, resampling(bloom, n, bloom->down, bloom->down_halved), bloom->levels[n], whole(bloom, n),
                  bloom->levels[n - 1], bloom->sampler, down, BLOOM_OVERWRITE, label);
    }
    // Goes from the smallest level up, so each level already holds the sum of all smaller ones
    // when it is read. With three levels, 2 is added to 1, then 1 to 0. BLOOM_KEEP matters here:
    // discarding would lose the down-pass content being added to.
    for (int n = KELVO_SCENE_BLOOM_LEVELS - 1; ok && n >= 1; --n) {
        float up[4] = {1.0f / (float)bloom->level_width[n - 1], 1.0f / (float)bloom->level_height[n - 1], 1.0f, 0.0f};
        snprintf(label, sizeof label, "Bloom up %d->%d", n, n - 1);
        ok = pass(cb, resampling(bloom, n, bloom->up, bloom->up_halved), bloom->levels[n - 1], whole(bloom, n - 1),
                  bloom->levels[n], bloom->sampler, up, BLOOM_KEEP, label);
    }
    // Failures leave the loops through ok and not by returning, so the debug group opened above is
    // closed on every path.
    Kelvo_GpuDebugPop(cb);
    return ok;
}

// The texture still belongs to the bloom object and is gone after its destruction. It holds
// whatever the last Apply left in level 0.
KelvoTexture *KelvoSceneBloom_ColorRt(const KelvoSceneBloom *bloom)
{
    return bloom && bloom->ready ? bloom->levels[0] : nullptr;
}
