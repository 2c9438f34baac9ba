// The ten presentation settings of the remastered output, kept in the user's config.yaml.
// The module neither applies nor stores anything itself: the host registers two callbacks.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct QorModernVideoOptions {
    uint32_t window_mode;     // 0 windowed, 1 full screen
    uint32_t ssao_quality;    // 0 off, 1 low, 2 high
    uint32_t shadow_quality;  // 0 standard, 1 high
    uint32_t fsr_upscaling;   // 0 off, 1 performance, 2 balanced, 3 quality, 4 native AA
    uint32_t msaa;            // 0 off, 1 2x, 2 4x, 3 8x
    uint32_t motion_blur_quality;
    float motion_blur_amount;  // 0..1
    uint32_t hdr_output;
    uint32_t sdr_content_gamma;  // 0 2.2, 1 2.4, 2 sRGB
    uint32_t paper_white_nits;   // index: auto, 100, 150, 200, 250, 300, 400
};
static_assert(sizeof(QorModernVideoOptions) == 40, "ten 32-bit fields");

typedef void (*QorModernVideoApplyFn)(const QorModernVideoOptions *options);
typedef int (*QorModernVideoPersistFn)(const QorModernVideoOptions *options, char *error, size_t error_size);

int QorModernVideoOptions_IsValid(const QorModernVideoOptions *options);
void QorModernVideoOptions_Configure(const QorModernVideoOptions *options, QorModernVideoApplyFn apply,
                                     QorModernVideoPersistFn persist);
void QorModernVideoOptions_Get(QorModernVideoOptions *out_options);
int QorModernVideoOptions_Set(const QorModernVideoOptions *options);
int QorModernVideoOptions_Flush(void);
int QorModernVideoOptions_IsDirty(void);
