/*
 * Holds the process-wide tone-map settings and draws the quad that turns the scene's linear colour
 * into output colour with them. Setters refuse or clamp what they are given, so the draw code uses
 * the settings as index and shader values without checking again. A draw picks a pipeline from the
 * HDR state and the settings, copies the settings into a uniform and issues four vertices, so a
 * changed setting shows from the next draw on. A chain starts with up to two general pipelines,
 * builds variants fixed to one combination of settings as draws ask for them, and falls back to
 * the general ones.
 */
#include "scene/scene_present.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/log.h"
#include "scene/scene_internal.h"

static const char *const channel = "kelvo.scene";

// first_settings fills these by position, so a reordered or inserted field needs the same change
// there.
struct PresentSettings {
    int32_t op, agx_look, bloom_kernel;
    float eotf, punchy_power, punchy_saturation, aces_exposure;
};

static const PresentSettings first_settings = {1, 1, 1, 2.2f, 1.1f, 1.3f, 1.6f};
static PresentSettings settings = first_settings;

// Clamps without a log line: in the range 0.5 to 2.0, 5.0 becomes 2.0 and 0.1 becomes 0.5.
static float clampf(float v, float lo, float hi)
{
    // A value that is not a number takes the lower bound.
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}

static const char *op_name(int32_t op) { return op ? "AGX (parametric)" : "ACES Fitted"; }

int32_t KelvoScenePresent_TonemapOp(void) { return settings.op; }
void KelvoScenePresent_SetTonemapOp(int32_t op)
{
    // A bad value keeps the old operator instead of moving to the nearest one. An equal value
    // returns early too, so setting it each frame does not flood the log.
    if ((op != 0 && op != 1) || op == settings.op) return;
    settings.op = op;
    Kelvo_LogInfo(channel, "tonemap operator: %s", op_name(op));
}
void KelvoScenePresent_ToggleTonemapOp(void)
{
    settings.op = settings.op ? 0 : 1;
    Kelvo_LogInfo(channel, "tonemap operator: %s", op_name(settings.op));
}
int32_t KelvoScenePresent_AgxLook(void) { return settings.agx_look; }
void KelvoScenePresent_SetAgxLook(int32_t look)
{
    // This refusal also keeps an array index in range: fixed_pipeline adds the look into its slot
    // number, and a look of 5 under AgX would point past the variant arrays.
    if ((look != 0 && look != 1) || look == settings.agx_look) return;
    settings.agx_look = look;
    Kelvo_LogInfo(channel, "AgX look: %s", look ? "punchy" : "base");
}
int32_t KelvoScenePresent_BloomKernel(void) { return settings.bloom_kernel; }
void KelvoScenePresent_SetBloomKernel(int32_t kernel)
{
    if ((kernel != 0 && kernel != 1) || kernel == settings.bloom_kernel) return;
    settings.bloom_kernel = kernel;
    Kelvo_LogInfo(channel, "bloom kernel: %s", kernel ? "4 tap" : "1 tap");
}
float KelvoScenePresent_AgxPunchyPower(void) { return settings.punchy_power; }
void KelvoScenePresent_SetAgxPunchyPower(float power) { settings.punchy_power = clampf(power, 0.5f, 2.0f); }
float KelvoScenePresent_AgxPunchySaturation(void) { return settings.punchy_saturation; }
void KelvoScenePresent_SetAgxPunchySaturation(float saturation)
{
    settings.punchy_saturation = clampf(saturation, 0.0f, 2.0f);
}
float KelvoScenePresent_EotfExponent(void) { return settings.eotf; }
void KelvoScenePresent_SetEotfExponent(float exponent) { settings.eotf = clampf(exponent, 1.8f, 2.6f); }
float KelvoScenePresent_AcesExposure(void) { return settings.aces_exposure; }
void KelvoScenePresent_SetAcesExposure(float exposure) { settings.aces_exposure = clampf(exposure, 1.0f, 3.0f); }

void KelvoScenePresent_ApplySettings(const KelvoSceneTonemapSettings *s)
{
    // An operator or look outside 0 and 1 keeps the current one while the numbers still apply, so
    // a partly bad record takes effect in part. The bloom kernel is not touched here.
    if (!s) return;
    KelvoScenePresent_SetTonemapOp(s->op);
    KelvoScenePresent_SetAgxLook(s->agx_look);
    KelvoScenePresent_SetEotfExponent(s->agx_eotf_exponent);
    KelvoScenePresent_SetAgxPunchyPower(s->agx_punchy_power);
    KelvoScenePresent_SetAgxPunchySaturation(s->agx_punchy_saturation);
    KelvoScenePresent_SetAcesExposure(s->aces_pre_exposure);
}

// Copies the whole struct past the setters, so nothing is logged, and the bloom kernel goes back
// as well.
void KelvoScenePresent_ResetSettings(void) { settings = first_settings; }

KelvoScenePresentUniform KelvoScenePresent_Uniform(const KelvoTexture *bloom, float bloom_intensity, int32_t width,
                                                   int32_t height, float scale, const float *tint, float mode,
                                                   float output_rgb_scale, int32_t hdr_on, float platform_headroom)
{
    // Zeroed first, so scene_coverage leaves here as 0; the draw sets it afterwards from its
    // chain.
    KelvoScenePresentUniform u = {};
    // The zero matters without bloom, because the draw then binds the scene texture in the bloom
    // slot to keep that slot filled.
    u.bloom_intensity = bloom ? bloom_intensity : 0.0f;
    // The step of two texels in texture coordinates: a width of 1920 gives 2 / 1920, about
    // 0.00104. The test avoids a division by zero.
    u.texel_x2 = width < 1 ? 0.0f : 2.0f / (float)width;
    u.texel_y2 = height < 1 ? 0.0f : 2.0f / (float)height;
    u.scale = scale;
    u.one = 1.0f;
    u.tonemap_op = (float)settings.op;
    // A platform value of 4 passes, while 0.5 or a value that is not a number gives 1.
    u.hdr_headroom = hdr_on ? (platform_headroom > 1.0f ? platform_headroom : 1.0f) : 1.0f;
    u.output_rgb_scale = output_rgb_scale;
    for (int i = 0; i < 4; ++i) u.tint[i] = tint ? tint[i] : 1.0f;
    u.bloom_kernel = (float)settings.bloom_kernel;
    u.eotf_exponent = settings.eotf;
    u.aces_exposure = settings.aces_exposure;
    u.mode = mode;
    u.agx_look = (float)settings.agx_look;
    u.agx_punchy_power = settings.punchy_power;
    u.agx_punchy_saturation = settings.punchy_saturation;
    return u;
}

// ---- The chain --------------------------------------------------------------------------------

static KelvoGraphicsPipeline *tonemap_pipeline(KelvoShader *vertex, KelvoShader *fragment, KelvoTextureFormat format)
{
    // A shader that could not be compiled arrives as null and gives a null pipeline, so callers
    // need to test the pipeline alone.
    if (!vertex || !fragment) return nullptr;
    KelvoGraphicsPipelineDesc desc = {};
    desc.vertex_shader = vertex;
    desc.fragment_shader = fragment;
    desc.primitive_type = 3;
    desc.color_format = format;
    KelvoSceneInternal_BlendMode(2, &desc.blend);  // premultiplied alpha
    desc.sample_count = 1;
    return Kelvo_CreateGraphicsPipeline(&desc);
}

// Also takes the half-built chain of a failed creation. The loop visits all 36 variant slots, and
// those that no draw has asked for are still null. The vertex shader is shared by the pipelines
// and goes after them.
void KelvoScenePresentChain_Destroy(KelvoScenePresentChain *chain)
{
    if (!chain) return;
    for (int i = 0; i < KELVO_PRESENT_FIXED_SDR + KELVO_PRESENT_FIXED_HDR; ++i) {
        Kelvo_DestroyGraphicsPipeline(chain->fixed[i]);
        Kelvo_DestroyShader(chain->fixed_fragment[i]);
    }
    Kelvo_DestroyGraphicsPipeline(chain->sdr);
    Kelvo_DestroyGraphicsPipeline(chain->hdr);
    Kelvo_DestroyShader(chain->vertex);
    Kelvo_DestroyShader(chain->sdr_fragment);
    Kelvo_DestroyShader(chain->hdr_fragment);
    free(chain);
}

KelvoScenePresentChain *KelvoScenePresentChain_Create(KelvoTextureFormat output_format)
{
    // The zeroed memory is relied on: a zero tried flag means a variant not yet attempted, and
    // scene_coverage and unfixed_only begin off.
    KelvoScenePresentChain *chain = (KelvoScenePresentChain *)calloc(1, sizeof(KelvoScenePresentChain));
    if (!chain) return nullptr;
    chain->format = output_format;
    chain->vertex = KelvoSceneInternal_CompileShader("scene_fullscreen_quad.vert", 0, 0, 0, 0);
    chain->sdr_fragment = KelvoSceneInternal_CompileShader("scene_tonemap.frag", 1, 2, 1, 0);
    chain->hdr_fragment = KelvoSceneInternal_CompileShader("scene_tonemap_hdr.frag", 1, 2, 1, 0);
    chain->sdr = tonemap_pipeline(chain->vertex, chain->sdr_fragment, output_format);
    chain->hdr = tonemap_pipeline(chain->vertex, chain->hdr_fragment, output_format);
    // One missing pipeline is tolerated, since a draw can use the other for both output states.
    if (!chain->sdr && !chain->hdr) {
        Kelvo_LogError(channel, "present chain pipeline creation failed");
        KelvoScenePresentChain_Destroy(chain);
        return nullptr;
    }
    return chain;
}

void KelvoScenePresentChain_SetSceneCoverage(KelvoScenePresentChain *chain, int32_t on)
{
    if (chain) chain->scene_coverage = on ? 1 : 0;
}

// The pipeline of the shader fixed to the settings, the mode and the scene read (`texel`: one texel
// a pixel), made on first use; null when it cannot be made.
static KelvoGraphicsPipeline *fixed_pipeline(KelvoScenePresentChain *chain, int hdr, float mode, int texel)
{
    // The look counts only under AgX, so ACES keeps one set of variants whichever look is chosen.
    const int op = settings.op ? 1 + settings.agx_look : 0, taps = settings.bloom_kernel ? 4 : 1;
    // With HDR the mode has no part in the choice of shader and travels in the uniform alone.
    const int encode = !hdr && mode > 0.5f;
    // Each choice is one digit of the index. SDR with AgX punchy, four taps, encoding and a 1:1
    // read gives ((2 * 2 + 1) * 2 + 1) * 2 + 1 = 23, the last SDR slot. HDR has no encoding digit:
    // 24 + (2 * 2 + 1) * 2 + 1 = 35, the last slot of all. A further choice needs larger counts in
    // the header too.
    const int index = hdr ? KELVO_PRESENT_FIXED_SDR + (op * 2 + (taps == 4)) * 2 + texel
                          : ((op * 2 + (taps == 4)) * 2 + encode) * 2 + texel;
    if (chain->fixed_tried[index]) return chain->fixed[index];
    // Marked before the attempt, so a shader that cannot be built costs one compile and not one
    // per draw.
    chain->fixed_tried[index] = 1;
    char stem[64];
    if (hdr)
        snprintf(stem, sizeof stem, "scene_tonemap_hdr_o%d_b%d_r%d.frag", op, taps, texel);
    else
        snprintf(stem, sizeof stem, "scene_tonemap_o%d_b%d_e%d_r%d.frag", op, taps, encode, texel);
    // The numbers match those of the general fragment shaders, because the draw binds the same
    // textures and uniform for either kind.
    chain->fixed_fragment[index] = KelvoSceneInternal_CompileShader(stem, 1, 2, 1, 0);
    chain->fixed[index] = tonemap_pipeline(chain->vertex, chain->fixed_fragment[index], chain->format);
    return chain->fixed[index];
}

void KelvoScenePresentChain_Draw(KelvoScenePresentChain *chain, KelvoRenderPass *pass, KelvoTexture *scene_texture,
                                 KelvoSampler *sampler, KelvoTexture *bloom, float bloom_intensity, int32_t width,
                                 int32_t height, float scale, const float *tint, float mode)
{
    if (!chain || !pass || !scene_texture || !sampler) return;
    int hdr_on = Kelvo_OutputHdrEnabled();
    // With HDR output on, the HDR pipeline is taken if it exists; with it off, only if the SDR one
    // is missing. Either way the choice names a pipeline that exists, because creation returns no
    // chain without one.
    const int hdr = hdr_on ? chain->hdr != nullptr : chain->sdr == nullptr;
    // Drawn over a viewport of the scene's own size at the target's corner, each pixel is one
    // scene texel: a fetch reads what the filter would, at a software rasterizer's lower cost.
    const int texel = Kelvo_TextureGetWidth(scene_texture) == width && Kelvo_TextureGetHeight(scene_texture) == height;
    KelvoGraphicsPipeline *pipeline = chain->unfixed_only ? nullptr : fixed_pipeline(chain, hdr, mode, texel);
    if (!pipeline) pipeline = hdr ? chain->hdr : chain->sdr;
    Kelvo_BindGraphicsPipeline(pass, pipeline);
    Kelvo_BindTextureSampler(pass, 1, 0, scene_texture, sampler);
    Kelvo_BindTextureSampler(pass, 1, 1, bloom ? bloom : scene_texture, sampler);
    KelvoScenePresentUniform u =
        KelvoScenePresent_Uniform(bloom, bloom_intensity, width, height, scale, tint, mode,
                                  Kelvo_RenderPassOutputRgbScale(pass), hdr_on, Kelvo_OutputHdrHeadroom());
    u.scene_coverage = chain->scene_coverage ? 1.0f : 0.0f;
    Kelvo_BindUniformData(pass, 1, 0, &u, sizeof u);
    Kelvo_Draw(pass, 4, 0);
}

int KelvoScenePresentChain_DrawToTarget(KelvoScenePresentChain *chain, KelvoCommandBuffer *command_buffer,
                                        KelvoTexture *target, const char *label, KelvoTexture *scene_texture,
                                        KelvoSampler *sampler, KelvoTexture *bloom, float bloom_intensity,
                                        int32_t width, int32_t height)
{
    // The result 1 says that the pass began: if the draw then returns early for want of a scene
    // texture or sampler, the target is still cleared.
    KelvoRenderPassDesc desc = {};
    desc.color_target = target;
    desc.color_clear = 1;
    desc.command_buffer = command_buffer;
    desc.label = label;
    KelvoRenderPass *pass = Kelvo_BeginRenderPass(&desc);
    if (!pass) return 0;
    const KelvoRect rect = {0, 0, width, height};
    // The viewport has the same size that goes to the draw, which is what its 1:1 texel read
    // depends on.
    Kelvo_SetViewport(pass, &rect);
    Kelvo_SetScissor(pass, &rect);
    static const float tint[4] = {1, 1, 1, 1};
    KelvoScenePresentChain_Draw(chain, pass, scene_texture, sampler, bloom, bloom_intensity, width, height, 1.0f, tint,
                                0.0f);
    Kelvo_EndRenderPass(pass);
    return 1;
}
