#include "scene/scene_temporal.h"

#include <math.h>
#include <string.h>

static const char *const mode_names[5] = {"off", "native_aa", "quality", "balanced", "performance"};
// Per-axis ratios of display to render size of the four upscaling modes.
static const float mode_ratios[5] = {1.0f, 1.0f, 1.5f, 1.7f, 2.0f};

const char *KelvoTemporal_ModeName(int32_t mode) { return mode >= 0 && mode <= 4 ? mode_names[mode] : "invalid"; }

int32_t KelvoTemporal_ParseMode(const char *name)
{
    if (!name) return -1;
    for (int32_t mode = 0; mode < 5; ++mode)
        if (!strcmp(name, mode_names[mode])) return mode;
    return -1;
}

int KelvoTemporal_GetRenderResolution(int32_t mode, int32_t display_width, int32_t display_height, int32_t *out_width,
                                      int32_t *out_height)
{
    if (!out_width || !out_height || display_width <= 0 || display_height <= 0 || mode < 0 || mode > 4) return 0;
    *out_width = (int32_t)((float)display_width / mode_ratios[mode]);
    *out_height = (int32_t)((float)display_height / mode_ratios[mode]);
    return 1;
}

float KelvoTemporal_GetMipLodBias(int32_t mode, int32_t render_width, int32_t display_width)
{
    if (mode < 1 || mode > 4 || render_width <= 0 || display_width <= 0 || render_width > display_width) return 0.0f;
    return (float)(log2((double)render_width / (double)display_width) - 1.0);
}

int KelvoTemporal_GetJitter(uint64_t, int32_t render_width, int32_t display_width, float *out_x, float *out_y)
{
    if (render_width <= 0 || display_width <= 0 || !out_x || !out_y) return 0;
    *out_x = *out_y = 0.0f;
    return 1;
}

int KelvoSceneTemporal_Ensure(KelvoScene *) { return 1; }
int KelvoSceneTemporal_Dispatch(KelvoScene *, KelvoCommandBuffer *, int32_t) { return 1; }
void KelvoSceneTemporal_Release(KelvoScene *) {}
int KelvoSceneTemporal_HasUpscaler(const KelvoScene *) { return 0; }
KelvoTexture *KelvoSceneTemporal_VelocityTarget(const KelvoScene *) { return nullptr; }
KelvoTexture *KelvoSceneTemporal_DepthTarget(const KelvoScene *) { return nullptr; }
KelvoTexture *KelvoSceneTemporal_DilatedDepth(const KelvoScene *) { return nullptr; }
KelvoTexture *KelvoSceneTemporal_DilatedMotionVectors(const KelvoScene *) { return nullptr; }
KelvoTexture *KelvoSceneTemporal_RetainedMotionVectors(const KelvoScene *) { return nullptr; }
int KelvoSceneTemporal_EnsureMutableOutput(KelvoScene *, KelvoCommandBuffer *) { return 1; }
void KelvoTemporalUpscaler_InvalidateRetainedMotionVectors(KelvoScene *) {}
