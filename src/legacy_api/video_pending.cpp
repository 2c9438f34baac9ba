// Least forms of calls owned by modules not yet in this tree.
#include "legacy_api/video_pending.h"

#include <string.h>

// Replaced by platform/render_backend (presentation layers): counts layers so ids are non-zero.
static uint32_t pending_layer_count;
uint32_t Kelvo_SubmitPixelLayer(const KelvoPixelLayerDesc *desc)
{
    if (!desc || !desc->pixels || desc->width <= 0 || desc->height <= 0 || desc->pitch <= 0 || desc->format == 0 ||
        desc->destination.w <= 0 || desc->destination.h <= 0 || desc->filter > 2)
        return 0;
    return (1u << 16) | ((++pending_layer_count % 64) + 1);
}

// Replaced by platform/render_backend (presentation layers).
void Kelvo_CancelRenderSubmission(uint32_t handle) { (void)handle; }
