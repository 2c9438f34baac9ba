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
// Clears the module, then takes the record without applying it. An invalid record is logged and
// taken made valid (each bad field at its first value, MSAA off under FSR); a null one leaves the
// module unconfigured, so Set refuses everything and Flush has nothing to write.
void QorModernVideoOptions_Configure(const QorModernVideoOptions *options, QorModernVideoApplyFn apply,
                                     QorModernVideoPersistFn persist);
void QorModernVideoOptions_Get(QorModernVideoOptions *out_options);
// 1 when accepted (changed or not; a change is applied at once), 0 when unconfigured or invalid.
int QorModernVideoOptions_Set(const QorModernVideoOptions *options);
// 1 when there is nothing to write or the persist callback wrote it; a missing or failing
// callback is logged and keeps the options dirty.
int QorModernVideoOptions_Flush(void);
int QorModernVideoOptions_IsDirty(void);
