// The present chain: the last step of a 3D view. A fullscreen quad in the caller's open render
// pass reads the scene's linear HDR colour, adds the bloom result, tone-maps it (ACES fitted or
// AgX with its base and punchy looks) and writes displayable colour, SDR or (with the platform's
// HDR output on) extended linear HDR. The tone-map settings are process-wide.
#pragma once

#include <stdint.h>

#include "platform/render_backend.h"
#include "scene/scene_settings.h"

// Fragment uniform slot 0 of both tone-map shaders.
struct KelvoScenePresentUniform {
    float bloom_intensity;     // 0 without a bloom texture
    float texel_x2, texel_y2;  // 2 / width and 2 / height, 0 when the side is below 1
    float scale;
    float one;
    float tonemap_op;
    float hdr_headroom;  // max(1, the platform's) with HDR output on, else 1
    float output_rgb_scale;
    float tint[4];
    float bloom_kernel;
    float eotf_exponent;
    float aces_exposure;
    // 1: the target stores display-encoded values, so the shader encodes with the EOTF exponent;
    // 0: the target takes linear values (an sRGB or float format encodes them).
    float mode;
    float agx_look;
    float agx_punchy_power;
    float agx_punchy_saturation;
    float scene_coverage;  // 1: the scene texture's alpha covers the output
};
static_assert(sizeof(KelvoScenePresentUniform) == 80, "present uniform layout");

// The tone-map shaders built for one operator and look (0 ACES, 1 AgX base, 2 AgX punchy), one
// bloom kernel, in SDR one display encoding, and one read of the scene (filtered, or one texel
// when the scene is drawn 1:1): 24 SDR and 12 HDR ones, each made on first use.
enum { KELVO_PRESENT_FIXED_SDR = 24, KELVO_PRESENT_FIXED_HDR = 12 };

struct KelvoScenePresentChain {
    KelvoTextureFormat format;
    KelvoShader *vertex, *sdr_fragment, *hdr_fragment;
    KelvoGraphicsPipeline *sdr, *hdr;
    int32_t scene_coverage;
    // The fixed pipelines (null until used; a failed one is tried once and the unfixed one stands).
    KelvoShader *fixed_fragment[KELVO_PRESENT_FIXED_SDR + KELVO_PRESENT_FIXED_HDR];
    KelvoGraphicsPipeline *fixed[KELVO_PRESENT_FIXED_SDR + KELVO_PRESENT_FIXED_HDR];
    uint8_t fixed_tried[KELVO_PRESENT_FIXED_SDR + KELVO_PRESENT_FIXED_HDR];
    int32_t unfixed_only;  // 1: the unfixed pipelines alone, against which the fixed ones are checked
};

// ---- Process-wide settings ----
int32_t KelvoScenePresent_TonemapOp(void);  // 0 ACES fitted, 1 AgX; 1 at first
// Only 0 and 1; logs "tonemap operator: %s" on a change.
void KelvoScenePresent_SetTonemapOp(int32_t op);
// Switches between the two operators and always logs.
void KelvoScenePresent_ToggleTonemapOp(void);
int32_t KelvoScenePresent_AgxLook(void);  // 0 base, 1 punchy; 1 at first
void KelvoScenePresent_SetAgxLook(int32_t look);
float KelvoScenePresent_AgxPunchyPower(void);  // 0.5-2, 1.1 at first
void KelvoScenePresent_SetAgxPunchyPower(float power);
float KelvoScenePresent_AgxPunchySaturation(void);  // 0-2, 1.3 at first
void KelvoScenePresent_SetAgxPunchySaturation(float saturation);
int32_t KelvoScenePresent_BloomKernel(void);  // 0 one tap, 1 four taps; 1 at first
void KelvoScenePresent_SetBloomKernel(int32_t kernel);
float KelvoScenePresent_EotfExponent(void);  // 1.8-2.6, 2.2 at first
void KelvoScenePresent_SetEotfExponent(float exponent);
float KelvoScenePresent_AcesExposure(void);  // 1-3, 1.6 at first
void KelvoScenePresent_SetAcesExposure(float exposure);
// Operator and look as their setters; the floats clamped into their ranges.
void KelvoScenePresent_ApplySettings(const KelvoSceneTonemapSettings *settings);
// Back to the first values, for a fresh start of the settings.
void KelvoScenePresent_ResetSettings(void);

// The uniform a draw pushes, from its arguments, the platform's HDR state (output on, headroom)
// and the settings.
KelvoScenePresentUniform KelvoScenePresent_Uniform(const KelvoTexture *bloom, float bloom_intensity, int32_t width,
                                                   int32_t height, float scale, const float *tint, float mode,
                                                   float output_rgb_scale, int32_t hdr_on, float platform_headroom);

// ---- The chain ----
// The chain when at least one of its two pipelines could be made, else null.
KelvoScenePresentChain *KelvoScenePresentChain_Create(KelvoTextureFormat output_format);
void KelvoScenePresentChain_Destroy(KelvoScenePresentChain *chain);
// On: the output covers only what the scene's alpha covers, for a picture drawn over something
// else from a scene cleared transparent. Off (at creation): the output is opaque.
void KelvoScenePresentChain_SetSceneCoverage(KelvoScenePresentChain *chain, int32_t on);
// Nothing happens without chain, pass, scene texture or sampler. The caller sets viewport and
// scissor; a scene texture of width x height is drawn 1:1 over a viewport of that size at the
// target's corner (the pixel at x, y reads texel x, y).
void KelvoScenePresentChain_Draw(KelvoScenePresentChain *chain, KelvoRenderPass *pass, KelvoTexture *scene_texture,
                                 KelvoSampler *sampler, KelvoTexture *bloom, float bloom_intensity, int32_t width,
                                 int32_t height, float scale, const float *tint, float mode);
// A pass of its own on the target (cleared transparent first) with the chain's draw over the
// whole width x height at exposure 1 and a white tint; 0 when the pass cannot begin.
int KelvoScenePresentChain_DrawToTarget(KelvoScenePresentChain *chain, KelvoCommandBuffer *command_buffer,
                                        KelvoTexture *target, const char *label, KelvoTexture *scene_texture,
                                        KelvoSampler *sampler, KelvoTexture *bloom, float bloom_intensity,
                                        int32_t width, int32_t height);
