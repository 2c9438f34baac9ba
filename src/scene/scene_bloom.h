// Bloom: a bright pass into a half-size target, three downsamples to 1/16 size and three additive
// upsamples back; the half-size level is the result the present chain adds. Independent of any
// scene: the caller makes one chain per output size and applies it after KelvoScene_Render.
#pragma once

#include <stdint.h>

struct KelvoCommandBuffer;
struct KelvoTexture;
struct KelvoShader;
struct KelvoGraphicsPipeline;
struct KelvoSampler;

constexpr int32_t KELVO_SCENE_BLOOM_LEVELS = 4;

struct KelvoSceneBloom {
    int32_t width, height;  // of the source
    KelvoShader *vertex, *bright_fragment, *down_fragment, *up_fragment;
    KelvoGraphicsPipeline *bright, *down, *up;
    // The same resampling for a pair of levels exactly twice and half each other on both axes,
    // from fewer taps (the shaders' "halved" builds); null when not made, and the general
    // pipelines draw those pairs too.
    KelvoShader *down_halved_fragment, *up_halved_fragment;
    KelvoGraphicsPipeline *down_halved, *up_halved;
    KelvoSampler *sampler;
    KelvoTexture *levels[KELVO_SCENE_BLOOM_LEVELS];
    int32_t level_width[KELVO_SCENE_BLOOM_LEVELS], level_height[KELVO_SCENE_BLOOM_LEVELS];
    int32_t ready;
    int32_t bright_viewport_height;  // of the last bright pass
};

// Level n of a source: max(1, size / 2^(n+1)) on each axis.
void KelvoSceneBloom_LevelSize(int32_t width, int32_t height, int32_t level, int32_t *out_width, int32_t *out_height);
// The bright pass's viewport height on level 0: the whole level unless the valid height lies
// between 1 and the source height less 1.
int32_t KelvoSceneBloom_BrightHeight(int32_t level_height, int32_t source_height, int32_t valid_height);

// The chain, or null when a side is not positive or a shader, pipeline, sampler or level fails.
KelvoSceneBloom *KelvoSceneBloom_Create(int32_t width, int32_t height);
void KelvoSceneBloom_Destroy(KelvoSceneBloom *bloom);
// Records the passes in the group "Bloom"; 1 on success, 0 when not ready, an argument is
// missing or not positive, or a pass cannot begin.
int KelvoSceneBloom_Apply(KelvoSceneBloom *bloom, KelvoCommandBuffer *command_buffer, KelvoTexture *source,
                          int32_t source_width, int32_t source_height, int32_t valid_height);
// Level 0, the bloom result; null when not ready.
KelvoTexture *KelvoSceneBloom_ColorRt(const KelvoSceneBloom *bloom);
// The process-wide intensity the present chain adds the result with: 0.5 at first; negative
// values are stored as 0.
float KelvoSceneBloom_Intensity(void);
void KelvoSceneBloom_SetIntensity(float intensity);
